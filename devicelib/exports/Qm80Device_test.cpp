// The device control under Wine as a COM client sees it: sinks on both event connection
// points record every Invoke. The simulated library (sim\ beside the test) carries the
// sensor end to end, touches from its script and a gesture and a device packet as raw
// reports; the long data records (lines, pictures) and the ranges and versions are handed
// to a control of the same code at its notification entry.
// clang-format off
#include <windows.h>
#include <ole2.h>
#include <objsafe.h>
#include <olectl.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "devicelib/com/CQm80Device.h"
#include "devicelib/com/ComIds.h"
#include "devicelib/exports/ComTestSupport.h"

namespace qm8_hid_library {
namespace {

// Dispatch ids the tests look for in the log. Ids 10 and 13 are written as plain numbers where
// they are used.
constexpr DISPID kOnOpen = 1, kOnClose = 2, kOnPRV = 7, kOnTPT = 8, kOnIRD = 9, kOnDTC = 11, kOnOBJ = 12, kOnGST = 14,
                 kOnVER = 15, kOnDVC = 16;

// One recorded event. Copying a Call copies the VARIANTs bit by bit without a new reference, so
// the log owns them and ClearCalls has to release them once.
struct Call {
  std::string point;  // "dispatch" (_IQm80DeviceEvents) or "dual" (IQm80DeviceEvents)
  DISPID id;
  std::vector<VARIANT> arguments;  // in declaration order, copies
};

// A sink of one event interface that records into a shared log.
class RecordingSink : public IDispatch {
 public:
  // The log is borrowed and must outlive the sink. Sinks that share one log also show the order in
  // which their events arrived.
  RecordingSink(const IID& iid, std::string point, std::vector<Call>* log) : iid_(iid), point_(point), log_(log) {}
  virtual ~RecordingSink() = default;

  // What Invoke returns to the control, so that a test can play a failing client.
  HRESULT answer = S_OK;
  IUnknown* releaseOnEvent = nullptr;  // released once, at the first event
  // Runs after the event is logged, so a handler can read its arguments from the back of the log.
  std::function<void(DISPID)> onEvent;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // The same IDispatch pointer answers for the event interface, also for the dual one, so the
    // sink can be reached through Invoke but has no methods of its own for the events.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, iid_)) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  // Events arrive by number, so neither type information nor names are needed here.
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    // Events must come as plain method calls with positional arguments; a named argument would
    // upset the order restored below.
    EXPECT_EQ(flags, DISPATCH_METHOD);
    EXPECT_EQ(params->cNamedArgs, 0u);
    Call call{point_, id, {}};
    // DISPPARAMS stores the arguments last first, so walking down from the end restores the
    // declared order. Testing before the decrement keeps the unsigned index from wrapping when
    // there are no arguments.
    for (UINT i = params->cArgs; i-- > 0;) {
      VARIANT copy;
      VariantInit(&copy);
      // VariantCopy takes a reference on an object argument, so a recorded event keeps its data
      // object alive until ClearCalls.
      VariantCopy(&copy, &params->rgvarg[i]);
      call.arguments.push_back(copy);
    }
    log_->push_back(call);
    if (onEvent) onEvent(id);
    if (releaseOnEvent) {
      // The member is cleared before the Release, which may destroy the control, so an event
      // raised meanwhile cannot release it a second time.
      IUnknown* last = releaseOnEvent;
      releaseOnEvent = nullptr;
      last->Release();
    }
    return answer;
  }
  LONG references() const { return references_; }

