/*
 * Tests the update service against fakes for the host, clock, timers, fetch, notices and launcher,
 * but with real files in temporary folders. No time passes and no socket opens: a test calls
 * onTimer and onFetchEnded itself, in the order the manager window would, and then looks at what
 * the fakes recorded. A typical test runs userCheck, feeds the check's reply, feeds the download
 * and compares notices, files and stored numbers. The table-driven tests reset service_ per case
 * and put fresh fakes in place where earlier records would disturb the result.
 */
#include "platform/update/UpdateService.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform/update/ProgramVersionTestSupport.h"
#include "platform/update/UpdateSigningTestSupport.h"
#include "platform/update/ZipTestSupport.h"

namespace quillora::update {
namespace {

using os::testsupport::TempFolder;
using os::testsupport::u16;
using testsupport::makeZip;
using testsupport::signForTest;
using testsupport::zipBytes;

// Also the server named in the replies below: a reply that names another server is refused, as
// ARefusedReplyFetchesNothing shows.
const std::string kHost = "update.quillora.test";

// Progress and apply calls share one log, so a test can check their order as well as their values.
class FakeHost : public UpdateHost {
 public:
  int32_t buildNumber = 344;
  // Reading a missing name through operator[] creates it with 0, so a fresh host looks like one
  // that has not checked and has no retries.
  std::map<std::wstring, int32_t> numbers;
  std::string patchFile;
  std::vector<std::string> log;
  int32_t build() override { return buildNumber; }
  int32_t lastCheckMinutes() override { return numbers[L"UpdateCheckTime"]; }
  int32_t retryCount() override { return numbers[L"RetryCount"]; }
  void setNumber(const wchar_t* name, int32_t value) override { numbers[name] = value; }
  std::string patchFileName() override { return patchFile; }
  void setPatchFileName(const std::string& name) override { patchFile = name; }
  void progress(int32_t state, int32_t percent) override {
    log.push_back("progress " + std::to_string(state) + " " + std::to_string(percent));
  }
  void applyUpdate(int32_t restart) override { log.push_back("apply " + std::to_string(restart)); }
};

struct FakeClock : UpdateClock {
  // Far above 1439, so a stored time of 0 makes a check due.
  int32_t now = 30000000;
  int32_t minutes() override { return now; }
};

// Nothing fires by itself. The map holds the timers that are set, and setting an id again replaces
// its interval, just as a restarted timer would.
struct FakeTimers : UpdateTimers {
  std::map<uint32_t, uint32_t> running;
  void set(uint32_t id, uint32_t ms) override { running[id] = ms; }
  void kill(uint32_t id) override { running.erase(id); }
};

// Records what would be sent, with host and port in front, and returns the prepared answer. The
// end of an exchange does not come from here; the test reports it through onFetchEnded.
struct FakeFetch : UpdateFetch {
  Start answer = Start::kStarted;
  std::vector<std::string> requests;
  int cancels = 0;
  Start start(const std::string& host, uint16_t port, const std::string& request) override {
    requests.push_back(host + ":" + std::to_string(port) + " " + request);
    return answer;
  }
  void cancel() override { ++cancels; }
};

// Turns each notice into a line of text, the failure notice with its whole trace, so that one
// comparison covers which notices came, how often and in what order.
struct FakeNotices : UpdateNotices {
  std::vector<std::string> shown;
  void newPatch() override { shown.push_back("NEWPATCH"); }
  void upgrade() override { shown.push_back("UPGRADE"); }
  void latestVersion() override { shown.push_back("NOTI_LASTVERSION"); }
  void communicationFailed(const std::string& code) override { shown.push_back("NOTI_COMMERR " + code); }
};

struct FakeLauncher : InstallerLauncher {
  // Above 32, which the service takes as a successful start; a case sets 32 to test the border.
  intptr_t result = 42;
  std::vector<std::string> opened;
  intptr_t open(const os::Utf16String& target, const os::Utf16String& parameters) override {
    // Target and parameters are joined with a bar; a Downloads folder opened without parameters
    // therefore ends in a bare "|".
    opened.push_back(os::utf16ToUtf8(target) + "|" + os::utf16ToUtf8(parameters));
    return result;
  }
};

// Failure and error keep their defaults, kNone and 0, so this stands for an answer the server
// closed normally.
FetchEnd reply(const std::string& text) {
  FetchEnd end;
  end.received.assign(text.begin(), text.end());
  return end;
}

// The length is computed from the body, so the reply is complete whatever bytes it holds. An extra
// header must bring its own line end.
std::string ok(const std::string& body, const std::string& extraHeader = "") {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + extraHeader +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}


// An installer program of build 3.1.2.<build>.
std::string program(uint16_t build) { return testsupport::versionedProgram(3, 1, 2, build); }


// The service is built on first use, so a test can prepare files, the host's values and the fetch
// answer beforehand. After service_.reset() the next call to service() builds a new one on the
// same fakes and the same folders.
class UpdateServiceTest : public ::testing::Test {
 protected:
  UpdateServiceTest() {
    config.host = kHost;
    // A subfolder that is not created here, so a download has to create it, and one test can put a
    // file in its place.
    config.dataFolder = data / "Quillora3" + u16("\\");
    config.downloadsFolder = downloads.path() + u16("\\");
    config.key = testsupport::testUpdateKey();
    config.facts.osText = "w.10.0.256.1.9";
    config.facts.language = "EN_US";
    config.facts.utcOffsetHours = 1.0;
  }

