// The other processes that hold a named kernel object this process has a handle of, so
// that the host can name the one squatting its state memory. Read from the system's
// handle table; a process whose handles cannot be looked at is left out.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

struct ObjectHolder {
  DWORD process = 0;
  std::wstring image;  // the program's full path; empty when it cannot be read
};

// The processes other than except that hold the object of handle (a section, a mutex ...);
// each once, in the order the system lists them.
std::vector<ObjectHolder> objectHolders(HANDLE handle, DWORD except = GetCurrentProcessId());

}  // namespace host