 private:
  IID iid_;
  std::string point_;
  std::vector<Call>* log_;
  // Starts at 0, not 1, because the test itself holds no counted reference. A return to 0
  // therefore shows that the connection points have let go of the sink.
  LONG references_ = 0;
};

// Releases the recorded arguments before dropping the entries, since destroying a VARIANT does not
// clear it.
void ClearCalls(std::vector<Call>& calls) {
  for (Call& c : calls)
    for (VARIANT& v : c.arguments) VariantClear(&v);
  calls.clear();
}

// The pointers lead into the log itself, so they are valid until an event is added or the log is
// cleared.
std::vector<const Call*> CallsOf(const std::vector<Call>& calls, DISPID id, const std::string& point = "dispatch") {
  std::vector<const Call*> found;
  for (const Call& c : calls)
    if (c.id == id && c.point == point) found.push_back(&c);
  return found;
}

template <class Itf>
Itf* As(const VARIANT& v, REFIID iid) {
  // Null comes back for another variant type, for a null object and for an object without the
  // interface. Otherwise the caller owns a reference and must release it.
  Itf* object = nullptr;
  if (V_VT(&v) == VT_DISPATCH && V_DISPATCH(&v)) V_DISPATCH(&v)->QueryInterface(iid, reinterpret_cast<void**>(&object));
  return object;
}

std::wstring PathOf(const VARIANT& deviceData) {
  IQm80DeviceData* data = As<IQm80DeviceData>(deviceData, IID_IQm80DeviceData);
  // This text keeps a missing or wrong object apart from an object whose path is empty.
  if (!data) return L"<none>";
  BSTR path = nullptr;
  data->get_DevicePath(&path);
  // A null BSTR counts as an empty string, so it must not reach the constructor as a pointer. The
  // length comes from the BSTR rather than from a terminator.
  std::wstring text(path ? path : L"", path ? SysStringLen(path) : 0);
  SysFreeString(path);
  data->Release();
  return text;
}

LONG IdOf(const VARIANT& deviceData) {
  IQm80DeviceData* data = As<IQm80DeviceData>(deviceData, IID_IQm80DeviceData);
  // The -1 marks an argument that is not device data, while a closed control's data has id 0.
  LONG id = -1;
  if (data) {
    data->get_DeviceId(&id);
    data->Release();
  }
  return id;
}

// Runs the thread's messages until the condition holds or 5 s have passed.
bool PumpUntil(const std::function<bool()>& condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    // The difference is unsigned, so it stays right when the tick count wraps to 0 during the
    // wait.
    if (GetTickCount() - start > 5000) return false;
    // Returns on a message or after 10 ms at the latest, so a condition that changes without any
    // message is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    // The queue is emptied before the condition is tested again. Events are raised while these
    // messages are dispatched, so without this loop none of the sensor's touches would arrive.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

// The wait ends through PumpUntil, so ms has to stay below its limit of 5000.
void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  PumpUntil([&] { return GetTickCount() - start >= ms; });
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::wstring TempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // GetTempPathW ends the folder with a backslash, so the name can follow directly.
  return std::wstring(folder) + name;
}

std::string ReadAll(const std::wstring& path) {
  // Binary mode keeps byte offsets exact. Tests note the size of the log, act, and then look only
  // at what was added. A file that does not exist reads as empty.
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Entry 0 carries the largest status of the others; entry 1 is the contact.
constexpr char kScript[] =
    "at 250 tpt 1 5,5,5,5,2\n"
    "at 300 tpt 2 0,0,0,0,0 16384,16384,16384,16384,2\n"
    "at 400 tpt 2 0,0,0,0,0 16384,16384,40000,16384,2\n"
    "at 500 tpt 2 0,0,0,0,0 1,1,1,1,0\n"
    "at 1300 tpt 2 0,0,0,0,0 16384,16384,16384,16384,2\n"
    "at 1400 tpt 2 0,0,0,0,0 16384,16384,40000,16384,2\n"
    "at 1500 tpt 2 0,0,0,0,0 1,1,1,1,0\n"
    "at 2300 tpt 2 0,0,0,0,0 9,9,9,9,2\n"
    "on \"cam1/mode=silence\" rsp cam1 \"ok\"\n"
    "on \"cam2/mode=silence\" rsp cam2 \"ok\"\n"
    "on \"cam2/sub/mode=silence\" rsp cam2-1 \"ok\"\n"
    "on \"cam1/sub/mode=sideview\" rsp cam1-1 \"ok\"\n";

// A short packet from the sensor as one raw input report at a time: report id 1, last
// short fragment, the length, the packet and its CRC-16/X-25 (low byte first), written
// here from the wire description.
std::string RawReportLine(int atMs, std::vector<uint8_t> packet) {
  // The CRC starts with all bits set, works from the low bit up with the polynomial 0x8408 and is
  // inverted at the end.
  uint16_t crc = 0xFFFF;
  for (uint8_t byte : packet) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
  }
  crc = static_cast<uint16_t>(~crc);
  // The two CRC bytes are added before the length is printed, so the length counts them: the
  // 31-byte gesture packet is announced as 33, written 21 in hexadecimal.
  packet.push_back(static_cast<uint8_t>(crc));
  packet.push_back(static_cast<uint8_t>(crc >> 8));
  char text[16];
  std::snprintf(text, sizeof text, "01 01 %02x", static_cast<unsigned>(packet.size()));
  std::string line = "at " + std::to_string(atMs) + " raw " + text;
  for (uint8_t byte : packet) {
    std::snprintf(text, sizeof text, " %02x", byte);
    line += text;
  }
  return line + "\n";
}

// A gesture (type 0x81, width 40000, zoom 1.5, "pinch") and a device packet (flag 0x42,
// wheel 0xFF) from the main module.
std::string GestureAndDevicePacket() {
  // Fields of two and four bytes are low byte first: 0x40, 0x9c is 0x9C40 or 40000, and 0x00,
  // 0x00, 0xc0, 0x3f is 0x3FC00000, the float 1.5. The 5, 0 before the text is its length.
  const std::vector<uint8_t> gesture = {0x01, 0x13, 0x05, 0x00, 3,   0x81, 0x00, 0x10, 100, 0,    200,
                                        0,    0x40, 0x9c, 50,   0,   0,    0,    0,    0,   0x00, 0x00,
                                        0xc0, 0x3f, 5,    0,    'p', 'i',  'n',  'c',  'h'};
  // The wheel byte 0xFF has to come out as -1 in the test. The last six bytes are the key slots,
  // with 4 in the first and 9 in the last.
  const std::vector<uint8_t> device = {0x02, 0x13, 0x06, 0x00, 0x42, 1, 0, 0xFF, 0xFE, 0xFF, 0, 0, 0, 0,
                                       0,    0,    0,    0,    0,    0, 0, 0,    4,    0,    0, 0, 0, 9};
  // Both times fall between the touch that ends at 1500 ms and the one at 2300 ms, so the test can
  // wait for them separately.
  return RawReportLine(1700, gesture) + RawReportLine(1800, device);
}

// The vid, pid and mi fields repeat the 2200:3100:01 given in QM8_SIM_DEVICES; change one and the
// other has to follow.
constexpr wchar_t kSensorPath[] =
    L"\\\\?\\hid#vid_2200&pid_3100&mi_01#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Loads the simulated library for the suite and gives each test a fresh control with one sink on
// each of the two event points. Both sinks write into calls_, so its order shows which point was
// served first.
class Qm80DeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scriptFile_ = TempFile(L"qm80device_test.sim");
    logFile_ = TempFile(L"qm80device_test.log");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the library is loaded.
    std::ofstream(scriptFile_.c_str(), std::ios::binary) << kScript << GestureAndDevicePacket();
    DeleteFileW(logFile_.c_str());
    // The variables are set before the library is loaded, so they are in place whenever it reads
    // them.
    SetEnvironmentVariableW(L"QM8_SIM_DEVICES", L"2200:3100:01");
    SetEnvironmentVariableW(L"QM8_SIM_SCRIPT", scriptFile_.c_str());
    SetEnvironmentVariableW(L"QM8_SIM_LOG", logFile_.c_str());
    // Puts the test's thread into a single-threaded apartment, which is why the tests have to pump
    // messages while they wait.
    OleInitialize(nullptr);
    library_ = LoadComLibrary();
  }
  static void TearDownTestSuite() { OleUninitialize(); }

  void SetUp() override {
    // Without the module the entry points are null, so the test has to stop before the first call
    // through them.
    ASSERT_NE(library_.module, nullptr) << "sim\\MvtdQm802_x86.dll beside the test";
    IClassFactory* factory = nullptr;
    ASSERT_EQ(library_.getClassObject(CLSID_Qm80Device, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // This is the fixture's one reference to the control. A test that gives it away must set
    // control_ to null.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IQm80Device, reinterpret_cast<void**>(&control_)), S_OK);
    factory->Release();
    // The order of these two calls does not decide which point hears an event first: line events
    // reach the dual sink first with the same connections.
    Connect(control_, dispatchSink_, DIID__IQm80DeviceEvents, dispatchCookie_);
    Connect(control_, dualSink_, IID_IQm80DeviceEvents, dualCookie_);
  }

  void TearDown() override {
    // The control is null when a test has handed over its reference or when SetUp failed early.
    if (control_) {
      // Closing without notification keeps this step from adding events. The sinks are
      // disconnected before the release, and the log is cleared last because its arguments hold
      // objects.
      control_->Close(VARIANT_FALSE);
      Disconnect(control_, DIID__IQm80DeviceEvents, dispatchCookie_);
      Disconnect(control_, IID_IQm80DeviceEvents, dualCookie_);
      control_->Release();
    }
    ClearCalls(calls_);
  }

  static void Connect(IUnknown* control, IDispatch& sink, REFIID iid, DWORD& cookie) {
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(iid, &point), S_OK);
    // Advise stores a reference to the sink, so the sink has to outlive the connection. The cookie
    // is the key that Disconnect needs later.
    EXPECT_EQ(point->Advise(&sink, &cookie), S_OK);
    point->Release();
    container->Release();
  }

  static void Disconnect(IUnknown* control, REFIID iid, DWORD cookie) {
    IConnectionPointContainer* container = nullptr;
    // Cleanup gives up quietly here, where Connect fails the test.
    if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) return;
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(iid, &point))) {
      point->Unadvise(cookie);
      point->Release();
    }
    container->Release();
  }

  // Entry 1 of a touch event as "count:flag:x:width", read while the event runs (the
  // object is refilled for the next one).
  static std::string TouchOf(const Call& call) {
    // Argument 3 is the touch object in both the dispatch and the dual form of the event.
    ITouchPoint* points = As<ITouchPoint>(call.arguments[3], IID_ITouchPoint);
    if (!points) return "none";
    SHORT count = 0;
    points->get_Count(&count);
    LONG x = 0, width = 0;
    TouchEventFlag flag = tfUp;
    // Index 1 is read because entry 0 is the summary and the contact follows it. A first contact
    // at 16384 with width 16384 reads "2:2:16384:16384".
    points->get_X(1, &x);
    points->get_Width(1, &width);
    points->get_Flag(1, &flag);
    points->Release();
    return std::to_string(count) + ":" + std::to_string(flag) + ":" + std::to_string(x) + ":" + std::to_string(width);
  }

  static ComLibraryEntries library_;
  static std::wstring scriptFile_;
  static std::wstring logFile_;
  std::vector<Call> calls_;
  RecordingSink dispatchSink_{DIID__IQm80DeviceEvents, "dispatch", &calls_};
  RecordingSink dualSink_{IID_IQm80DeviceEvents, "dual", &calls_};
  DWORD dispatchCookie_ = 0;
  DWORD dualCookie_ = 0;
  IQm80Device* control_ = nullptr;
};

