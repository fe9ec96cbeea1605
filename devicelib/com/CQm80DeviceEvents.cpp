// The control's side of the device's notifications: the data objects are refilled and the
// events fired to both event connection points.
#include <cstring>

#include "devicelib/client/ByteArrayVariant.h"
#include "devicelib/client/DebugTrace.h"
#include "devicelib/com/AnsiText.h"
#include "devicelib/com/CQm80Device.h"
#include "devicelib/com/DeferredHandleRelease.h"

namespace qm8_hid_library {

namespace {

// These numbers are the dispatch ids that sinks receive through Invoke, so renumbering one would
// break clients already bound to it.
enum EventId : DISPID {
  kOnOpen = 1,
  kOnClose = 2,
  kOnFirmwareDownload = 3,
  kOnMSG = 4,
  kOnRSP = 5,
  kOnCMD = 6,
  kOnPRV = 7,
  kOnTPT = 8,
  kOnIRD = 9,
  kOnITD = 10,
  kOnDTC = 11,
  kOnOBJ = 12,
  kOnOBC = 13,
  kOnGST = 14,
  kOnVER = 15,
  kOnDVC = 16,
};

// Ticks pass through here as well: 40000 arrives as -25536, and a script has to add 65536 to get
// it back.
VARIANT Short(int16_t value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I2;
  V_I2(&v) = value;
  return v;
}

VARIANT Long(LONG value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return v;
}

// Automation's true is -1 in 16 bits, not 1, hence the explicit constants.
VARIANT Boolean(bool value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BOOL;
  V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

// The result owns a freshly made string. Fire clears it, so a caller that doesn't hand it to Fire
// must clear it itself.
VARIANT Text(const char* text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = AnsiToBstr(text);
  return v;
}

// Takes its own reference, which Fire's VariantClear gives back, so the member object survives the
// event. A null object becomes a null dispatch argument.
VARIANT Object(IDispatch* object) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = object;
  if (object) object->AddRef();
  return v;
}

// The tick travels as a signed 16-bit value.
VARIANT Tick(uint16_t tick) { return Short(static_cast<int16_t>(tick)); }

// Low byte first and free of alignment needs: the bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The range objects count in SHORT: a record's larger count is cut there.
int RangeCount(int count) { return count < 0x7FFF ? count : 0x7FFF; }

}  // namespace

// One data object serves all events, so a sink that keeps it sees the values of later events. A
// null record gives an empty path and id 0.
void CQm80Device::FillDeviceData(const Qm8DeviceInfo* info) {
  if (!deviceData_) return;
  BSTR path = info ? AnsiToBstr(info->path) : SysAllocString(L"");
  deviceData_->put_DevicePath(path);
  SysFreeString(path);
  // A token of the record, the same for all events of one connection.
  deviceData_->put_DeviceId(static_cast<LONG>(reinterpret_cast<uintptr_t>(info)));
  deviceData_->put_Extra(0);
}

// Takes over the arguments, given in declared order, and delivers them to both connection points;
// the first parameter decides only which one is called first. IDispatch wants arguments last to
// first, so {tick, name, text} goes out as {text, name, tick, device data}.
void CQm80Device::Fire(DISPID id, FirstPoint first, std::vector<VARIANT> arguments) {
  // A sink may release the control while it is called.
  IUnknown* self = Controlling();
  self->AddRef();
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  // Pushed last, so the device data is the first parameter a sink sees in every event.
  reversed.push_back(Object(deviceData_));
  DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  CConnectionPoint& one = first == FirstPoint::kDispatchEvents ? dispatchEvents_ : dualEvents_;
  CConnectionPoint& other = first == FirstPoint::kDispatchEvents ? dualEvents_ : dispatchEvents_;
  one.Invoke(id, params);
  other.Invoke(id, params);
  // The reversed vector holds bitwise copies, so strings, arrays and references are released here
  // once; clearing the passed vector too would free them twice.
  for (VARIANT& v : reversed) VariantClear(&v);
  self->Release();  // last: it may destroy the control
}

// The scope is declared before anything else, as in the other handlers, so it ends only after the
// sinks have returned.
void CQm80Device::OnOpen(const Qm8DeviceInfo* info) {
  NotificationScope scope;
  FillDeviceData(info);
  Fire(kOnOpen, FirstPoint::kDispatchEvents, {});
}

void CQm80Device::OnClose(const Qm8DeviceInfo* info) {
  NotificationScope scope;
  FillDeviceData(info);
  Fire(kOnClose, FirstPoint::kDispatchEvents, {});
}

// Any nonzero state is reported as true; the number itself isn't passed on.
void CQm80Device::OnFirmwareDownload(const Qm8DeviceInfo* info, int state) {
  NotificationScope scope;
  FillDeviceData(info);
  Fire(kOnFirmwareDownload, FirstPoint::kDispatchEvents, {Boolean(state != 0)});
}

void CQm80Device::OnMSG(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const char* text) {
  NotificationScope scope;
  FillDeviceData(info);
  Fire(kOnMSG, FirstPoint::kDispatchEvents, {Tick(tick), Text(name), Text(text)});
}

void CQm80Device::OnRSP(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId, uint8_t final,
                        const char* text) {
  NotificationScope scope;
  FillDeviceData(info);
  Fire(kOnRSP, FirstPoint::kDispatchEvents, {Tick(tick), Text(name), Long(packetId), Boolean(final != 0), Text(text)});
}

void CQm80Device::OnCMD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId, const char* text) {
  NotificationScope scope;
  FillDeviceData(info);
  Fire(kOnCMD, FirstPoint::kDispatchEvents, {Tick(tick), Text(name), Long(packetId), Text(text)});
}

