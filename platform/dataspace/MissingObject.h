// What the disk store puts on a page in place of an object whose file is missing or
// damaged: it keeps the object's id, so the page is written back listing it and the next
// edit of the page does not make the loss permanent (the file may come back from a
// backup). It draws nothing, is never copied, selected or moved, and has no record.
#pragma once

#include <cstdint>

#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace dataspace {

class MissingObject : public document::QuilloraObject {
 public:
  explicit MissingObject(int64_t id);

  Ptr<document::QuilloraObject> clone() const override { return nullptr; }
  // The eraser has nothing to take from it.
  Ptr<document::QuilloraObject> erase(const CArray<document::QuilloraWidthPoint>&, const Matrix23&,
                                      bitmap::wBitmap8*) override;
  // Empty: there is no record to give (a store sends nothing for it).
  Bytes toBin() const override { return Bytes(); }
  void setResource(Ptr<document::QuilloraResource>) override {}
  Ptr<document::QuilloraResource> getResource(int64_t, int) override { return nullptr; }
  // Draws nothing and does not hold up the objects above it.
  int Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView, IRect& area,
           bitmap::BitmapCache* cache) override;
  void getBounds(int, RectF&) override {}
  int selectAt(float, float, float, int) override { return 0; }
  int selectInPolygon(const float*, const float*, int, int) override { return 0; }
  int deselect(int) override { return 0; }
  int deselectAt(float, float, float, int) override { return 0; }
  int isSelectedAt(float, float, float, int) override { return 0; }
  int isSelectedBy(int) override { return 0; }
  Ptr<document::QuilloraObject> transform(int, const Matrix23*) override { return nullptr; }
  document::QuilloraPoint* checkKeyPoint(const document::QuilloraPoint*, const Matrix23*,
                                         document::QuilloraPoint&) override {
    return nullptr;
  }
};

}  // namespace dataspace
}  // namespace quillora
