// The library's data objects and device enumerator under Wine, made through their
// registration (CoCreateInstance) and used late-bound, as a script host does, and
// through the vtable. The enumerator lists the simulated sensors QM8_SIM_DEVICES names.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "devicelib/com/CTouchPoint.h"
#include "devicelib/com/ComIds.h"
#include "devicelib/exports/ComTestSupport.h"

namespace qm8_hid_library {
namespace {

// Owns one interface reference and releases it at the end of the scope. out() gives the address of
// the pointer without releasing what it holds, so each object is filled once. A copy would release
// the same reference twice; pass it by reference, as Make does.
template <class Itf>
struct ComPtr {
  Itf* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  Itf* operator->() const { return p; }
  void** out() { return reinterpret_cast<void**>(&p); }
};

// Loads and registers the library once for the suite, because CoCreateInstance finds its classes
// through the registry. The outcome is kept in statics and asserted before each test, so a failed
// load or registration is reported as such and no test body runs on it.
class ComDataObjects : public ::testing::Test {
 protected:
  // Runs again for ComEnumerator, which inherits it, so the library is loaded and registered once
  // for each of the two suites.
  static void SetUpTestSuite() {
    // The simulated sensors the enumerator finds (read at the library's first class object).
    SetEnvironmentVariableW(L"QM8_SIM_DEVICES", L"2200:3100:01,2200:3000:01,2200:3100:00,2200:3100:01");
    CoInitialize(nullptr);
    library_ = LoadComLibrary();
    if (library_.module) registered_ = library_.registerServer();
  }
  static void TearDownTestSuite() {
    if (library_.module) library_.unregisterServer();
    CoUninitialize();
  }
  void SetUp() override {
    ASSERT_NE(library_.module, nullptr) << "sim\\MvtdQm802_x86.dll beside the test";
    ASSERT_EQ(registered_, S_OK);
  }

  template <class Itf>
  static HRESULT Make(const CLSID& clsid, REFIID iid, ComPtr<Itf>& object) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.out());
  }

  static ComLibraryEntries library_;
  static HRESULT registered_;
};

ComLibraryEntries ComDataObjects::library_;
// Starts as a failure, so a registration that never ran cannot pass the check in SetUp.
HRESULT ComDataObjects::registered_ = E_FAIL;

VARIANT LongValue(LONG value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return v;
}

// Reads an indexed property by name and converts it to VT_I4, so properties of different variant
// types can be compared as plain numbers. It accepts any success code, because an index outside
// the count is answered with S_FALSE and a default value.
LONG LateLong(IDispatch* object, const wchar_t* name, SHORT index) {
  VARIANT result;
  EXPECT_TRUE(SUCCEEDED(LateGet(object, name, {ShortArgument(index)}, &result)));
  VARIANT converted;
  VariantInit(&converted);
  VariantChangeType(&converted, &result, 0, VT_I4);
  VariantClear(&result);
  return V_I4(&converted);
}

TEST_F(ComDataObjects, TouchPointEntriesLateBound) {
  ComPtr<IDispatch> point;
  ASSERT_EQ(Make(CLSID_TouchPoint, IID_IDispatch, point), S_OK);
  ASSERT_EQ(LatePut(point.p, L"Count", {}, ShortArgument(3)), S_OK);
  ASSERT_EQ(LatePut(point.p, L"X", {ShortArgument(2)}, LongValue(5)), S_OK);
  EXPECT_EQ(LateLong(point.p, L"X", 2), 5);
  EXPECT_EQ(LateLong(point.p, L"X", 3), 0);
  // Outside the count a flag reads as 4, not 0; the vtable test gets the same default as tfUp.
  EXPECT_EQ(LateLong(point.p, L"Flag", 3), 4);
}