// Refills the shared integer range object from two parallel arrays, going through a scratch vector
// that interleaves them as start, end, start, end. With a count of 12, pairs 0 to 9 come from the
// record and pairs 10 and 11 read -1.
void CQm80Device::OnDTC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int, const int32_t* start,
                        const int32_t* end, int count) {
  NotificationScope scope;
  // A negative count fires nothing, while a count of zero still fires with an empty range.
  if (!rangeI_ || count < 0) return;
  count = RangeCount(count);
  // The record carries at most ten pairs whatever its count says; the others read -1.
  const int carried = count < 10 ? count : 10;
  // The scratch only grows. Values left from a longer record may remain past the current count,
  // but the loops below rewrite everything that is read.
  if (dtcScratch_.size() < 2 * static_cast<size_t>(count)) dtcScratch_.resize(2 * static_cast<size_t>(count), -1);
  for (int j = 0; j < carried; ++j) {
    dtcScratch_[2 * j] = start ? start[j] : -1;
    dtcScratch_[2 * j + 1] = end ? end[j] : -1;
  }
  for (int j = carried; j < count; ++j) dtcScratch_[2 * j] = dtcScratch_[2 * j + 1] = -1;
  rangeI_->put_Count(static_cast<SHORT>(count));
  for (int j = 0; j < count; ++j) {
    rangeI_->put_Start(static_cast<SHORT>(j), dtcScratch_[2 * j]);
    rangeI_->put_End(static_cast<SHORT>(j), dtcScratch_[2 * j + 1]);
  }
  FillDeviceData(info);
  Fire(kOnDTC, FirstPoint::kDualEvents, {Tick(tick), Text(name), Object(rangeI_)});
}

// Does the work of OnOBJ and OnOBC, including the firing. Each passes its own scratch, but both
// fill the same range object, so its contents last only until the next of either event.
void CQm80Device::FillRangeF(const Qm8DeviceInfo* info, uint16_t tick, const char* name, DISPID id,
                             std::vector<float>& scratch, const float* start, const float* end, int count,
                             int carried) {
  if (!rangeF_ || count < 0) return;
  count = RangeCount(count);
  // Limits reading to what both the count and the record cover: with a limit of 11, a count of 3
  // reads three pairs, and a count of 20 reads eleven and sets nine to -1.
  if (carried > count) carried = count;
  if (scratch.size() < 2 * static_cast<size_t>(count)) scratch.resize(2 * static_cast<size_t>(count), -1.0f);
  for (int j = 0; j < carried; ++j) {
    scratch[2 * j] = start ? start[j] : -1.0f;
    scratch[2 * j + 1] = end ? end[j] : -1.0f;
  }
  for (int j = carried; j < count; ++j) scratch[2 * j] = scratch[2 * j + 1] = -1.0f;
  rangeF_->put_Count(static_cast<SHORT>(count));
  for (int j = 0; j < count; ++j) {
    rangeF_->put_Start(static_cast<SHORT>(j), scratch[2 * j]);
    rangeF_->put_End(static_cast<SHORT>(j), scratch[2 * j + 1]);
  }
  FillDeviceData(info);
  Fire(id, FirstPoint::kDualEvents, {Tick(tick), Text(name), Object(rangeF_)});
}

