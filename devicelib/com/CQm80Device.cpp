/*
 * Builds the control object and carries out its device properties and methods. Create runs the
 * constructor and then FinalConstruct, which makes the device handle and the data objects;
 * FinalRelease takes them down again from the destructor. Most device methods check their out
 * pointer, set a default answer, return S_OK with it when there is no handle, and otherwise pass
 * the call to handle_. A client therefore learns of a device failure from the out value, not from
 * the HRESULT. The Report properties share GetReport and PutReport, which work on single bits of
 * one mask.
 */
#include "devicelib/com/CQm80Device.h"

#include <cwctype>
#include <new>
#include <string>

#include "devicelib/client/DebugTrace.h"
#include "devicelib/com/AnsiText.h"
#include "devicelib/com/CDevicePacket.h"
#include "devicelib/com/CQm80DevEnumerator.h"
#include "devicelib/com/CQm80DeviceData.h"
#include "devicelib/com/CTouchGesture.h"
#include "devicelib/com/CTouchPoint.h"
#include "devicelib/com/CTouchRangeF.h"
#include "devicelib/com/CTouchRangeI.h"
#include "devicelib/com/CVersionInfo.h"
#include "devicelib/com/DeferredHandleRelease.h"

namespace qm8_hid_library {

namespace {

// GetLastError answers this when there is no handle to ask.
constexpr LONG kErrorUnknown = -20;

// The sensors Open tries, in order, each on HID interface 1.
constexpr struct {
  uint16_t vid;
  uint16_t pid;
} kSearchOrder[] = {{0xFFFF, 0x0000}, {0x2200, 0x3000}, {0x2200, 0x3100}, {0x2200, 0x3200},
                    {0x2200, 0x3500}, {0x2200, 0x3900}, {0x2200, 0x3600}};

// Only VARIANT_TRUE counts as true.
bool IsTrue(VARIANT_BOOL value) { return value == VARIANT_TRUE; }
// VARIANT_TRUE is -1, so a C++ true cannot simply be cast: it would become 1, which IsTrue takes
// for false.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// iid must be the id of Itf, because the result is stored through a cast pointer that the compiler
// cannot check.
template <class T, class Itf>
HRESULT MakeObject(REFIID iid, Itf** out) {
  // Made through the library's own classes, not the registry: every event needs its
  // object, and activation by class id may not reach this library.
  return CComObjectRoot::Create<T>(nullptr, iid, reinterpret_cast<void**>(out));
}

// The hexadecimal value of `digits` characters behind the first `tag`; 0 when missing.
uint16_t FieldBehind(const std::wstring& path, const wchar_t* tag, size_t digits) {
  // The tag is matched with its case, so the path must be in lower case already. With tag "vid_"
  // and 4 digits, "vid_2200&pid_3000" gives 0x2200.
  const size_t at = path.find(tag);
  if (at == std::wstring::npos) return 0;
  const size_t from = at + wcslen(tag);
  if (from + digits > path.size()) return 0;
  // Read as far as the characters are hexadecimal digits.
  const std::wstring field = path.substr(from, digits);
  uint32_t value = 0;
  for (wchar_t c : field) {
    if (!std::iswxdigit(c)) break;
    // The | 0x20 folds letters to lower case, so both 'B' and 'b' give 11. Four digits at most are
    // asked for, which fits the 16-bit result.
    value = value * 16 + static_cast<uint32_t>(c <= L'9' ? c - L'0' : (c | 0x20) - L'a' + 10);
  }
  return static_cast<uint16_t>(value);
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

}  // namespace

CQm80Device::CQm80Device(IUnknown* outer)
    : CDualObject<IQm80Device>(outer),
      propertyNotify_(IID_IPropertyNotifySink, Controlling(), this),
      dualEvents_(IID_IQm80DeviceEvents, Controlling(), this),
      dispatchEvents_(DIID__IQm80DeviceEvents, Controlling(), this) {
  HDC screen = ::GetDC(nullptr);
  const int dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  const int dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  // HIMETRIC has 2540 units to the inch: at 96 dpi the 104 by 24 pixels become 2752 by 635. The
  // fallback to 96 also keeps a zero resolution out of the division.
  extent_.cx = MulDiv(2540, kNaturalWidth, dpiX > 0 ? dpiX : 96);
  extent_.cy = MulDiv(2540, kNaturalHeight, dpiY > 0 ? dpiY : 96);
  naturalExtent_ = extent_;
}

CQm80Device::~CQm80Device() {
  // Also runs after a FinalConstruct that stopped halfway, so the members it releases may still be
  // null.
  FinalRelease();
  if (picture_) picture_->Release();
}

HRESULT CQm80Device::Create(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // COM lets an outer object ask for nothing but IUnknown at creation, as it needs the inner one
  // to control the lifetime.
  if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  CQm80Device* created = new (std::nothrow) CQm80Device(outer);
  if (!created) return E_OUTOFMEMORY;
  IUnknown* inner = created->Inner();
  // Holds the object while FinalConstruct and the query run; the Release below gives this
  // reference back whatever the outcome.
  inner->AddRef();
  HRESULT result = created->FinalConstruct();
  if (SUCCEEDED(result)) result = inner->QueryInterface(riid, object);
  inner->Release();
  return result;
}

HRESULT CQm80Device::FinalConstruct() {
  // A failed allocation does not fail the creation. It leaves handle_ null, which the methods
  // below test before they use it.
  handle_ = new (std::nothrow) CQm80Handle();
  monitors_.Refresh();
  // Gives the target a starting value before the client has set one.
  monitors_.SetTarget(monitors_.GetPrimaryOrFirst());
  // The first failure skips the remaining objects and leaves their pointers null.
  HRESULT result = MakeObject<CTouchPoint>(IID_ITouchPoint, &touchPoint_);
  if (SUCCEEDED(result)) result = MakeObject<CTouchRangeF>(IID_ITouchRangeF, &rangeF_);
  if (SUCCEEDED(result)) result = MakeObject<CTouchRangeI>(IID_ITouchRangeI, &rangeI_);
  if (SUCCEEDED(result)) result = MakeObject<CTouchGesture>(IID_ITouchGesture, &gesture_);
  if (SUCCEEDED(result)) result = MakeObject<CVersionInfo>(IID_IVersionInfo, &version_);
  if (SUCCEEDED(result)) result = MakeObject<CQm80DevEnumerator>(IID_IQm80DevEnumerator, &enumerator_);
  if (SUCCEEDED(result)) result = MakeObject<CQm80DeviceData>(IID_IQm80DeviceData, &deviceData_);
  if (SUCCEEDED(result)) result = MakeObject<CDevicePacket>(IID_IDevicePacket, &packet_);
  return result;
}

void CQm80Device::FinalRelease() {
  if (window_) {
    // DestroyWindow sends messages to the window procedure before it returns, so it comes first,
    // while the other members still exist.
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (handle_) {
    // Closed without an event.
    CQm80Handle* handle = handle_;
    // Cleared before the release, so that code which runs meanwhile and tests handle_ finds no
    // device.
    handle_ = nullptr;
    ReleaseDeviceHandle(handle);
  }
  preview_.Release();
  propertyNotify_.DisconnectAll();
  dualEvents_.DisconnectAll();
  dispatchEvents_.DisconnectAll();
  auto drop = [](auto*& object) {
    if (object) object->Release();
    // With the pointer nulled, a second run would not release the object twice.
    object = nullptr;
  };
  drop(touchPoint_);
  drop(rangeF_);
  drop(rangeI_);
  drop(gesture_);
  drop(version_);
  drop(enumerator_);
  drop(deviceData_);
  drop(packet_);
  drop(site_);
  drop(viewSink_);
  drop(adviseHolder_);
}

// Picks one base for each interface id, which matters where an interface is inherited twice:
// IPersist comes through both the stream and the storage interface, IOleWindow through both
// in-place interfaces. Takes no reference itself; null means the id is not served here.
IUnknown* CQm80Device::FindInterface(REFIID riid) {
  if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IQm80Device)) return static_cast<IQm80Device*>(this);
  if (IsEqualIID(riid, IID_IPersistStreamInit)) return static_cast<IPersistStreamInit*>(this);
  if (IsEqualIID(riid, IID_IPersist)) return static_cast<IPersistStreamInit*>(this);
  if (IsEqualIID(riid, IID_IOleControl)) return static_cast<IOleControl*>(this);
  if (IsEqualIID(riid, IID_IOleObject)) return static_cast<IOleObject*>(this);
  if (IsEqualIID(riid, IID_IOleInPlaceActiveObject)) return static_cast<IOleInPlaceActiveObject*>(this);
  if (IsEqualIID(riid, IID_IViewObjectEx) || IsEqualIID(riid, IID_IViewObject2) || IsEqualIID(riid, IID_IViewObject))
    return static_cast<IViewObjectEx*>(this);
  if (IsEqualIID(riid, IID_IOleInPlaceObjectWindowless) || IsEqualIID(riid, IID_IOleInPlaceObject))
    return static_cast<IOleInPlaceObjectWindowless*>(this);
  if (IsEqualIID(riid, IID_IOleWindow)) return static_cast<IOleInPlaceObjectWindowless*>(this);
  if (IsEqualIID(riid, IID_ISupportErrorInfo)) return static_cast<ISupportErrorInfo*>(this);
  if (IsEqualIID(riid, IID_IConnectionPointContainer)) return static_cast<IConnectionPointContainer*>(this);
  if (IsEqualIID(riid, IID_IPersistStorage)) return static_cast<IPersistStorage*>(this);
  if (IsEqualIID(riid, IID_ISpecifyPropertyPages)) return static_cast<ISpecifyPropertyPages*>(this);
  if (IsEqualIID(riid, IID_IQuickActivate)) return static_cast<IQuickActivate*>(this);
  if (IsEqualIID(riid, IID_IDataObject)) return static_cast<IDataObject*>(this);
  if (IsEqualIID(riid, IID_IProvideClassInfo2) || IsEqualIID(riid, IID_IProvideClassInfo))
    return static_cast<IProvideClassInfo2*>(this);
  return nullptr;
}

// ---- properties ----

HRESULT CQm80Device::get_TargetMonitor(LONG* plMonitorIndex) {
  if (!plMonitorIndex) return E_POINTER;
  *plMonitorIndex = monitors_.GetTarget();
  return S_OK;
}

HRESULT CQm80Device::put_TargetMonitor(LONG newVal) {
  monitors_.SetTarget(newVal);
  return S_OK;
}

HRESULT CQm80Device::get_ExpirationTime(SHORT* pnExpireTime) {
  if (!pnExpireTime) return E_POINTER;
  // Times above 32767 come back negative through the SHORT: 40000 reads as -25536, and
  // put_ExpirationTime turns -25536 back into 40000.
  if (handle_) expirationCache_ = static_cast<uint32_t>(handle_->GetTime());
  *pnExpireTime = static_cast<SHORT>(expirationCache_);
  return S_OK;
}

HRESULT CQm80Device::put_ExpirationTime(SHORT newVal) {
  if (!handle_) return S_OK;
  // SetInstantMode sets mask, time and extra value together, so the current mask is read first and
  // handed back unchanged.
  maskCache_ = static_cast<uint32_t>(handle_->GetInstantMask());
  expirationCache_ = static_cast<uint32_t>(handle_->GetTime());
  // The time travels as 16 bits unsigned.
  handle_->SetInstantMode(static_cast<int32_t>(maskCache_), static_cast<uint16_t>(newVal), handle_->GetExtra());
  return S_OK;
}

HRESULT CQm80Device::get_FeasibleGestureMask(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = handle_ ? handle_->GetExtra() : 0;
  return S_OK;
}

// The gesture mask is the handle's extra value, the one the SetInstantMode calls pass along from
// GetExtra.
HRESULT CQm80Device::put_FeasibleGestureMask(LONG newVal) {
  if (handle_) handle_->SetExtra(newVal);
  return S_OK;
}

HRESULT CQm80Device::GetReport(int32_t bit, VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = VARIANT_FALSE;
  if (!handle_) return S_OK;
  // Asks the handle again each time rather than trusting the cached mask.
  maskCache_ = static_cast<uint32_t>(handle_->GetInstantMask());
  *value = Bool((maskCache_ & static_cast<uint32_t>(bit)) != 0);
  return S_OK;
}

// Reads the mask, changes one bit and writes the result back, so the other report switches keep
// their state. With mask 0x22, clearing 0x20 leaves 0x02 and setting 0x40 gives 0x62.
HRESULT CQm80Device::PutReport(int32_t bit, VARIANT_BOOL value) {
  if (!handle_) return S_OK;
  maskCache_ = static_cast<uint32_t>(handle_->GetInstantMask());
  // A client that passes 1 instead of VARIANT_TRUE switches the bit off.
  if (IsTrue(value)) {
    maskCache_ |= static_cast<uint32_t>(bit);
  } else {
    maskCache_ &= ~static_cast<uint32_t>(bit);
  }
  handle_->SetInstantMode(static_cast<int32_t>(maskCache_), static_cast<int32_t>(expirationCache_),
                          handle_->GetExtra());
  return S_OK;
}

// ---- methods ----

HRESULT CQm80Device::GetVersion(LONG* lVersion) {
  if (!lVersion) return E_POINTER;
  *lVersion = kVersion;
  return S_OK;
}

HRESULT CQm80Device::IsOpen(VARIANT_BOOL* pbOpen) {
  if (!pbOpen) return E_POINTER;
  *pbOpen = Bool(handle_ && handle_->IsOpen());
  return S_OK;
}

HRESULT CQm80Device::Open(VARIANT_BOOL* pbOK) {
  if (!pbOK) return E_POINTER;
  *pbOK = VARIANT_FALSE;
  if (!handle_) return S_OK;
  // Stops at the first sensor that opens. One that is listed but fails to open does not end the
  // search.
  for (const auto& sensor : kSearchOrder) {
    if (handle_->EnumDevice(sensor.vid, sensor.pid, 1) <= 0) continue;
    if (handle_->OpenDevice(this, sensor.vid, sensor.pid, 1, 0) == 1) {
      *pbOK = VARIANT_TRUE;
      break;
    }
  }
  return S_OK;
}

// Ids are cut to 16 bits: 0x12200 is taken as 0x2200. The last two arguments are HID interface 1
// and index 0.
HRESULT CQm80Device::OpenWithVIDPID(LONG nVID, LONG nPID, VARIANT_BOOL* pbOK) {
  if (!pbOK) return E_POINTER;
  *pbOK = VARIANT_FALSE;
  if (!handle_) return S_OK;
  *pbOK = Bool(handle_->OpenDevice(this, static_cast<uint16_t>(nVID), static_cast<uint16_t>(nPID), 1, 0) == 1);
  return S_OK;
}

HRESULT CQm80Device::OpenWithDevPath(BSTR DevPath, VARIANT_BOOL* pbOK) {
  if (!pbOK) return E_POINTER;
  *pbOK = VARIANT_FALSE;
  if (!handle_ || !DevPath) return S_OK;
  // Lower case serves both the tag search in FieldBehind and the comparison with the listed paths.
  const std::wstring path = Lower(std::wstring(DevPath, SysStringLen(DevPath)));
  // No device path is longer than the HID layer keeps; an empty one names nothing.
  if (path.empty() || path.size() > kDevicePathMax) return S_OK;
  // A path with "vid_2200&pid_3000&mi_01" gives 0x2200, 0x3000 and interface 1; without "mi_" the
  // interface is 0.
  const uint16_t vid = FieldBehind(path, L"vid_", 4);
  const uint16_t pid = FieldBehind(path, L"pid_", 4);
  const int32_t interfaceNumber = FieldBehind(path, L"mi_", 2);
  // Stays -1 when no listed path equals the wanted one.
  int index = -1;
  for (int i = 0; i < handle_->EnumDevice(vid, pid, interfaceNumber); ++i) {
    const char* candidate = handle_->GetDevPath(i);
    if (candidate && Lower(AnsiToWide(candidate)) == path) {
      index = i;
      break;
    }
  }
  *pbOK = Bool(handle_->OpenDevice(this, vid, pid, interfaceNumber, index) == 1);
  return S_OK;
}

HRESULT CQm80Device::Close(VARIANT_BOOL bNotify) {
  if (!handle_) return S_OK;
  // The event goes out before the device closes, while its info can still be read from the handle.
  if (IsTrue(bNotify)) OnClose(handle_->GetDeviceInfo());
  if (handle_) handle_->CloseDevice();
  return S_OK;
}

HRESULT CQm80Device::GetLastError(Qm80ErrorCode* plErrorCode) {
  if (!plErrorCode) return E_POINTER;
  *plErrorCode = static_cast<Qm80ErrorCode>(handle_ ? handle_->GetLastError() : kErrorUnknown);
  return S_OK;
}

HRESULT CQm80Device::SendCommand(BSTR sCmd, VARIANT_BOOL bASync, LONG lTimeout, LONG* plResult) {
  if (!plResult) return E_POINTER;
  *plResult = IsTrue(bASync) ? -1 : 0;
  // When nothing is sent the preset result stands: -1 for an asynchronous call, 0 for a
  // synchronous one.
  if (!handle_ || !handle_->IsOpen()) return S_OK;
  const std::string text = WideToAnsi(sCmd);
  // A new side-view camera starts a new picture.
  if (text.find("sideview") != std::string::npos) previewRows_.Drop();
  *plResult = handle_->SendCommand(text.c_str(), IsTrue(bASync) ? 1 : 0, static_cast<uint16_t>(lTimeout));
  return S_OK;
}

// Only the low 16 bits of lTimeout are passed on, so 70000 becomes 4464.
HRESULT CQm80Device::EnableTouch(VARIANT_BOOL bEnable, VARIANT_BOOL bASync, LONG lTimeout, LONG* plResult) {
  if (!plResult) return E_POINTER;
  *plResult = IsTrue(bASync) ? -1 : 0;
  if (!handle_) return S_OK;
  *plResult = handle_->EnableTouch(IsTrue(bEnable) ? 1 : 0, IsTrue(bASync) ? 1 : 0, static_cast<uint16_t>(lTimeout));
  return S_OK;
}

// The handle's call takes neither the mode nor a timeout, so bASync affects only the preset
// result.
HRESULT CQm80Device::EnableMouse(VARIANT_BOOL bEnable, VARIANT_BOOL bASync, LONG, LONG* plResult) {
  if (!plResult) return E_POINTER;
  *plResult = IsTrue(bASync) ? -1 : 0;
  if (!handle_) return S_OK;
  *plResult = handle_->EnableMouse(IsTrue(bEnable) ? 1 : 0);
  return S_OK;
}

HRESULT CQm80Device::SetCamMode(CameraMode Mode, VARIANT_BOOL bASync, LONG lTimeout, LONG* plResult) {
  if (!plResult) return E_POINTER;
  *plResult = IsTrue(bASync) ? -1 : 0;
  if (!handle_ || static_cast<int>(Mode) <= 0) return S_OK;
  const int async = IsTrue(bASync) ? 1 : 0;
  const uint16_t timeout = static_cast<uint16_t>(lTimeout);
  // The side-view modes must stay consecutive in the enumeration, since they are tested as a range
  // and passed on less one. A mode outside both branches sends nothing and leaves the preset
  // result.
  if (Mode >= cmSideViewCam1 && Mode <= cmSideViewCam2_1) {
    // Rows collected from the previous camera must not end up in the new picture.
    previewRows_.Drop();
    *plResult = handle_->SetSideView(static_cast<int>(Mode) - 1, async, timeout);
  } else if (Mode == cmDetectionCamAll) {
    *plResult = handle_->SetDetectionAll(async, timeout);
  }
  return S_OK;
}

HRESULT CQm80Device::UseTopMostApplication(VARIANT_BOOL bUse) {
  if (handle_) handle_->UseTopMostApplication(IsTrue(bUse) ? 1 : 0);
  return S_OK;
}

HRESULT CQm80Device::SetDeviceData(LONG, LONG) { return S_OK; }

HRESULT CQm80Device::QueryFirmwareVersion(::Part part, VARIANT_BOOL* pbOK) {
  if (!pbOK) return E_POINTER;
  *pbOK = VARIANT_FALSE;
  if (!handle_) return S_OK;
  // Stands for any part that is not one of the four cameras below.
  uint16_t code = 0x1000;
  switch (part) {
    case Camera1:
      code = 0x2000;
      break;
    case Camera2:
      code = 0x4000;
      break;
    case Camera1_1:
      code = 0xA000;
      break;
    case Camera2_1:
      code = 0xC000;
      break;
    default:
      break;
  }
  *pbOK = Bool(handle_->QueryFirmwareVersion(code) == 1);
  return S_OK;
}

HRESULT CQm80Device::GetDevEnumerator(IQm80DevEnumerator** DevEnumerator) {
  if (!DevEnumerator) return E_POINTER;
  *DevEnumerator = enumerator_;
  // The caller gets its own reference to the one shared enumerator, so an Enumerate by one holder
  // replaces the list for the others.
  if (enumerator_) enumerator_->AddRef();
  return S_OK;
}

HRESULT CQm80Device::SetTouchReportCoordinate(TouchCoordinate tc) {
  coordinateMode_ = static_cast<int32_t>(tc);
  return S_OK;
}

}  // namespace qm8_hid_library
