// The sensor report window under Wine over the simulated device library: a sensor that
// answers at once runs every stage, and Cancel in the sensor-data stage gives everything
// back. The data land in the test prefix's documents folder; the save stage is the real
// one with Explorer recorded. Pictures of the window before, during and after a run are
// qm8_report_*.png in the test's folder.
#include "main/qm8_report/window/DQm8Report.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "main/qm8/Qm80DeviceLibrary.h"
#include "main/qm8/SimDeviceTestSupport.h"
#include "main/qm8_report/ReportSaveWindows.h"
#include "main/qm8_report/window/ReportIds.h"
#include "platform/Bytes.h"
#include "platform/document/PngCodec.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"

namespace main::qm8_report {
namespace {

using Strings = std::vector<std::string>;

// Where the run leaves its pictures and data file; the flag creates the documents folder if the
// prefix has none yet.
std::wstring dataFolder() {
  wchar_t documents[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents);
  return std::wstring(documents) + L"\\Qm8StateReport\\data";
}

// Names are sorted, since the order of a folder search is not fixed, and subfolders are left out,
// "." and ".." among them. A missing folder gives an empty list, just as an empty one does.
Strings filesIn(const std::wstring& folder) {
  Strings names;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(CString(found.cFileName).toUtf8());
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// The picture's size, 0 x 0 when it is no PNG.
SIZE pngSize(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  quillora::document::PngPicture picture;
  platform_windows::GdiplusPngCodec codec;
  codec.decode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), picture);
  return SIZE{picture.width, picture.height};
}

// Reads at most 4095 characters; a longer text is cut without a sign, so a growing log needs a
// larger buffer here.
std::string itemText(HWND dialog, int id) {
  wchar_t text[4096] = L"";
  GetDlgItemTextW(dialog, id, text, 4096);
  return CString(text).toUtf8();
}

// A failed ASSERT leaves only this helper: the calling test is marked as failed but goes on.
void shoot(HWND window, const wchar_t* name) {
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(platform_windows::testsupport::renderWindow(window, shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, name));
}

// Plays both parts the main window has for the report: the device's first notification sink, which
// must be back in place after a run, and the popup's owner, which records each popup that reports
// its end. The other overrides are empty answers that the interfaces require.
class Owner : public qm8::IQm80Notify, public dialogs::DialogOwner {
 public:
  explicit Owner(qm8::CQm80DeviceCtrlDll* device) : device_(device) {}
  // Report commands are switched on as soon as the device opens, before a test presses the button.
  void OnOpen(const qm8::Qm8DeviceInfo*) override { device_->SetReportCommand(TRUE); }
  quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> getDirectBinaryIO(BOOL) override { return nullptr; }
  void backupOrRestoreNotes(BOOL, const CString&, std::atomic<int32_t>*) override {}
  void askToRestoreFrom(const CString&) override {}
  CString restoreSource() override { return CString(); }
  CString noteFolder() override { return CString(); }
  void showAdvice(const CString&, int32_t, int32_t, int32_t) override {}
  void popupDestroyed(CommonDlg* popup) override { destroyed.push_back(popup); }
  CString cropFolder() override { return CString(); }
  void rememberCropFolder(const CString&) override {}

  std::vector<CommonDlg*> destroyed;

