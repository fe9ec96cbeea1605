// The thumbnail of a note page: a small 32-bit picture of its objects with the page's
// id, flag and size and the page-space bounds of what was drawn. Stores render them from
// their pages and send them as records of kind 0x00D, which carry the picture as PNG
// through the process's PngCodec.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/JObject.h"
#include "platform/RectF.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace document {

class QuilloraMetaDocument;
class QuilloraPage;

class QuilloraBriefPage : public JObject {
 public:
  // Record size before the PNG.
  static constexpr int32_t kRecordFixedSize = 38;
  static constexpr int kMinSize = 200;
  static constexpr int kMaxSize = 1024;

  // Renders page at size (held within kMinSize..kMaxSize) on its longer side. A page
  // without a height (<= 0) is shown for the height of meta's content (when its width is
  // the content width, else for the content width) in a bitmap a quarter taller than
  // size. Objects that cannot be drawn yet are traced and left out. A page without area
  // gets no thumbnail (traced). UI thread, or the store's thread with its own pages.
  QuilloraBriefPage(QuilloraPage& page, int size, const QuilloraMetaDocument* meta);

  // Reads the record of length bytes at data, the picture decoded with the current
  // codec. Throws RecordError: "bin is't Brief-Page" for another kind (or fewer bytes
  // than a head), "Not support bin VERSION of Brief-Page" for a version other than 0,
  // "bin is truncated" for a record shorter than its fields, "can't decode PNG" when no
  // decoder can be set up or the bytes after the fields are no picture.
  static Ptr<QuilloraBriefPage> read(const uint8_t* data, int32_t length);
  // The same; null where read throws.
  static Ptr<QuilloraBriefPage> fromBytes(const uint8_t* data, int32_t length);

  // The record with the thumbnail as PNG (38 + PNG bytes). Empty without a thumbnail, or
  // when encoding fails (traced as "can't encode bitmap (status:lastError)").
  Bytes toBin() const;

  int64_t id() const { return id_; }
  int32_t pageFlag() const { return pageFlag_; }
  float width() const { return width_; }
  float height() const { return height_; }
  // The union of the drawn objects' page boxes; empty when none was drawn.
  const RectF& bounds() const { return bounds_; }
  // The requested size after clamping.
  int32_t size() const { return size_; }
  // The height of the page's picture inside the thumbnail, in pixels.
  int32_t thumbHeight() const { return thumbHeight_; }
  // Null when the page had no area.
  const Ptr<bitmap::wBitmap32>& thumbnail() const { return thumbnail_; }

 private:
  QuilloraBriefPage() = default;

  int64_t id_ = 0;
  int32_t pageFlag_ = 0;
  float width_ = 0.0f;
  float height_ = 0.0f;
  RectF bounds_;
  int32_t size_ = 0;
  int32_t thumbHeight_ = 0;
  Ptr<bitmap::wBitmap32> thumbnail_;  // counted
};

}  // namespace document
}  // namespace quillora
