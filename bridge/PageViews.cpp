/*
 * Sends the changed parts of embeddings' windows to the pages that view them and relays those
 * pages' inputs back. Repaints, resizes, inputs and new connections mark a view dirty; a single
 * posted message then makes Flush capture, compare and send the dirty views. Acknowledgements make
 * room for further frames, so a slow page delays captures instead of piling up frames. Nothing is
 * locked and the hook covers only the thread that calls Start, so all of it belongs on the
 * plug-in's window thread. Start must precede Add, since each Stage is made with the capture kind
 * chosen there.
 */
#include "PageViews.h"

#include "FrameMessage.h"
#include "InputRelay.h"
#include "Log.h"
#include "MessageWindow.h"

#include <boost/json.hpp>

namespace bridge {

namespace json = boost::json;

namespace {

const char ClassName[] = "MorvaneBridgeViews";
const UINT FlushMessage = WM_APP + 2;
// Two frames on their way: the page draws one while the next comes.
const int FramesInFlight = 2;

// The one set of views of the thread, for its message hook.
PageViews* watched = nullptr;

}  // namespace

struct PageViews::View {
    std::string page;
    std::string id;
    HWND pluginWindow;
    std::unique_ptr<Stage> stage;
    // The last frame sent, against which the next is compared. When it is empty, the next frame
    // goes out whole.
    std::vector<uint8_t> shown;
    // The buffer for the next capture; it trades places with the one above after each send.
    std::vector<uint8_t> captured;
    bool dirty = true;
    int inFlight = 0;
    // The last cursor name sent, so that only a change is reported.
    std::string cursor;
};

PageViews::PageViews() {
    window_ = CreateMessageWindow(ClassName, Procedure, this);
}

PageViews::~PageViews() {
    // The hook goes first, so that no repaint reaches the maps while they are being cleared.
    if (hook_)
        UnhookWindowsHookEx(hook_);
    if (watched == this)
        watched = nullptr;
    // These are plain pointers to the views, so they go before the views do.
    stages_.clear();
    views_.clear();
    DestroyWindow(window_);
}

void PageViews::Start() {
    kind_ = ChooseCapture();
    Log(std::string("frames: ") + CaptureName(kind_));
    if (kind_ == CaptureKind::None)
        return;
    // Every repaint of an embedding's windows is seen as it is taken from
    // the thread's queue; the capture comes after it.
    watched = this;
    hook_ = SetWindowsHookExA(WH_GETMESSAGE, Watch, nullptr, GetCurrentThreadId());
}

void PageViews::Add(const std::string& page, const std::string& instance, HWND pluginWindow, int width, int height) {
    std::unique_ptr<View> view(new View);
    view->page = page;
    view->id = instance;
    view->pluginWindow = pluginWindow;
    view->stage.reset(new Stage(kind_, pluginWindow, width, height));
    // Without a handle the hook cannot match repaints to this view; it is then drawn only after
    // other changes, such as inputs.
    if (view->stage->Handle())
        stages_[view->stage->Handle()] = view.get();
    // The pointer is null after the move below, but the view itself stays where it is, so this
    // reference remains good.
    View& added = *view;
    views_[instance] = std::move(view);
    Changed(added);
}

void PageViews::Resized(const std::string& instance, int width, int height) {
    auto found = views_.find(instance);
    if (found == views_.end())
        return;
    found->second->stage->Resize(width, height);
    Changed(*found->second);
}

void PageViews::Remove(const std::string& instance) {
    auto found = views_.find(instance);
    if (found == views_.end())
        return;
    // The handle comes from the view's stage, so the index entry must go before the view.
    stages_.erase(found->second->stage->Handle());
    views_.erase(found);
}

void PageViews::Touched(const std::string& page) {
    for (auto& view : views_)
        if (view.second->page == page)
            Changed(*view.second);
}

bool PageViews::Connect(const std::string& page, uint64_t connection, ViewSink sink) {
    // A page has one viewer at a time; a second connection is refused until the first is removed.
    if (viewers_.count(page))
        return false;
    viewers_[page] = Viewer{connection, std::move(sink)};
    // A new connection starts from whole frames.
    for (auto& view : views_) {
        if (view.second->page == page) {
            view.second->shown.clear();
            // Frames sent to the former connection will not be acknowledged on this one. A count
            // left at 2 would keep the view from being drawn again.
            view.second->inFlight = 0;
            view.second->cursor.clear();
            Changed(*view.second);
        }
    }
    return true;
}

void PageViews::Disconnect(const std::string& page, uint64_t connection) {
    auto found = viewers_.find(page);
    // The number must match, so a late close of an old connection leaves its successor in place.
    if (found != viewers_.end() && found->second.connection == connection)
        viewers_.erase(found);
}

void PageViews::Disconnect(const std::string& page) { viewers_.erase(page); }

bool PageViews::Received(const std::string& page, uint64_t connection, const std::string& message) {
    auto viewer = viewers_.find(page);
    if (viewer == viewers_.end() || viewer->second.connection != connection)
        return false;
    boost::system::error_code error;
    json::value parsed = json::parse(message, error);
    if (error || !parsed.is_object())
        return false;
    const json::object& object = parsed.get_object();
    const json::value* acknowledged = object.if_contains("a");
    const json::value* input = object.if_contains("i");
    // "a" names a view whose frame was drawn, "i" one that gets an input. If both are present, the
    // message is an acknowledgement.
    const json::value* named = acknowledged ? acknowledged : input;
    if (!named || !named->is_string())
        return false;
    auto found = views_.find(std::string(named->get_string()));
    // A page can name only its own views, even if it knows another's id.
    if (found == views_.end() || found->second->page != page)
        return false;
    View& view = *found->second;
    if (acknowledged) {
        // A surplus acknowledgement must not take the count below zero, which would allow more
        // frames in flight than the limit.
        if (view.inFlight > 0)
            --view.inFlight;
        // A change that came while the limit was reached asked for no flush, so it is asked for
        // here.
        if (view.dirty)
            Schedule();
        return true;
    }
    InputOutcome outcome = Relay(view.pluginWindow, object);
    if (!outcome.valid)
        return false;
    if (!outcome.cursor.empty() && outcome.cursor != view.cursor) {
        view.cursor = outcome.cursor;
        // The sink's flag is false for JSON text like this and true for binary frames.
        viewer->second.sink(json::serialize(json::object{{"cursor", outcome.cursor}, {"i", view.id}}), false);
    }
    // The input may have changed what the control shows. If it did not, the comparison finds
    // nothing and no frame is sent.
    Changed(view);
    return true;
}

void PageViews::Changed(View& view) {
    view.dirty = true;
    // A view nobody sees, or whose frames are all still in flight, is drawn
    // when its viewer connects or acknowledges one: asking for a flush now
    // would only cost the member call that changed it.
    if (view.inFlight < FramesInFlight && viewers_.count(view.page))
        Schedule();
}

void PageViews::Schedule() {
    // One pending message covers any number of changes: ten repaints before the flush lead to one
    // capture.
    if (scheduled_ || kind_ == CaptureKind::None)
        return;
    scheduled_ = true;
    // Posted rather than called, because the hook sees a repaint before the window has handled it.
    PostMessageA(window_, FlushMessage, 0, 0);
}

void PageViews::Flush() {
    // Cleared first, so that a change during the flush can post another message.
    scheduled_ = false;
    for (auto& entry : views_) {
        View& view = *entry.second;
        auto viewer = viewers_.find(view.page);
        // A view passed over here stays dirty and is taken up by a later flush.
        if (!view.dirty || viewer == viewers_.end() || view.inFlight >= FramesInFlight)
            continue;
        Show(view, viewer->second);
    }
}

void PageViews::Show(View& view, Viewer& viewer) {
    // Cleared before the capture, so that a repaint during it marks the view again.
    view.dirty = false;
    Stage& stage = *view.stage;
    if (!stage.Capture(view.captured))
        return;
    Rectangle changed = ChangedRectangle(view.shown, view.captured, stage.Width(), stage.Height());
    // Nothing is sent, so nothing will be acknowledged and the count must not rise.
    if (changed.Empty())
        return;
    viewer.sink(FrameMessage(view.id, view.captured, stage.Width(), stage.Height(), changed), true);
    // Swapped only after the send, so that if the sink throws, the last frame sent is still the
    // one compared against. Swapping also reuses both buffers without a copy.
    view.shown.swap(view.captured);
    ++view.inFlight;
}

LRESULT CALLBACK PageViews::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == FlushMessage) {
        auto* self = reinterpret_cast<PageViews*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self) {
            // An exception must not leave a window procedure, as the system's code is its caller.
            try {
                self->Flush();
            } catch (const std::exception& error) {
                Log(std::string("frames: ") + error.what());
            }
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK PageViews::Watch(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && watched && lParam) {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        if (message->message == WM_PAINT && message->hwnd) {
            // The painted window may be a child deep inside the embedding, while the stages are
            // found by their top-level window.
            auto found = watched->stages_.find(GetAncestor(message->hwnd, GA_ROOT));
            if (found != watched->stages_.end())
                watched->Changed(*found->second);
        }
    }
    // The message is passed on in every case, so other hooks see it too.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace bridge
