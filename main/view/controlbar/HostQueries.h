// What the board's bars ask of the host program: its branding texts (query 41), the
// remote app's state word (remote operation 12) and starting the reader program. The
// board sets the host's form when it starts; without one the texts are the defaults,
// the remote state is 0 and the reader does not start. UI thread.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

namespace main {
namespace view {
namespace controlbar {

class HostQueries {
 public:
  // Sub-code 7: the logo button's plain picture file; 8: its coloured picture file.
  static constexpr int32_t kPlainLogoFile = 7;
  static constexpr int32_t kColouredLogoFile = 8;

  virtual CString queryHostString(const CString& defaultText, int32_t subCode) = 0;
  // Top bits 01 connected, 10 disconnected.
  virtual uint32_t remoteState() = 0;
  // The reader launcher with file (null: none); TRUE when it started.
  virtual BOOL launchReader(const wchar_t* file) = 0;

 protected:
  ~HostQueries() = default;
};

// The process's host queries; null until the board sets them.
HostQueries* hostQueries();
void setHostQueries(HostQueries* queries);

}  // namespace controlbar
}  // namespace view
}  // namespace main
