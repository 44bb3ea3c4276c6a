// Plug-in sides that fail the page host, for the statuses of such runs:
// built once as one that ends before it is ready, and once as one that says
// it is ready and then vanishes without a word at the page's first request,
// as a side killed from outside.
//   npmorvane-side-VARIANT --from=FIFO --to=FIFO [...]
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
#ifdef SIDE_VANISHES
    std::string from, to;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--from=", 7) == 0)
            from = argv[i] + 7;
        if (std::strncmp(argv[i], "--to=", 5) == 0)
            to = argv[i] + 5;
    }
    // Opened as the plug-in side opens them: its requests, then its answers.
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = in ? std::fopen(to.c_str(), "wb") : nullptr;
    if (!out)
        return 1;
    // Ready: no plug-ins found, the type "x/y", and started.
    const unsigned char ready[] = {11, 0, 0, 0, 1, 'S', 3, 0, 0, 0, 'x', '/', 'y', 'B', 1};
    std::fwrite(ready, 1, sizeof ready, out);
    std::fflush(out);
    // Gone at the first request, with nothing said.
    char head[4];
    std::fread(head, 1, sizeof head, in);
    std::_Exit(0);
#else
    (void)argc;
    (void)argv;
    return 0;
#endif
}
