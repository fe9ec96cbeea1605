// What the update service needs of its surroundings, each behind a small interface so
// that the manager window only wires them and tests put their own in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/Utf16.h"

namespace quillora::update {

// The values the host keeps between runs, and the progress it shows.
class UpdateHost {
 public:
  virtual ~UpdateHost() = default;
  virtual int32_t build() = 0;             // the running build number
  virtual int32_t lastCheckMinutes() = 0;  // "UpdateCheckTime"
  virtual int32_t retryCount() = 0;        // "RetryCount"
  virtual void setNumber(const wchar_t* name, int32_t value) = 0;
  virtual std::string patchFileName() = 0;  // "PatchFile"
  virtual void setPatchFileName(const std::string& name) = 0;
  // state 3 checking, 2 downloading (with percent), 0 idle.
  virtual void progress(int32_t state, int32_t percent) = 0;
  // After an ".msi" installer started: the host may end the board (0: no restart).
  virtual void applyUpdate(int32_t restart) = 0;
};

// The time in minutes every stored check time and comparison uses.
class UpdateClock {
 public:
  virtual ~UpdateClock() = default;
  virtual int32_t minutes() = 0;
};

// The manager window's timers.
class UpdateTimers {
 public:
  virtual ~UpdateTimers() = default;
  virtual void set(uint32_t id, uint32_t milliseconds) = 0;
  virtual void kill(uint32_t id) = 0;
};

// One HTTP exchange at a time. start sends request to host:port and collects the answer
// until the server closes; the result comes back through UpdateService::onFetchEnded
// (received blocks through onFetchBlock). cancel drops a running exchange unreported.
class UpdateFetch {
 public:
  enum class Start { kStarted, kCreateFailed, kResolveFailed, kConnectFailed };
  virtual ~UpdateFetch() = default;
  virtual Start start(const std::string& host, uint16_t port, const std::string& request) = 0;
  virtual void cancel() = 0;
};

// How an exchange ended.
struct FetchEnd {
  enum class Failure { kNone, kConnect, kSend, kSendFailed, kReceive };
  Failure failure = Failure::kNone;
  int32_t error = 0;  // the socket error of the event (also of a close with an error)
  std::vector<uint8_t> received;
};

// The notices the service asks the advice window for.
class UpdateNotices {
 public:
  virtual ~UpdateNotices() = default;
  virtual void newPatch() = 0;
  virtual void upgrade() = 0;
  virtual void latestVersion() = 0;
  // "Communication with the server FAILED!" with the step trace and code.
  virtual void communicationFailed(const std::string& code) = 0;
};

// Starts the installer (or opens the Downloads folder). Returns the shell's result:
// above 32 when it started.
class InstallerLauncher {
 public:
  virtual ~InstallerLauncher() = default;
  virtual intptr_t open(const os::Utf16String& target, const os::Utf16String& parameters) = 0;
};

}  // namespace quillora::update
