// The host's answers the board's bars ask for (main::view::controlbar::HostQueries): the
// branding texts through query 41, the remote state through remote operation 12, and the
// reader launcher started from the program's folder. UI thread.
#pragma once

#include <string>

#include "main/view/controlbar/HostQueries.h"

namespace main {

class BoardHostQueries : public view::controlbar::HostQueries {
 public:
  CString queryHostString(const CString& defaultText, int32_t subCode) override;
  uint32_t remoteState() override;
  // "QuilloraReader.exe" beside the program, the file (when given) as its one argument.
  BOOL launchReader(const wchar_t* file) override;

  // The process's one instance.
  static BoardHostQueries& instance();
};

// The reader's command line: the program and the file (when given) each one quoted
// argument; empty for a file name that holds '"' or starts with '/', which would end
// the argument or read as a switch.
std::wstring readerCommandLine(const std::wstring& program, const wchar_t* file);

// Starts the reader for file (or none) without waiting; the process's one launcher.
BOOL launchReader(const wchar_t* file);

}  // namespace main