 private:
  qm8::CQm80DeviceCtrlDll* device_;
};

// Every part answers its version; every camera its picture and its detection lines.
const char* const kInstantSensor =
    "model 0x3200\n"
    "version 7 3 4 \"Dec 16 2026\" \"21:59:00\"\n"
    "on \"cam1/mode=sideview\" prv cam1 5 8 60\n"
    "on \"cam2/mode=sideview\" prv cam2 5 8 100\n"
    "on \"cam1/sub/mode=sideview\" prv cam1-1 5 8 140\n"
    "on \"cam2/sub/mode=sideview\" prv cam2-1 7 6 180\n"
    "on \"cam1/mode=detection\" ird cam1 3 0 3\n"
    "on \"cam1/mode=detection\" itd cam1 2 0 2\n"
    "on \"cam2/mode=detection\" ird cam2 3 0 3\n"
    "on \"cam2/mode=detection\" itd cam2 2 0 2\n"
    "on \"cam1/sub/mode=detection\" ird cam1-1 3 0 3\n"
    "on \"cam1/sub/mode=detection\" itd cam1-1 2 0 2\n"
    "on \"cam2/sub/mode=detection\" ird cam2-1 3 0 3\n"
    "on \"cam2/sub/mode=detection\" itd cam2-1 2 0 2\n"
    "on \"cam1/get_nv=-1\" rsp cam1 \"admin_serial=A\\\"1\"\n"
    "on \"cam1/get_nv=0\" rsp cam1 \"gain=3\"\n"
    "on \"get_nv=0\" rsp main \"softkey=a\\\\b\"\n";

// Runs the real window against a scripted sensor. A test calls open() with its script, presses the
// button and pumps messages until the state it waits for, then compares the dialog's texts, the
// files on disk and the wire log. Presses are synchronous, but the stages between them advance
// only while pumpUntil dispatches messages.
class ReportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A library still loaded from an earlier test would be used again, so it goes before the new
    // one is installed.
    qm8::unloadDeviceLibrary();
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
  }
  void TearDown() override {
    // The window goes first, because its destructor may still give the device back. The library is
    // unloaded before its file is removed, as Windows does not delete a loaded module. A test that
    // closed the window itself has set the pointer to null, which makes this a no-op.
    delete report;
    device.Close(FALSE);
    device.Destroy();
    qm8::unloadDeviceLibrary();
    qm8::testsupport::removeDeviceLibrary();
    DeleteFileA(scriptPath.c_str());
    DeleteFileA(logPath.c_str());
  }

  void open(const char* sensors, const std::string& script) {
    // As in shoot(), a failed ASSERT in here returns from open() alone, not from the test.
    ASSERT_TRUE(qm8::testsupport::installSimLibrary(L"..\\..\\..\\")) << GetLastError();
    std::ofstream(scriptPath, std::ios::binary) << script;
    // An old log would mix earlier commands into what wire() returns.
    DeleteFileA(logPath.c_str());
    // The three variables and the script file are ready before the device is created and opened,
    // so the simulated library finds them from the start.
    SetEnvironmentVariableA("QM8_SIM_DEVICES", sensors);
    SetEnvironmentVariableA("QM8_SIM_SCRIPT", scriptPath.c_str());
    SetEnvironmentVariableA("QM8_SIM_LOG", logPath.c_str());
    ASSERT_EQ(device.Create(&owner), 1);
    ASSERT_EQ(device.OpenFirstDevice(), 1);
    report = new DQm8Report;
    ASSERT_TRUE(report->Create(&owner, &device));
    // Wraps the real save stage: it notes the log, the files and a picture at the moment saving
    // begins, which is the last point where the run still shows as active and the data file is not
    // yet written.
    report->dialog().saveStage = [this](const _CMSensorData& data, const CString& workFolder,
                                        std::function<void(const CString&)> appendLog, int& errorFlag) {
      logAtSave = itemText(dialog(), IDC_QM8_REPORT_LOG);
      filesAtSave = filesIn(dataFolder());
      shoot(report->GetSafeHwnd(), L"qm8_report_running.png");
      SaveContext context = windowsSaveContext(workFolder, std::move(appendLog));
      // Only the shell call is replaced, so the archive and the files are really made while no
      // Explorer window opens.
      context.shellExecute = [this](const CString& verb, const CString& program, const CString&) {
        shown.push_back(verb.toUtf8() + " " + program.toUtf8());
      };
      return saveReport(data, context, errorFlag);
    };
  }
  HWND dialog() { return report->dialog().GetSafeHwnd(); }
  void press() {
    // SendMessage returns after the handler has run, so a test can check the effects of a press on
    // the next line without pumping.
    SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(IDC_QM8_REPORT_BUTTON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog(), IDC_QM8_REPORT_BUTTON)));
  }
  // The stages hang on a timer and a posted message, both of which arrive only through this loop.
  // It returns false when the condition is still unmet after the given seconds.
  bool pumpUntil(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Wakes after 10 ms even without a message, since some conditions, such as a growing log
      // file, send none.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    return true;
  }
  // The host's commands and version queries in the wire log, in order.
  Strings wire() const {
    std::ifstream in(logPath);
    Strings found;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("host CMD ", 0) == 0) {
        const size_t quote = line.find('"');
        // Takes the text between the first quote and the one that ends the line: for host CMD
        // "get_nv=0" the quote is at 9 and the length 19, so 8 characters from position 10 are
        // kept.
        found.push_back(line.substr(quote + 1, line.size() - quote - 2));
      } else if (line.rfind("host ", 0) == 0 && line.find(" query, part ") != std::string::npos) {
        // Drops the leading "host ", 5 characters, and keeps the rest of the query's line.
        found.push_back(line.substr(5));
      }
    }
    return found;
  }
  // Keeps the order of the list, so the results can be compared as sequences.
  static Strings only(const Strings& all, const std::function<bool(const std::string&)>& keep) {
    Strings out;
    for (const auto& s : all)
      if (keep(s)) out.push_back(s);
    return out;
  }

  CWinApp app{L"Sensor report test"};
  platform_windows::GdiplusSession gdiplus;
  std::string scriptPath = qm8::testsupport::tempFile("qm8_report", "script.txt");
  std::string logPath = qm8::testsupport::tempFile("qm8_report", "wire.log");
  // Declared before the owner, which takes its address, and after the script and log paths.
  qm8::CQm80DeviceCtrlDll device;
  Owner owner{&device};
  DQm8Report* report = nullptr;
  std::string logAtSave;
  Strings filesAtSave;
  Strings shown;
};

