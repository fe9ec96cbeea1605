// The tool list that bars, notes and the user's profile share, and its stored form, the
// ToolsInfo blob: N (the tool count), the selected index, two state bytes per tool (the
// tools header, 2N + 2 bytes), then one record per tool: a big-endian 16-bit length of
// the whole record, the kind byte and the kind's body. All values are big-endian.
// A holder tells a bare tools header from a full blob by its length.
#pragma once

#include <cstdint>
#include <memory>

#include "classlib/CArray.h"
#include "classlib/CMemFile.h"
#include "platform/Bytes.h"
#include "platform/JObject.h"

namespace quillora {
namespace view {

class ToolsInfo {
 public:
  // The kind byte of an item: the first byte of the tool id the bars hand to the views.
  enum Kind : uint8_t {
    kEraser = 0,
    kSelect = 1,
    kCrop = 2,
    kIndicator = 7,
    kNoAction = 8,
    kPlainPen = 9,
    kChalk = 10,
    kMarkerPen = 11,
    kHighlighter = 12,
    kCrayon = 13,
    kAirbrush = 14,
    kOutlinePen = 16,
    kWatercolorBrush = 17,
  };

  // The most tools a blob holds: N is one byte.
  static constexpr int kMaxTools = 255;

  // One tool with its settings. state[0] and state[1] are, for pens, the indicator and
  // the eraser, the chosen colour slot (0-3) and width slot (0-5); for crop its two
  // option bytes; select and "No action" keep 0, 0. Users check the slots before use.
  class ToolItem : public JObject {
   public:
    // Appends the item's record (length, kind, body) to out.
    virtual void write(CMemFile& out) const = 0;
    // The record's length as written.
    virtual int32_t recordLength() const = 0;

    const uint8_t kind;
    uint8_t state[2];

   protected:
    ToolItem(uint8_t kind, uint8_t state0, uint8_t state1);
  };

  // The pens (kinds 9 to 17): four colour slots 0x00RRGGBB (the highlighter's carry
  // alpha 0x60 in the top byte; the airbrush keeps its fog value in the fourth) and six
  // widths in mm. Each pen class differs from the others by its kind and defaults only.
  class PenItem : public ToolItem {
   public:
    static constexpr int32_t kRecordLength = 43;
    void write(CMemFile& out) const override;
    int32_t recordLength() const override { return kRecordLength; }

    uint32_t colors[4];
    float widths[6];

   protected:
    // The pen of that kind with its default settings.
    explicit PenItem(uint8_t kind);
  };
  class UnknownPenItem : public PenItem {
   public:
    UnknownPenItem() : PenItem(kPlainPen) {}
  };
  class ChalkItem : public PenItem {
   public:
    ChalkItem() : PenItem(kChalk) {}
  };
  class MarkerPenItem : public PenItem {
   public:
    MarkerPenItem() : PenItem(kMarkerPen) {}
  };
  class HighlighterItem : public PenItem {
   public:
    HighlighterItem() : PenItem(kHighlighter) {}
  };
  class CrayonItem : public PenItem {
   public:
    CrayonItem() : PenItem(kCrayon) {}
  };
  class AirbrushItem : public PenItem {
   public:
    AirbrushItem() : PenItem(kAirbrush) {}
  };
  class OutlinePenItem : public PenItem {
   public:
    OutlinePenItem() : PenItem(kOutlinePen) {}
  };
  class WatercolorBrushItem : public PenItem {
   public:
    WatercolorBrushItem() : PenItem(kWatercolorBrush) {}
  };

  // Pointer strokes that fade: two colours, the duration handed to its line info, six
  // widths.
  class IndicatorItem : public ToolItem {
   public:
    static constexpr int32_t kRecordLength = 39;
    IndicatorItem();
    void write(CMemFile& out) const override;
    int32_t recordLength() const override { return kRecordLength; }

    uint32_t colors[2];
    int32_t duration;
    float widths[6];
  };

  class EraserItem : public ToolItem {
   public:
    static constexpr int32_t kRecordLength = 27;
    EraserItem();
    void write(CMemFile& out) const override;
    int32_t recordLength() const override { return kRecordLength; }

    float widths[6];
  };

  // The record carries the option bytes too; readers take them from the header.
  class CropItem : public ToolItem {
   public:
    static constexpr int32_t kRecordLength = 7;
    // Option bytes 16, 7.
    CropItem();
    CropItem(uint8_t option0, uint8_t option1);
    void write(CMemFile& out) const override;
    int32_t recordLength() const override { return kRecordLength; }
  };

  // Select and the empty "No action" slot: a record of length and kind only.
  class SelectItem : public ToolItem {
   public:
    SelectItem();
    void write(CMemFile& out) const override;
    int32_t recordLength() const override { return 3; }
  };
  class NullItem : public ToolItem {
   public:
    NullItem();
    void write(CMemFile& out) const override;
    int32_t recordLength() const override { return 3; }
  };

  ToolsInfo() = default;
  // Deletes the items, the last first.
  ~ToolsInfo();
  ToolsInfo(ToolsInfo&& other) noexcept;
  ToolsInfo& operator=(ToolsInfo&& other) noexcept;
  ToolsInfo(const ToolsInfo&) = delete;
  ToolsInfo& operator=(const ToolsInfo&) = delete;

  // The default list: chalk, marker pen, highlighter, indicator, eraser, crop, select,
  // each with its default settings; the chalk selected.
  static ToolsInfo createDefault();
  // Its blob (221 bytes).
  static Bytes defaultBlob();
  // The default item of the class that reads kind: kinds without a class of their own
  // (3-6, 15, above 17) give a plain pen.
  static std::unique_ptr<ToolItem> createDefaultItem(uint8_t kind);

  // Appends one item per record of blob (items already listed stay), sets selected from
  // byte 1, and appends a default crop when no crop record was read. A record is read
  // in full only when its length covers its kind's data and it lies inside the blob;
  // else it gives its kind's default item. Reading ends at a length under 3 (no item),
  // after a record that runs past the blob's end, and where a record's length and kind
  // lie past the end. false, nothing changed, for a blob shorter than its tools header.
  bool deserialize(const Bytes& blob);
  // The blob of the list; at most kMaxTools tools, the later ones left out (traced).
  Bytes serialize() const;

  // The records of a blob's record part that deserialize would walk, read with no tool
  // count: what a stored record part holds.
  static int countRecords(const uint8_t* data, int32_t size);
  // Cuts blob to its tools header: false, blob unchanged, when shorter than that.
  static bool truncateToHeader(Bytes& blob);

  int count() const { return items_.GetSize(); }
  // Null when index is not in 0..count-1.
  ToolItem* getItem(int index) const;
  // Takes the item at index out of the list (the later ones move up) and hands it to the
  // caller; null, nothing removed, when index is not in 0..count-1. selected stays.
  std::unique_ptr<ToolItem> removeItem(int index);
  // Inserts item at index clamped to 0..count (the later ones move down) and selects it.
  void insertItem(std::unique_ptr<ToolItem> item, int index);

  // Not kept within 0..count-1: the blob keeps its low byte; users test it before use.
  int32_t selected() const { return selected_; }
  void setSelected(int32_t index) { selected_ = index; }

 private:
  void deleteItems();

  int32_t selected_ = 0;
  CArray<ToolItem*, ToolItem*> items_;  // owned, in bar order
};

}  // namespace view
}  // namespace quillora