ComLibraryEntries Qm80DeviceTest::library_;
std::wstring Qm80DeviceTest::scriptFile_;
std::wstring Qm80DeviceTest::logFile_;

// The simulated sensor's clock starts at the process's first opening, so this test comes
// first: touches in screen pixels at 250-500 ms, in device units at 1300-1500 ms, a gesture
// and a device packet at 1700 and 1800 ms, and a touch at 2300 ms whose event releases
// the client's only reference.
TEST_F(Qm80DeviceTest, OpenAndTouchesThroughTheSimulatedSensor) {
  std::vector<std::string> touches;
  // The touch is turned into text here because the object in the log will show later values by the
  // time the test looks at it.
  dispatchSink_.onEvent = [&](DISPID id) {
    if (id == kOnTPT) touches.push_back(TouchOf(calls_.back()));
  };
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(control_->Open(&ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // One opening gives exactly one event per point, the dispatch point first.
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].point, "dispatch");
  EXPECT_EQ(calls_[0].id, kOnOpen);
  EXPECT_EQ(calls_[1].point, "dual");
  EXPECT_EQ(calls_[1].id, kOnOpen);
  EXPECT_EQ(Lower(PathOf(calls_[0].arguments[0])), Lower(kSensorPath));
  EXPECT_NE(IdOf(calls_[0].arguments[0]), 0);
  // Already open: true, and no second event.
  ASSERT_EQ(control_->Open(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(CallsOf(calls_, kOnOpen).size(), 1u);
  // Touch records pass only while the instant mode asks for them.
  control_->put_ReportTouchPoint(VARIANT_TRUE);

  // Waits for the records at 300, 400 and 500 ms; the one at 250 ms must leave no entry.
  ASSERT_TRUE(PumpUntil([&] { return touches.size() >= 3; }));
  // The expected pixels are worked out from the primary monitor, so the test holds at whatever
  // resolution it runs.
  const RECT primary = [] {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
  }();
  const LONG w = primary.right - primary.left;
  // Device units run to 32768 across the screen: 16384 on a monitor 1920 wide is 960, plus the
  // monitor's left edge.
  const std::string half = std::to_string(16384 * w / 32768 + primary.left);
  // A width is a length, so the monitor's left edge is not added.
  const std::string halfWidth = std::to_string(16384 * w / 32768);
  // On a monitor 1920 wide, 40000 gives 2343 after the division drops the fraction. The cast
  // follows the signed 16 bits in which the width is reported.
  const std::string wide = std::to_string(static_cast<int16_t>(40000 * w / 32768));
  // The single-entry record never fired; the up is reported where the contact was last.
  EXPECT_EQ(touches, (std::vector<std::string>{"2:2:" + half + ":" + halfWidth, "2:1:" + half + ":" + wide,
                                               "2:4:" + half + ":" + wide}));
  EXPECT_EQ(CallsOf(calls_, kOnTPT, "dual").size(), 3u);

  // Device units, opened again by the path in other letter case.
  control_->Close(VARIANT_FALSE);
  // Cleared after the closing, so the count of three below belongs to the second opening alone.
  touches.clear();
  control_->SetTouchReportCoordinate(NormalizedDeviceCoordinate);
  std::wstring upper = kSensorPath;
  // Changes the letter case of the whole path, so opening succeeds only if the paths are compared
  // without regard to case.
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  BSTR path = SysAllocString(upper.c_str());
  ASSERT_EQ(control_->OpenWithDevPath(path, &ok), S_OK);
  SysFreeString(path);
  ASSERT_EQ(ok, VARIANT_TRUE);
  control_->put_ReportTouchPoint(VARIANT_TRUE);
  control_->put_ReportGesture(VARIANT_TRUE);
  control_->put_ReportDevice(VARIANT_TRUE);
  ASSERT_TRUE(PumpUntil([&] { return touches.size() >= 3; }));
  // In device units the width keeps its 16 bits and is read as signed: 40000 - 65536 is -25536.
  // The up again repeats the last position instead of the 1,1 in its record.
  EXPECT_EQ(touches, (std::vector<std::string>{"2:2:16384:16384", "2:1:16384:-25536", "2:4:16384:-25536"}));

  // A gesture and a device packet, read while their events run.
  std::string gesture, device;
  // Replaces the touch handler, so later touches no longer add to the list.
  dispatchSink_.onEvent = [&](DISPID id) {
    const Call& call = calls_.back();
    if (id == kOnGST) {
      ITouchGesture* g = As<ITouchGesture>(call.arguments[2], IID_ITouchGesture);
      ::Gesture kind = gstNoAction;
      VARIANT_BOOL zoom = VARIANT_FALSE;
      LONG width = 0;
      g->get_Gesture(&kind);
      g->get_IsZoom(&zoom);
      g->get_Width(&width);
      g->Release();
      gesture = std::to_string(kind) + ":" + std::to_string(zoom) + ":" + std::to_string(width);
    } else if (id == kOnDVC) {
      IDevicePacket* d = As<IDevicePacket>(call.arguments[4], IID_IDevicePacket);
      SHORT wheel = 0, flag = 0;
      d->get_MouseWheel(&wheel);
      d->get_Flag(&flag);
      d->Release();
      device = std::to_string(V_I2(&call.arguments[3])) + ":" + std::to_string(flag) + ":" + std::to_string(wheel);
    }
  };
  ASSERT_TRUE(PumpUntil([&] { return !gesture.empty() && !device.empty(); }));
  // Type 0x81 splits into kind 1 and the zoom property, where -1 is VARIANT_TRUE. The width stays
  // 40000 here, unlike a touch's width.
  EXPECT_EQ(gesture, "1:-1:40000");
  // The flag 0x42 is 66, both as the event's own argument and in the packet object, and the wheel
  // byte 0xFF reads as -1.
  EXPECT_EQ(device, "66:66:-1");

  // The next touch's event releases the control from inside the message loop: the event
  // still reaches the second point, the device handle goes once the notification has
  // returned, and the library can unload.
  ClearCalls(calls_);
  // The handler only moves the reference to the sink. Invoke releases it right after the handler
  // returns, while the control is still firing the event.
  dispatchSink_.onEvent = [&](DISPID id) {
    if (id == kOnTPT && control_) {
      dispatchSink_.releaseOnEvent = control_;
      // The null also ends the wait below and keeps TearDown away from a control that is gone.
      control_ = nullptr;
    }
  };
  ASSERT_TRUE(PumpUntil([&] { return control_ == nullptr && !dispatchSink_.releaseOnEvent; }));
  EXPECT_EQ(CallsOf(calls_, kOnTPT, "dual").size(), 1u);
  ClearCalls(calls_);  // the recorded arguments hold the data objects
  // Polled rather than tested once, because the last parts of the control go after the event has
  // returned, while messages are still being pumped.
  ASSERT_TRUE(PumpUntil([&] { return library_.canUnloadNow() == S_OK; }));
  // Nobody called Unadvise, so a count of 0 shows that the dying control released its sinks
  // itself.
  EXPECT_EQ(dispatchSink_.references(), 0);
  EXPECT_EQ(dualSink_.references(), 0);
}

TEST_F(Qm80DeviceTest, NewControlReadsTheHandlesStartValues) {
  for (auto get : {&IQm80Device::get_ReportMessage, &IQm80Device::get_ReportCommand, &IQm80Device::get_ReportView,
                   &IQm80Device::get_ReportObject, &IQm80Device::get_ReportTouchPoint, &IQm80Device::get_ReportGesture,
                   &IQm80Device::get_ReportDevice}) {
    // Each output starts with a value other than the expected one, so a getter that writes nothing
    // fails the test.
    VARIANT_BOOL value = VARIANT_TRUE;
    EXPECT_EQ((control_->*get)(&value), S_OK);
    EXPECT_EQ(value, VARIANT_FALSE);
  }
  SHORT expiration = 0;
  control_->get_ExpirationTime(&expiration);
  EXPECT_EQ(expiration, 5000);
  LONG mask = -1, version = 0;
  control_->get_FeasibleGestureMask(&mask);
  EXPECT_EQ(mask, 0);
  control_->GetVersion(&version);
  // 8704 is 0x2200, the version the plain exports return as well.
  EXPECT_EQ(version, 8704);
  VARIANT_BOOL open = VARIANT_TRUE;
  control_->IsOpen(&open);
  EXPECT_EQ(open, VARIANT_FALSE);
  // The same late-bound, as a script host calls it.
  VARIANT result;
  // Here the returned variant type matters as much as the value, since a script host sees the
  // type: VT_I4 for the version, VT_I2 for the time and VT_BOOL for a report switch.
  ASSERT_EQ(LateCall(control_, L"GetVersion", {}, &result), S_OK);
  EXPECT_EQ(V_VT(&result), VT_I4);
  EXPECT_EQ(V_I4(&result), 8704);
  ASSERT_EQ(LateGet(control_, L"ExpirationTime", {}, &result), S_OK);
  EXPECT_EQ(V_VT(&result), VT_I2);
  EXPECT_EQ(V_I2(&result), 5000);
  ASSERT_EQ(LateGet(control_, L"ReportGesture", {}, &result), S_OK);
  EXPECT_EQ(V_VT(&result), VT_BOOL);
  EXPECT_EQ(V_BOOL(&result), VARIANT_FALSE);
}

TEST_F(Qm80DeviceTest, OnlyVariantTrueSetsAReportBit) {
  VARIANT_BOOL value = VARIANT_FALSE;
  control_->put_ReportTouchPoint(VARIANT_TRUE);
  control_->get_ReportTouchPoint(&value);
  EXPECT_EQ(value, VARIANT_TRUE);
  // VARIANT_TRUE is -1, so a 1 is not the same as true. The bit was set just before, which shows
  // that 1 clears it rather than leaving it alone.
  control_->put_ReportTouchPoint(1);
  control_->get_ReportTouchPoint(&value);
  EXPECT_EQ(value, VARIANT_FALSE);
}

TEST_F(Qm80DeviceTest, ClosedControlGivesStartValues) {
  // While closed, an asynchronous call gives -1 and a synchronous one 0. The third case shows that
  // an async value of 1 counts as synchronous.
  struct {
    VARIANT_BOOL async;
    LONG want;
  } cases[] = {{VARIANT_TRUE, -1}, {VARIANT_FALSE, 0}, {1, 0}};
  for (const auto& c : cases) {
    // 99 is neither answer, so an output that was left untouched would show. The calls themselves
    // still return S_OK.
    LONG result = 99;
    BSTR text = SysAllocString(L"calibration_screen_margin=?");
    EXPECT_EQ(control_->SendCommand(text, c.async, 1000, &result), S_OK);
    SysFreeString(text);
    EXPECT_EQ(result, c.want);
    result = 99;
    // Mode 7 is no named camera mode, and a closed control answers it just as it answers a
    // command.
    control_->SetCamMode(static_cast<CameraMode>(7), c.async, 1000, &result);
    EXPECT_EQ(result, c.want);
  }
  for (const std::wstring& path :
       {std::wstring(), std::wstring(10000, L'v'), std::wstring(L"\\\\?\\hid#vid_2") /* fields cut short */}) {
    // The length is given explicitly, so the empty path becomes a real BSTR of length 0, a
    // different case from the null pointer tried at the end.
    BSTR text = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(control_->OpenWithDevPath(text, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE) << path.size();
    SysFreeString(text);
  }
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(control_->OpenWithDevPath(nullptr, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

// Closing with notification raises the event even when nothing was open. The object is still
// supplied, with an empty path and id 0, so a client need not handle a missing argument.
TEST_F(Qm80DeviceTest, CloseWithNotifyWhileClosedFiresWithAnEmptyPath) {
  ASSERT_EQ(control_->Close(VARIANT_TRUE), S_OK);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].point, "dispatch");
  EXPECT_EQ(calls_[1].point, "dual");
  for (const Call& call : calls_) {
    EXPECT_EQ(call.id, kOnClose);
    ASSERT_EQ(call.arguments.size(), 1u);
    EXPECT_EQ(PathOf(call.arguments[0]), L"");
    EXPECT_EQ(IdOf(call.arguments[0]), 0);
  }
  ClearCalls(calls_);
  // Without notification the same call must stay silent.
  control_->Close(VARIANT_FALSE);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(Qm80DeviceTest, CameraModesAndFirmwareQueriesOnTheWire) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(control_->Open(&ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // The log grows through the whole run, so only the text after this point belongs to this test.
  const size_t before = ReadAll(logFile_).size();
  LONG result = 0;
  // Choosing one view first silences the other three cameras and then starts the chosen one. The
  // script answers these four commands with ok, which lets the synchronous call return 1.
  ASSERT_EQ(control_->SetCamMode(cmSideViewCam1_1, VARIANT_FALSE, 1000, &result), S_OK);
  EXPECT_EQ(result, 1);
  result = 99;
  // An unknown mode returns S_OK with result 0 on an open device too.
  ASSERT_EQ(control_->SetCamMode(static_cast<CameraMode>(7), VARIANT_FALSE, 1000, &result), S_OK);
  EXPECT_EQ(result, 0);
  control_->QueryFirmwareVersion(Camera2_1, &ok);
  // Part 9 is outside the named parts, yet a query still goes out, and the last entry of the list
  // below expects it.
  control_->QueryFirmwareVersion(static_cast<::Part>(9), &ok);
  const std::string log = ReadAll(logFile_).substr(before);
  const char* order[] = {"host CMD id=",
                         "\"cam1/mode=silence\"",
                         "\"cam2/mode=silence\"",
                         "\"cam2/sub/mode=silence\"",
                         "\"cam1/sub/mode=sideview\"",
                         "04 c1 00 00 00 00 10 a7",
                         "out 01 01 08 04 11 00 00"};
  size_t at = 0;
  for (const char* text : order) {
    // The search goes on from the previous hit, so the texts must appear in this order and not
    // merely somewhere in the log.
    const size_t found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << log;
    at = found;
  }
  // The silence commands come before the first sideview, so one found after it could only come
  // from mode 7.
  EXPECT_EQ(log.find("mode=silence", log.find("sideview")), std::string::npos) << "mode 7 sent nothing";
}

TEST_F(Qm80DeviceTest, FailingSinksDoNotStopTheOthers) {
  std::vector<Call> others;
  RecordingSink failing{DIID__IQm80DeviceEvents, "failing", &others};
  // The two bad answers come before the good sink on the same point, so firing has to go on past
  // both to reach it.
  failing.answer = E_FAIL;
  RecordingSink excepting{DIID__IQm80DeviceEvents, "excepting", &others};
  excepting.answer = DISP_E_EXCEPTION;
  RecordingSink last{DIID__IQm80DeviceEvents, "last", &others};
  DWORD cookies[3];
  Connect(control_, failing, DIID__IQm80DeviceEvents, cookies[0]);
  Connect(control_, excepting, DIID__IQm80DeviceEvents, cookies[1]);
  Connect(control_, last, DIID__IQm80DeviceEvents, cookies[2]);
  control_->Close(VARIANT_TRUE);
  // Three entries mean that each of the extra sinks was called once, the failing ones included.
  ASSERT_EQ(others.size(), 3u);
  EXPECT_EQ(others[2].point, "last");
  EXPECT_EQ(calls_.size(), 2u);  // and the dual point after them
  // The sinks live on this test's stack, so they must be disconnected before it returns; TearDown
  // knows only the fixture's own two.
  for (DWORD cookie : cookies) Disconnect(control_, DIID__IQm80DeviceEvents, cookie);
  EXPECT_EQ(failing.references(), 0);
  ClearCalls(others);
}

TEST_F(Qm80DeviceTest, PersistsTwentyBytesAndLoadsOnlyTheCaches) {
  IPersistStreamInit* persist = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  HDC screen = GetDC(nullptr);
  // The extents are stored in hundredths of a millimetre, 2540 to the inch. At 96 dots per inch,
  // 104 pixels give 2752 after rounding and 24 give 635.
  const uint32_t cx = static_cast<uint32_t>(MulDiv(2540, 104, GetDeviceCaps(screen, LOGPIXELSX)));
  const uint32_t cy = static_cast<uint32_t>(MulDiv(2540, 24, GetDeviceCaps(screen, LOGPIXELSY)));
  ReleaseDC(nullptr, screen);
  // The record starts with its version, 0x0900, low byte first. The two extents follow at offsets
  // 4 and 8 and the cached values at 12 and 16.
  uint8_t want[20] = {0x00, 0x09, 0, 0};
  std::memcpy(want + 4, &cx, 4);
  std::memcpy(want + 8, &cy, 4);
  // 0x88, 0x13 is 0x1388 or 5000, the expiration time a new control starts with.
  const uint8_t tail[] = {0x88, 0x13, 0, 0, 0x02, 0, 0, 0};
  std::memcpy(want + 12, tail, 8);
  ULARGE_INTEGER size{};
  // Moving by 0 from the current place returns the position, which is the number of bytes Save
  // wrote.
  stream->Seek({}, STREAM_SEEK_CUR, &size);
  EXPECT_EQ(size.QuadPart, 20u);
  uint8_t got[20] = {};
  ULONG read = 0;
  stream->Seek({}, STREAM_SEEK_SET, nullptr);
  stream->Read(got, sizeof(got), &read);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 20), std::vector<uint8_t>(want, want + 20));

  // The storage form holds the same bytes in "Contents".
  IPersistStorage* storagePersist = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&storagePersist)), S_OK);
  IStorage* storage = nullptr;
  // Without a name the storage becomes a temporary file, and the delete flag removes it at the
  // last release.
  ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                             &storage),
            S_OK);
  ASSERT_EQ(storagePersist->Save(storage, FALSE), S_OK);
  IStream* contents = nullptr;
  ASSERT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &contents), S_OK);
  // The buffer is larger than the record, so a longer stream would show as more than 20 bytes
  // read.
  uint8_t stored[24] = {};
  contents->Read(stored, sizeof(stored), &read);
  EXPECT_EQ(read, 20u);
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + 20), std::vector<uint8_t>(want, want + 20));
  contents->Release();

  // Loaded while open: the caches change, the wire stays quiet, the handle keeps its values.
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(control_->Open(&ok), S_OK);
  const size_t before = ReadAll(logFile_).size();
  uint8_t other[20];
  std::memcpy(other, want, 20);
  other[12] = 0x10;  // another expiration time
  other[16] = 0xFF;  // every report bit
  IStream* input = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &input), S_OK);
  input->Write(other, 20, nullptr);
  input->Seek({}, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(persist->Load(input), S_OK);
  // Gives a command that was only queued time to reach the log before its absence is checked.
  PumpFor(50);
  EXPECT_EQ(ReadAll(logFile_).find("host CMD", before), std::string::npos);
  VARIANT_BOOL report = VARIANT_TRUE;
  control_->get_ReportDevice(&report);
  // Every report bit was in the loaded record, yet the property still reads false: it comes from
  // the handle and not from the loaded cache.
  EXPECT_EQ(report, VARIANT_FALSE);
  // A short record or another version is refused.
  for (size_t length : {size_t{19}, size_t{0}}) {
    // The stream is emptied first, or the last byte of the earlier record would still follow the
    // 19 new ones and make the record whole.
    input->SetSize({});
    input->Seek({}, STREAM_SEEK_SET, nullptr);
    input->Write(other, static_cast<ULONG>(length), nullptr);
    input->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_TRUE(FAILED(persist->Load(input))) << length;
  }
  // All 20 bytes are written again with this changed version, 0x0A00, so the length cannot be the
  // reason for the refusal.
  other[1] = 0x0A;
  input->Seek({}, STREAM_SEEK_SET, nullptr);
  input->Write(other, 20, nullptr);
  input->Seek({}, STREAM_SEEK_SET, nullptr);
  EXPECT_TRUE(FAILED(persist->Load(input)));
  input->Release();
  storage->Release();
  storagePersist->Release();
  stream->Release();
  persist->Release();
}