void CQm80Device::OnOBJ(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int, const float* start,
                        const float* end, int count) {
  NotificationScope scope;
  FillRangeF(info, tick, name, kOnOBJ, objScratch_, start, end, count, 11);
}

void CQm80Device::OnOBC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int, const float* start,
                        const float* end, int count) {
  NotificationScope scope;
  // Only the first pair is read from the arrays; a count of 4 gives one real pair and three of -1.
  FillRangeF(info, tick, name, kOnOBC, obcScratch_, start, end, count, 1);
}

// Feeds one chunk to the assembler of the camera found in the name and fires only when that
// completes a line. A name without a camera is ignored.
void CQm80Device::OnLine(std::vector<LineAssembler>& lines, DISPID id, const Qm8DeviceInfo* info, uint16_t tick,
                         const char* name, int16_t lineLength, int16_t offset, const uint8_t* data,
                         int16_t dataLength) {
  const int slot = LineAssembler::CameraOfName(name);
  if (slot < 0) return;
  // Growing may move the assemblers, so the reference below is taken only afterwards.
  if (lines.size() < static_cast<size_t>(slot) + 1) lines.resize(static_cast<size_t>(slot) + 1);
  LineAssembler& assembler = lines[static_cast<size_t>(slot)];
  const LineAssembler::Result result = assembler.Add(lineLength, offset, data, dataLength);
  if (result == LineAssembler::Result::kIncomplete) {
    DebugTrace(L"line of %d bytes dropped: chunks missing\r\n", static_cast<int>(lineLength));
    return;
  }
  if (result != LineAssembler::Result::kComplete) return;
  const std::vector<uint8_t>& line = assembler.Line();
  VARIANT bytes;
  VariantInit(&bytes);
  // Once built, the array belongs to the argument list and Fire releases it; if it can't be built,
  // the line is dropped without an event.
  if (!ByteArrayToVariant(line.data(), static_cast<uint32_t>(line.size()), &bytes)) return;
  FillDeviceData(info);
  Fire(id, FirstPoint::kDualEvents, {Tick(tick), Text(name), bytes});
}

void CQm80Device::OnIRD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength, int16_t offset,
                        const uint8_t* data, int16_t dataLength) {
  NotificationScope scope;
  // This stream and the one in OnITD keep separate assemblers, so chunks for the same camera never
  // mix.
  OnLine(irdLines_, kOnIRD, info, tick, name, lineLength, offset, data, dataLength);
}

void CQm80Device::OnITD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength, int16_t offset,
                        const uint8_t* data, int16_t dataLength) {
  NotificationScope scope;
  OnLine(itdLines_, kOnITD, info, tick, name, lineLength, offset, data, dataLength);
}

// Writes one gray row into the preview bitmap, and fires a picture only when the row tracker
// reports that one is due. Rows before that just stay in the bitmap.
void CQm80Device::OnPRV(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t height, int16_t row,
                        const uint8_t* pixels, int16_t width) {
  NotificationScope scope;
  if (!pixels || !PreviewRows::SizeAccepted(width, height)) {
    DebugTrace(L"preview row dropped: picture of %d x %d refused\r\n", static_cast<int>(width),
               static_cast<int>(height));
    return;
  }
  // A new size discards the bitmap and the row marks together, since marks for the old picture
  // would count rows the new one hasn't received.
  if (preview_.GetBits() && (preview_.Width() != width || preview_.Height() != height)) {
    preview_.Release();
    previewRows_.Drop();
  }
  if (!preview_.GetBits() && !preview_.Create(width, height, 32)) {
    DebugTrace(L"preview row dropped: no bitmap of %d x %d\r\n", static_cast<int>(width), static_cast<int>(height));
    return;
  }
  if (!previewRows_.Present()) previewRows_.Allocate(height);
  // From here on the row's place in memory is used, both for the address and for the mark; a
  // negative result means the row is rejected.
  const int32_t m = PreviewRows::MemoryRow(height, row);
  if (m < 0) return;
  uint8_t* line = preview_.GetBits() + static_cast<size_t>(m) * static_cast<size_t>(preview_.GetStride());
  for (int x = 0; x < width; ++x) {
    // Spreads the gray value over three color bytes and leaves the fourth zero: 0x80 becomes
    // 0x00808080.
    const uint32_t value = pixels[x] * 0x010101u;
    std::memcpy(line + 4 * static_cast<size_t>(x), &value, 4);
  }
  if (!previewRows_.Mark(m)) return;
  if (!MakePicture()) return;
  IPictureDisp* shown = nullptr;
  // This query adds a reference for the event, separate from the one the control keeps in its
  // member.
  if (FAILED(picture_->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&shown)))) return;
  VARIANT picture;
  VariantInit(&picture);
  V_VT(&picture) = VT_DISPATCH;
  V_DISPATCH(&picture) = shown;  // the reference travels with the argument
  FillDeviceData(info);
  Fire(kOnPRV, FirstPoint::kDispatchEvents, {Tick(tick), Text(name), picture});
}

