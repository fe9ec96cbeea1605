// The module that holds the board's code: the main library in a host, the program in a
// test. Window classes are registered under it and unregistered when their window is
// gone, since a host may unload the library and a class left behind would keep a window
// procedure that is no longer mapped.
#pragma once

#include <windows.h>

namespace main {

inline HINSTANCE codeModule() {
  static const char anchor = 0;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&anchor), &module);
  return module;
}

}  // namespace main
