#include "platform/dataspace/SplitUserInfo.h"

#include <utility>

#include "platform/BytesWriter.h"
#include "platform/document/CheckedRecord.h"

namespace quillora {
namespace dataspace {

namespace {

// The tool-palette blob: the tool count, the selected index, two state bytes per tool,
// then one record per tool (16-bit length of the whole record, kind byte, body).
constexpr uint8_t kMarkerPenKind = 11;
constexpr uint8_t kEraserKind = 0;
constexpr int32_t kPenRecordSize = 43;
constexpr int32_t kEraserRecordSize = 27;
constexpr int32_t kHeaderSize = 2 + 2 * 2;

// The default marker pen's colour and width slots, and the default eraser's widths.
constexpr uint32_t kMarkerColours[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr float kMarkerWidths[6] = {0.1f, 0.2f, 0.5f, 0.7f, 1.2f, 3.0f};
constexpr float kEraserWidths[6] = {2.0f, 4.0f, 6.0f, 12.0f, 18.0f, 24.0f};

}  // namespace

Bytes SplitUserInfo::UserInfo_loadToolsInfo() {
  const int32_t colourSlot = toolListCount_.fetch_add(1) % 4;
  Bytes blob(kHeaderSize + kPenRecordSize + kEraserRecordSize);
  BytesWriter w(blob);
  w.putInt8(0, 2);  // tools
  w.putInt8(1, 0);  // the marker pen is selected
  w.putInt8(2, static_cast<uint8_t>(colourSlot));
  w.putInt8(3, 2);
  w.putInt8(4, 0);
  w.putInt8(5, 3);

  int32_t at = kHeaderSize;
  w.putInt16(at, kPenRecordSize);
  w.putInt8(at + 2, kMarkerPenKind);
  for (int i = 0; i < 4; ++i) w.putInt32(at + 3 + 4 * i, static_cast<int32_t>(kMarkerColours[i]));
  for (int i = 0; i < 6; ++i) w.putFloat(at + 19 + 4 * i, kMarkerWidths[i]);

  at += kPenRecordSize;
  w.putInt16(at, kEraserRecordSize);
  w.putInt8(at + 2, kEraserKind);
  for (int i = 0; i < 6; ++i) w.putFloat(at + 3 + 4 * i, kEraserWidths[i]);
  return document::checkedRecord(w, std::move(blob), "ToolsInfo", 0);
}

}  // namespace dataspace
}  // namespace quillora
