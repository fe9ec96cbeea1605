/*
 * Keeps a tool list in memory and converts it to and from its blob. The blob starts with the tool
 * count, the selected index and two state bytes per tool; after that header comes one record per
 * tool with its length, kind and data. deserialize rebuilds items from both parts, and serialize
 * writes both again, so their layouts must agree. The list owns its items through plain pointers:
 * insertItem takes ownership over, removeItem gives it back, and whatever remains is deleted with
 * the list.
 */
#include "platform/view/ToolsInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Log.h"

namespace quillora {
namespace view {

namespace {

constexpr int32_t kRecordHead = 3;  // 16-bit length, kind

// The bytes of a record that its kind's item reads (the header holds the rest).
int32_t dataLength(uint8_t kind) {
  // Gives the least length a record needs for its own settings to be used. A crop record is
  // written with 7 bytes, but 3 are enough here because its options come from the header. Kinds
  // not named here are measured as pens.
  switch (kind) {
    case ToolsInfo::kEraser:
      return ToolsInfo::EraserItem::kRecordLength;
    case ToolsInfo::kIndicator:
      return ToolsInfo::IndicatorItem::kRecordLength;
    case ToolsInfo::kSelect:
    case ToolsInfo::kCrop:
    case ToolsInfo::kNoAction:
      return kRecordHead;
    default:
      return ToolsInfo::PenItem::kRecordLength;
  }
}

// Reads 24 bytes from at, so the caller must have checked that the record reaches that far.
void readWidths(const uint8_t* record, int32_t at, float (&widths)[6]) {
  for (int i = 0; i < 6; ++i) widths[i] = getFloatBE(record, at + 4 * i);
}

// The item of a record that lies inside the blob and covers its kind's data, with the
// header's state bytes where the kind keeps them.
std::unique_ptr<ToolsInfo::ToolItem> readItem(uint8_t kind, const uint8_t* record, uint8_t state0, uint8_t state1) {
  switch (kind) {
    case ToolsInfo::kEraser: {
      auto item = std::make_unique<ToolsInfo::EraserItem>();
      readWidths(record, 3, item->widths);
      item->state[0] = state0;
      item->state[1] = state1;
      return item;
    }
    case ToolsInfo::kIndicator: {
      auto item = std::make_unique<ToolsInfo::IndicatorItem>();
      item->colors[0] = getUInt32BE(record, 3);
      item->colors[1] = getUInt32BE(record, 7);
      item->duration = getInt32BE(record, 11);
      readWidths(record, 15, item->widths);
      item->state[0] = state0;
      item->state[1] = state1;
      return item;
    }
    case ToolsInfo::kSelect:
    // These kinds start from their defaults, and the header's state bytes are not taken over.
    case ToolsInfo::kNoAction:
      return ToolsInfo::createDefaultItem(kind);
    case ToolsInfo::kCrop:
      return std::make_unique<ToolsInfo::CropItem>(state0, state1);
    default: {
      std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(kind);
      // The cast holds because createDefaultItem gives a pen for every kind that reaches this
      // case. A new kind that is no pen needs its own case here, in dataLength and in
      // createDefaultItem.
      auto* pen = static_cast<ToolsInfo::PenItem*>(item.get());
      for (int i = 0; i < 4; ++i) pen->colors[i] = getUInt32BE(record, 3 + 4 * i);
      readWidths(record, 19, pen->widths);
      pen->state[0] = state0;
      pen->state[1] = state1;
      return item;
    }
  }
}

}  // namespace

ToolsInfo::~ToolsInfo() { deleteItems(); }

ToolsInfo::ToolsInfo(ToolsInfo&& other) noexcept : selected_(other.selected_), items_(std::move(other.items_)) {
  // Drops the pointers without deleting the items, so that other's destructor cannot delete what
  // now belongs here.
  other.items_.RemoveAll();
}

ToolsInfo& ToolsInfo::operator=(ToolsInfo&& other) noexcept {
  // Moving a list onto itself would otherwise delete the very items it is about to take.
  if (this != &other) {
    deleteItems();
    selected_ = other.selected_;
    items_ = std::move(other.items_);
    other.items_.RemoveAll();
  }
  return *this;
}

void ToolsInfo::deleteItems() {
  // RemoveAll forgets the pointers only, so the items have to be deleted before it.
  for (int i = items_.GetSize(); i-- > 0;) delete items_[i];
  items_.RemoveAll();
}

ToolsInfo ToolsInfo::createDefault() {
  ToolsInfo tools;
  tools.items_.Add(new ChalkItem);
  tools.items_.Add(new MarkerPenItem);
  tools.items_.Add(new HighlighterItem);
  tools.items_.Add(new IndicatorItem);
  tools.items_.Add(new EraserItem);
  tools.items_.Add(new CropItem);
  tools.items_.Add(new SelectItem);
  // Index 0 is the chalk, the first item added above.
  tools.selected_ = 0;
  return tools;
}

Bytes ToolsInfo::defaultBlob() { return createDefault().serialize(); }

std::unique_ptr<ToolsInfo::ToolItem> ToolsInfo::createDefaultItem(uint8_t kind) {
  switch (kind) {
    case kEraser:
      return std::make_unique<EraserItem>();
    case kSelect:
      return std::make_unique<SelectItem>();
    case kCrop:
      return std::make_unique<CropItem>();
    case kIndicator:
      return std::make_unique<IndicatorItem>();
    case kNoAction:
      return std::make_unique<NullItem>();
    case kChalk:
      return std::make_unique<ChalkItem>();
    case kMarkerPen:
      return std::make_unique<MarkerPenItem>();
    case kHighlighter:
      return std::make_unique<HighlighterItem>();
    case kCrayon:
      return std::make_unique<CrayonItem>();
    case kAirbrush:
      return std::make_unique<AirbrushItem>();
    case kOutlinePen:
      return std::make_unique<OutlinePenItem>();
    case kWatercolorBrush:
      return std::make_unique<WatercolorBrushItem>();
    default:
      // A kind without a class still gets an item, so its tool keeps its place in the list.
      return std::make_unique<UnknownPenItem>();
  }
}

// Returns false, with the list untouched, when the blob is too short for its header. Damage in the
// records does not fail the call: the tools read so far stay. Items are added behind those already
// in the list, as nothing is cleared here.
bool ToolsInfo::deserialize(const Bytes& blob) {
  const uint8_t* data = blob.data();
  const int32_t size = blob.size();
  if (size < 2) return false;
  // Seven tools make a header of 2 * 7 + 2 = 16 bytes, so the first record starts at byte 16.
  const int32_t tools = data[0];
  const int32_t headerLength = 2 * tools + 2;
  if (size < headerLength) return false;

  selected_ = data[1];
  bool cropRead = false;
  int32_t at = headerLength;
  for (int32_t i = 0; i < tools; ++i) {
    // Lengths that lead outside the blob or nowhere (0 re-reads the same record) end
    // the reading instead of sending it through other records' bytes.
    if (size - at < kRecordHead) break;
    const int32_t length = getUInt16BE(data, at);
    const uint8_t kind = data[at + 2];
    if (length < kRecordHead) break;
    // With 20 bytes left, a record that claims 43 still yields a tool of its kind with default
    // settings, and then the reading ends.
    const bool runsPast = length > size - at;
    std::unique_ptr<ToolItem> item;
    // A record inside the blob but too short for its kind also gets defaults, yet its length still
    // leads to the next record, so the reading goes on.
    if (!runsPast && length >= dataLength(kind)) {
      // The state bytes are found by the tool's index, not in its record: the third tool, i = 2,
      // has them at bytes 6 and 7.
      item = readItem(kind, data + at, data[2 + 2 * i], data[3 + 2 * i]);
    } else {
      item = createDefaultItem(kind);
    }
    // A crop tool built from defaults counts too, so no second one is added below.
    cropRead = cropRead || kind == kCrop;
    items_.Add(item.release());
    if (runsPast) break;
    at += length;
  }
  // A bar's list always holds a crop tool.
  if (!cropRead) items_.Add(new CropItem);
  return true;
}

// The count has one byte in the blob, so the list is cut at kMaxTools; the tools at the end are
// lost from the blob but stay in the list.
Bytes ToolsInfo::serialize() const {
  const int tools = std::min(count(), kMaxTools);
  if (tools < count()) {
    logError(QX_HERE, "QX", "ToolsInfo::serialize - %d tools, the last %d left out !!", count(), count() - tools);
  }
  CMemFile out(1024);
  const uint8_t head[2] = {static_cast<uint8_t>(tools), static_cast<uint8_t>(selected_)};
  out.Write(head, 2);
  // All state bytes go out before the first record, because deserialize expects them together in
  // the header.
  for (int i = 0; i < tools; ++i) out.Write(items_[i]->state, 2);
  for (int i = 0; i < tools; ++i) items_[i]->write(out);
  // Read while out still holds its buffer, which Detach then hands over; it limits the result to
  // the bytes written.
  const int32_t length = static_cast<int32_t>(out.GetLength());
  std::vector<BYTE> bytes = out.Detach();
  return Bytes(bytes.data(), length);
}

// Takes the bytes after the header, not the whole blob. It steps as deserialize does: a record
// that runs past the end is counted and ends the walk, while a length below 3 ends it uncounted.
int ToolsInfo::countRecords(const uint8_t* data, int32_t size) {
  int records = 0;
  for (int32_t at = 0; size - at >= kRecordHead;) {
    const int32_t length = getUInt16BE(data, at);
    if (length < kRecordHead) break;
    ++records;
    if (length > size - at) break;
    at += length;
  }
  return records;
}

// Keeps the count, the selection and the state bytes and cuts off the records. A blob too short
// for the header it announces is left as it was.
bool ToolsInfo::truncateToHeader(Bytes& blob) {
  if (blob.empty()) return false;
  const int32_t headerLength = 2 * blob.data()[0] + 2;
  if (blob.size() < headerLength) return false;
  if (blob.size() > headerLength) blob = Bytes(blob.data(), headerLength);
  return true;
}

// The item still belongs to the list; the pointer is good until the item is removed or the list is
// destroyed.
ToolsInfo::ToolItem* ToolsInfo::getItem(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return items_[index];
}

std::unique_ptr<ToolsInfo::ToolItem> ToolsInfo::removeItem(int index) {
  if (index < 0 || index >= count()) return nullptr;
  // Ownership moves to the caller here, and RemoveAt then drops the list's pointer without
  // deleting the item. selected_ is left as it is.
  std::unique_ptr<ToolItem> item(items_[index]);
  items_.RemoveAt(index);
  return item;
}

void ToolsInfo::insertItem(std::unique_ptr<ToolItem> item, int index) {
  if (!item) return;
  // An index below 0 inserts at the front and one past the end appends. After a removeItem the
  // index counts in the shortened list.
  index = std::clamp(index, 0, count());
  items_.InsertAt(index, item.release());
  // The inserted tool becomes the selected one, at its clamped place.
  selected_ = index;
}

}  // namespace view
}  // namespace quillora
