#include "main/qm8/CQm80DeviceCtrlDll.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "main/qm8/Qm80DeviceLibrary.h"

namespace qm8 {
namespace {

std::wstring programFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // Keeps the last backslash so that callers can append a name directly. Without any backslash
  // rfind gives npos, npos + 1 wraps to 0, and the folder comes out empty.
  return folder.substr(0, folder.rfind(L'\\') + 1);
}

// Each case starts unloaded with no library beside the program; install puts a stand-in
// there.
class DeviceBinding : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  // Destroy must come first: unloadDeviceLibrary frees the module only when no device handle is
  // left, and Windows will not delete the file of a library that is still mapped.
  void TearDown() override {
    device.Destroy();
    clear();
  }
  static void clear() {
    unloadDeviceLibrary();
    // The result is ignored because the file is often not there, as before the first install.
    DeleteFileW((programFolder() + kDeviceLibraryName).c_str());
  }
  // The variant names a folder under stubs, and its library is copied over any that is already
  // beside the program. ASSERT_TRUE needs a void function and returns from this one only, so the
  // calling test carries on after a failed copy.
  static void install(const wchar_t* variant) {
    const std::wstring from = programFolder() + L"stubs\\" + variant + L"\\" + kDeviceLibraryName;
    ASSERT_TRUE(CopyFileW(from.c_str(), (programFolder() + kDeviceLibraryName).c_str(), FALSE)) << GetLastError();
  }
  template <typename F>
  static F stub(const char* name) {
    // GetModuleHandleW takes no reference, so looking up a control never keeps the library loaded.
    // It finds nothing before the binding has loaded the library, and the result is then null.
    HMODULE module = GetModuleHandleW(kDeviceLibraryName);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  }
  // Copies the log into a string of its own and empties it in the library, so each take sees only
  // the calls since the one before. The looked-up pointer is called unchecked, as in the two
  // helpers below: the library must be loaded.
  static std::string takeCalls() { return stub<const char*(__cdecl*)()>("Qm80StubTakeCalls")(); }
  static void setSensors(const char* list) { stub<void(__cdecl*)(const char*)>("Qm80StubSetSensors")(list); }
  static void fireAll() { stub<void(__cdecl*)()>("Qm80StubFireAll")(); }

  CQm80DeviceCtrlDll device;
};

// One operation with the value it must return when no device stands behind the binding. The name
// serves only to label a failure.
struct Answer {
  const char* operation;
  std::function<int32_t(CQm80DeviceCtrlDll&)> call;
  int32_t withoutDevice;
};

