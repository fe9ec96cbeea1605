/*
 * Runs the update cycle as a state machine driven by timer ticks, host commands and fetch results.
 * A check posts the running build; its reply ends the cycle or starts one download, which is
 * verified, saved and announced before the cycle completes. exchange_ tells which request is in
 * flight, and a result that arrives while it is kNone is dropped. errorTrace_ is filled for a
 * check the user asked for and decides whether a failure is shown or merely logged. Starting a
 * saved installer is a separate path: upgradeNow searches the data folder again and verifies what
 * it finds.
 */
#include "platform/update/UpdateService.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "os/CreateDirectories.h"
#include "os/WholeFile.h"
#include "platform/Log.h"
#include "platform/update/DownloadVersion.h"
#include "platform/update/HttpReply.h"
#include "platform/update/InstallerArchive.h"
#include "platform/update/UpdateNames.h"

namespace quillora::update {

namespace {

constexpr const char* kCategory = "Manager";

// b goes unused when the format has a single %d, which printf allows. The longest text made here,
// "p%d-%d" with two eleven-character numbers, takes 24 of the 64 bytes.
std::string formatted(const char* format, int32_t a, int32_t b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// end must be given in lower case, since the letters of text alone are folded. The folding covers
// A to Z, so ".EXE" matches ".exe".
bool endsWithNoCase(const std::string& text, const char* end) {
  const std::string e(end);
  if (text.size() < e.size()) return false;
  for (size_t i = 0; i < e.size(); ++i) {
    char c = text[text.size() - e.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != e[i]) return false;
  }
  return true;
}

os::Utf16String utf16(const std::string& text) { return os::utf8ToUtf16(text); }

// The suffix follows the whole name, as in "a.exe.sig", so a signature file does not itself end in
// an installer's extension.
os::Utf16String signaturePath(const os::Utf16String& path) { return path + utf16(".sig"); }

}  // namespace

// The seams are held by reference and must outlive the service; the configuration is the service's
// own copy.
UpdateService::UpdateService(UpdateConfig config, UpdateHost& host, UpdateClock& clock, UpdateTimers& timers,
                             UpdateFetch& fetch, UpdateNotices& notices, InstallerLauncher& launcher,
                             os::FileSystem& files)
    : config_(std::move(config)),
      host_(host),
      clock_(clock),
      timers_(timers),
      fetch_(fetch),
      notices_(notices),
      launcher_(launcher),
      files_(files) {}

void UpdateService::onCreate() {
  // The same order as in upgradeNow, so that the installer judged here is the one a later install
  // command would pick first.
  os::Utf16String found = findInstaller(".zip");
  if (found.empty()) found = findInstaller(".exe");
  if (found.empty()) found = findInstaller(".msi");
  const std::string name = os::utf16ToUtf8(found);
  bool keep = false;
  // The cheap comparison of the name's build comes first; the file is read and its signature
  // checked only for a name above the running build.
  if (!found.empty() && buildNumberFromInstallerName(name) > host_.build()) {
    keep = verifyStored(found);
    if (!keep) logError(QX_HERE, kCategory, "OnCreate: %s unsigned or of another version inside", name.c_str());
  }
  if (keep) {
    // With an installer waiting, a check follows after 3 seconds without asking whether one is
    // due. If the server still offers that file, onCheckEnded finds it in place and shows the
    // upgrade notice without a download.
    checkTimer_ = kTimerCheck;
    timers_.set(kTimerCheck, kCheckPeriod);
    scheduleCheck();
  } else {
    // An installer that is not newer or fails the check goes together with its signature, so the
    // next start does not meet it again.
    if (!found.empty()) removeWithSignature(config_.dataFolder + found);
    checkTimer_ = kTimerFirstCheck;
    timers_.set(kTimerFirstCheck, kFirstCheckDelay);
  }
  logInfo(QX_HERE, kCategory, "OnCreate");
}

// Cancels without a notice and without touching the retry count or the check time, so a shutdown
// in mid-cycle does not count as a failure.
void UpdateService::onDestroy() {
  if (checkTimer_) timers_.kill(checkTimer_);
  if (checkNowPending_) timers_.kill(kTimerCheckNow);
  if (exchange_ != Exchange::kNone) {
    fetch_.cancel();
    timers_.kill(kTimerExchange);
    exchange_ = Exchange::kNone;
  }
  checkTimer_ = 0;
  checkNowPending_ = false;
  logInfo(QX_HERE, kCategory, "OnDestroy");
}

bool UpdateService::onTimer(uint32_t id) {
  if (id == kTimerCheckNow && checkNowPending_) {
    timers_.kill(kTimerCheckNow);
    checkNowPending_ = false;
    startCheck();
    return true;
  }
  if (id == kTimerExchange) {
    // Killed first, because terminate kills this timer only while an exchange is running; a late
    // tick after the cycle ended is swallowed here.
    timers_.kill(kTimerExchange);
    if (exchange_ != Exchange::kNone) {
      logError(QX_HERE, kCategory, "exchange silent for %u ms", kExchangeSilence);
      terminate(false, kCodeTimeout);
    }
    return true;
  }
  if (id != checkTimer_ || checkTimer_ == 0) return false;
  // This comes before the switch from the first-check timer to the periodic one: a first tick
  // during an exchange leaves timer 300 set, and a later tick makes the switch.
  if (exchange_ != Exchange::kNone) return true;
  if (id == kTimerFirstCheck) {
    timers_.kill(kTimerFirstCheck);
    checkTimer_ = kTimerCheck;
    timers_.set(kTimerCheck, kCheckPeriod);
  }
  const int32_t last = host_.lastCheckMinutes();
  const int32_t now = clock_.minutes();
  // Unsigned, so that a last time in the future makes a check due too.
  const bool due = static_cast<uint32_t>(now) - static_cast<uint32_t>(last) > 1439u;
  const int32_t retry = host_.retryCount();
  logInfo(QX_HERE, kCategory, "OnTimer retry %d due %d", retry, due ? 1 : 0);
  // The count goes back to 0 in completeCycle, so after ten counted failures a check the user asks
  // for can still revive the automatic ones.
  if (retry >= 10) return true;
  if (due) {
    // An empty trace marks the cycle as automatic: mark then adds nothing, and terminate logs a
    // failure without showing it.
    errorTrace_.clear();
    startCheck();
  }
  return true;
}

void UpdateService::onHostCommand(int32_t command) {
  if (command == kCommandCheck) {
    // The text is what turns tracing on, so it must be set before the first mark of the cycle, the
    // "C" in startCheck.
    errorTrace_ = "ErrorCode:";
    userRequested_ = true;
    scheduleCheck();
  } else if (command == kCommandInstall) {
    upgradeNow();
  }
}

void UpdateService::scheduleCheck() {
  // A second request within the 3 seconds starts the delay afresh, so two quick commands lead to
  // one check.
  if (checkNowPending_) timers_.kill(kTimerCheckNow);
  timers_.set(kTimerCheckNow, kCheckNowDelay);
  checkNowPending_ = true;
}

void UpdateService::mark(const std::string& marker) {
  if (!errorTrace_.empty()) errorTrace_ += marker;
}

bool UpdateService::startExchange(Exchange kind, const std::string& request, int32_t createCode,
                                  int32_t resolveCode, int32_t connectCode) {
  // Set before the start, because terminate cancels the fetch and kills the silence timer only
  // when an exchange is recorded.
  exchange_ = kind;
  switch (fetch_.start(config_.host, config_.port, request)) {
    case UpdateFetch::Start::kStarted:
      mark("h");
      timers_.set(kTimerExchange, kExchangeSilence);
      return true;
    case UpdateFetch::Start::kCreateFailed:
      terminate(false, createCode);
      return false;
    case UpdateFetch::Start::kResolveFailed:
      terminate(false, resolveCode);
      return false;
    case UpdateFetch::Start::kConnectFailed:
      // A refused connection got past creation and name lookup, so it carries the "h" of a started
      // exchange and then "x"; the two earlier failures add no marker.
      mark("h");
      mark("x");
      terminate(false, connectCode);
      return false;
  }
  return false;
}

void UpdateService::startCheck() {
  host_.progress(3, 0);
  // A user's request can arrive while an earlier exchange runs. That one is dropped silently and
  // the new check takes its place, since the fetch handles one exchange at a time.
  if (exchange_ != Exchange::kNone) {
    fetch_.cancel();
    timers_.kill(kTimerExchange);
    exchange_ = Exchange::kNone;
  }
  mark("C");
  CheckFacts facts = config_.facts;
  // Build and patch are asked of the host for each check, because a finished patch download
  // changes the patch name while the service lives.
  facts.build = host_.build();
  facts.patchNumber = patchNumberFromFileName(host_.patchFileName());
  startExchange(Exchange::kCheck, checkRequest(config_.host, facts), 457, 469, 910);
}

// Ends a cycle that failed. The check time stays as it was, so an overdue check is tried again at
// the next periodic tick, 5 minutes apart, until the retry count stops it.
void UpdateService::terminate(bool countRetry, int32_t code) {
  if (exchange_ != Exchange::kNone) {
    fetch_.cancel();
    timers_.kill(kTimerExchange);
    exchange_ = Exchange::kNone;
    if (countRetry) host_.setNumber(L"RetryCount", host_.retryCount() + 1);
  }
  host_.progress(0, 0);
  if (!errorTrace_.empty()) {
    // The finished trace reads like "ErrorCode:Chp0-404(950)": the steps reached, the socket error
    // and status, then the code of the place that gave up.
    errorTrace_ += formatted("(%d)", code);
    notices_.communicationFailed(errorTrace_);
    // Traced, not handed to the host: the host's crash-text operation starts the crash
    // reporter.
    logError(QX_HERE, kCategory, "Quillora Manager - TerminateComm - %s - CodeLine(%d)", errorTrace_.c_str(), code);
    errorTrace_.clear();
  } else {
    logError(QX_HERE, kCategory, "TerminateComm CodeLine(%d)", code);
  }
}

// Ends a cycle that succeeded. There is no cancel, as the fetch has already reported its end; the
// stored time puts the next automatic check 1440 minutes away.
void UpdateService::completeCycle(const char* trace) {
  logInfo(QX_HERE, kCategory, "%s", trace);
  exchange_ = Exchange::kNone;
  timers_.kill(kTimerExchange);
  host_.setNumber(L"RetryCount", 0);
  host_.setNumber(L"UpdateCheckTime", clock_.minutes());
  host_.progress(0, 0);
}

void UpdateService::onFetchBlock() {
  if (exchange_ == Exchange::kNone) return;
  timers_.set(kTimerExchange, kExchangeSilence);
  if (exchange_ == Exchange::kCheck) return;
  // The total size is not used, so the bar halves the remaining distance per block: 10, 55, 77,
  // 88, 94, 97, 98, 99. Integer division then adds 0, and it stays at 99.
  percent_ = percent_ < 10 ? 10 : percent_ + (100 - percent_) / 2;
  host_.progress(2, percent_);
}

void UpdateService::onFetchEnded(FetchEnd end) {
  // A result that arrives after a timeout or a cancel must not end a cycle a second time.
  if (exchange_ == Exchange::kNone) return;
  const bool check = exchange_ == Exchange::kCheck;
  switch (end.failure) {
    case FetchEnd::Failure::kConnect:
      mark(formatted("c%d", end.error));
      terminate(false, 538);
      return;
    case FetchEnd::Failure::kSend:
      mark(formatted("s%d", end.error));
      terminate(false, 596);
      return;
    case FetchEnd::Failure::kSendFailed:
      mark("d0");
      terminate(false, 617);
      return;
    case FetchEnd::Failure::kReceive:
      if (check) mark(formatted("r%d", end.error));
      // The code is chosen while exchange_ still names the kind of download; terminate resets it.
      terminate(false, check ? 560 : exchange_ == Exchange::kPatch ? 1307 : 1454);
      return;
    case FetchEnd::Failure::kNone:
      break;
  }
  if (check) {
    onCheckEnded(end);
  } else {
    onDownloadEnded(end);
  }
}

void UpdateService::onCheckEnded(FetchEnd& end) {
  HttpReply reply;
  HttpReply::Fault fault = HttpReply::Fault::kBrokenPacket;
  // A close with a socket error skips the parse and keeps kBrokenPacket, so a cut-off answer is
  // refused even if its bytes look complete.
  if (end.error == 0) fault = HttpReply::parse(end.received, reply);
  if (fault != HttpReply::Fault::kNone) {
    logError(QX_HERE, kCategory, "CheckSocket::OnClose %s Error %d status %d", HttpReply::faultName(fault), end.error,
             reply.status);
    mark(formatted("p%d-%d", end.error, reply.status));
    // Only an error status from the server counts as a retry.
    terminate(reply.status != 0 && reply.status != 200, 950);
    return;
  }
  CheckReply order = CheckReply::read(reinterpret_cast<const char*>(end.received.data() + reply.body), reply.length,
                                      host_.build(), host_.patchFileName(), config_.host);
  for (const std::string& note : order.notes) logError(QX_HERE, kCategory, "%s", note.c_str());
  if (order.kind == CheckReply::Kind::kRefused) {
    terminate(false, order.refusedCode);
    return;
  }
  // Without a file name there is nothing to save the installer under, so the answer counts as no
  // news and not as a failure.
  if (order.kind == CheckReply::Kind::kUpgrade && order.fileName.empty()) order.kind = CheckReply::Kind::kNothing;
  if (order.kind == CheckReply::Kind::kUpgrade) {
    os::createDirectories(files_, config_.dataFolder);
    os::PathKind kind = os::PathKind::absent;
    // The result of kindOf is not needed: kind stays absent unless it is set. Whatever already has
    // the name, even a folder, prevents the download.
    files_.kindOf(config_.dataFolder + utf16(order.fileName), kind);
    if (kind != os::PathKind::absent) {
      order.kind = CheckReply::Kind::kNothing;
      notices_.upgrade();
    }
  }
  if (order.kind == CheckReply::Kind::kNothing) {
    // Also reached when an installer is already in place, so a user who asked then gets both
    // notices, the upgrade first. The flag is cleared so that one request gives one answer.
    if (userRequested_) {
      userRequested_ = false;
      notices_.latestVersion();
    }
    completeCycle("CheckSocket::OnClose Ok");
    return;
  }
  startDownload(order.kind == CheckReply::Kind::kPatch ? Exchange::kPatch : Exchange::kUpgrade, order);
}

void UpdateService::startDownload(Exchange kind, const CheckReply& order) {
  const bool patch = kind == Exchange::kPatch;
  logInfo(QX_HERE, kCategory, patch ? "CheckSocket::OnClose -> Download patch-file"
                                    : "CheckSocket::OnClose -> Download upgrade-file");
  mark(patch ? "P" : "U");
  // Copied into members, because order is gone by the time the download ends.
  fileName_ = order.fileName;
  // Kept apart from fileName_, which the download's own header may replace; onDownloadEnded
  // compares the builds of the two.
  announced_ = order.fileName;
  signature_ = order.signature;
  percent_ = 0;
  timers_.kill(kTimerExchange);
  if (!startExchange(kind, downloadRequest(config_.host, order.target, config_.facts.osText), patch ? 1176 : 1145,
                     patch ? 1189 : 1158, patch ? 1241 : 1372)) {
    return;
  }
  // Only after a successful start: a failed one has already reported idle through terminate, and
  // this would show a download that is not running.
  host_.progress(2, 0);
}

void UpdateService::onDownloadEnded(FetchEnd& end) {
  const bool patch = exchange_ == Exchange::kPatch;
  HttpReply reply;
  HttpReply::Fault fault = HttpReply::Fault::kBrokenPacket;
  if (end.error == 0) fault = HttpReply::parse(end.received, reply);
  if (fault != HttpReply::Fault::kNone) {
    logError(QX_HERE, kCategory, "%s::OnClose %s Error %d status %d", patch ? "PatchSocket" : "UpgradeSocket",
             HttpReply::faultName(fault), end.error, reply.status);
    mark(formatted("p%d-%d", end.error, reply.status));
    terminate(false, patch ? 1258 : 1403);
    return;
  }
  // The server may give an installer another name when it sends it. A patch keeps the announced
  // name, the one that goes to the host as the installed patch file.
  if (!patch && !reply.dispositionName.empty()) fileName_ = reply.dispositionName;
  // The name becomes part of a path in the data folder, so a header name is held to the installer
  // rules before it is used.
  if (!patch && !isInstallerFileName(fileName_)) {
    logError(QX_HERE, kCategory, "UpgradeSocket::OnClose Server Error No filename");
    mark("p2");
    terminate(false, 1412);
    return;
  }
  // The signature covers the bytes only, not the name: the name's version is checked
  // here, the version inside the bytes once they verified. No name at or below the
  // running build, nor an installer of another build than the announced one, is taken.
  const int32_t version = patch ? patchNumberFromFileName(fileName_) : buildNumberFromInstallerName(fileName_);
  // With build 344 running and 399 announced, a served name of build 300 or 344 fails the first
  // test and 400 fails the second.
  if (version <= host_.build() ||
      (!announced_.empty() && !patch && version != buildNumberFromInstallerName(announced_))) {
    logError(QX_HERE, kCategory, "%s: version %d is not the announced one above build %d", fileName_.c_str(), version,
             host_.build());
    mark("v");
    terminate(false, patch ? kCodePatchNotNewer : kCodeInstallerNotNewer);
    return;
  }
  if (!verifyUpdateSignature(config_.key, end.received.data() + reply.body, reply.length, signature_)) {
    logError(QX_HERE, kCategory, "%s: the download's signature does not verify", fileName_.c_str());
    terminate(false, patch ? kCodePatchUnsigned : kCodeInstallerUnsigned);
    return;
  }
  // Saved before the version inside is known, because buildInside reads the file from its path.
  if (!saveVerified(fileName_, end.received, reply.body, reply.length, signature_)) {
    terminate(false, patch ? kCodePatchNotSaved : kCodeInstallerNotSaved);
    return;
  }
  // The name is not signed; the version inside the signed bytes is. An older signed file
  // under the announced name goes before anything of the earlier files makes way.
  const int32_t inside = buildInside(files_, config_.dataFolder + utf16(fileName_), patch);
  if (inside != version) {
    logError(QX_HERE, kCategory, "%s: the version inside is %d, not the announced %d - delete", fileName_.c_str(),
             inside, version);
    removeWithSignature(config_.dataFolder + utf16(fileName_));
    mark("v");
    terminate(false, patch ? kCodePatchNotNewer : kCodeInstallerNotNewer);
    return;
  }
  if (patch) {
    const std::string old = host_.patchFileName();
    // The old name comes from the host's stored settings, so it must look like a patch file before
    // something is deleted under it. An equal name is the file just saved.
    if (!old.empty() && old != fileName_ && isPatchFileName(old)) removeWithSignature(config_.dataFolder + utf16(old));
    // Told to the host after the file is in place, so the stored name does not point to a patch
    // that failed to save.
    host_.setPatchFileName(fileName_);
    notices_.newPatch();
    completeCycle("PatchSocket::OnClose Ok");
  } else {
    // Earlier installers make way, now that the new one verified and is saved.
    for (const os::Utf16String& earlier : ownInstallers()) {
      // The new installer has its signature beside it by now and is in this list too, hence the
      // comparison.
      if (earlier != utf16(fileName_)) removeWithSignature(config_.dataFolder + earlier);
    }
    notices_.upgrade();
    completeCycle("UpgradeSocket::OnClose Ok");
  }
}

bool UpdateService::saveVerified(const std::string& name, const std::vector<uint8_t>& data, size_t body,
                                 size_t length, const std::string& signature) {
  const os::Utf16String path = config_.dataFolder + utf16(name);
  os::OsError error = 0;
  // A failure that brings no error number still has to stop the writes below, so it gets a general
  // one.
  if (!os::createDirectories(files_, config_.dataFolder, &error) && !error) error = os::kErrorGeneral;
  // data holds the whole answer, headers included; body is the offset at which the file begins.
  if (!error) error = os::writeWholeFile(files_, path, data.data() + body, static_cast<uint32_t>(length));
  if (!error) {
    error = os::writeWholeFile(files_, signaturePath(path), reinterpret_cast<const uint8_t*>(signature.data()),
                               static_cast<uint32_t>(signature.size()));
  }
  if (error) {
    logError(QX_HERE, kCategory, "%s not saved: error %u", name.c_str(), error);
    // Takes away a half-written pair, for instance a file whose signature could not be written.
    removeWithSignature(path);
    return false;
  }
  return true;
}

std::vector<os::Utf16String> UpdateService::ownInstallers() {
  std::vector<os::FolderEntry> entries;
  // A nonzero result is an error, such as a folder that does not exist yet, and means no
  // installers.
  if (files_.list(config_.dataFolder, entries)) return {};
  std::vector<os::Utf16String> names;
  for (const os::FolderEntry& entry : entries) {
    if (!entry.isFile() || !isVersionedInstallerName(os::utf16ToUtf8(entry.name))) continue;
    os::PathKind kind = os::PathKind::absent;
    files_.kindOf(signaturePath(config_.dataFolder + entry.name), kind);
    if (kind == os::PathKind::file) names.push_back(entry.name);
  }
  // The sorted order makes findInstaller's choice independent of how the file system lists the
  // folder.
  std::sort(names.begin(), names.end());
  return names;
}

os::Utf16String UpdateService::findInstaller(const char* extension) {
  for (const os::Utf16String& name : ownInstallers()) {
    if (endsWithNoCase(os::utf16ToUtf8(name), extension)) return name;
  }
  return {};
}

bool UpdateService::isNewer(const os::Utf16String& name) {
  return buildNumberFromInstallerName(os::utf16ToUtf8(name)) > host_.build();
}

bool UpdateService::verifyStored(const os::Utf16String& name) {
  const os::Utf16String path = config_.dataFolder + name;
  std::vector<uint8_t> data, signature;
  // A nonzero result from either read, a missing signature included, counts as not verified.
  if (os::readWholeFile(files_, path, data) || os::readWholeFile(files_, signaturePath(path), signature)) return false;
  if (!verifyUpdateSignature(config_.key, data.data(), data.size(),
                             std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()))) {
    return false;
  }
  const int32_t inside = buildInside(files_, path, false);
  const int32_t named = buildNumberFromInstallerName(os::utf16ToUtf8(name));
  // The signature does not cover the name, so a renamed older installer would pass it; both
  // numbers must be equal, and a later build inside is refused too.
  if (inside != named) {
    logError(QX_HERE, kCategory, "%s: the version inside is %d, not %d", os::utf16ToUtf8(name).c_str(), inside, named);
    return false;
  }
  return true;
}

void UpdateService::removeWithSignature(const os::Utf16String& path) {
  files_.remove(path);
  files_.remove(signaturePath(path));
}

void UpdateService::upgradeNow() {
  logInfo(QX_HERE, kCategory, "UpgradeQuillora()");
  os::Utf16String target;
  const os::Utf16String archive = findInstaller(".zip");
  if (!archive.empty()) {
    logInfo(QX_HERE, kCategory, "Extract - installer zip");
    const os::Utf16String path = config_.dataFolder + archive;
    // The archive is unpacked only if its name is newer and its signature and inner version hold;
    // in the other cases target stays empty.
    if (!isNewer(archive)) logError(QX_HERE, kCategory, "installer zip not above the running build - delete zip");
    else if (verifyStored(archive)) target = extractInstaller(files_, config_.downloadsFolder, path);
    else logError(QX_HERE, kCategory, "installer zip without a valid signature - delete zip");
    // The archive goes whatever the outcome: it is either unpacked by now or of no use.
    removeWithSignature(path);
    if (target.empty()) {
      logError(QX_HERE, kCategory, "Extracting - err - delete zip");
      return;
    }
  } else {
    const char* extensions[] = {".exe", ".msi"};
    for (const char* extension : extensions) {
      const os::Utf16String found = findInstaller(extension);
      if (found.empty()) continue;
      const bool exe = std::string(extension) == ".exe";
      logInfo(QX_HERE, kCategory, exe ? "move - installer exe" : "move - installer msi");
      const os::Utf16String path = config_.dataFolder + found;
      if (!isNewer(found) || !verifyStored(found)) {
        logError(QX_HERE, kCategory, "installer not above the running build or without a valid signature - delete");
        removeWithSignature(path);
        return;
      }
      target = config_.downloadsFolder + found;
      // Clears an earlier copy in the Downloads folder, so that the move does not meet an existing
      // file.
      files_.remove(target);
      if (files_.move(path, target)) {
        removeWithSignature(path);
        logError(QX_HERE, kCategory, exe ? "Moving - err - delete exe" : "Moving - err - delete msi");
        return;
      }
      files_.remove(signaturePath(path));
      break;
    }
  }
  // Nothing was found, so the Downloads folder itself is opened, without parameters.
  if (target.empty()) target = config_.downloadsFolder;

  const std::string name = os::utf16ToUtf8(target);
  const auto endsWith = [&](const char* end) {
    const std::string e(end);
    // The size test keeps the subtraction from going below zero for the four-character extensions
    // used here.
    return name.size() > 4 && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  const char* parameters = endsWith(".exe") ? " /S" : endsWith(".msi") ? " /passive" : "";
  // A stored time of 0 makes the next automatic check due at once, whether or not the installer
  // starts.
  host_.setNumber(L"UpdateCheckTime", 0);
  logInfo(QX_HERE, kCategory, "install%s", parameters);
  const intptr_t result = launcher_.open(target, utf16(parameters));
  // The shell reports success with a value above 32.
  if (result <= 32) {
    logError(QX_HERE, kCategory, "ShellExecute failed: %d", static_cast<int>(result));
    return;
  }
  // Reached only for a started ".msi"; a started ".exe" gets no call to the host.
  if (std::string(parameters) == " /passive") host_.applyUpdate(0);
}

}  // namespace quillora::update
