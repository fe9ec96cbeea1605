// RAII owners of Win32 kernel objects and mapped views: move-only, released on
// destruction, so that an early return never leaks a handle.
#pragma once

#include <windows.h>

namespace platform_windows {

// A kernel handle (event, mutex, mapping, file, process); null and INVALID_HANDLE_VALUE
// both mean none.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(HANDLE handle = nullptr) {
    if (handle_) CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

 private:
  HANDLE handle_ = nullptr;  // owned
};

// A view of a file mapping (MapViewOfFile), unmapped on destruction.
class ScopedMapView {
 public:
  ScopedMapView() = default;
  explicit ScopedMapView(void* view) : view_(view) {}
  ~ScopedMapView() { reset(); }
  ScopedMapView(ScopedMapView&& other) noexcept : view_(other.release()) {}
  ScopedMapView& operator=(ScopedMapView&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedMapView(const ScopedMapView&) = delete;
  ScopedMapView& operator=(const ScopedMapView&) = delete;

  void* get() const { return view_; }
  explicit operator bool() const { return view_ != nullptr; }
  void* release() {
    void* view = view_;
    view_ = nullptr;
    return view;
  }
  void reset(void* view = nullptr) {
    if (view_) UnmapViewOfFile(view_);
    view_ = view;
  }

 private:
  void* view_ = nullptr;  // owned
};

}  // namespace platform_windows