// The value without a device depends on the form of the call: the asynchronous commands answer -1
// and the synchronous ones 0, so SendCommand("x", TRUE, 1000) gives -1 and SendCommand("x", FALSE,
// 1000) gives 0. GetLastError also answers -1.
const std::vector<Answer>& answers() {
  static const std::vector<Answer> table = {
      {"Destroy", [](CQm80DeviceCtrlDll& d) { return d.Destroy(); }, 0},
      {"IsOpen", [](CQm80DeviceCtrlDll& d) { return d.IsOpen(); }, 0},
      {"OpenFirstDevice", [](CQm80DeviceCtrlDll& d) { return d.OpenFirstDevice(); }, 0},
      {"OpenWithDevPath", [](CQm80DeviceCtrlDll& d) { return d.OpenWithDevPath("p"); }, 0},
      {"Open", [](CQm80DeviceCtrlDll& d) { return d.Open(0x2200, 0x3100); }, 0},
      {"Close", [](CQm80DeviceCtrlDll& d) { return d.Close(TRUE); }, 0},
      {"GetLastError", [](CQm80DeviceCtrlDll& d) { return d.GetLastError(); }, -1},
      {"GetVersion", [](CQm80DeviceCtrlDll& d) { return d.GetVersion(); }, 0},
      {"QueryFirmwareVersion", [](CQm80DeviceCtrlDll& d) { return d.QueryFirmwareVersion(1); }, 0},
      {"SendCommand async", [](CQm80DeviceCtrlDll& d) { return d.SendCommand("x", TRUE, 1000); }, -1},
      {"SendCommand sync", [](CQm80DeviceCtrlDll& d) { return d.SendCommand("x", FALSE, 1000); }, 0},
      {"EnableTouch async", [](CQm80DeviceCtrlDll& d) { return d.EnableTouch(TRUE, TRUE, 1000); }, -1},
      {"EnableTouch sync", [](CQm80DeviceCtrlDll& d) { return d.EnableTouch(TRUE, FALSE, 1000); }, 0},
      {"EnableMouse async", [](CQm80DeviceCtrlDll& d) { return d.EnableMouse(TRUE, TRUE, 1000); }, -1},
      {"SetCamMode async", [](CQm80DeviceCtrlDll& d) { return d.SetCamMode(cmSideViewCam1, TRUE, 1000); }, -1},
      {"SetCamMode sync", [](CQm80DeviceCtrlDll& d) { return d.SetCamMode(cmSideViewCam1, FALSE, 1000); }, 0},
      {"UseTopMostApplication", [](CQm80DeviceCtrlDll& d) { return d.UseTopMostApplication(TRUE); }, 0},
      {"GetFeasibleGestureMask", [](CQm80DeviceCtrlDll& d) { return d.GetFeasibleGestureMask(); }, 0},
      {"SetFeasibleGestureMask", [](CQm80DeviceCtrlDll& d) { return d.SetFeasibleGestureMask(3); }, 0},
      {"GetTargetMonitor", [](CQm80DeviceCtrlDll& d) { return d.GetTargetMonitor(); }, 0},
      {"SetTargetMonitor", [](CQm80DeviceCtrlDll& d) { return d.SetTargetMonitor(1); }, 0},
      {"GetReportMessage", [](CQm80DeviceCtrlDll& d) { return d.GetReportMessage(); }, 0},
      {"SetReportMessage", [](CQm80DeviceCtrlDll& d) { return d.SetReportMessage(TRUE); }, 0},
      {"GetReportCommand", [](CQm80DeviceCtrlDll& d) { return d.GetReportCommand(); }, 0},
      {"SetReportCommand", [](CQm80DeviceCtrlDll& d) { return d.SetReportCommand(TRUE); }, 0},
      {"GetReportView", [](CQm80DeviceCtrlDll& d) { return d.GetReportView(); }, 0},
      {"GetReportObject", [](CQm80DeviceCtrlDll& d) { return d.GetReportObject(); }, 0},
      {"GetReportTouchPoint", [](CQm80DeviceCtrlDll& d) { return d.GetReportTouchPoint(); }, 0},
      {"GetReportGesture", [](CQm80DeviceCtrlDll& d) { return d.GetReportGesture(); }, 0},
      {"GetReportDevice", [](CQm80DeviceCtrlDll& d) { return d.GetReportDevice(); }, 0},
      {"GetExpirationTime", [](CQm80DeviceCtrlDll& d) { return static_cast<int32_t>(d.GetExpirationTime()); }, 0},
      {"SetExpirationTime", [](CQm80DeviceCtrlDll& d) { return d.SetExpirationTime(1000); }, 0},
      {"SetTouchReportCoordinate", [](CQm80DeviceCtrlDll& d) { return d.SetTouchReportCoordinate(0); }, 0},
  };
  return table;
}

void expectAnswersWithoutDevice(CQm80DeviceCtrlDll& device) {
  for (const Answer& answer : answers()) {
    // EXPECT_EQ does not stop the loop, so one run reports each operation that answers wrongly.
    EXPECT_EQ(answer.call(device), answer.withoutDevice) << answer.operation;
  }
}

// The load goes by the full path in the program's folder, which clear() has just emptied, so
// LoadLibraryW fails and the module stays null.
TEST_F(DeviceBinding, WithoutTheLibraryEveryOperationAnswersAsWithoutADevice) {
  EXPECT_EQ(device.Create(nullptr), 0);
  expectAnswersWithoutDevice(device);
  EXPECT_EQ(deviceLibrary().module, nullptr);
}

