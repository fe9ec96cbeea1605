// An ordered list of page objects, index 0 at the bottom of the drawing order. A page
// implements it; tools that work on "the objects" take this interface.
#pragma once

#include "platform/JObject.h"
#include "platform/RectF.h"
#include "platform/document/QuilloraObject.h"

namespace quillora {
namespace document {

class QuilloraObjects : public JObject {
 public:
  ~QuilloraObjects() override = default;

  virtual int count() = 0;
  // Null when index < 0 or index >= count.
  virtual Ptr<QuilloraObject> get(int index) = 0;
  // Inserts before index; index == count appends; any other index does nothing.
  virtual void insert(int index, Ptr<QuilloraObject> object) = 0;
  // Sets out to the empty RectF, then unites every object's box (any owner) from the top
  // object down; returns out.
  virtual RectF& getBounds(RectF& out);
};

}  // namespace document
}  // namespace quillora
