// The object through which every mode of the main library talks to the program that
// started it (a launcher or an outside host). The host makes one, keeps it for the
// life of its process and hands it to Quillora3; the library keeps the pointer.
// Host, launchers and library are built from the same tree, so a string object passed
// by pointer is our own CString on both sides.
#pragma once

#include <windows.h>

#include <cstdint>

// The operations in slot order; six of them take arguments after their code, which
// depend on the code (HostCodes.h). A code the host does not know returns 0, which the
// library reads as "no value", "not handled" or "failed".
class SharedInterface {
 public:
  // Makes a mode's window on the calling thread: its handle, or 0.
  using WindowCreator = HWND (*)();

  // Pointer-sized: query 4 and query 30 answer addresses.
  virtual INT_PTR query(int32_t code, ...) = 0;
  virtual void setMainWindows(HWND main, HWND manager) = 0;
  virtual int32_t notify(int32_t code, ...) = 0;
  virtual void setAdviceWindow(HWND advice) = 0;
  virtual int32_t box(int32_t type, ...) = 0;
  virtual void setRecorderWindow(HWND recorder) = 0;
  virtual int32_t recorder(int32_t code, ...) = 0;
  virtual void setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) = 0;
  virtual int32_t cast(int32_t code, ...) = 0;
  virtual void setRemoteWindowCreator(WindowCreator creator) = 0;
  virtual int32_t remote(int32_t code, ...) = 0;

 protected:
  // Never deleted through this interface: the host owns its object.
  ~SharedInterface() = default;
};