// This variant lacks only the last name in the table, so 38 names resolve and the library must
// still be turned down as a whole.
TEST_F(DeviceBinding, ALibraryLackingOneNameIsNotUsed) {
  install(L"missing");
  EXPECT_EQ(device.Create(nullptr), 0);
  EXPECT_FALSE(deviceLibrary().usable);
  // Loaded, but no device was asked of it.
  ASSERT_NE(GetModuleHandleW(kDeviceLibraryName), nullptr);
  EXPECT_EQ(stub<int32_t(__cdecl*)()>("Qm80StubCreated")(), 0);
  expectAnswersWithoutDevice(device);
}

// Here the load succeeds in full and the failure comes one step later, from CreateQm80Device
// returning null. The usable flag and the device handle are therefore checked apart.
TEST_F(DeviceBinding, ALibraryMakingNoDeviceLeavesTheBindingWithoutOne) {
  install(L"nulldevice");
  EXPECT_EQ(device.Create(nullptr), 0);
  EXPECT_TRUE(deviceLibrary().usable);
  EXPECT_EQ(deviceLibrary().device, nullptr);
  // Taking the log here also empties it, so the text read further down holds only what the table
  // of operations caused.
  EXPECT_EQ(takeCalls(), "CreateQm80Device");
  expectAnswersWithoutDevice(device);
  // Only the search's enumeration, which needs no device, reaches the library.
  const std::string calls = takeCalls();
  EXPECT_EQ(calls.find("OpenWithDevPath"), std::string::npos) << calls;
  // rfind with position 0 can match only at the very start, so this checks that the log begins
  // with these two probes.
  EXPECT_EQ(calls.rfind("EnumDevice ffff:0000;EnumDevice 2200:3000;", 0), 0u) << calls;
  // The blank in "Open " ties the match to the log entry of Qm80Open; without it the word would
  // also match OpenWithDevPath.
  for (const char* forwarded : {"Open ", "Close", "SendCommand", "SetReport", "EnableTouch", "Destroy"}) {
    EXPECT_EQ(calls.find(forwarded), std::string::npos) << forwarded;
  }
}

// install only copies a file, so the module handle shows exactly when the binding itself loads the
// library.
TEST_F(DeviceBinding, TheLibraryIsLoadedAtTheFirstCreateNotBefore) {
  install(L"whole");
  // The binding is linked into this program, whose start-up has run.
  EXPECT_EQ(GetModuleHandleW(kDeviceLibraryName), nullptr);
  EXPECT_EQ(device.Create(nullptr), 1);
  EXPECT_NE(GetModuleHandleW(kDeviceLibraryName), nullptr);
}

TEST_F(DeviceBinding, ASecondCreateKeepsTheHeadSinkAndTheDevice) {
  install(L"whole");
  CQm80DeviceCtrlDll::IQm80Notify first, second;
  ASSERT_EQ(device.Create(&first), 1);
  // The handle is kept to compare after the second Create: the same pointer together with a single
  // creation entry in the log shows that the device was not replaced.
  const Qm80Handle handle = deviceLibrary().device;
  EXPECT_EQ(device.Create(&second), 1);
  EXPECT_EQ(device.headSink, &first);
  EXPECT_EQ(deviceLibrary().device, handle);
  EXPECT_EQ(takeCalls(), "CreateQm80Device");
}

TEST_F(DeviceBinding, AnotherObjectMakesNoSecondDevice) {
  install(L"whole");
  ASSERT_EQ(device.Create(nullptr), 1);
  const Qm80Handle handle = deviceLibrary().device;
  CQm80DeviceCtrlDll other;
  EXPECT_EQ(other.Create(nullptr), 0);
  EXPECT_EQ(deviceLibrary().device, handle);
  // It still reaches the process's device.
  EXPECT_EQ(other.GetVersion(), 0x2200);
  EXPECT_EQ(takeCalls(), "CreateQm80Device");
}