  UpdateService& service() {
    // The configuration goes in by value: a change to config after this point does not reach a
    // service that already exists.
    if (!service_) service_.reset(new UpdateService(config, host, clock, timers, fetch, notices, launcher, files));
    return *service_;
  }
  std::string path(const std::string& name) { return os::utf16ToUtf8(config.dataFolder + u16(name)); }
  void put(const os::Utf16String& path, const std::string& content) {
    // Creates the parent folder first, since a test may place files before the service has made
    // the data folder.
    os::createDirectories(files, path.substr(0, path.rfind('\\')));
    ASSERT_EQ(os::writeWholeFile(files, path, reinterpret_cast<const uint8_t*>(content.data()),
                                 static_cast<uint32_t>(content.size())),
              0u);
  }
  // Makes what the service takes for its own download: the file and, under the same name plus
  // ".sig", a signature over exactly these bytes.
  void putSigned(const std::string& name, const std::string& content) {
    put(config.dataFolder + u16(name), content);
    put(config.dataFolder + u16(name + ".sig"), signForTest(content));
  }
  bool exists(const os::Utf16String& path) {
    os::PathKind kind = os::PathKind::absent;
    files.kindOf(path, kind);
    // True for a file alone; a folder of that name does not count.
    return kind == os::PathKind::file;
  }
  std::string content(const os::Utf16String& path) {
    std::vector<uint8_t> bytes;
    os::readWholeFile(files, path, bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  // A cycle from the user's request to the check's request.
  void userCheck() {
    // A request by the user needs no due time and ignores the retry count, so the helper works
    // from whatever numbers a test has stored.
    service().onHostCommand(UpdateService::kCommandCheck);
    ASSERT_TRUE(service().onTimer(UpdateService::kTimerCheckNow));
    ASSERT_TRUE(service().cycleRunning());
  }

  TempFolder data;
  TempFolder downloads;
  os::FileSystem& files = os::nativeFileSystem();
  UpdateConfig config;
  FakeHost host;
  FakeClock clock;
  FakeTimers timers;
  FakeFetch fetch;
  FakeNotices notices;
  FakeLauncher launcher;
  // Declared last and so destroyed first, while the fakes it refers to still exist.
  std::unique_ptr<UpdateService> service_;
};

// Covers both borders of the rule for automatic checks: 1439 minutes are too early and 1440 are
// due, 9 retries still allow a check and 10 do not.
TEST_F(UpdateServiceTest, AutomaticChecksFollowTheStoredTimeAndRetries) {
  struct Case {
    const char* what;
    int32_t minutesAgo;  // negative: a last time in the future
    int32_t retry;
    bool cycle;
  } const cases[] = {
      {"never checked", -1, 0, true},     {"1439 minutes ago", 1439, 0, false}, {"1440 minutes ago", 1440, 0, true},
      {"in the future", -60, 0, true},    {"9 retries", 1440, 9, true},         {"10 retries", 1440, 10, false},
  };
  for (const Case& c : cases) {
    host = FakeHost();
    timers = FakeTimers();
    fetch = FakeFetch();
    service_.reset();
    // Here -1 stands for no earlier check and stores 0; other negative values give a time in the
    // future, as -60 stores a time one hour ahead.
    host.numbers[L"UpdateCheckTime"] = c.minutesAgo == -1 ? 0 : clock.now - c.minutesAgo;
    host.numbers[L"RetryCount"] = c.retry;
    service().onCreate();
    // Without a waiting installer the start sets the 5-second timer and nothing else.
    EXPECT_EQ(timers.running, (std::map<uint32_t, uint32_t>{{300, 5000}})) << c.what;
    ASSERT_TRUE(service().onTimer(300));
    // Looked up with count, because operator[] would put the timer into the map and blur a later
    // comparison.
    EXPECT_EQ(timers.running.count(300), 0u) << c.what;
    EXPECT_EQ(timers.running[301], 300000u) << c.what;
    EXPECT_EQ(fetch.requests.size(), c.cycle ? 1u : 0u) << c.what;
    EXPECT_EQ(service().cycleRunning(), c.cycle) << c.what;
  }
}

// The stored numbers rule out an automatic check twice over, by a check made just now and by 10
// retries, so the one request that follows can come only from the user's command.
TEST_F(UpdateServiceTest, AUserRequestStartsACycleThreeSecondsLaterWhateverTheRetries) {
  host.numbers[L"RetryCount"] = 10;
  host.numbers[L"UpdateCheckTime"] = clock.now;
  service().onCreate();
  EXPECT_TRUE(service().onTimer(300));
  EXPECT_TRUE(fetch.requests.empty());
  service().onHostCommand(UpdateService::kCommandCheck);
  EXPECT_EQ(timers.running[302], 3000u);
  EXPECT_TRUE(service().onTimer(302));
  EXPECT_EQ(timers.running.count(302), 0u);
  ASSERT_EQ(fetch.requests.size(), 1u);
  // "C" is added when the check begins and "h" when the fetch has started.
  EXPECT_EQ(service().errorTrace(), "ErrorCode:Ch");
  EXPECT_EQ(host.log.front(), "progress 3 0");
  // A tick of the check timer while the exchange runs does nothing.
  EXPECT_TRUE(service().onTimer(301));
  EXPECT_EQ(fetch.requests.size(), 1u);
  // No timer of the service has this id, so it must be left to the window.
  EXPECT_FALSE(service().onTimer(303));
}

// Pins the exact bytes, because the server reads them. The length is that of the form body: 7 for
// ver, 9 for verp, 5 for ch, 7 for td, 18 for os and 11 for lang make 57.
TEST_F(UpdateServiceTest, TheCheckRequestBytes) {
  host.patchFile = "Quillora.340.zip";
  userCheck();
  EXPECT_EQ(fetch.requests[0],
            "update.quillora.test:80 POST /quillora_app/ HTTP/1.1\r\nHost: update.quillora.test\r\n"
            "User-Agent: Quillora/3 (Windows; os=w.10.0.256.1.9)\r\n"
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nAccept: */*\r\n"
            "Accept-Encoding: identity\r\nConnection: Close\r\nContent-Length: 57\r\n\r\n"
            "ver=344&verp=340&ch=0&td=1.0&os=w.10.0.256.1.9&lang=EN_US");
}

// The name says build 345 throughout; the cases vary the running build, the signature and the
// build inside. A later build inside is refused as well, since the two must be equal and not
// merely new enough.
TEST_F(UpdateServiceTest, AnInstallerWaitingAtStartIsKeptOnlyWhenNewerAndSigned) {
  struct Case {
    const char* what;
    int32_t build;
    bool signedRight;
    bool kept;
    // The last field has a default, so the first three rows describe a file whose content agrees
    // with its name.
    uint16_t inside = 345;  // the build of the program under the name of build 345
  } const cases[] = {
      {"newer, signed", 344, true, true},
      {"not newer", 345, true, false},
      {"newer, bad signature", 344, false, false},
      {"newer name, the running build inside", 344, true, false, 344},
      {"newer name, a later build inside", 344, true, false, 346},
  };
  for (const Case& c : cases) {
    timers = FakeTimers();
    service_.reset();
    host.buildNumber = c.build;
    // Written anew for each case, which also replaces the file the first case kept.
    putSigned("Quillora3_3.1.2.345.exe", program(c.inside));
    // A well-formed signature made for other bytes, so the refusal comes from the check and not
    // from a missing file.
    if (!c.signedRight) put(config.dataFolder + u16("Quillora3_3.1.2.345.exe.sig"), signForTest("other"));
    service().onCreate();
    EXPECT_EQ(exists(config.dataFolder + u16("Quillora3_3.1.2.345.exe")), c.kept) << c.what;
    if (c.kept) {
      // A kept installer skips the 5-second timer: the periodic one runs at once and a check is
      // set for 3 seconds later.
      EXPECT_EQ(timers.running, (std::map<uint32_t, uint32_t>{{301, 300000}, {302, 3000}})) << c.what;
    } else {
      EXPECT_EQ(timers.running, (std::map<uint32_t, uint32_t>{{300, 5000}})) << c.what;
      EXPECT_FALSE(exists(config.dataFolder + u16("Quillora3_3.1.2.345.exe.sig"))) << c.what;
    }
  }
}

// Starts with 3 retries to show that a completed cycle clears them and stores the time of the
// check.
TEST_F(UpdateServiceTest, NothingNewCompletesTheCycleAndTellsTheUser) {
  host.numbers[L"RetryCount"] = 3;
  userCheck();
  service().onFetchEnded(reply(ok("{}")));
  EXPECT_FALSE(service().cycleRunning());
  EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_LASTVERSION"});
  EXPECT_EQ(host.numbers[L"RetryCount"], 0);
  EXPECT_EQ(host.numbers[L"UpdateCheckTime"], clock.now);
  EXPECT_EQ(host.log.back(), "progress 0 0");
}

// The trace and the retry count are independent: an error status raises the count with or without
// a user, while the notice depends on the user alone. Broken answers and socket errors are shown
// but not counted.
TEST_F(UpdateServiceTest, FailuresShowTheirCodeOnlyAfterAUserRequest) {
  struct Case {
    const char* what;
    bool user;
    FetchEnd end;
    std::vector<std::string> shown;
    int32_t retries;
  } const cases[] = {
      {"404 asked for", true, reply("HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx"),
       {"NOTI_COMMERR ErrorCode:Chp0-404(950)"}, 1},
      {"404 automatic", false, reply("HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx"), {}, 1},
      {"header without body", true, reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"),
       {"NOTI_COMMERR ErrorCode:Chp0-0(950)"}, 0},
      {"connect error", true, FetchEnd{FetchEnd::Failure::kConnect, 10061, {}},
       {"NOTI_COMMERR ErrorCode:Chc10061(538)"}, 0},
      {"receive error", true, FetchEnd{FetchEnd::Failure::kReceive, 10054, {}},
       {"NOTI_COMMERR ErrorCode:Chr10054(560)"}, 0},
  };
  for (const Case& c : cases) {
    host = FakeHost();
    notices = FakeNotices();
    service_.reset();
    // 0 makes the automatic cases due, and it must still be 0 at the end, since a failed cycle
    // does not store a check time.
    host.numbers[L"UpdateCheckTime"] = 0;
    if (c.user) {
      userCheck();
    } else {
      service().onCreate();
      // The first-check tick takes the automatic path, which leaves the trace empty.
      service().onTimer(300);
    }
    ASSERT_TRUE(service().cycleRunning()) << c.what;
    service().onFetchEnded(c.end);
    EXPECT_FALSE(service().cycleRunning()) << c.what;
    EXPECT_EQ(notices.shown, c.shown) << c.what;
    EXPECT_EQ(host.numbers[L"RetryCount"], c.retries) << c.what;
    EXPECT_EQ(host.numbers[L"UpdateCheckTime"], 0) << c.what;
  }
}

// The traces tell how far the start came: creation and name lookup fail before the "h", a failed
// connection has both "h" and "x".
TEST_F(UpdateServiceTest, ExchangesThatCannotStart) {
  struct Case {
    UpdateFetch::Start start;
    const char* shown;
  } const cases[] = {
      {UpdateFetch::Start::kCreateFailed, "NOTI_COMMERR ErrorCode:C(457)"},
      {UpdateFetch::Start::kResolveFailed, "NOTI_COMMERR ErrorCode:C(469)"},
      {UpdateFetch::Start::kConnectFailed, "NOTI_COMMERR ErrorCode:Chx(910)"},
  };
  for (const Case& c : cases) {
    notices = FakeNotices();
    service_.reset();
    fetch.answer = c.start;
    service().onHostCommand(UpdateService::kCommandCheck);
    service().onTimer(302);
    EXPECT_FALSE(service().cycleRunning());
    EXPECT_EQ(notices.shown, std::vector<std::string>{c.shown});
  }
}

// A patch of build 345: its library carries that build.
const std::string& patchBody() {
  // Built once and kept, so that the signature, the served body and the comparison with the saved
  // file use the same bytes.
  static const std::string bytes = zipBytes({{"bin/Quillora.dll", program(345)}});
  return bytes;
}

// The file name is appended to patch_path to give the request target, "/files/Quillora.345.zip";
// the signature is a parameter, so a test can announce a wrong one.
std::string patchReply(const std::string& signature) {
  return ok(R"({"patch_server":"update.quillora.test","patch_path":"/files/","patch_file":"Quillora.345.zip",)"
            R"("patch_sig":")" + signature + R"("})");
}

// Follows a patch through the whole cycle, with build 344 running and patch 340 installed, to the
// replaced file, the host's new patch name and the stored check time.
TEST_F(UpdateServiceTest, ANewerPatchIsDownloadedCheckedSavedAndAnnounced) {
  host.patchFile = "Quillora.340.zip";
  putSigned("Quillora.340.zip", "old");
  userCheck();
  service().onFetchEnded(reply(patchReply(signForTest(patchBody()))));
  ASSERT_EQ(fetch.requests.size(), 2u);
  EXPECT_EQ(fetch.requests[1],
            "update.quillora.test:80 GET /files/Quillora.345.zip HTTP/1.1\r\nHost: update.quillora.test\r\n"
            "User-Agent: Quillora/3 (Windows; os=w.10.0.256.1.9)\r\nAccept: application/octet-stream\r\n"
            "Accept-Encoding: identity\r\nConnection: Close\r\n\r\n");
  // "P" marks the start of a patch download and the second "h" its started fetch.
  EXPECT_EQ(service().errorTrace(), "ErrorCode:ChPh");
  // Drops the lines of the check and of the download's start, leaving the blocks' progress.
  host.log.clear();
  // Nine blocks, one more than it takes to reach 99, to show that the value stays there and does
  // not reach 100.
  for (int i = 0; i < 9; ++i) service().onFetchBlock();
  EXPECT_EQ(host.log, (std::vector<std::string>{"progress 2 10", "progress 2 55", "progress 2 77", "progress 2 88",
                                                "progress 2 94", "progress 2 97", "progress 2 98", "progress 2 99",
                                                "progress 2 99"}));
  service().onFetchEnded(reply(ok(patchBody())));
  EXPECT_FALSE(service().cycleRunning());
  EXPECT_EQ(content(config.dataFolder + u16("Quillora.345.zip")), patchBody());
  const std::string signature = content(config.dataFolder + u16("Quillora.345.zip.sig"));
  // The saved signature must fit the saved patch by itself, because the files are all that a later
  // check has.
  EXPECT_TRUE(verifyUpdateSignature(config.key, reinterpret_cast<const uint8_t*>(patchBody().data()), patchBody().size(),
                                    signature));
  EXPECT_FALSE(exists(config.dataFolder + u16("Quillora.340.zip")));
  EXPECT_EQ(host.patchFile, "Quillora.345.zip");
  EXPECT_EQ(notices.shown, std::vector<std::string>{"NEWPATCH"});
  EXPECT_EQ(host.numbers[L"UpdateCheckTime"], clock.now);
}

// The reply carries a proper signature over other bytes. The name, build 345 above 344, passes, so
// the failure is that of the signature, 1265, and no marker is added before it.
TEST_F(UpdateServiceTest, ADownloadThatDoesNotVerifyIsNotSaved) {
  userCheck();
  service().onFetchEnded(reply(patchReply(signForTest("something else"))));
  service().onFetchEnded(reply(ok(patchBody())));
  EXPECT_FALSE(service().cycleRunning());
  EXPECT_FALSE(exists(config.dataFolder + u16("Quillora.345.zip")));
  EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_COMMERR ErrorCode:ChPh(1265)"});
  // Still 0, so the next automatic check is due and can try again.
  EXPECT_EQ(host.numbers[L"UpdateCheckTime"], 0);
}

TEST_F(UpdateServiceTest, ADownloadThatCannotBeSavedFailsTheCycle) {
  // A file where the data folder should be.
  put(config.dataFolder.substr(0, config.dataFolder.size() - 1), "in the way");
  userCheck();
  service().onFetchEnded(reply(patchReply(signForTest(patchBody()))));
  service().onFetchEnded(reply(ok(patchBody())));
  EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_COMMERR ErrorCode:ChPh(1270)"});
  EXPECT_EQ(host.numbers[L"UpdateCheckTime"], 0);
  // The host must not be told of a patch that is not on the disk.
  EXPECT_TRUE(host.patchFile.empty());
}

// The fetch reports nothing at all here; the tick alone has to cancel it, end the cycle and show
// the timeout code.
TEST_F(UpdateServiceTest, AnExchangeSilentForAMinuteEnds) {
  userCheck();
  EXPECT_EQ(timers.running[UpdateService::kTimerExchange], 60000u);
  EXPECT_TRUE(service().onTimer(UpdateService::kTimerExchange));
  EXPECT_FALSE(service().cycleRunning());
  EXPECT_EQ(fetch.cancels, 1);
  EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_COMMERR ErrorCode:Ch(1500)"});
}

// A program of build 399, the build the installer replies below announce, and above the 344 that
// runs.
const std::string kInstaller = program(399);

// The installer's signature is made for bytes.
std::string upgradeReply(const std::string& file, const std::string& bytes = kInstaller) {
  return ok(R"({"upgrade_server":"update.quillora.test","upgrade_path":"/dl/latest","upgrade_file":")" + file +
            R"(","upgrade_sig":")" + signForTest(bytes) + R"("})");
}

// A name in the download's header wins over the announced one if it is a plain installer name of
// the same build; without such a header the announced name is used.
TEST_F(UpdateServiceTest, AnInstallerTakesItsNameFromTheDownloadWhenItIsPlain) {
  struct Case {
    const char* what;
    std::string disposition;
    const char* saved;  // null: refused with 1412
  } const cases[] = {
      {"name from the reply", "Content-Disposition: attachment; filename=\"Quillora3_3.1.2.399-full.exe\"\r\n",
       "Quillora3_3.1.2.399-full.exe"},
      {"no disposition", "", "Quillora3_3.1.2.399.exe"},
      {"disposition escaping the folder", "Content-Disposition: attachment; filename=\"..\\..\\Quillora.exe\"\r\n",
       nullptr},
  };
  for (const Case& c : cases) {
    notices = FakeNotices();
    fetch = FakeFetch();
    service_.reset();
    userCheck();
    service().onFetchEnded(reply(upgradeReply("Quillora3_3.1.2.399.exe")));
    ASSERT_EQ(fetch.requests.size(), 2u) << c.what;
    // The first 45 characters reach just past "HTTP/1", enough to show that the target is the path
    // alone, without the file name.
    EXPECT_EQ(fetch.requests[1].substr(0, 45), "update.quillora.test:80 GET /dl/latest HTTP/1") << c.what;
    service().onFetchEnded(reply(ok(kInstaller, c.disposition)));
    if (c.saved) {
      EXPECT_EQ(content(config.dataFolder + u16(c.saved)), kInstaller) << c.what;
      EXPECT_EQ(notices.shown, std::vector<std::string>{"UPGRADE"}) << c.what;
      // Needed for the next case: an installer still lying under the announced name would be
      // announced without a second request.
      files.remove(config.dataFolder + u16(c.saved));
    } else {
      EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_COMMERR ErrorCode:ChUhp2(1412)"}) << c.what;
    }
  }
}

// The signature covers the bytes only, so a signed installer is taken only when its file
// name carries the announced build (which the check reply found above the running one).
TEST_F(UpdateServiceTest, AnInstallerOfAnotherBuildThanTheAnnouncedOneIsNotSaved) {
  const auto named = [](const std::string& name) {
    return "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
  };
  struct Case {
    const char* what;
    std::string checkReply;
    std::string download;
  } const cases[] = {
      {"399 announced, 300 served", upgradeReply("Quillora3_3.1.2.399.exe"), ok(kInstaller, named("Quillora3_3.1.2.300.exe"))},
      {"399 announced, 400 served", upgradeReply("Quillora3_3.1.2.399.exe"), ok(kInstaller, named("Quillora3_3.1.2.400.exe"))},
      {"399 announced, no build in the served name", upgradeReply("Quillora3_3.1.2.399.exe"),
       ok(kInstaller, named("Quillora-setup.exe"))},
      {"399 announced, the running build served", upgradeReply("Quillora3_3.1.2.399.exe"),
       ok(kInstaller, named("Quillora3_3.1.2.344.exe"))},
  };
  for (const Case& c : cases) {
    notices = FakeNotices();
    fetch = FakeFetch();
    service_.reset();
    userCheck();
    service().onFetchEnded(reply(c.checkReply));
    ASSERT_EQ(fetch.requests.size(), 2u) << c.what;
    service().onFetchEnded(reply(c.download));
    EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_COMMERR ErrorCode:ChUhv(1413)"}) << c.what;
    std::vector<os::FolderEntry> left;
    files.list(config.dataFolder, left);
    // The check had already created the data folder, so an empty listing means that neither the
    // installer nor a signature was left behind.
    EXPECT_TRUE(left.empty()) << c.what;
  }
}

// The signature covers the bytes only: an older file the vendor once signed, served under
// the announced name, verifies. The version inside those bytes is what tells it apart;
// such a file is removed again before the earlier downloads make way, and the user who
// asked is told.
TEST_F(UpdateServiceTest, ADownloadIsKeptOnlyWhenTheVersionInsideItsSignedBytesIsTheAnnouncedOne) {
  const auto patchAnswer = [](const std::string& bytes) {
    return ok(R"({"patch_server":"update.quillora.test","patch_path":"/files/","patch_file":"Quillora.345.zip",)"
              R"("patch_sig":")" + signForTest(bytes) + R"("})");
  };
  struct Case {
    const char* what;
    std::string checkReply;
    std::string file;  // the announced name
    std::string bytes;
    const char* shown;
  } const cases[] = {
      {"installer: the announced build inside", upgradeReply("Quillora3_3.1.2.399.exe", program(399)),
       "Quillora3_3.1.2.399.exe", program(399), "UPGRADE"},
      {"installer: the running build inside", upgradeReply("Quillora3_3.1.2.399.exe", program(344)),
       "Quillora3_3.1.2.399.exe", program(344), "NOTI_COMMERR ErrorCode:ChUhv(1413)"},
      {"installer: a later build inside", upgradeReply("Quillora3_3.1.2.399.exe", program(400)),
       "Quillora3_3.1.2.399.exe", program(400), "NOTI_COMMERR ErrorCode:ChUhv(1413)"},
      {"installer: no version inside", upgradeReply("Quillora3_3.1.2.399.exe", "MZ-installer"),
       "Quillora3_3.1.2.399.exe", "MZ-installer", "NOTI_COMMERR ErrorCode:ChUhv(1413)"},
      {"installer package", upgradeReply("Quillora3_3.1.2.399.msi", "msi bytes"), "Quillora3_3.1.2.399.msi",
       "msi bytes", "NOTI_COMMERR ErrorCode:ChUhv(1413)"},
      {"installer archive: the announced build inside",
       upgradeReply("Quillora3_3.1.2.399.zip", zipBytes({{"Setup.exe", program(399)}})), "Quillora3_3.1.2.399.zip",
       zipBytes({{"Setup.exe", program(399)}}), "UPGRADE"},
      {"installer archive: an older build inside",
       upgradeReply("Quillora3_3.1.2.399.zip", zipBytes({{"Setup.exe", program(300)}})), "Quillora3_3.1.2.399.zip",
       zipBytes({{"Setup.exe", program(300)}}), "NOTI_COMMERR ErrorCode:ChUhv(1413)"},
      {"patch: its build in every program", patchAnswer(zipBytes({{"Quillora.dll", program(345)},
                                                                  {"QuilloraHost.exe", program(345)}})),
       "Quillora.345.zip", zipBytes({{"Quillora.dll", program(345)}, {"QuilloraHost.exe", program(345)}}), "NEWPATCH"},
      {"patch: an older build inside", patchAnswer(zipBytes({{"Quillora.dll", program(340)}})), "Quillora.345.zip",
       zipBytes({{"Quillora.dll", program(340)}}), "NOTI_COMMERR ErrorCode:ChPhv(1262)"},
      {"patch: one program of an older build",
       patchAnswer(zipBytes({{"Quillora.dll", program(345)}, {"QuilloraHost.exe", program(340)}})),
       "Quillora.345.zip", zipBytes({{"Quillora.dll", program(345)}, {"QuilloraHost.exe", program(340)}}),
       "NOTI_COMMERR ErrorCode:ChPhv(1262)"},
      {"patch: no program inside", patchAnswer(zipBytes({{"readme.txt", "345"}})), "Quillora.345.zip",
       zipBytes({{"readme.txt", "345"}}), "NOTI_COMMERR ErrorCode:ChPhv(1262)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices = FakeNotices();
    fetch = FakeFetch();
    host = FakeHost();
    service_.reset();
    // Removes what an earlier case saved, since a file already under the announced installer name
    // would end the cycle without a download.
    files.remove(config.dataFolder + u16(c.file));
    files.remove(config.dataFolder + u16(c.file + ".sig"));
    host.patchFile = "Quillora.340.zip";
    putSigned("Quillora.340.zip", "installed patch");
    // An earlier installer of the service, older than 399 but above the running build; a refused
    // download must leave it in place.
    putSigned("Quillora3_3.1.2.390.exe", program(390));
    userCheck();
    service().onFetchEnded(reply(c.checkReply));
    ASSERT_EQ(fetch.requests.size(), 2u);
    service().onFetchEnded(reply(ok(c.bytes)));
    EXPECT_EQ(notices.shown, std::vector<std::string>{c.shown});
    const bool taken = c.shown == std::string("UPGRADE") || c.shown == std::string("NEWPATCH");
    // The file and its signature stay or go together, although a refused one was on the disk for a
    // moment.
    EXPECT_EQ(exists(config.dataFolder + u16(c.file)), taken);
    EXPECT_EQ(exists(config.dataFolder + u16(c.file + ".sig")), taken);
    if (!taken) {
      EXPECT_EQ(host.patchFile, "Quillora.340.zip");
      EXPECT_TRUE(exists(config.dataFolder + u16("Quillora.340.zip")));
      EXPECT_TRUE(exists(config.dataFolder + u16("Quillora3_3.1.2.390.exe")));
    }
  }
}

// An installer answer leaves the data folder as it is until the new installer verified
// and is saved; then only the earlier installers the service itself saved make way.
TEST_F(UpdateServiceTest, AnInstallerAnswerRemovesOnlyEarlierOwnInstallersAndOnlyOnceTheNewOneVerified) {
  host.patchFile = "Quillora.340.zip";
  putSigned("Quillora.340.zip", "installed patch");
  put(config.dataFolder + u16("Quillora backup.zip"), "a user's backup");
  put(config.dataFolder + u16("Quillora3_3.1.2.391.exe"), "a user's copy, no signature beside it");
  putSigned("Quillora3_3.1.2.390.exe", "earlier download");
  const std::vector<std::string> everything = {"Quillora.340.zip", "Quillora.340.zip.sig", "Quillora backup.zip",
                                               "Quillora3_3.1.2.391.exe", "Quillora3_3.1.2.390.exe",
                                               "Quillora3_3.1.2.390.exe.sig"};
  // Returns the first missing name instead of false, so that a failing comparison says which file
  // went. Both returns are std::string, as a lambda with a deduced type requires.
  const auto kept = [&](const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (!exists(config.dataFolder + u16(name))) return name + " is gone";
    }
    return std::string("all kept");
  };

  userCheck();
  // The first round announces a signature for other bytes, so the download passes the name check
  // and fails the signature.
  service().onFetchEnded(reply(upgradeReply("Quillora3_3.1.2.399.exe", "other bytes")));
  EXPECT_EQ(kept(everything), "all kept");  // nothing removed before the download
  service().onFetchEnded(reply(ok(kInstaller)));
  EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_COMMERR ErrorCode:ChUh(1415)"});
  EXPECT_EQ(kept(everything), "all kept");  // nor for one that does not verify

  // A second cycle on the same service, which the failed one must have left ready to start again.
  userCheck();
  service().onFetchEnded(reply(upgradeReply("Quillora3_3.1.2.399.exe")));
  service().onFetchEnded(reply(ok(kInstaller)));
  EXPECT_EQ(content(config.dataFolder + u16("Quillora3_3.1.2.399.exe")), kInstaller);
  EXPECT_EQ(kept({"Quillora.340.zip", "Quillora.340.zip.sig", "Quillora backup.zip", "Quillora3_3.1.2.391.exe"}),
            "all kept");
  EXPECT_FALSE(exists(config.dataFolder + u16("Quillora3_3.1.2.390.exe")));
  EXPECT_FALSE(exists(config.dataFolder + u16("Quillora3_3.1.2.390.exe.sig")));
}

// The patch ends in ".zip" and has a signature, just like an installer archive; its name is what
// keeps the start from deleting it as an outdated one.
TEST_F(UpdateServiceTest, TheStartLeavesTheInstalledPatchAlone) {
  host.patchFile = "Quillora.340.zip";
  putSigned("Quillora.340.zip", "installed patch");
  service().onCreate();
  EXPECT_TRUE(exists(config.dataFolder + u16("Quillora.340.zip")));
  EXPECT_TRUE(exists(config.dataFolder + u16("Quillora.340.zip.sig")));
}

// One request means that the installer was not fetched again. The user asked, so the answer to the
// request follows the upgrade notice.
TEST_F(UpdateServiceTest, AnInstallerAlreadyThereIsAnnouncedNotFetched) {
  putSigned("Quillora3_3.1.2.399.exe", kInstaller);
  userCheck();
  service().onFetchEnded(reply(upgradeReply("Quillora3_3.1.2.399.exe")));
  EXPECT_FALSE(service().cycleRunning());
  EXPECT_EQ(fetch.requests.size(), 1u);
  EXPECT_EQ(notices.shown, (std::vector<std::string>{"UPGRADE", "NOTI_LASTVERSION"}));
}

// The code comes from reading the reply and is passed on as it is; no marker is added, so the
// trace ends with those of the started check.
TEST_F(UpdateServiceTest, ARefusedReplyFetchesNothing) {
  userCheck();
  service().onFetchEnded(reply(
      ok(R"({"upgrade_server":"evil.test","upgrade_path":"/x","upgrade_file":"Quillora.exe","upgrade_sig":"c2ln"})")));
  EXPECT_EQ(fetch.requests.size(), 1u);
  EXPECT_EQ(notices.shown, std::vector<std::string>{"NOTI_COMMERR ErrorCode:Ch(1160)"});
}

// Runs the install command on what lies in the data folder, with build 344 running. The cases
// cover the choice of the installer, its checks, the unpacking of an archive and the parameters of
// the start.
TEST_F(UpdateServiceTest, UpgradeStartsOnlyASignedInstaller) {
  struct Case {
    const char* what;
    std::string file;                                          // in the data folder, "" for none
    std::vector<std::pair<std::string, std::string>> entries;  // when file is a zip
    bool signedRight;
    intptr_t shell;
    // An empty target with its bar, "|", is the Downloads folder itself, opened when there is no
    // installer; it is not the same as "-", where an installer was found and refused.
    std::string opened;  // relative to the Downloads folder; "-" for nothing opened
    // False in every row, because an installer package is refused before it could start and the
    // host is called for no other kind.
    bool applied;
    bool kept = false;     // the file stays in the data folder
    uint16_t inside = 400;  // the build of the installer program in it
  } const cases[] = {
      {"exe", "Quillora3_3.1.2.400.exe", {}, true, 42, "Quillora3_3.1.2.400.exe| /S", false},
      {"exe the shell refused", "Quillora3_3.1.2.400.exe", {}, true, 32, "Quillora3_3.1.2.400.exe| /S", false},
      // An installer package carries no version the service can check against its name.
      {"msi", "Quillora3_3.1.2.400.msi", {}, true, 42, "-", false},
      {"exe with the running build inside", "Quillora3_3.1.2.400.exe", {}, true, 42, "-", false, false, 344},
      {"zip whose installer has the running build inside", "Quillora3_3.1.2.400.zip", {{"Setup.exe", ""}}, true, 42,
       "-", false, false, 344},
      {"zip with an msi installer", "Quillora3_3.1.2.400.zip", {{"Setup.msi", ""}}, true, 42, "-", false},
      {"nothing downloaded", "", {}, true, 42, "|", false},
      {"exe with a bad signature", "Quillora3_3.1.2.400.exe", {}, false, 42, "-", false},
      {"zip with a nested entry", "Quillora3_3.1.2.400.zip", {{"readme.txt", "r"}, {"../../bin/Setup.exe", ""}},
       true, 42, "Setup.exe| /S", false},
      {"zip with only an upper-case MSI", "Quillora3_3.1.2.400.zip", {{"Setup.MSI", ""}}, true, 42, "-", false},
      {"exe not above the running build", "Quillora3_3.1.2.344.exe", {}, true, 42, "-", false},
      {"only the installed patch", "Quillora.340.zip", {{"Setup.exe", ""}}, true, 42, "|", false, true},
      // minizip leaves a name that fills its 512-byte buffer unterminated.
      {"zip entry name of 511 bytes", "Quillora3_3.1.2.400.zip", {{std::string(501, 'd') + "/Setup.exe", ""}},
       true, 42, "Setup.exe| /S", false},
      {"zip entry name of 512 bytes", "Quillora3_3.1.2.400.zip", {{std::string(502, 'd') + "/Setup.exe", ""}},
       true, 42, "-", false},
      {"zip entry name of 4000 bytes", "Quillora3_3.1.2.400.zip", {{std::string(3990, 'd') + "/Setup.exe", ""}},
       true, 42, "-", false},
  };
  for (const Case& c : cases) {
    host = FakeHost();
    launcher = FakeLauncher();
    launcher.result = c.shell;
    service_.reset();
    // A value other than 0, so that the reset before the start can be seen.
    host.numbers[L"UpdateCheckTime"] = 123;
    if (!c.file.empty()) {
      const os::Utf16String path = config.dataFolder + u16(c.file);
      os::createDirectories(files, config.dataFolder);
      std::string bytes = program(c.inside);
      if (!c.entries.empty()) {
        std::vector<std::pair<std::string, std::string>> entries = c.entries;
        for (auto& entry : entries) {
          // An empty content in the table stands for the installer program of this case;
          // "readme.txt" keeps its own text.
          if (entry.second.empty()) entry.second = bytes;
        }
        // makeZip writes the archive to path itself and returns its bytes, which the signature
        // below has to cover.
        bytes = makeZip(path, entries);
      } else {
        put(path, bytes);
      }
      // For a bad signature the file stays as it is and the signature is made for other content.
      put(path + u16(".sig"), signForTest(c.signedRight ? bytes : "tampered"));
    }
    service().onHostCommand(UpdateService::kCommandInstall);
    const std::string downloadsPath = os::utf16ToUtf8(config.downloadsFolder);
    if (c.opened == "-") {
      EXPECT_TRUE(launcher.opened.empty()) << c.what;
    } else {
      ASSERT_EQ(launcher.opened.size(), 1u) << c.what;
      EXPECT_EQ(launcher.opened[0], downloadsPath + c.opened) << c.what;
      // Holds for the start the shell refused too, as the time is cleared before the launcher is
      // asked.
      EXPECT_EQ(host.numbers[L"UpdateCheckTime"], 0) << c.what;
      const std::string target = launcher.opened[0].substr(0, launcher.opened[0].find('|'));
      if (target != downloadsPath) {
        // What is started must be the very program that was signed, whether it was moved or
        // unpacked.
        EXPECT_EQ(content(os::utf8ToUtf16(target)), program(c.inside)) << c.what;
      }
    }
    EXPECT_EQ(!host.log.empty() && host.log.back() == "apply 0", c.applied) << c.what;
    if (!c.file.empty()) {
      // Installers leave the data folder on every path, started or refused; the installed patch is
      // the one file that stays.
      EXPECT_EQ(exists(config.dataFolder + u16(c.file)), c.kept) << c.what;
      files.remove(config.dataFolder + u16(c.file));
      files.remove(config.dataFolder + u16(c.file + ".sig"));
    }
    std::vector<os::FolderEntry> left;
    files.list(config.downloadsFolder, left);
    // Empties the Downloads folder, so that a file from this case cannot pass for the result of
    // the next.
    for (const os::FolderEntry& entry : left) files.remove(config.downloadsFolder + entry.name);
  }
}

}  // namespace
}  // namespace quillora::update