// Writes a 24-bit bitmap file of the pixels (top-down rows of 0x00RRGGBB).
void SaveBitmap(const std::wstring& path, const uint32_t* pixels, int width, int height) {
  // Rows in a bitmap file are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride
  // of 16, while 104 pixels take 312 and need no padding.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  std::ofstream out(path.c_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  // A positive height in the header means that the bottom row comes first, so the top-down pixels
  // are written from the last row up.
  for (int y = height - 1; y >= 0; --y) {
    // On a little-endian machine the low three bytes of 0x00RRGGBB lie as blue, green, red, the
    // order the file wants.
    for (int x = 0; x < width; ++x) std::memcpy(&row[3 * x], &pixels[y * width + x], 3);
    out.write(reinterpret_cast<const char*>(row.data()), stride);
  }
}

// A 32-bit top-down DIB of 104 x 24 filled grey, selected into a memory DC.
class BoxBitmap {
 public:
  static constexpr int kW = 104, kH = 24;
  BoxBitmap() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kW;
    // The negative height puts the top row first in memory, so a pixel is found at y * kW + x.
    info.bmiHeader.biHeight = -kH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    std::memset(bits_, 0x80, kW * kH * 4);  // grey: every pixel must be painted
  }
  ~BoxBitmap() {
    // The old bitmap goes back first, because a bitmap still selected into a DC cannot be deleted.
    // Deleting it also frees the memory behind bits_.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  std::vector<uint32_t> Pixels() const {
    // GDI may batch its drawing, so it has to be flushed before the memory is read directly.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits_);
    std::vector<uint32_t> pixels(p, p + kW * kH);
    // The top byte is not part of the colour and may differ between drawing calls, so it is
    // removed before pixels are compared.
    for (uint32_t& v : pixels) v &= 0xFFFFFF;
    return pixels;
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

TEST_F(Qm80DeviceTest, DesignTimeBoxIsWhiteWithABumpEdgeAndTheCaption) {
  IViewObject* view = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
  constexpr int kW = BoxBitmap::kW, kH = BoxBitmap::kH;
  BoxBitmap box;
  RECTL bounds = {0, 0, kW, kH};
  // Drawn without activating the control, so the picture must not depend on a window.
  ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, box.dc(), &bounds, nullptr, nullptr, 0), S_OK);
  view->Release();
  const std::vector<uint32_t> pixels = box.Pixels();
  auto at = [&](int x, int y) { return pixels[y * kW + x]; };
  CreateDirectoryW((TestFolder() + L"pictures").c_str(), nullptr);
  // Saved for viewing by eye; the checks below work on the pixels in memory.
  SaveBitmap(TestFolder() + L"pictures\\Qm80DeviceDesign.bmp", pixels.data(), kW, kH);
  int white = 0, dark = 0, grey = 0;
  for (uint32_t p : pixels) {
    // The comparisons add 1 or 0. Grey counts pixels that still have the starting fill, while dark
    // needs all three colour parts below 0x40.
    white += p == 0xFFFFFF;
    dark += (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p >> 16) < 0x40;
    grey += p == 0x808080;
  }
  EXPECT_EQ(grey, 0) << "the whole box is painted";
  // More than half means over 1248 of the 2496 pixels. The limits are loose because the caption's
  // exact pixels depend on the font.
  EXPECT_GT(white, kW * kH / 2);
  EXPECT_GT(dark, 20) << "the caption";
  // The bump edge: its outer ring is not white on any side.
  for (auto [x, y] : {std::pair<int, int>{kW / 2, 0}, {kW / 2, kH - 1}, {0, kH / 2}, {kW - 1, kH / 2}})
    EXPECT_NE(at(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(Qm80DeviceTest, ControlWindowComesWithInPlaceActivation) {
  // The parent is never shown; it only has to exist for the control's window to have somewhere to
  // live.
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  IOleObject* object = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
  DWORD status = 0;
  object->GetMiscStatus(DVASPECT_CONTENT, &status);
  EXPECT_EQ(status, 0x20591u);
  // The rectangle is 104 by 24, and the client area is expected to be the same size, so the window
  // may have no frame of its own.
  RECT rect = {10, 10, 114, 34};
  EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &rect), S_OK);
  IOleWindow* window = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
  HWND own = nullptr;
  EXPECT_EQ(window->GetWindow(&own), S_OK);
  EXPECT_EQ(GetParent(own), parent);
  RECT client{};
  GetClientRect(own, &client);
  EXPECT_EQ(client.right, 104);
  EXPECT_EQ(client.bottom, 24);
  // The window paints the design-time box.
  BoxBitmap painted, drawn;
  // Asks the window to paint into the bitmap's DC, which works although nothing is visible on the
  // screen.
  SendMessageW(own, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(painted.dc()), PRF_CLIENT);
  IViewObject* view = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
  RECTL bounds = {0, 0, 104, 24};
  view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, drawn.dc(), &bounds, nullptr, nullptr, 0);
  view->Release();
  CreateDirectoryW((TestFolder() + L"pictures").c_str(), nullptr);
  // The vector returned by Pixels() lives until the end of this statement, long enough for the
  // pointer into it.
  SaveBitmap(TestFolder() + L"pictures\\Qm80DeviceWindow.bmp", painted.Pixels().data(), 104, 24);
  // Both bitmaps start with the same grey, but the design-time test shows that Draw covers all of
  // it, so equality means that the window paints the whole box too.
  EXPECT_EQ(painted.Pixels(), drawn.Pixels());
  // Closing the object must destroy its window, and this has to happen before the parent goes, or
  // the parent would take the window with it.
  object->Close(OLECLOSE_NOSAVE);
  EXPECT_FALSE(IsWindow(own));
  window->Release();
  object->Release();
  DestroyWindow(parent);
}