TEST_F(ComDataObjects, TouchPointEntriesThroughTheVtable) {
  ComPtr<ITouchPoint> point;
  ASSERT_EQ(Make(CLSID_TouchPoint, IID_ITouchPoint, point), S_OK);
  // Starts at -1 so the 0 is seen to come from the getter.
  SHORT count = -1;
  ASSERT_EQ(point->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(point->put_Count(3), S_OK);
  ASSERT_EQ(point->put_X(2, 5), S_OK);
  LONG x = -1;
  EXPECT_EQ(point->get_X(2, &x), S_OK);
  EXPECT_EQ(x, 5);
  // x still holds 5 here, so the 0 that follows shows that the getter writes its output even when
  // it answers S_FALSE.
  EXPECT_EQ(point->get_X(3, &x), S_FALSE);
  EXPECT_EQ(x, 0);
  TouchEventFlag flag = tfMove;
  EXPECT_EQ(point->get_Flag(3, &flag), S_FALSE);
  EXPECT_EQ(flag, tfUp);
  EXPECT_EQ(point->put_Y(3, 1), S_FALSE);

  // Lowering and raising the count within the capacity keeps entry 2; past it, zeroes.
  ASSERT_EQ(point->put_Count(2), S_OK);
  EXPECT_EQ(point->get_X(2, &x), S_FALSE);
  ASSERT_EQ(point->put_Count(3), S_OK);
  EXPECT_EQ(point->get_X(2, &x), S_OK);
  EXPECT_EQ(x, 5);
  // Four is past the capacity of 3, so new entries replace the old ones and entry 2 loses its 5.
  ASSERT_EQ(point->put_Count(4), S_OK);
  for (SHORT i = 0; i < 4; ++i) {
    EXPECT_EQ(point->get_X(i, &x), S_OK);
    EXPECT_EQ(x, 0) << i;
  }
}

// Counts of 0 and -1 are accepted, but leave no index to find. Both range classes are tried with
// five indexes for each count, including the two ends of the SHORT range.
TEST_F(ComDataObjects, EmptyOrNegativeCountsAnswerSFalseEverywhere) {
  ComPtr<ITouchRangeI> ranges;
  ASSERT_EQ(Make(CLSID_TouchRangeI, IID_ITouchRangeI, ranges), S_OK);
  ComPtr<ITouchRangeF> floats;
  ASSERT_EQ(Make(CLSID_TouchRangeF, IID_ITouchRangeF, floats), S_OK);
  for (SHORT count : {SHORT(0), SHORT(-1)}) {
    ASSERT_EQ(ranges->put_Count(count), S_OK);
    ASSERT_EQ(floats->put_Count(count), S_OK);
    for (SHORT index : {SHORT(-32768), SHORT(-1), SHORT(0), SHORT(1), SHORT(32767)}) {
      // Both outputs start at 9, so a getter that left them alone would be noticed.
      LONG start = 9;
      FLOAT end = 9;
      EXPECT_EQ(ranges->get_Start(index, &start), S_FALSE) << count << " " << index;
      EXPECT_EQ(start, 0);
      EXPECT_EQ(ranges->put_End(index, 1), S_FALSE);
      EXPECT_EQ(floats->get_End(index, &end), S_FALSE);
      EXPECT_EQ(end, 0.0f);
    }
  }
}

// The largest count allocates 32767 entries; one that cannot be had is E_OUTOFMEMORY and
// leaves the object as it was.
TEST_F(ComDataObjects, LargestCountAndRefusedAllocation) {
  ComPtr<ITouchPoint> point;
  ASSERT_EQ(Make(CLSID_TouchPoint, IID_ITouchPoint, point), S_OK);
  ASSERT_EQ(point->put_Count(32767), S_OK);
  LONG x = -1;
  // With a count of 32767 the last index is 32766.
  EXPECT_EQ(point->put_X(32766, 12), S_OK);
  EXPECT_EQ(point->get_X(32766, &x), S_OK);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(point->get_X(-32768, &x), S_FALSE);

  // Replaces the allocator by one that gives null, so the failure is reached without using up
  // memory. The class is local to the test, so it is made directly through CComObjectRoot and not
  // through the registration.
  struct Refusing : CTouchPoint {
    explicit Refusing(IUnknown* outer) : CTouchPoint(outer, [](size_t) -> TouchPointEntry* { return nullptr; }) {}
  };
  ComPtr<ITouchPoint> refusing;
  ASSERT_EQ(CComObjectRoot::Create<Refusing>(nullptr, IID_ITouchPoint, refusing.out()), S_OK);
  EXPECT_EQ(refusing->put_Count(32767), E_OUTOFMEMORY);
  SHORT count = -1;
  refusing->get_Count(&count);
  EXPECT_EQ(count, 0);
}

// An empty text is handed out as an allocated BSTR of length 0, not as null, and the caller frees
// it after each read.
TEST_F(ComDataObjects, TextsReadEmptyUntilPutAndNullPutsReadEmpty) {
  ComPtr<IQm80DeviceData> data;
  ASSERT_EQ(Make(CLSID_Qm80DeviceData, IID_IQm80DeviceData, data), S_OK);
  ComPtr<ITouchGesture> gesture;
  ASSERT_EQ(Make(CLSID_TouchGesture, IID_ITouchGesture, gesture), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(data->get_DevicePath(&text), S_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 0u);
  SysFreeString(text);
  ASSERT_EQ(gesture->get_Message(&text), S_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 0u);
  SysFreeString(text);

  // A put keeps the text up to its first NUL.
  BSTR put = SysAllocStringLen(L"abc\0def", 7);
  ASSERT_EQ(data->put_DevicePath(put), S_OK);
  // Freed before the text is read back, so the object must have made its own copy.
  SysFreeString(put);
  ASSERT_EQ(data->get_DevicePath(&text), S_OK);
  EXPECT_STREQ(text, L"abc");
  EXPECT_EQ(SysStringLen(text), 3u);
  SysFreeString(text);
  // A null put succeeds and replaces the abc stored before.
  ASSERT_EQ(data->put_DevicePath(nullptr), S_OK);
  ASSERT_EQ(data->get_DevicePath(&text), S_OK);
  EXPECT_EQ(SysStringLen(text), 0u);
  SysFreeString(text);

  // Late-bound, as a script reads it.
  ComPtr<IDispatch> late;
  ASSERT_EQ(data->QueryInterface(IID_IDispatch, late.out()), S_OK);
  VARIANT value;
  ASSERT_EQ(LateGet(late.p, L"DevicePath", {}, &value), S_OK);
  EXPECT_EQ(V_VT(&value), VT_BSTR);
  EXPECT_EQ(SysStringLen(V_BSTR(&value)), 0u);
  VariantClear(&value);
}

TEST_F(ComDataObjects, PacketValuesKeepTheirWidthsAndKeys) {
  ComPtr<IDevicePacket> packet;
  ASSERT_EQ(Make(CLSID_DevicePacket, IID_IDevicePacket, packet), S_OK);
  VARIANT keys;
  VariantInit(&keys);
  V_VT(&keys) = VT_I4;  // the getter clears what the caller's VARIANT held
  ASSERT_EQ(packet->get_KeyboardKeys(&keys), S_OK);
  EXPECT_EQ(V_VT(&keys), VT_EMPTY);

  ComPtr<IDispatch> late;
  ASSERT_EQ(packet->QueryInterface(IID_IDispatch, late.out()), S_OK);
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_R4;
  V_R4(&value) = 1.5f;
  ASSERT_EQ(LatePut(late.p, L"TouchPosX", {}, value), S_OK);
  FLOAT x = 0;
  ASSERT_EQ(packet->get_TouchPosX(&x), S_OK);
  // 1.5 has an exact float form, so it can be compared for equality.
  EXPECT_EQ(x, 1.5f);
  ASSERT_EQ(LatePut(late.p, L"MouseWheel", {}, ShortArgument(-1)), S_OK);
  ASSERT_EQ(LateGet(late.p, L"MouseWheel", {}, &value), S_OK);
  // The wheel value comes back as VT_I2, not widened to a long, and keeps its sign.
  EXPECT_EQ(V_VT(&value), VT_I2);
  EXPECT_EQ(V_I2(&value), -1);
  ASSERT_EQ(LateGet(late.p, L"KeyboardKeys", {}, &value), S_OK);
  EXPECT_EQ(V_VT(&value), VT_EMPTY);

  // Six key bytes, as the device control stores them, come back as a copy.
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 6);
  for (LONG i = 0; i < 6; ++i) {
    // The bytes run from 0x10 to 0x15, so the one at index 5 must read back as 0x15.
    BYTE b = static_cast<BYTE>(0x10 + i);
    SafeArrayPutElement(bytes, &i, &b);
  }
  VARIANT stored;
  VariantInit(&stored);
  V_VT(&stored) = VT_ARRAY | VT_UI1;
  V_ARRAY(&stored) = bytes;
  ASSERT_EQ(packet->put_KeyboardKeys(stored), S_OK);
  // The VARIANT owns the array, so this destroys it. The read that follows depends on the copy the
  // object kept.
  VariantClear(&stored);
  ASSERT_EQ(packet->get_KeyboardKeys(&keys), S_OK);
  ASSERT_EQ(V_VT(&keys), VT_ARRAY | VT_UI1);
  LONG last = 5;
  BYTE b = 0;
  SafeArrayGetElement(V_ARRAY(&keys), &last, &b);
  EXPECT_EQ(b, 0x15);
  VariantClear(&keys);
}

TEST_F(ComDataObjects, ScalarsHoldWhatWasPut) {
  ComPtr<IVersionInfo> version;
  ASSERT_EQ(Make(CLSID_VersionInfo, IID_IVersionInfo, version), S_OK);
  ComPtr<ITouchGesture> gesture;
  ASSERT_EQ(Make(CLSID_TouchGesture, IID_ITouchGesture, gesture), S_OK);
  // Starts at 1, so the 0 of a new object is seen to be written by the getter.
  SHORT model = 1;
  ASSERT_EQ(version->get_ModelNumber(&model), S_OK);
  EXPECT_EQ(model, 0);
  ASSERT_EQ(version->put_ModelNumber(-32768), S_OK);
  ASSERT_EQ(version->get_ModelNumber(&model), S_OK);
  EXPECT_EQ(model, -32768);
  ASSERT_EQ(gesture->put_Gesture(gstPutAndLongTap), S_OK);
  ASSERT_EQ(gesture->put_IsZoom(VARIANT_TRUE), S_OK);
  ComPtr<IDispatch> late;
  ASSERT_EQ(gesture->QueryInterface(IID_IDispatch, late.out()), S_OK);
  VARIANT value;
  ASSERT_EQ(LateGet(late.p, L"Gesture", {}, &value), S_OK);
  // The enum value gstPutAndLongTap reaches a late-bound caller as the long 52.
  EXPECT_EQ(V_I4(&value), 52);
  ASSERT_EQ(LateGet(late.p, L"IsZoom", {}, &value), S_OK);
  EXPECT_EQ(V_VT(&value), VT_BOOL);
  // VARIANT_TRUE is -1, so a getter that answered 1 would fail here.
  EXPECT_EQ(V_BOOL(&value), VARIANT_TRUE);
}

// The enumerator over the simulated sensors of this process.
class ComEnumerator : public ComDataObjects {
 protected:
  // The base must run first, since creation needs the registered library. A failed assertion there
  // only leaves the base function, so the creation here is asserted on its own.
  void SetUp() override {
    ComDataObjects::SetUp();
    ASSERT_EQ(Make(CLSID_Qm80DevEnumerator, IID_IQm80DevEnumerator, enumerator_), S_OK);
  }
  // Copies the path and frees the BSTR at once. It expects S_OK for whatever index is passed,
  // because an index outside the list is answered with an empty text, not an error.
  std::wstring Path(SHORT index) {
    BSTR path = nullptr;
    EXPECT_EQ(enumerator_->GetDevPath(index, &path), S_OK);
    std::wstring text(path, SysStringLen(path));
    SysFreeString(path);
    return text;
  }
  ComPtr<IQm80DevEnumerator> enumerator_;
};

TEST_F(ComEnumerator, NoMatchingSensorGivesOkAndAnEmptyList) {
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(enumerator_->Enumerate(0x2200, 0x3300, &ok), S_OK);
  // The flag is 1, not VARIANT_TRUE, which is -1. Finding nothing still counts as a successful
  // enumeration.
  EXPECT_EQ(ok, 1);
  SHORT count = -1;
  ASSERT_EQ(enumerator_->GetDevCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Path(0), L"");
}

// Of the four simulated sensors, the first and the last have product 3100 on interface 01. The
// second is another product and the third is interface 00. The endings 0000 and 0003 of the two
// paths match their places in that list.
TEST_F(ComEnumerator, ListsTheMatchingSensorsOfInterfaceOneInOrder) {
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(enumerator_->Enumerate(0x2200, 0x3100, &ok), S_OK);
  EXPECT_EQ(ok, 1);
  SHORT count = 0;
  enumerator_->GetDevCount(&count);
  ASSERT_EQ(count, 2);
  std::wstring first = Path(0);
  EXPECT_NE(first.find(L"vid_2200&pid_3100&mi_01#7&1&0&0000"), std::wstring::npos) << first;
  EXPECT_NE(Path(1).find(L"vid_2200&pid_3100&mi_01#7&1&0&0003"), std::wstring::npos);
  for (SHORT outside : {SHORT(-1), SHORT(2), SHORT(-32768), SHORT(32767)}) EXPECT_EQ(Path(outside), L"") << outside;

  // Only the low 16 bits of the ids count; a new enumeration replaces the list while a
  // path handed out before stays the caller's.
  BSTR earlier = nullptr;
  enumerator_->GetDevPath(0, &earlier);
  // 0x12200 cut to 16 bits is 0x2200, and product 3000 matches only the second sensor, so the
  // count falls from 2 to 1.
  ASSERT_EQ(enumerator_->Enumerate(0x12200, 0x3000, &ok), S_OK);
  enumerator_->GetDevCount(&count);
  ASSERT_EQ(count, 1);
  EXPECT_NE(Path(0).find(L"vid_2200&pid_3000&mi_01"), std::wstring::npos);
  EXPECT_EQ(std::wstring(earlier, SysStringLen(earlier)), first);
  SysFreeString(earlier);
}

// Repeats the enumeration by member name, with the ids passed as VT_I4 and the results taken from
// a VARIANT. The flag must arrive as the same 1 that the vtable call gives.
TEST_F(ComEnumerator, LateBoundAsAScriptUsesIt) {
  ComPtr<IDispatch> late;
  ASSERT_EQ(enumerator_->QueryInterface(IID_IDispatch, late.out()), S_OK);
  VARIANT result;
  ASSERT_EQ(LateCall(late.p, L"Enumerate", {LongValue(0x2200), LongValue(0x3100)}, &result), S_OK);
  EXPECT_EQ(V_VT(&result), VT_BOOL);
  EXPECT_EQ(V_BOOL(&result), 1);
  ASSERT_EQ(LateCall(late.p, L"GetDevCount", {}, &result), S_OK);
  EXPECT_EQ(V_I2(&result), 2);
  ASSERT_EQ(LateCall(late.p, L"GetDevPath", {ShortArgument(0)}, &result), S_OK);
  ASSERT_EQ(V_VT(&result), VT_BSTR);
  EXPECT_NE(std::wstring(V_BSTR(&result)).find(L"pid_3100"), std::wstring::npos);
  VariantClear(&result);
}

}  // namespace
}  // namespace qm8_hid_library
