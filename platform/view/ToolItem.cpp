// The tool list's items: their default settings and their records.
#include <algorithm>
#include <iterator>

#include "platform/BytesWriter.h"
#include "platform/view/ToolsInfo.h"

namespace quillora {
namespace view {

namespace {

// One pen kind's starting settings. PenItem's constructor copies them, so changing an item leaves
// the table alone.
struct PenDefaults {
  uint8_t kind;
  uint8_t state0, state1;
  uint32_t colors[4];
  float widths[6];
};

// The highlighter's colours carry their alpha; the airbrush's fourth word is its fog value.
constexpr PenDefaults kPenDefaults[] = {
    {ToolsInfo::kPlainPen, 0, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {0.1f, 0.2f, 0.5f, 0.7f, 1.2f, 3.0f}},
    {ToolsInfo::kChalk, 0, 1, {0xA09F9F, 0xFF3F3F, 0xE0E000, 0x3F3FFF}, {0.1f, 0.3f, 0.6f, 1.0f, 1.8f, 3.0f}},
    {ToolsInfo::kMarkerPen, 0, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {0.1f, 0.2f, 0.5f, 0.7f, 1.2f, 3.0f}},
    {ToolsInfo::kHighlighter, 0, 2, {0x60FFFF00, 0x60FF0000, 0x6000FF00, 0x600000FF},
     {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f}},
    {ToolsInfo::kCrayon, 0, 2, {0x000000, 0xFF0000, 0xFFFF00, 0x0000FF}, {0.2f, 0.4f, 0.7f, 0.9f, 1.2f, 3.0f}},
    {ToolsInfo::kAirbrush, 0, 3, {0x000000, 0xFF0000, 0xDDDD00, 0xD0}, {0.5f, 1.5f, 3.0f, 5.0f, 8.0f, 15.0f}},
    {ToolsInfo::kOutlinePen, 0, 1, {0x000000, 0xFFFF00, 0xFF0000, 0x00FFFF}, {1.2f, 2.0f, 3.0f, 4.2f, 5.7f, 8.0f}},
    {ToolsInfo::kWatercolorBrush, 0, 1, {0x000000, 0xFF0000, 0x0000FF, 0x8080FF}, {1.2f, 2.0f, 3.0f, 4.2f, 5.7f, 8.0f}},
};

// The plain pen's for a kind without a row (the pen classes pass known kinds only).
const PenDefaults& penDefaults(uint8_t kind) {
  for (const PenDefaults& row : kPenDefaults) {
    if (row.kind == kind) return row;
  }
  // Taken by position, so the plain pen's row must stay first in the table.
  return kPenDefaults[0];
}

constexpr float kIndicatorWidths[6] = {0.1f, 0.2f, 0.5f, 0.7f, 1.2f, 3.0f};
constexpr float kEraserWidths[6] = {2.0f, 4.0f, 6.0f, 12.0f, 18.0f, 24.0f};

// The record's length and kind.
void putHead(BytesWriter& w, int32_t length, uint8_t kind) {
  // The length counts the whole record, these three bytes included, because deserialize adds it to
  // a record's start to find the next one. The state bytes are not part of the head;
  // ToolsInfo::serialize puts them in the blob's header.
  w.putInt16(0, static_cast<uint16_t>(length));
  w.putInt8(2, kind);
}

// Starts where the last put ended, so the widths land at byte 3 for the eraser, 15 for the
// indicator and 19 for a pen. readItem uses the same offsets, and both sides must change together.
void putWidths(BytesWriter& w, const float (&widths)[6]) {
  for (float width : widths) w.putFloat(w.position(), width);
}

// Writes as many bytes as were put, so the puts must add up to the length given to putHead;
// otherwise a reader would look for the next record in the wrong place.
void append(CMemFile& out, const BytesWriter& w) { out.Write(w.data(), static_cast<UINT>(w.position())); }

// The record of a tool without settings: its length and kind.
void writeBare(CMemFile& out, uint8_t kind) {
  uint8_t record[3];
  BytesWriter w(record, 3);
  putHead(w, 3, kind);
  append(out, w);
}

}  // namespace

ToolsInfo::ToolItem::ToolItem(uint8_t kind, uint8_t state0, uint8_t state1) : kind(kind), state{state0, state1} {}

// The item keeps the kind it was given even when penDefaults falls back to the plain pen's row.
ToolsInfo::PenItem::PenItem(uint8_t kind) : ToolItem(kind, penDefaults(kind).state0, penDefaults(kind).state1) {
  const PenDefaults& defaults = penDefaults(kind);
  std::copy(std::begin(defaults.colors), std::end(defaults.colors), colors);
  std::copy(std::begin(defaults.widths), std::end(defaults.widths), widths);
}

// Three bytes of head, four colours and six widths: 3 + 16 + 24 = 43 bytes.
void ToolsInfo::PenItem::write(CMemFile& out) const {
  uint8_t record[kRecordLength];
  BytesWriter w(record, kRecordLength);
  putHead(w, kRecordLength, kind);
  // The cast keeps all 32 bits, so a highlighter colour such as 0x60FFFF00 goes out with its
  // alpha.
  for (uint32_t colour : colors) w.putInt32(w.position(), static_cast<int32_t>(colour));
  putWidths(w, widths);
  append(out, w);
}

ToolsInfo::IndicatorItem::IndicatorItem() : ToolItem(kIndicator, 0, 2), colors{0x7FFFFF, 0xFF7FFF}, duration(1500) {
  std::copy(std::begin(kIndicatorWidths), std::end(kIndicatorWidths), widths);
}

// Colours at bytes 3 and 7, the duration at 11 and the widths from 15, which makes 39 bytes.
// readItem relies on these places.
void ToolsInfo::IndicatorItem::write(CMemFile& out) const {
  uint8_t record[kRecordLength];
  BytesWriter w(record, kRecordLength);
  putHead(w, kRecordLength, kind);
  w.putInt32(3, static_cast<int32_t>(colors[0]));
  w.putInt32(7, static_cast<int32_t>(colors[1]));
  w.putInt32(11, duration);
  putWidths(w, widths);
  append(out, w);
}

ToolsInfo::EraserItem::EraserItem() : ToolItem(kEraser, 0, 3) {
  std::copy(std::begin(kEraserWidths), std::end(kEraserWidths), widths);
}

// The head and six widths, 3 + 24 = 27 bytes.
void ToolsInfo::EraserItem::write(CMemFile& out) const {
  uint8_t record[kRecordLength];
  BytesWriter w(record, kRecordLength);
  putHead(w, kRecordLength, kind);
  putWidths(w, widths);
  append(out, w);
}

ToolsInfo::CropItem::CropItem() : CropItem(16, 7) {}

// The two options live in the state bytes that every item has, so they also reach the blob's
// header.
ToolsInfo::CropItem::CropItem(uint8_t option0, uint8_t option1) : ToolItem(kCrop, option0, option1) {}

void ToolsInfo::CropItem::write(CMemFile& out) const {
  uint8_t record[kRecordLength];
  BytesWriter w(record, kRecordLength);
  putHead(w, kRecordLength, kind);
  // The options stand here and in the header; readItem takes them from the header, so these copies
  // do not affect what deserialize restores.
  w.putInt8(3, state[0]);
  w.putInt8(4, state[1]);
  w.putInt16(5, 0);  // reserved
  append(out, w);
}

ToolsInfo::SelectItem::SelectItem() : ToolItem(kSelect, 0, 0) {}

void ToolsInfo::SelectItem::write(CMemFile& out) const { writeBare(out, kind); }

ToolsInfo::NullItem::NullItem() : ToolItem(kNoAction, 0, 0) {}

void ToolsInfo::NullItem::write(CMemFile& out) const { writeBare(out, kind); }

}  // namespace view
}  // namespace quillora