TEST_F(ReportWindow, AnInstantSensorRunsEveryStageAndSavesTheReport) {
  open("2200:3200:01", kInstantSensor);
  EXPECT_EQ(itemText(dialog(), IDC_QM8_REPORT_TITLE), "Sensor Diagnostics");
  wchar_t title[64] = L"";
  GetWindowTextW(report->GetSafeHwnd(), title, 64);
  EXPECT_EQ(CString(title).toUtf8(), "Sensor Diagnostics") << "the report's own title, not the settings'";
  EXPECT_EQ(itemText(dialog(), IDC_QM8_REPORT_BUTTON), "Save Sensor State");
  // rfind with position 0 tests for a beginning only: the result is 0 on a match and npos
  // otherwise.
  EXPECT_EQ(itemText(dialog(), IDC_QM8_REPORT_LOG).rfind("It will be collect the sensor information", 0), 0u);
  shoot(report->GetSafeHwnd(), L"qm8_report_idle.png");

  press();
  EXPECT_EQ(itemText(dialog(), IDC_QM8_REPORT_BUTTON), "Cancel");
  // During a run the runner stands first in line for the device's notifications, in place of the
  // owner.
  EXPECT_EQ(device.headSink, report->dialog().runner());
  ASSERT_TRUE(pumpUntil([&] { return !report->dialog().running(); }, 30));

  // Taken on entry to the save stage, so it stops at the line that announces the saving.
  EXPECT_EQ(logAtSave,
            "[Start]\r\nStart SideView...\r\nSideView 1 ... OK\r\nSideView 2 ... OK\r\nSideView 3 ... OK\r\n"
            "SideView 4 ... OK\r\nSIDEVIEW OK.\r\nStart Detection...\r\nCheck Sub Detection ...\r\n"
            "Detection ... OK\r\nStart Sensor Data...\r\nSensorData ... OK\r\nSave...\r\n");
  // No Qm8.dat yet: the same folder has it after the run, which shows that the save stage writes
  // it.
  EXPECT_EQ(filesAtSave, (Strings{"cam1-1.png", "cam1.png", "cam2-1.png", "cam2.png"}));
  const SIZE sub = pngSize(dataFolder() + L"\\cam2-1.png");
  // The script's "prv cam2-1 7 6" means 7 rows of 6 pixels. This camera's sides differ, 6 wide and
  // 7 high, so swapped width and height would show here.
  EXPECT_EQ(sub.cx, 6);
  EXPECT_EQ(sub.cy, 7);
  EXPECT_EQ(filesIn(dataFolder()), (Strings{"Qm8.dat", "cam1-1.png", "cam1.png", "cam2-1.png", "cam2.png"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "open explorer");

  const Strings all = wire();
  // Each part's version: its firmware kind, then its short version, parts 0 to 4 in order.
  EXPECT_EQ(only(all, [](const std::string& s) { return s.find(" query, part ") != std::string::npos; }),
            (Strings{"firmware kind query, part 0x1", "short version query, part 0x1", "firmware kind query, part 0x2",
                     "short version query, part 0x2", "firmware kind query, part 0x4", "short version query, part 0x4",
                     "firmware kind query, part 0xa", "short version query, part 0xa", "firmware kind query, part 0xc",
                     "short version query, part 0xc"}));
  EXPECT_EQ(only(all, [](const std::string& s) { return s.find("sideview") != std::string::npos; }),
            (Strings{"cam1/mode=sideview", "cam2/mode=sideview", "cam1/sub/mode=sideview", "cam2/sub/mode=sideview"}));
  const Strings walk = only(all, [](const std::string& s) { return s.find("get_nv") != std::string::npos; });
  // The script answers cam1 for -1 and 0 only, yet -2 and 1 are asked as well before the walk
  // moves on to cam2.
  EXPECT_EQ(Strings(walk.begin(), walk.begin() + 5),
            (Strings{"cam1/get_nv=-1", "cam1/get_nv=-2", "cam1/get_nv=0", "cam1/get_nv=1", "cam2/get_nv=-1"}));
  // The walk ends with the sensor's main part, whose commands carry no camera prefix.
  EXPECT_EQ(walk.back(), "get_nv=1");

  // Idle again, the device given back; the log still ends with where the report went.
  EXPECT_EQ(itemText(dialog(), IDC_QM8_REPORT_BUTTON), "Save Sensor State");
  wchar_t desktop[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
  const std::string log = itemText(dialog(), IDC_QM8_REPORT_LOG);
  EXPECT_EQ(log.rfind("[Start]", 0), 0u) << log;
  // Cuts the 5 characters of "\data" to get the work folder that the log names.
  const std::wstring work = dataFolder().substr(0, dataFolder().size() - 5);
  // The archive's name is compared only up to its fixed beginning; what follows is left open.
  EXPECT_NE(log.find("Save ... OK\r\nFiles in " + CString(work.c_str()).toUtf8() + "\r\nSaved as " +
                     CString(desktop).toUtf8() + "\\Qm8StateReport"),
            std::string::npos)
      << log;
  // The sink from before the run is back, so the owner gets the notifications again.
  EXPECT_EQ(device.headSink, &owner);
  EXPECT_FALSE(device.GetReportView());
  shoot(report->GetSafeHwnd(), L"qm8_report_done.png");
}

TEST_F(ReportWindow, CancelInTheSensorDataStageGivesEverythingBack) {
  // Two cameras, the second absent; the sensor-data walk never gets an answer.
  open("2200:3000:01",
       "model 0x3000\n"
       "on \"cam1/mode=sideview\" prv cam1 5 8 60\n"
       "on \"cam2/mode=sideview\" rse cam2 \"no cam\"\n"
       "on \"cam1/mode=detection\" ird cam1 3 0 3\n"
       "on \"cam1/mode=detection\" itd cam1 2 0 2\n"
       "on \"cam1/get_nv=-1\" rsc cam1 \"busy\"\n");
  press();
  // Stage 2 is the sensor-data stage. The "busy" answer keeps the run there, which leaves time to
  // cancel it.
  ASSERT_TRUE(pumpUntil([&] { return report->dialog().runner()->stageForTest() == 2; }, 20));
  // The absent camera has a file too: its picture is the "No Image" placeholder, known by its size
  // of 199 x 49.
  EXPECT_EQ(filesIn(dataFolder()), (Strings{"cam1.png", "cam2.png"}));
  const SIZE noImage = pngSize(dataFolder() + L"\\cam2.png");
  EXPECT_EQ(noImage.cx, 199);
  EXPECT_EQ(noImage.cy, 49);
  // Copied out now because the cancel below deletes the data files.
  CopyFileW((dataFolder() + L"\\cam2.png").c_str(), L"qm8_report_no_image.png", FALSE);
  // CopyFile carries the attributes over, so they are reset on the copy. The call also fails when
  // there is no copy, which makes it the check that the copying worked.
  ASSERT_TRUE(SetFileAttributesW(L"qm8_report_no_image.png", FILE_ATTRIBUTE_NORMAL));
  // Marks the end of the run's own commands; what comes after this index was sent by the cancel.
  const size_t before = wire().size();

  press();
  // Checked without pumping: the files are deleted within the press itself.
  EXPECT_TRUE(filesIn(dataFolder()).empty());
  EXPECT_EQ(device.headSink, &owner);
  // The commands reach the log a little later than the press returns, so the log is polled for up
  // to 5 seconds.
  ASSERT_TRUE(pumpUntil([&] { return wire().size() >= before + 2; }, 5));
  const Strings after = wire();
  // Both cameras are sent back to detection mode, cam2 included, although it reported that it has
  // no camera.
  EXPECT_EQ(Strings(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()),
            (Strings{"cam1/mode=detection", "cam2/mode=detection"}));
  EXPECT_FALSE(device.GetReportView());
  EXPECT_FALSE(device.GetReportDevice());
  EXPECT_EQ(itemText(dialog(), IDC_QM8_REPORT_BUTTON), "Save Sensor State");
  // Still empty, since only the replaced save stage fills it.
  EXPECT_TRUE(logAtSave.empty()) << "never saved";

  // A file left over from elsewhere: the next run starts with an empty folder anyway.
  std::ofstream((dataFolder() + L"\\stale.txt").c_str()) << "x";
  press();
  // Also checked straight after the press, so the folder is emptied before the first stage writes
  // anything.
  EXPECT_TRUE(filesIn(dataFolder()).empty());
  // Cancels the second run, so the test does not end with one still active.
  press();
  EXPECT_FALSE(report->dialog().running());
}

TEST_F(ReportWindow, ClosingTheWindowTellsTheOwner) {
  open("2200:3100:01", "");
  // The window is closed in the middle of a run, which is the harder case for giving the device
  // back.
  press();
  report->close();
  ASSERT_EQ(owner.destroyed.size(), 1u);
  // CommonDlg is the second base class, so its part may lie at another address than the object;
  // the cast gives the pointer the owner was handed. Only addresses are compared, as the object no
  // longer exists.
  EXPECT_EQ(owner.destroyed[0], static_cast<CommonDlg*>(report));
  // close() has deleted the object, and TearDown must not do it again.
  report = nullptr;
  EXPECT_EQ(device.headSink, &owner) << "a running report gives the device back when it goes";
}

}  // namespace
}  // namespace main::qm8_report