TEST_F(Qm80DeviceTest, ConnectionPointsAndTheirSinksEnumerate) {
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
  IEnumConnectionPoints* points = nullptr;
  ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
  std::vector<IID> iids;
  IConnectionPoint* point = nullptr;
  while (points->Next(1, &point, nullptr) == S_OK) {
    IID iid;
    point->GetConnectionInterface(&iid);
    iids.push_back(iid);
    if (IsEqualIID(iid, DIID__IQm80DeviceEvents)) {
      IEnumConnections* connections = nullptr;
      ASSERT_EQ(point->EnumConnections(&connections), S_OK);
      CONNECTDATA data[2] = {};
      ULONG fetched = 0;
      // Two are asked for and one is connected, so Next returns S_FALSE with a count of 1.
      EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
      ASSERT_EQ(fetched, 1u);
      EXPECT_EQ(data[0].dwCookie, dispatchCookie_);
      // The enumerator hands out its own reference to the sink, which would otherwise keep the
      // sink's count above 0.
      data[0].pUnk->Release();
      connections->Release();
    }
    point->Release();
  }
  points->Release();
  ASSERT_EQ(iids.size(), 3u);
  // The property notification point comes first and the dual event interface before the dispatch
  // one, and the order is part of what is tested.
  EXPECT_TRUE(IsEqualIID(iids[0], IID_IPropertyNotifySink));
  EXPECT_TRUE(IsEqualIID(iids[1], IID_IQm80DeviceEvents));
  EXPECT_TRUE(IsEqualIID(iids[2], DIID__IQm80DeviceEvents));
  // A sink without the point's interface is refused; an unknown cookie too.
  IConnectionPoint* dual = nullptr;
  ASSERT_EQ(container->FindConnectionPoint(IID_IQm80DeviceEvents, &dual), S_OK);
  DWORD cookie = 99;
  // This sink answers for the dispatch event interface but not for the dual one, so the dual point
  // cannot get the interface it needs.
  RecordingSink wrong{DIID__IQm80DeviceEvents, "wrong", &calls_};
  EXPECT_EQ(dual->Advise(&wrong, &cookie), CONNECT_E_CANNOTCONNECT);
  // The refusal also sets the cookie to 0, which the starting value of 99 makes visible.
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(dual->Unadvise(12345), CONNECT_E_NOCONNECTION);
  dual->Release();
  container->Release();
}