TEST_F(DeviceBinding, OperationsForwardToTheProcessDevice) {
  install(L"whole");
  ASSERT_EQ(device.Create(nullptr), 1);
  setSensors("2200:3100");
  // Drops the entry that Create left, so the first row is compared with its own call only.
  takeCalls();
  struct Row {
    std::function<int32_t()> call;
    int32_t result;
    const char* calls;
  };
  // The rows depend on their order, since IsOpen must give 1 after Open and 0 after Close. Flags
  // reach the library as 0 or 1, so Close(5) is logged as "Close 1" and SetReportCommand(-1) as
  // "SetReportCommand 1", while masks, indexes and timeouts pass unchanged. Results are cut to
  // their real width: Close returns 0x201 and the answer is 1, and the expiration time 0x11388
  // becomes 0x1388, which is 5000.
  const Row rows[] = {
      {[&] { return device.Open(0x2200, 0x3100); }, 1, "Open 2200:3100"},
      {[&] { return device.IsOpen(); }, 1, ""},  // the export's high byte is not the answer
      {[&] { return device.Close(5); }, 1, "Close 1"},
      {[&] { return device.IsOpen(); }, 0, ""},
      {[&] { return device.GetLastError(); }, -7, ""},
      {[&] { return device.SendCommand("instant_mode=C,1000,0x00000000", 7, 1000); }, 1,
       "SendCommand instant_mode=C,1000,0x00000000 1 1000"},
      {[&] { return device.EnableTouch(2, 0, 300); }, 1, "EnableTouch 1 0 300"},
      {[&] { return device.EnableMouse(0, 3, 300); }, 1, "EnableMouse 0 1 300"},
      {[&] { return device.SetCamMode(cmDetectionCamAll, 1, 500); }, 1, "SetCamMode 20 1 500"},
      {[&] { return device.QueryFirmwareVersion(4); }, 1, "QueryFirmwareVersion 4"},
      {[&] { return device.UseTopMostApplication(9); }, 1, "UseTopMostApplication 1"},
      {[&] { return device.SetFeasibleGestureMask(12); }, 1, "SetFeasibleGestureMask 12"},
      {[&] { return device.GetFeasibleGestureMask(); }, 0x3F, ""},
      {[&] { return device.SetTargetMonitor(1); }, 1, "SetTargetMonitor 1"},
      {[&] { return device.GetTargetMonitor(); }, 2, ""},
      {[&] { return device.SetReportCommand(-1); }, 1, "SetReportCommand 1"},
      {[&] { return device.SetReportDevice(FALSE); }, 1, "SetReportDevice 0"},
      {[&] { return device.GetReportGesture(); }, TRUE, ""},
      {[&] { return static_cast<int32_t>(device.GetExpirationTime()); }, 5000, ""},
      {[&] { return device.SetExpirationTime(40000); }, 1, "SetExpirationTime 40000"},
      {[&] { return device.SetTouchReportCoordinate(0); }, 1, "SetTouchReportCoordinate 0"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.call(), row.result) << row.calls;
    EXPECT_EQ(takeCalls(), row.calls);
  }
  // Checked by its log entry alone, with no result to compare.
  device.SetDeviceData(3, 4);
  EXPECT_EQ(takeCalls(), "SetDeviceData 3 4");
  // Destroy also answers 0 when there is no device, so the log entry and the null handle are what
  // prove that it worked.
  EXPECT_EQ(device.Destroy(), 0);
  EXPECT_EQ(takeCalls(), "DestroyQm80Device");
  EXPECT_EQ(deviceLibrary().device, nullptr);
  // Sensor 2200:3100 is still listed as present, yet OpenFirstDevice must answer 0, because there
  // is no device left to open it with.
  expectAnswersWithoutDevice(device);
  // Destroyed, the object may create again.
  EXPECT_EQ(device.Create(nullptr), 1);
}

