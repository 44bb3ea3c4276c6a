// The unit tests replace the plain operator new and delete, to make the
// plug-in's allocations fail on demand. The standard library's nothrow forms
// call the plain ones, so on Windows the plug-in's nothrow allocations pass
// through the replacement too. AddressSanitizer supplies every form itself
// instead; these put the nothrow forms back on top of the plain ones, so
// that the same allocations fail and each block goes back the way it came.
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
