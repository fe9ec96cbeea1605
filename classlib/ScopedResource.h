// One move-only owner for every kind of handle (kernel objects, GDI objects, device
// contexts, menus, registry keys, hooks): the traits say what "none" is and how the
// handle is given back, so an early return never leaks one.
#pragma once

#include <utility>

// Traits: `using Handle = ...; static Handle none(); static bool valid(Handle);
// static void close(Handle);` (close is only called for valid handles).
template <class Traits>
class ScopedResource {
 public:
  using Handle = typename Traits::Handle;

  ScopedResource() noexcept : handle_(Traits::none()) {}
  explicit ScopedResource(Handle handle) noexcept : handle_(handle) {}
  ~ScopedResource() { reset(); }
  ScopedResource(ScopedResource&& other) noexcept : handle_(other.release()) {}
  ScopedResource& operator=(ScopedResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedResource(const ScopedResource&) = delete;
  ScopedResource& operator=(const ScopedResource&) = delete;

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return Traits::valid(handle_); }

  // Gives the handle up without closing it.
  Handle release() noexcept { return std::exchange(handle_, Traits::none()); }
  // Closes the held handle (when valid) and holds the given one; resetting to the handle
  // already held keeps it open.
  void reset(Handle handle = Traits::none()) noexcept {
    if (handle == handle_) return;
    const Handle old = std::exchange(handle_, handle);
    if (Traits::valid(old)) Traits::close(old);
  }

 private:
  Handle handle_;  // owned when valid
};