// Copies the preview into a bitmap of its own, so rows arriving later don't alter a picture
// already handed to a sink. On failure the previous picture stays in place.
bool CQm80Device::MakePicture() {
  const int32_t width = preview_.Width();
  const int32_t height = preview_.Height();
  HBITMAP bitmap = CreateCompatibleBitmap(preview_.GetDC(), width, height);
  if (!bitmap) return false;
  HDC copy = CreateCompatibleDC(preview_.GetDC());
  if (!copy) {
    DeleteObject(bitmap);
    return false;
  }
  HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, width, height, preview_.GetDC(), 0, 0, SRCCOPY);
  // The bitmap must be out of the device context before the picture takes it, because GDI allows a
  // bitmap in only one context at a time.
  SelectObject(copy, old);
  DeleteDC(copy);
  PICTDESC description = {};
  description.cbSizeofstruct = sizeof(description);
  description.picType = PICTYPE_BITMAP;
  description.bmp.hbitmap = bitmap;
  description.bmp.hpal = nullptr;
  IPicture* created = nullptr;
  // TRUE makes the picture owner of the bitmap, so it is deleted here only when creation fails.
  if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, reinterpret_cast<void**>(&created))) ||
      !created) {
    DeleteObject(bitmap);
    return false;
  }
  // Drops just the control's reference; a sink still holding the old picture keeps it alive.
  if (picture_) picture_->Release();
  picture_ = created;
  return true;
}

// The target is checked against the count after any refresh, so an index that no longer exists
// yields a default area instead of a lookup out of range.
ScreenArea CQm80Device::TargetArea(bool refresh) {
  const int32_t target = monitors_.GetTarget();
  if (refresh) monitors_.Refresh();
  ScreenArea area;
  if (target >= 0 && target < monitors_.Count()) {
    const SIZE size = monitors_.GetSize(target);
    const RECT rect = monitors_.GetRect(target);
    area = ScreenArea{rect.left, rect.top, size.cx, size.cy};
  }
  return area;
}

// Updates the touch object for every accepted packet, even when no event is due, so its properties
// can be newer than the last event. Null points are accepted only with a count of zero.
void CQm80Device::OnTPT(const Qm8DeviceInfo* info, uint16_t tick, const char*, int16_t count, int16_t guessObjCount,
                        const uint8_t* points) {
  NotificationScope scope;
  if (count < 0 || !touchPoint_ || (count > 0 && !points)) return;
  const ScreenArea area = TargetArea(true);
  const bool due = touches_.Update(points, static_cast<uint16_t>(count), coordinateMode_ == 1, area, contacts_);
  touchPoint_->put_Count(count);
  // The control reports widths and heights as their low 16 bits, signed.
  auto narrow = [](int32_t v) { return static_cast<SHORT>(static_cast<uint16_t>(v)); };
  for (size_t i = 0; i < contacts_.size(); ++i) {
    const SHORT index = static_cast<SHORT>(i);
    const TouchContact& c = contacts_[i];
    touchPoint_->put_X(index, c.X);
    touchPoint_->put_Y(index, c.Y);
    // A width of 70000 goes out as 4464, its low 16 bits.
    touchPoint_->put_Width(index, narrow(c.Width));
    touchPoint_->put_Height(index, narrow(c.Height));
    touchPoint_->put_Flag(index, static_cast<TouchEventFlag>(c.Flag));
  }
  if (!due) return;
  FillDeviceData(info);
  Fire(kOnTPT, FirstPoint::kDispatchEvents, {Tick(tick), Long(guessObjCount), Object(touchPoint_)});
}

