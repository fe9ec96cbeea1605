// The update service of the manager window: when to check, one cycle at a time (check,
// then perhaps a patch or installer download), the files kept in the per-user data
// folder, and the start of a downloaded installer. Everything outside comes through the
// seams of UpdateSeams.h; the manager window forwards its timers, host commands and
// socket results. One thread (the board's UI thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/FileSystem.h"
#include "os/Utf16.h"
#include "platform/update/CheckReply.h"
#include "platform/update/UpdateRequests.h"
#include "platform/update/UpdateSeams.h"
#include "platform/update/UpdateSignature.h"

namespace quillora::update {

struct UpdateConfig {
  std::string host;  // the update server; patch and installer servers must be this one
  uint16_t port = 80;
  os::Utf16String dataFolder;       // the per-user data folder, ending with a backslash
  os::Utf16String downloadsFolder;  // the user's Downloads folder, ending with a backslash
  UpdateKey key = builtInUpdateKey();
  CheckFacts facts;  // OS text, language and UTC offset; build and patch filled per check
};

class UpdateService {
 public:
  static constexpr uint32_t kTimerFirstCheck = 300;
  static constexpr uint32_t kTimerCheck = 301;
  static constexpr uint32_t kTimerCheckNow = 302;
  static constexpr uint32_t kTimerExchange = 304;
  static constexpr uint32_t kFirstCheckDelay = 5000;
  static constexpr uint32_t kCheckPeriod = 300000;
  static constexpr uint32_t kCheckNowDelay = 3000;
  static constexpr uint32_t kExchangeSilence = 60000;
  // Host commands (message 1525).
  static constexpr int32_t kCommandCheck = 25145;
  static constexpr int32_t kCommandInstall = 70543;
  // Failure codes beyond the exchanges' own.
  static constexpr int32_t kCodeTimeout = 1500;
  static constexpr int32_t kCodePatchNotNewer = 1262;
  static constexpr int32_t kCodePatchUnsigned = 1265;
  static constexpr int32_t kCodePatchNotSaved = 1270;
  static constexpr int32_t kCodeInstallerNotNewer = 1413;
  static constexpr int32_t kCodeInstallerUnsigned = 1415;
  static constexpr int32_t kCodeInstallerNotSaved = 1420;

  UpdateService(UpdateConfig config, UpdateHost& host, UpdateClock& clock, UpdateTimers& timers, UpdateFetch& fetch,
                UpdateNotices& notices, InstallerLauncher& launcher, os::FileSystem& files);

  void onCreate();
  void onDestroy();
  // False for a timer that is not the service's.
  bool onTimer(uint32_t id);
  void onHostCommand(int32_t command);
  // A block of a download arrived: progress, and the silence timer starts again.
  void onFetchBlock();
  void onFetchEnded(FetchEnd end);
  // Installs the downloaded installer (or opens the Downloads folder when there is none).
  void upgradeNow();

  bool cycleRunning() const { return exchange_ != Exchange::kNone; }
  const std::string& errorTrace() const { return errorTrace_; }
  uint32_t checkTimer() const { return checkTimer_; }

 private:
  enum class Exchange { kNone, kCheck, kPatch, kUpgrade };

  void scheduleCheck();
  void startCheck();
  void terminate(bool countRetry, int32_t code);
  void completeCycle(const char* trace);
  void mark(const std::string& marker);
  void onCheckEnded(FetchEnd& end);
  void onDownloadEnded(FetchEnd& end);
  void startDownload(Exchange kind, const CheckReply& reply);
  bool startExchange(Exchange kind, const std::string& request, int32_t createCode, int32_t resolveCode,
                     int32_t connectCode);
  // The installers the service saved in the data folder: a versioned installer name
  // with its ".sig" beside it. Nothing else there (the patch in place, a user's own
  // files) is ever taken for one, nor removed as one.
  std::vector<os::Utf16String> ownInstallers();
  // The first of them whose name ends in extension; empty when none does.
  os::Utf16String findInstaller(const char* extension);
  // Whether an installer's name carries a build above the running one.
  bool isNewer(const os::Utf16String& name);
  // The data folder's installer and its ".sig" beside it, checked against the update key,
  // and the version inside it against its name's.
  bool verifyStored(const os::Utf16String& name);
  void removeWithSignature(const os::Utf16String& path);
  bool saveVerified(const std::string& name, const std::vector<uint8_t>& data, size_t body, size_t length,
                    const std::string& signature);

  UpdateConfig config_;
  UpdateHost& host_;
  UpdateClock& clock_;
  UpdateTimers& timers_;
  UpdateFetch& fetch_;
  UpdateNotices& notices_;
  InstallerLauncher& launcher_;
  os::FileSystem& files_;

  uint32_t checkTimer_ = 0;
  bool checkNowPending_ = false;
  std::string errorTrace_;
  bool userRequested_ = false;
  Exchange exchange_ = Exchange::kNone;
  int32_t percent_ = 0;
  std::string fileName_;   // the download's save name
  std::string announced_;  // the name the check reply gave, empty when none
  std::string signature_;  // the download's signature, from the check reply
};

}  // namespace quillora::update
