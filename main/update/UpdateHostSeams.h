// The update service's seams on the host interface: the values the host keeps, its
// notices, the clock in the host's minutes and the shell that starts an installer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/update/UpdateSeams.h"

namespace main {

// time -> minutes as every stored check time counts them: broken down as UTC, read back
// as local calendar time, divided by 60.
int32_t updateMinutes(time_t now);

class HostUpdateSeams : public quillora::update::UpdateHost,
                        public quillora::update::UpdateNotices,
                        public quillora::update::UpdateClock,
                        public quillora::update::InstallerLauncher {
 public:
  // The shell call: ShellExecuteW's result as an integer.
  using ShellOpen = intptr_t (*)(const wchar_t* target, const wchar_t* parameters);
  static intptr_t shellOpen(const wchar_t* target, const wchar_t* parameters);
  using Now = time_t (*)(time_t*);

  explicit HostUpdateSeams(ShellOpen shell = shellOpen, Now now = std::time) : shell_(shell), now_(now) {}

  int32_t build() override;
  int32_t lastCheckMinutes() override;
  int32_t retryCount() override;
  void setNumber(const wchar_t* name, int32_t value) override;
  std::string patchFileName() override;
  void setPatchFileName(const std::string& name) override;
  void progress(int32_t state, int32_t percent) override;
  void applyUpdate(int32_t restart) override;

  void newPatch() override;
  void upgrade() override;
  void latestVersion() override;
  void communicationFailed(const std::string& code) override;

  int32_t minutes() override { return updateMinutes(now_(nullptr)); }

  intptr_t open(const quillora::os::Utf16String& target, const quillora::os::Utf16String& parameters) override;

 private:
  ShellOpen shell_;
  Now now_;
};

}  // namespace main
