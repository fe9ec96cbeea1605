// The host's answers the board's bars ask for (main::view::controlbar::HostQueries): the
// branding texts through query 41, the remote state through remote operation 12, and the
// reader launcher started from the program's folder. UI thread.
#pragma once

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

}  // namespace main
