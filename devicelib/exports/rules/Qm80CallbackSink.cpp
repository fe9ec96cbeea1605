/*
 * Turns device records into calls on the copied callback table, skipping null entries. Notices and
 * texts go straight through; ranges, touch points, gestures and versions are first rebuilt in the
 * caller's record layouts; image chunks and preview rows are gathered until a line or picture is
 * whole. Range, line and preview records are sorted by the camera in their name, not by a camera
 * argument. Range arrays, touch points and preview pixels are lent from the sink's own buffers,
 * which later records overwrite, so a callback must copy what it wants to keep.
 */
#include "devicelib/exports/rules/Qm80CallbackSink.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "devicelib/exports/rules/PreviewCamera.h"

namespace qm8_hid_library {

// Info() below only casts the pointer, so both records must keep the same size and field offsets.
static_assert(sizeof(Qm80DeviceInfo) == sizeof(Qm8DeviceInfo), "the info record is handed on as it is");
static_assert(offsetof(Qm80DeviceInfo, vid) == offsetof(Qm8DeviceInfo, vid), "info layout");
static_assert(offsetof(Qm80DeviceInfo, usage) == offsetof(Qm8DeviceInfo, usage), "info layout");
static_assert(sizeof(Qm80DeviceCallbacks) == 17 * sizeof(void*), "one pointer width per entry");
static_assert(sizeof(Qm80TouchPointList) == 2 + sizeof(void*), "count and pointer, packed");
static_assert(sizeof(Qm80TouchPoint) == 20, "five int32 fields");
static_assert(sizeof(Qm80GestureRecord) == 130, "gesture record is packed");
// Four 16-bit numbers, 11 characters of date and 8 of time: 8 + 11 + 8 = 27, the offsets OnVER
// copies from.
static_assert(sizeof(Qm80VersionRecord) == 27, "version record is packed");
static_assert(sizeof(Qm80DevicePacketRecord) == sizeof(Qm80DevicePacket), "device packet as sent");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(Qm80DeviceCallbacks) == 68, "the 32-bit table");
static_assert(sizeof(Qm80TouchPointList) == 6, "the 32-bit touch list");
#endif

namespace {

const Qm80DeviceInfo* Info(const Qm8DeviceInfo* info) { return reinterpret_cast<const Qm80DeviceInfo*>(info); }

// The camera of a record name: its fourth character minus "1"; -1 for the main module's.
// Cameras 1 and 2 only.
int CameraOf(const char* name) {
  const int camera = LineAssembler::CameraOfName(name);
  // The result indexes lines_, which has two assemblers per kind, so a higher digit must become -1
  // and not an index past the end.
  return camera < 2 ? camera : -1;
}

// Low byte first: 0x00, 0x31 gives 0x3100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Every Start -1 first, then the pairs there are; the array holds at least `count`.
template <typename Range, typename Value>
Range* FillRanges(std::vector<Range>& ranges, size_t minimum, int count, int pairs, const Value* start,
                  const Value* end) {
  // `count` must not be negative, as the cast would make it huge; the callers check that first.
  // The array only grows, so a pointer returned earlier may be stale after this call.
  const size_t size = std::max(minimum, static_cast<size_t>(count));
  if (ranges.size() < size) ranges.resize(size);
  // Clears the whole array, not just `count` entries, so pairs of an earlier, longer record do not
  // show through. Only Start marks an entry unused; its End may be an old value.
  for (Range& r : ranges) r.Start = static_cast<Value>(-1);
  for (int j = 0; j < count && j < pairs; ++j) {
    ranges[j].Start = start[j];
    ranges[j].End = end[j];
  }
  return ranges.data();
}

}  // namespace

Qm80CallbackSink::Qm80CallbackSink(const Qm80DeviceCallbacks* table, IPreviewPixels& pixels) : preview_(pixels) {
  if (table) table_ = *table;
}

void Qm80CallbackSink::SetPreviewCamera(int camera) {
  // A number out of range keeps the present camera, but the rows gathered so far are dropped all
  // the same.
  if (camera >= 0 && camera < kPreviewCameras) previewCamera_ = camera;
  preview_.DropRows();
}

void Qm80CallbackSink::OnOpen(const Qm8DeviceInfo* info) {
  if (table_.Open) table_.Open(Info(info), table_.user);
}

