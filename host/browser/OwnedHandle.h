// A Win32 handle owned by a scope, given back by `Close` when the scope ends
// however it ends: the host and the bridge build texts and vectors, which may
// throw, while they hold registry keys, device contexts and bitmaps.
#ifndef MORVANE_HOST_OWNED_HANDLE_H
#define MORVANE_HOST_OWNED_HANDLE_H

#include <windows.h>

namespace host {

template <typename Handle, auto Close>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Where a function that opens one writes it; what was held is given back.
    Handle* Receive() {
        Reset();
        return &handle_;
    }
    void Reset(Handle handle = nullptr) {
        if (handle_)
            Close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

using OwnedKey = OwnedHandle<HKEY, RegCloseKey>;
using OwnedDC = OwnedHandle<HDC, DeleteDC>;
using OwnedBitmap = OwnedHandle<HBITMAP, DeleteObject>;

}  // namespace host

#endif