// Follows the search probe by probe through the log. The order is fixed and not numeric: 3500 and
// 3900 come before 3600.
TEST_F(DeviceBinding, OpenFirstDeviceTriesTheKnownIdsInOrder) {
  install(L"whole");
  ASSERT_EQ(device.Create(nullptr), 1);
  struct Row {
    const char* sensors;
    int32_t result;
    const char* calls;
  };
  // In the first row 3000 is not found and 3100 is, so its path is fetched and opened and the
  // search ends before 3200. A row with result 0 shows the whole list of probes.
  const Row rows[] = {
      {"2200:3100", 1,
       "EnumDevice ffff:0000;EnumDevice 2200:3000;EnumDevice 2200:3100;GetDevPath 0;"
       "OpenWithDevPath \\\\?\\hid#vid_2200&pid_3100&mi_01#stub"},
      {"", 0,
       "EnumDevice ffff:0000;EnumDevice 2200:3000;EnumDevice 2200:3100;EnumDevice 2200:3200;"
       "EnumDevice 2200:3500;EnumDevice 2200:3900;EnumDevice 2200:3600"},
      // The first one found does not open: the search goes on.
      {"!2200:3000,2200:3600", 1,
       "EnumDevice ffff:0000;EnumDevice 2200:3000;GetDevPath 0;OpenWithDevPath \\\\?\\hid#vid_2200&pid_3000&mi_01#stub;"
       "EnumDevice 2200:3100;EnumDevice 2200:3200;EnumDevice 2200:3500;EnumDevice 2200:3900;EnumDevice 2200:3600;"
       "GetDevPath 0;OpenWithDevPath \\\\?\\hid#vid_2200&pid_3600&mi_01#stub"},
      // Models outside the list are never looked for.
      {"2200:ff02", 0,
       "EnumDevice ffff:0000;EnumDevice 2200:3000;EnumDevice 2200:3100;EnumDevice 2200:3200;"
       "EnumDevice 2200:3500;EnumDevice 2200:3900;EnumDevice 2200:3600"},
  };
  for (const Row& row : rows) {
    setSensors(row.sensors);
    // Closes what the row before may have opened, with FALSE so that no Close event is asked for.
    // The log is emptied only after this, which keeps the clean-up out of the compared text.
    device.Close(FALSE);
    takeCalls();
    EXPECT_EQ(device.OpenFirstDevice(), row.result) << row.sensors;
    EXPECT_EQ(takeCalls(), row.calls) << row.sensors;
  }
}

// Records the events it gets, by name.
class RecordingSink : public CQm80DeviceCtrlDll::IQm80Notify {
 public:
  // One text per event in order of arrival, so a whole run can be compared with a list of strings.
  std::vector<std::string> events;
  void OnOpen(const Qm8DeviceInfo* dev) override { events.push_back(std::string("Open ") + dev->path); }
  void OnClose(const Qm8DeviceInfo*) override { events.push_back("Close"); }
  void OnFirmwareDownload(const Qm8DeviceInfo*, int32_t state) override {
    events.push_back("FirmwareDownload " + std::to_string(state));
  }
  void OnTPT(const Qm8DeviceInfo*, uint16_t tick, int32_t guess, const Qm80TouchPointList* points) override {
    events.push_back("TPT " + std::to_string(tick) + " " + std::to_string(guess) + " " +
                     std::to_string(points->count) + " " + std::to_string(points->points[1].X));
  }
  void OnPRV(const Qm8DeviceInfo*, uint16_t, const char* name, int32_t width, int32_t height, int32_t bits,
             const uint32_t* pixels) override {
    // The last of the 2x2 pixels is taken: 0x040404 is 4 * 65536 + 4 * 256 + 4 = 263172.
    events.push_back(std::string("PRV ") + name + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                     std::to_string(bits) + " " + std::to_string(pixels[3]));
  }
  void OnMSG(const Qm8DeviceInfo*, uint16_t, const char* name, const char* text) override {
    events.push_back(std::string("MSG ") + name + " " + text);
  }
  void OnRSP(const Qm8DeviceInfo*, uint16_t, const char* name, int32_t id, int32_t final, const char* text) override {
    events.push_back(std::string("RSP ") + name + " " + std::to_string(id) + " " + std::to_string(final) + " " + text);
  }
  void OnCMD(const Qm8DeviceInfo*, uint16_t, const char*, int32_t id, const char* text) override {
    events.push_back("CMD " + std::to_string(id) + " " + text);
  }
  void OnIRD(const Qm8DeviceInfo*, uint16_t, const char* name, int32_t camera, int16_t length,
             const uint8_t* data) override {
    events.push_back(std::string("IRD ") + name + " " + std::to_string(camera) + " " + std::to_string(length) + " " +
                     std::to_string(data[1]));
  }
  void OnITD(const Qm8DeviceInfo*, uint16_t, const char* name, int32_t camera, int16_t length,
             const uint8_t*) override {
    events.push_back(std::string("ITD ") + name + " " + std::to_string(camera) + " " + std::to_string(length));
  }
  void OnDTC(const Qm8DeviceInfo*, uint16_t, const char*, int32_t, const Qm80RangeI* ranges, int32_t count) override {
    events.push_back("DTC " + std::to_string(ranges[0].End) + " " + std::to_string(count));
  }
  // std::to_string writes a float with six decimals, which is why 1.5 is expected as "1.500000".
  void OnOBJ(const Qm8DeviceInfo*, uint16_t, const char*, int32_t, const Qm80RangeF* ranges, int32_t count) override {
    events.push_back("OBJ " + std::to_string(ranges[0].Start) + " " + std::to_string(count));
  }
  void OnOBC(const Qm8DeviceInfo*, uint16_t, const char*, int32_t camera, const Qm80RangeF*, int32_t) override {
    events.push_back("OBC " + std::to_string(camera));
  }
  void OnGST(const Qm8DeviceInfo*, uint16_t tick, const Qm80GestureRecord* gesture) override {
    events.push_back("GST " + std::to_string(tick) + " " + std::to_string(gesture->Gesture));
  }
  void OnVER(const Qm8DeviceInfo*, uint16_t, const char* name, const Qm80VersionRecord* version) override {
    events.push_back(std::string("VER ") + name + " " + std::to_string(version->major));
  }
  // Should a packet ever arrive, this extra entry would break the comparison with the expected
  // list.
  void OnDVC(const Qm8DeviceInfo*, uint16_t, const char*, int32_t, const Qm80DevicePacket*) override {
    events.push_back("DVC");
  }
};