void Qm80CallbackSink::OnClose(const Qm8DeviceInfo* info) {
  if (table_.Close) table_.Close(Info(info), table_.user);
}

void Qm80CallbackSink::OnFirmwareDownload(const Qm8DeviceInfo* info, int state) {
  // Any nonzero state reaches the caller as 1.
  if (table_.FirmwareDownload) table_.FirmwareDownload(Info(info), state ? 1 : 0, table_.user);
}

void Qm80CallbackSink::OnMSG(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const char* text) {
  if (table_.MSG) table_.MSG(Info(info), tick, name, text, table_.user);
}

void Qm80CallbackSink::OnOBJ(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int, const float* start,
                             const float* end, int count) {
  const int camera = CameraOf(name);
  // The callback takes the count as 16 bits, so a larger one is dropped rather than cut short.
  if (!table_.OBJ || camera < 0 || count < 0 || count > 0xFFFF) return;
  const Qm80RangeF* ranges = FillRanges(objRanges_, 4, count, count, start, end);
  table_.OBJ(Info(info), tick, name, static_cast<uint8_t>(camera), ranges, static_cast<uint16_t>(count), table_.user);
}

void Qm80CallbackSink::OnOBC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int, const float* start,
                             const float* end, int count) {
  const int camera = CameraOf(name);
  if (!table_.OBC || camera < 0 || count < 0 || count > 0xFFFF) return;
  // The record carries one pair whatever its count says.
  const Qm80RangeF* ranges = FillRanges(obcRanges_, 4, count, 1, start, end);
  table_.OBC(Info(info), tick, name, static_cast<uint8_t>(camera), ranges, static_cast<uint16_t>(count), table_.user);
}

void Qm80CallbackSink::OnDTC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int, const int32_t* start,
                             const int32_t* end, int count) {
  const int camera = CameraOf(name);
  if (!table_.DTC || camera < 0 || count < 0 || count > 0xFFFF) return;
  // At least three entries: a count of 2 hands over a third with Start -1, while the callback is
  // still told 2.
  const Qm80RangeI* ranges = FillRanges(dtcRanges_, 3, count, count, start, end);
  table_.DTC(Info(info), tick, name, static_cast<uint8_t>(camera), ranges, static_cast<uint16_t>(count), table_.user);
}

// Shared by IRD and ITD. Each kind and camera has its own assembler, so chunks that arrive
// interleaved do not mix, and the callback is called only on the chunk that completes a line.
void Qm80CallbackSink::Line(bool itd, const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength,
                            int16_t offset, const uint8_t* data, int16_t dataLength) {
  const int camera = CameraOf(name);
  Qm80LineCallback callback = itd ? table_.ITD : table_.IRD;
  // Must come before lines_ is indexed with the camera.
  if (camera < 0) return;
  // The record's lengths and offset are unsigned 16-bit values.
  LineAssembler& line = lines_[itd ? 1 : 0][camera];
  const uint16_t length = static_cast<uint16_t>(lineLength);
  const LineAssembler::Result result =
      line.Add(length, static_cast<uint16_t>(offset), data, static_cast<uint16_t>(dataLength));
  if (result == LineAssembler::Result::kComplete && callback)
    callback(Info(info), tick, name, static_cast<uint8_t>(camera), length, line.Line().data(), table_.user);
}

void Qm80CallbackSink::OnIRD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength,
                             int16_t offset, const uint8_t* data, int16_t dataLength) {
  Line(false, info, tick, name, lineLength, offset, data, dataLength);
}

void Qm80CallbackSink::OnITD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength,
                             int16_t offset, const uint8_t* data, int16_t dataLength) {
  Line(true, info, tick, name, lineLength, offset, data, dataLength);
}

void Qm80CallbackSink::OnPRV(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t height, int16_t row,
                             const uint8_t* pixels, int16_t width) {
  // Rows of other cameras stop here, before they can change the picture's size or count as one of
  // its rows.
  if (!PreviewRowMatches(name, previewCamera_)) return;
  // Height and width are taken as unsigned, so -1 becomes 65535 and is refused as too large. The
  // row stays signed, as it counts both ways from the middle.
  switch (preview_.AddRow(static_cast<uint16_t>(height), row, pixels, static_cast<uint16_t>(width))) {
    case PreviewAssembler::kTooLarge:
      // Counted and reported to the device even when the caller has no PRV callback.
      ++refusedPictures_;
      OnPictureRefused(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
      return;
    case PreviewAssembler::kComplete:
      if (table_.PRV)
        table_.PRV(Info(info), tick, name, preview_.Width(), preview_.Height(), 32, preview_.Pixels(), table_.user);
      return;
    default:
      return;
  }
}

void Qm80CallbackSink::OnCMD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId,
                             const char* text) {
  if (table_.CMD) table_.CMD(Info(info), tick, name, packetId, text, table_.user);
}