TEST_F(Qm80DeviceTest, ClassInfoNamesTheDefaultSource) {
  IProvideClassInfo2* info = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)), S_OK);
  GUID source = GUID_NULL;
  EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_TRUE(IsEqualGUID(source, DIID__IQm80DeviceEvents));
  info->Release();
  ISupportErrorInfo* errors = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errors)), S_OK);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQm80Device), S_OK);
  // The same object supports IDispatch, but rich error information is claimed only for its main
  // interface.
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  errors->Release();
  IUnknown* safety = nullptr;
  EXPECT_EQ(control_->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)), E_NOINTERFACE);
}

// ---- records the simulated sensor does not stream, at the notification entry ----

class Qm80DeviceNotify : public Qm80DeviceTest {
 protected:
  // Replaces the class factory with the control's own Create, so the object comes from code linked
  // into the test and its notification methods can be called directly. TearDown is inherited.
  void SetUp() override {
    IQm80Device* made = nullptr;
    ASSERT_EQ(CQm80Device::Create(nullptr, IID_IQm80Device, reinterpret_cast<void**>(&made)), S_OK);
    control_ = made;
    device_ = static_cast<CQm80Device*>(made);
    Connect(control_, dispatchSink_, DIID__IQm80DeviceEvents, dispatchCookie_);
    Connect(control_, dualSink_, IID_IQm80DeviceEvents, dualCookie_);
  }
  // The same object as control_ seen as its class. It holds no reference of its own, so it is
  // valid as long as control_ is.
  CQm80Device* device_ = nullptr;
};

