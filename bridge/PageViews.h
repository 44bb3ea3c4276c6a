// What the pages see of their embeddings, on the plug-in's window thread:
// each embedding's stage, the frame its page last received, and the page's
// view connection, on which frames go out and the page's input comes in.
//
// An embedding is captured when it may have changed: after a repaint of
// any of its windows, after each request of its page (a member call), after
// each input, and after a resize. Only a frame that differs goes out, as
// the rectangle that changed. A page acknowledges each frame once it has
// drawn it, and an embedding has at most two frames unacknowledged, so the
// frames follow the page's own frame rate; an idle control costs nothing.
#ifndef MORVANE_BRIDGE_PAGE_VIEWS_H
#define MORVANE_BRIDGE_PAGE_VIEWS_H

#include "FrameCapture.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bridge {

// To the page's view connection: a message, binary or text.
using ViewSink = std::function<void(std::string message, bool binary)>;

class PageViews {
public:
    PageViews();
    virtual ~PageViews();
    PageViews(const PageViews&) = delete;
    PageViews& operator=(const PageViews&) = delete;

    // Chooses how windows are read; logs the choice.
    void Start();

    // The embedding's plug-in window moves into a stage of its own.
    void Add(const std::string& page, const std::string& instance, HWND pluginWindow, int width, int height);
    void Resized(const std::string& instance, int width, int height);
    // After its plug-in window is closed.
    void Remove(const std::string& instance);
    // A request of the page ran.
    void Touched(const std::string& page);

    bool Connect(const std::string& page, uint64_t connection, ViewSink sink);
    void Disconnect(const std::string& page, uint64_t connection);
    // The page is gone: so is its connection's.
    void Disconnect(const std::string& page);
    // What the page's view connection said: an acknowledgement or an input;
    // false when it is neither, or names no embedding of the page.
    bool Received(const std::string& page, uint64_t connection, const std::string& message);

private:
    struct View;
    struct Viewer {
        uint64_t connection;
        ViewSink sink;
    };

    void Changed(View& view);
    void Schedule();
    void Flush();
    void Show(View& view, Viewer& viewer);
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam);

    CaptureKind kind_ = CaptureKind::None;
    std::map<std::string, std::unique_ptr<View>> views_;
    std::map<HWND, View*> stages_;
    std::map<std::string, Viewer> viewers_;
    HWND window_ = nullptr;
    HHOOK hook_ = nullptr;
    bool scheduled_ = false;
};

}  // namespace bridge

#endif
