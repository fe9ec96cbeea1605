// What all versions of a note share: the page size, its margins, a further value of the
// creator's and two colours. Made once per workspace and never changed; record kind
// 0x00A, which carries no id.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/JObject.h"

namespace quillora {
namespace document {

class QuilloraMetaDocument : public JObject {
 public:
  static constexpr int32_t kRecordSize = 38;
  static constexpr uint32_t kDefaultColour = 0xFFFFFF;

  // Both colours kDefaultColour.
  QuilloraMetaDocument(float pageWidth, float pageHeight, float extra, float marginLeft, float marginTop,
                       float marginRight, float marginBottom);

  // Reads the record of length bytes at data. Throws RecordError: "bin is't
  // MetaDocument" for another kind (or fewer bytes than a head), "Not support bin
  // VERSION of MetaDocument" for a version other than 0, "bin is truncated" for a record
  // shorter than its fields.
  static Ptr<QuilloraMetaDocument> read(const uint8_t* data, int32_t length);
  // The same; null where read throws.
  static Ptr<QuilloraMetaDocument> fromBytes(const uint8_t* data, int32_t length);

  // The 38-byte record.
  Bytes toBin() const;

  float pageWidth() const { return pageWidth_; }
  float pageHeight() const { return pageHeight_; }
  // Kept and stored for its creator; the note model gives it no meaning.
  float extra() const { return extra_; }
  float marginLeft() const { return marginLeft_; }
  float marginTop() const { return marginTop_; }
  float marginRight() const { return marginRight_; }
  float marginBottom() const { return marginBottom_; }
  uint32_t colour1() const { return colour1_; }
  uint32_t colour2() const { return colour2_; }

  // The page inside its margins: the size of new pages.
  float contentWidth() const { return pageWidth_ - marginLeft_ - marginRight_; }
  float contentHeight() const { return pageHeight_ - marginTop_ - marginBottom_; }

 private:
  QuilloraMetaDocument() = default;

  float pageWidth_ = 0.0f;
  float pageHeight_ = 0.0f;
  float extra_ = 0.0f;
  float marginLeft_ = 0.0f;
  float marginTop_ = 0.0f;
  float marginRight_ = 0.0f;
  float marginBottom_ = 0.0f;
  uint32_t colour1_ = kDefaultColour;
  uint32_t colour2_ = kDefaultColour;
};

}  // namespace document
}  // namespace quillora