TEST_F(DeviceBinding, OnlyTheHeadSinkHearsTheDevice) {
  install(L"whole");
  RecordingSink owner, borrower;
  ASSERT_EQ(device.Create(&owner), 1);
  setSensors("2200:3100");
  ASSERT_EQ(device.OpenFirstDevice(), 1);
  const std::vector<std::string> opened = {"Open \\\\?\\hid#vid_2200&pid_3100&mi_01#stub"};
  EXPECT_EQ(owner.events, opened);
  // Every entry once, with its arguments; the length of a line is a signed 16-bit value;
  // no device packet ever arrives.
  const std::vector<std::string> all = {opened[0],
                                        "FirmwareDownload 1",
                                        "TPT 11 2 2 5",
                                        "PRV PRV1 2x2 32 263172",
                                        "MSG CAL CAL_AXIS_OK:",
                                        "RSP main 7 1 k=v",
                                        "CMD 8 x",
                                        "IRD IRD2 1 -1 171",
                                        "ITD ITD1 0 3",
                                        "DTC 20 1",
                                        "OBJ 1.500000 1",
                                        "OBC 1",
                                        "GST 21 1",
                                        "VER VER2 3",
                                        "Close"};
  EXPECT_EQ(stub<int32_t(__cdecl*)()>("Qm80StubHasDvc")(), 0);
  CQm80DeviceCtrlDll::IQm80Notify* saved = device.headSink;
  // The sink is changed directly, without another Create, and the next events must already go to
  // the new one.
  device.headSink = &borrower;
  fireAll();
  EXPECT_EQ(borrower.events, all);
  EXPECT_EQ(owner.events, opened);
  device.headSink = saved;
  fireAll();
  EXPECT_EQ(borrower.events, all);
  // The owner has its one early Open plus the full round of 15 events, 16 in all; the round the
  // borrower heard is not among them.
  EXPECT_EQ(owner.events.size(), 1 + all.size());
  // No head: the events go nowhere.
  device.headSink = nullptr;
  fireAll();
  EXPECT_EQ(owner.events.size(), 1 + all.size());
}

}  // namespace
}  // namespace qm8
