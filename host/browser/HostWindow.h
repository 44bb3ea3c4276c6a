// A real window of the host, as a browser gives a plug-in: a child window of
// the host's page window, whose client area is exactly the size given,
// created with RegisterClass/CreateWindow and a procedure of the host's own that records
// every message it receives. Once a plug-in subclasses the window, that
// procedure is the "former" one, so the record shows exactly what the
// plug-in passed on. The window is an ANSI one, as the plug-in subclasses it
// with the ANSI functions, so procedures read back as plain function pointers.
#ifndef MORVANE_HOST_HOST_WINDOW_H
#define MORVANE_HOST_HOST_WINDOW_H

#include <windows.h>

#include <functional>
#include <vector>

namespace host {

class HostWindow {
public:
    // Two procedures, so that windows with different former procedures can
    // be told apart.
    enum class Procedure { First, Second };

    struct Message {
        Procedure procedure;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // What the host's procedures answer to messages from WM_USER on, so that
    // a test sees that the answer came from the former procedure.
    static constexpr LRESULT UserMessageAnswer = 0x4D;

    // width and height are those of the client area.
    explicit HostWindow(Procedure procedure = Procedure::First, int width = 480, int height = 120);
    virtual ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Handle() const;
    // The procedure the window was created with.
    WNDPROC OwnProcedure() const;
    WNDPROC CurrentProcedure() const;

    const std::vector<Message>& Messages() const;
    size_t CountOf(UINT message) const;
    void ForgetMessages();
    // Runs for each message as it reaches the window's own procedure, so a
    // caller can see what else has happened by then.
    void OnMessage(std::function<void(const Message&)> observer);

    // Changes the window's client size, which the system reports with a real
    // WM_SIZE.
    void Resize(int width, int height);

    // Destroys the window before the object goes; Handle() is null after.
    void Close();

private:
    static LRESULT CALLBACK FirstProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SecondProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT Record(Procedure procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Procedure procedure_;
    HWND handle_;
    std::vector<Message> messages_;
    std::function<void(const Message&)> observer_;
};

}  // namespace host

#endif