void CQm80Device::OnGST(const Qm8DeviceInfo* info, uint16_t tick, const char*, uint8_t groupId, uint8_t type,
                        uint16_t feasibleGestureMask, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                        uint32_t zoomBits, const char* message) {
  NotificationScope scope;
  if (!gesture_) return;
  const bool screen = coordinateMode_ == 1;
  // Uses the monitor list as it stands, without the refresh that OnTPT asks for.
  const ScreenArea area = TargetArea(false);
  gesture_->put_X(screen ? ScreenX(x, area) : x);
  gesture_->put_Y(screen ? ScreenY(y, area) : y);
  gesture_->put_Width(screen ? ScreenWidth(width, area) : width);  // not narrowed, unlike touch points
  gesture_->put_Height(screen ? ScreenHeight(height, area) : height);
  float zoom;
  // Reinterprets the bits as a float without breaking aliasing rules: 0x3F800000 becomes 1.0.
  std::memcpy(&zoom, &zoomBits, sizeof(zoom));
  gesture_->put_Zoom(zoom);
  gesture_->put_GroupId(groupId);
  // The low six bits select the gesture and the top bit marks zoom, so 0x83 gives gesture 3 with
  // IsZoom true. Bit 0x40 is ignored.
  gesture_->put_Gesture(static_cast<::Gesture>(type & 0x3F));
  gesture_->put_IsZoom((type & 0x80) ? VARIANT_TRUE : VARIANT_FALSE);
  gesture_->put_FeasibleGestureMask(feasibleGestureMask);
  BSTR text = AnsiToBstr(message);
  gesture_->put_Message(text);
  SysFreeString(text);
  FillDeviceData(info);
  Fire(kOnGST, FirstPoint::kDispatchEvents, {Tick(tick), Object(gesture_)});
}

// Reads four little-endian words from the first eight bytes, which the caller must supply. Bytes
// 02 00 at offset 4 give a Major of 2; values above 32767 turn negative.
void CQm80Device::OnVER(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const uint8_t* version27) {
  NotificationScope scope;
  if (!version_ || !version27) return;
  version_->put_NV(static_cast<SHORT>(U16(version27)));
  version_->put_Minor(static_cast<SHORT>(U16(version27 + 2)));
  version_->put_Major(static_cast<SHORT>(U16(version27 + 4)));
  version_->put_ModelNumber(static_cast<SHORT>(U16(version27 + 6)));
  FillDeviceData(info);
  Fire(kOnVER, FirstPoint::kDispatchEvents, {Tick(tick), Text(name), Object(version_)});
}

// Copies the packet into the shared packet object before firing. The flag travels twice, inside
// that object and as an argument of its own.
void CQm80Device::OnDVC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const Qm80DevicePacket* packet) {
  NotificationScope scope;
  if (!packet_ || !packet) return;
  FillDeviceData(info);
  packet_->put_Flag(packet->Flag);
  VARIANT keys;
  VariantInit(&keys);
  // The array stays this method's to clear after the put. A failed conversion skips the keys but
  // doesn't hold back the event.
  if (ByteArrayToVariant(packet->KeyboardKeys, sizeof(packet->KeyboardKeys), &keys)) {
    packet_->put_KeyboardKeys(keys);
    VariantClear(&keys);
  }
  packet_->put_KeyboardModifier(packet->KeyboardModifier);
  packet_->put_KeyboardReserved(packet->KeyboardReserved);
  packet_->put_MouseButtons(packet->MouseButtons);
  packet_->put_MousePosX(packet->MousePosX);
  packet_->put_MousePosY(packet->MousePosY);
  // The cast restores the sign, so a wheel byte of 0xFF is reported as -1 and not 255.
  packet_->put_MouseWheel(static_cast<int8_t>(packet->MouseWheel));
  packet_->put_TouchObjectCount(packet->TouchObjectCount);
  packet_->put_TouchPosX(packet->TouchPosX);
  packet_->put_TouchPosY(packet->TouchPosY);
  Fire(kOnDVC, FirstPoint::kDispatchEvents, {Tick(tick), Text(name), Short(packet->Flag), Object(packet_)});
}

}  // namespace qm8_hid_library