void Qm80CallbackSink::OnRSP(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId, uint8_t final,
                             const char* text) {
  if (table_.RSP) table_.RSP(Info(info), tick, name, packetId, final, text, table_.user);
}

void Qm80CallbackSink::OnTPT(const Qm8DeviceInfo* info, uint16_t tick, const char*, int16_t count,
                             int16_t guessObjCount, const uint8_t* points) {
  if (count <= 0) return;
  // Runs before the callback is checked, so the contact state keeps up with the records either
  // way. The target monitor is asked for only in screen units.
  const bool changed = touch_.Update(points, static_cast<uint16_t>(count), coordinate_ == ScreenCoordinate,
                                     coordinate_ == ScreenCoordinate ? TargetArea() : ScreenArea{}, contacts_);
  if (!changed || !table_.TPT) return;
  points_.clear();
  for (const TouchContact& c : contacts_) points_.push_back(Qm80TouchPoint{c.X, c.Y, c.Width, c.Height, c.Flag});
  // The list itself lives only for this call and points into points_, which the next reported
  // touch record refills.
  Qm80TouchPointList list{static_cast<uint16_t>(points_.size()), points_.data()};
  table_.TPT(Info(info), tick, static_cast<uint16_t>(guessObjCount), &list, table_.user);
}

void Qm80CallbackSink::OnGST(const Qm8DeviceInfo* info, uint16_t tick, const char*, uint8_t groupId, uint8_t type,
                             uint16_t feasibleGestureMask, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             uint32_t zoomBits, const char* message) {
  if (!table_.GST) return;
  Qm80GestureRecord gesture{};
  gesture.GroupId = groupId;
  // The low six bits are the gesture and the top bit means zoom: 0x85 gives gesture 5 with IsZoom
  // 1. Bit 0x40 is left out of both.
  gesture.Gesture = type & 0x3F;
  gesture.IsZoom = (type & 0x80) ? 1 : 0;
  gesture.FeasibleGestureMask = feasibleGestureMask;
  gesture.X = x;
  gesture.Y = y;
  gesture.Width = width;
  gesture.Height = height;
  // Replaces the device units set above. On a 1920-pixel monitor whose left edge is at 1920, an x
  // of 16384 becomes 2880.
  if (coordinate_ == ScreenCoordinate) {
    const ScreenArea area = TargetArea();
    gesture.X = ScreenX(x, area);
    gesture.Y = ScreenY(y, area);
    gesture.Width = ScreenWidth(width, area);
    gesture.Height = ScreenHeight(height, area);
  }
  // Copies the bits unchanged: 0x3E800000 is 0.25, while a numeric conversion would give about a
  // billion.
  std::memcpy(&gesture.Zoom, &zoomBits, sizeof(gesture.Zoom));
  // Stops one short of the field, so the zero from the record's initialization always ends the
  // text.
  if (message) std::strncpy(gesture.Message, message, sizeof(gesture.Message) - 1);
  table_.GST(Info(info), tick, &gesture, table_.user);
}

void Qm80CallbackSink::OnVER(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const uint8_t* version27) {
  if (!table_.VER || !version27) return;
  // As sent: NV version, minor, major, model, date, time.
  Qm80VersionRecord version{};
  // Minor comes before major in the sent bytes, so the order of these reads matters.
  version.nvVersion = U16(version27);
  version.minor = U16(version27 + 2);
  version.major = U16(version27 + 4);
  version.modelNumber = U16(version27 + 6);
  // Date and time fill their fields without a terminator, so a reader must go by the field
  // lengths.
  std::memcpy(version.date, version27 + 8, sizeof(version.date));
  std::memcpy(version.time, version27 + 19, sizeof(version.time));
  table_.VER(Info(info), tick, name, &version, table_.user);
}

}  // namespace qm8_hid_library