TEST_F(Qm80DeviceNotify, GestureTypeAndWidths) {
  control_->SetTouchReportCoordinate(NormalizedDeviceCoordinate);
  float zoom = 1.5f;
  uint32_t zoomBits;
  // The notification takes the zoom as the raw 32 bits of a float, and memcpy moves them without
  // converting the value.
  std::memcpy(&zoomBits, &zoom, 4);
  // A null device and a tick of 0xFFFF are passed on purpose; the values otherwise match the raw
  // gesture packet of the first test.
  device_->OnGST(nullptr, 0xFFFF, "GST", 3, 0x81, 0x1000, 100, 200, 40000, 50, zoomBits, "pinch");
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].point, "dispatch");
  const Call& call = calls_[0];
  EXPECT_EQ(call.id, kOnGST);
  ASSERT_EQ(call.arguments.size(), 3u);
  EXPECT_EQ(V_VT(&call.arguments[1]), VT_I2);
  EXPECT_EQ(V_I2(&call.arguments[1]), -1) << "the tick as signed 16 bits";
  ITouchGesture* gesture = As<ITouchGesture>(call.arguments[2], IID_ITouchGesture);
  ASSERT_NE(gesture, nullptr);
  ::Gesture kind = gstNoAction;
  VARIANT_BOOL isZoom = VARIANT_FALSE;
  LONG width = 0, mask = 0;
  SHORT group = 0;
  float gotZoom = 0;
  gesture->get_Gesture(&kind);
  gesture->get_IsZoom(&isZoom);
  gesture->get_Width(&width);
  gesture->get_FeasibleGestureMask(&mask);
  gesture->get_GroupId(&group);
  gesture->get_Zoom(&gotZoom);
  EXPECT_EQ(kind, gstSingleMove);
  EXPECT_EQ(isZoom, VARIANT_TRUE);
  EXPECT_EQ(width, 40000);
  EXPECT_EQ(mask, 0x1000);
  EXPECT_EQ(group, 3);
  // Exact comparison is fine because 1.5 has an exact float form and its bits are passed through
  // unchanged.
  EXPECT_EQ(gotZoom, 1.5f);
  gesture->Release();
}

TEST_F(Qm80DeviceNotify, DevicePacketWheelAndType) {
  Qm80DevicePacket packet = {};
  packet.Flag = 0x42;
  packet.MouseWheel = 0xFF;
  // The position must stay unsigned and read as 65534, while the wheel in the same packet is
  // signed.
  packet.MousePosX = 0xFFFE;
  packet.KeyboardKeys[0] = 4;
  packet.KeyboardKeys[5] = 9;
  device_->OnDVC(nullptr, 7, "DVC", &packet);
  ASSERT_EQ(calls_.size(), 2u);
  const Call& call = calls_[0];
  EXPECT_EQ(call.id, kOnDVC);
  ASSERT_EQ(call.arguments.size(), 5u);
  EXPECT_EQ(V_I2(&call.arguments[3]), 0x42);
  IDevicePacket* object = As<IDevicePacket>(call.arguments[4], IID_IDevicePacket);
  ASSERT_NE(object, nullptr);
  SHORT wheel = 0, flag = 0;
  LONG x = 0;
  object->get_MouseWheel(&wheel);
  object->get_Flag(&flag);
  object->get_MousePosX(&x);
  EXPECT_EQ(wheel, -1);
  EXPECT_EQ(flag, 0x42);
  EXPECT_EQ(x, 0xFFFE);
  VARIANT keys;
  VariantInit(&keys);
  ASSERT_EQ(object->get_KeyboardKeys(&keys), S_OK);
  ASSERT_EQ(V_VT(&keys), VT_ARRAY | VT_UI1);
  // The keys come as a byte array of all six slots, empty ones included, so slot 5 still holds its
  // 9.
  EXPECT_EQ(V_ARRAY(&keys)->rgsabound[0].cElements, 6u);
  EXPECT_EQ(static_cast<uint8_t*>(V_ARRAY(&keys)->pvData)[5], 9);
  VariantClear(&keys);
  object->Release();
}

TEST_F(Qm80DeviceNotify, LinesFireWholeOnlyAndNeverWithStaleBytes) {
  // One byte more than the longest line, so that the call with length 2049 below has real data
  // behind it.
  std::vector<uint8_t> a(2049, 0x11), b(1048, 0x22), c(1048, 0x33);
  device_->OnIRD(nullptr, 1, "IRD1-1", 2048, 0, a.data(), 1000);
  EXPECT_TRUE(calls_.empty());
  // The second chunk starts where the first ended, and 1000 + 1048 makes the full 2048, so the
  // event fires now and not earlier.
  device_->OnIRD(nullptr, 1, "IRD1-1", 2048, 1000, b.data(), 1048);
  auto lines = CallsOf(calls_, kOnIRD, "dual");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(calls_[0].point, "dual") << "line events go to IQm80DeviceEvents first";
  const VARIANT& line = lines[0]->arguments[3];
  ASSERT_EQ(V_VT(&line), VT_ARRAY | VT_UI1);
  EXPECT_EQ(V_ARRAY(&line)->rgsabound[0].cElements, 2048u);
  // The last byte comes from the second chunk, which shows that the chunks were joined at the
  // right offset.
  EXPECT_EQ(static_cast<uint8_t*>(V_ARRAY(&line)->pvData)[2047], 0x22);
  ClearCalls(calls_);
  // The next line's first chunk is lost: its end alone fires nothing.
  device_->OnIRD(nullptr, 2, "IRD1-1", 2048, 1000, c.data(), 1048);
  // Too long, past the line, negative, no slot digit: nothing.
  device_->OnIRD(nullptr, 3, "IRD1", 2049, 0, a.data(), 2049);
  // 2000 + 49 is 2049, one byte past the end of the line.
  device_->OnIRD(nullptr, 3, "IRD1", 2048, 2000, a.data(), 49);
  device_->OnIRD(nullptr, 3, "IRD1", 2048, -1, a.data(), 10);
  device_->OnIRD(nullptr, 3, "IRD", 10, 0, a.data(), 10);
  EXPECT_TRUE(calls_.empty());
  // A line that arrives whole in one chunk fires at once, so the refusals above have not blocked
  // later lines.
  device_->OnITD(nullptr, 4, "ITD2", 16, 0, a.data(), 16);
  EXPECT_EQ(CallsOf(calls_, 10, "dual").size(), 1u);
}

