// The archive's placeholder for an object that a page names but that has not arrived
// yet: it keeps the object's id (and with it the object's place on the page, so that a
// commit of the page keeps the object) until the archive swaps the real object in.
#pragma once

#include <cstdint>

#include "platform/document/QuilloraObject.h"

namespace quillora {
namespace document {

class NullObject : public QuilloraObject {
 public:
  // Flags kFlagsPlaceholder, owner 0, no erase path.
  explicit NullObject(int64_t id);

  // Whether object is a placeholder. The flags byte alone does not tell: a damaged
  // record may carry 0x7F.
  static bool is(const QuilloraObject* object);

  // The placeholder's object never came in a form anything could read: it is no longer
  // asked for, and it draws as nothing instead of holding the page's drawing back.
  void giveUp() { givenUp_ = true; }
  bool givenUp() const { return givenUp_; }

  // Null: a placeholder is never copied.
  Ptr<QuilloraObject> clone() const override { return nullptr; }
  // This placeholder unchanged: the eraser cannot see the object it stands for, so it
  // must not remove it.
  Ptr<QuilloraObject> erase(const CArray<QuilloraWidthPoint>&, const Matrix23&, bitmap::wBitmap8*) override;
  // Empty: only the page's record names a placeholder, by its id.
  Bytes toBin() const override { return Bytes(); }
  void setResource(Ptr<QuilloraResource>) override {}
  Ptr<QuilloraResource> getResource(int64_t, int) override;
  // 0 (the page stops drawing here) until given up; then 1 with nothing drawn.
  int Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView, IRect& area,
           bitmap::BitmapCache* cache) override;
  void getBounds(int, RectF&) override {}
  int selectAt(float, float, float, int) override { return 0; }
  int selectInPolygon(const float*, const float*, int, int) override { return 0; }
  int deselect(int) override { return 0; }
  int deselectAt(float, float, float, int) override { return 0; }
  int isSelectedAt(float, float, float, int) override { return 0; }
  int isSelectedBy(int) override { return 0; }
  Ptr<QuilloraObject> transform(int, const Matrix23*) override { return nullptr; }
  QuilloraPoint* checkKeyPoint(const QuilloraPoint*, const Matrix23*, QuilloraPoint&) override { return nullptr; }

 private:
  bool givenUp_ = false;
};

}  // namespace document
}  // namespace quillora