TEST_F(Qm80DeviceNotify, PreviewPictureCompletesInAnyOrderAndTooLargeOnesAreRefused) {
  std::vector<uint8_t> row(8, 0x80);
  // Rows are counted from the middle, so a picture of 5 rows runs from -2 to 2. Row 2 comes twice
  // and row 1 is missing, so five calls carry only four different rows.
  for (int16_t r : {0, -2, 2, 2, -1}) device_->OnPRV(nullptr, 1, "PRV1", 5, r, row.data(), 8);
  EXPECT_TRUE(CallsOf(calls_, kOnPRV).empty()) << "a repeated row does not complete it";
  device_->OnPRV(nullptr, 1, "PRV1", 5, 3, row.data(), 8);  // outside the picture
  EXPECT_TRUE(CallsOf(calls_, kOnPRV).empty());
  // The missing row completes the picture although it comes last and out of order.
  device_->OnPRV(nullptr, 1, "PRV1", 5, 1, row.data(), 8);
  auto pictures = CallsOf(calls_, kOnPRV);
  ASSERT_EQ(pictures.size(), 1u);
  IPictureDisp* shown = As<IPictureDisp>(pictures[0]->arguments[3], IID_IPictureDisp);
  ASSERT_NE(shown, nullptr);
  IPicture* picture = nullptr;
  ASSERT_EQ(shown->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture)), S_OK);
  SHORT type = 0;
  picture->get_Type(&type);
  EXPECT_EQ(type, PICTYPE_BITMAP);
  OLE_HANDLE handle = 0;
  picture->get_Handle(&handle);
  BITMAP bm = {};
  // The handle is only borrowed from the picture, so it is read before the release and not
  // deleted. The OLE handle is 32 bits wide, hence the step through uintptr_t.
  GetObjectW(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle)), sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 5);
  picture->Release();
  shown->Release();
  ClearCalls(calls_);
  // About 1 GB of bitmap, or more rows than a sensor has, in the middle of a picture: refused
  // before any bitmap, so the picture in progress completes with its last row.
  for (int16_t r : {2, 1, 0, -1}) device_->OnPRV(nullptr, 1, "PRV1", 5, r, row.data(), 8);
  std::vector<uint8_t> wide(4076, 1);
  for (int16_t height : {int16_t{32767}, int16_t{4097}})
    device_->OnPRV(nullptr, 1, "PRV1", height, 0, wide.data(), 4076);
  // A row without data is refused as well, and it too must not disturb the picture in progress.
  device_->OnPRV(nullptr, 1, "PRV1", 5, 0, row.data(), 0);
  EXPECT_TRUE(calls_.empty());
  // Row -2 is the one still missing. Had a refused record reset the picture, this row alone could
  // not complete it.
  device_->OnPRV(nullptr, 1, "PRV1", 5, -2, row.data(), 8);
  EXPECT_EQ(CallsOf(calls_, kOnPRV).size(), 1u);
}

TEST_F(Qm80DeviceNotify, RangesBeyondTheCarriedPairsReadMinusOne) {
  int32_t start[10], end[10];
  // Each start equals its index, so a value read from the wrong place would be recognised.
  for (int i = 0; i < 10; ++i) start[i] = i, end[i] = 100 + i;
  // The count says 12 but the arrays hold ten pairs, so pairs 10 and 11 must be answered without
  // reading past the arrays.
  device_->OnDTC(nullptr, 1, "DTC1", 0, start, end, 12);
  auto dtc = CallsOf(calls_, kOnDTC, "dual");
  ASSERT_EQ(dtc.size(), 1u);
  ITouchRangeI* range = As<ITouchRangeI>(dtc[0]->arguments[3], IID_ITouchRangeI);
  ASSERT_NE(range, nullptr);
  SHORT count = 0;
  LONG s9 = 0, s11 = 0, e11 = 0;
  range->get_Count(&count);
  range->get_Start(9, &s9);
  range->get_Start(11, &s11);
  range->get_End(11, &e11);
  // The count is reported as received, index 9 is the last real pair, and index 11 reads -1 at
  // both ends.
  EXPECT_EQ(count, 12);
  EXPECT_EQ(s9, 9);
  EXPECT_EQ(s11, -1);
  EXPECT_EQ(e11, -1);
  range->Release();
  float fs = 0.25f, fe = 0.75f;
  device_->OnOBJ(nullptr, 1, "OBJ1", 0, &fs, &fe, 1);
  EXPECT_EQ(CallsOf(calls_, kOnOBJ, "dual").size(), 1u);
  // One pair carried while the count says 40000: cut to what a SHORT holds.
  device_->OnOBC(nullptr, 1, "OBC1", 0, &fs, &fe, 40000);
  auto obc = CallsOf(calls_, 13, "dual");
  ASSERT_EQ(obc.size(), 1u);
  ITouchRangeF* floats = As<ITouchRangeF>(obc[0]->arguments[3], IID_ITouchRangeF);
  ASSERT_NE(floats, nullptr);
  float f0 = 0, f1 = 0;
  floats->get_Count(&count);
  floats->get_Start(0, &f0);
  floats->get_Start(1, &f1);
  // 0x7FFF is 32767, the largest SHORT; 40000 taken over unchanged would have turned negative.
  EXPECT_EQ(count, 0x7FFF);
  EXPECT_EQ(f0, 0.25f);
  EXPECT_EQ(f1, -1.0f);
  floats->Release();
  // Low byte first, these are 7, 3, 4 and 0x3100; the rest of the 27 bytes are 0. The minor number
  // comes before the major one, which the checks below rely on.
  uint8_t version[27] = {7, 0, 3, 0, 4, 0, 0x00, 0x31};
  device_->OnVER(nullptr, 1, "VER2-1", version);
  auto ver = CallsOf(calls_, kOnVER);
  ASSERT_EQ(ver.size(), 1u);
  IVersionInfo* info = As<IVersionInfo>(ver[0]->arguments[3], IID_IVersionInfo);
  ASSERT_NE(info, nullptr);
  SHORT nv = 0, major = 0, minor = 0, model = 0;
  info->get_NV(&nv);
  info->get_Major(&major);
  info->get_Minor(&minor);
  info->get_ModelNumber(&model);
  EXPECT_EQ(nv, 7);
  EXPECT_EQ(minor, 3);
  EXPECT_EQ(major, 4);
  EXPECT_EQ(model, 0x3100);
  info->Release();
}

}  // namespace
}  // namespace qm8_hid_library
