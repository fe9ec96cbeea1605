// Helpers of the object, page, brief-page and document tests: a page object whose
// behaviour a test sets, an object list, and a pool that answers object ids. Test code only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/IRect.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraObjects.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace document {
namespace testsupport {

// An object that covers a page box. It is selected as a whole, or, when made partial,
// part by part: then transform separates the selected part as a new object named with
// a "'" added, selected as a whole, and this object keeps the unselected rest. Draw
// reports `drawn` as its area and logs "name:mode" into the shared log, or returns 0
// while `waiting`.
class FakeObject : public QuilloraObject {
 public:
  FakeObject(std::string name, RectF box, uint8_t flags = 0, bool partial = false)
      : QuilloraObject(flags, 0), name_(std::move(name)), box_(box), partial_(partial) {}

  static Ptr<FakeObject> make(std::string name, float left = 0, float top = 0, float right = 10, float bottom = 10,
                              uint8_t flags = 0) {
    return new FakeObject(std::move(name), RectF(left, top, right, bottom), flags);
  }

  const std::string& name() const { return name_; }
  const RectF& box() const { return box_; }
  // Selects as the selection tools do, without a hit test.
  void selectBy(int owner) {
    if (partial_) {
      owner_ = -1;
      partOwner_ = owner;
    } else {
      owner_ = owner;
    }
  }
  int partOwner() const { return partOwner_; }

  bool waiting = false;
  IRect drawn{0, 0, 1, 1};
  std::vector<std::string>* log = nullptr;  // not owned

  Ptr<QuilloraObject> clone() const override { return new FakeObject(*this); }
  Ptr<QuilloraObject> erase(const CArray<QuilloraWidthPoint>&, const Matrix23&, bitmap::wBitmap8*) override {
    return this;
  }
  Bytes toBin() const override { return Bytes(); }
  void setResource(Ptr<QuilloraResource>) override {}
  Ptr<QuilloraResource> getResource(int64_t, int) override { return nullptr; }
  int Draw(bitmap::wSingleBufferBitmap*, int mode, const Matrix23&, IRect& area, bitmap::BitmapCache*) override {
    if (waiting) return 0;
    if (log) log->push_back(name_ + ":" + std::to_string(mode));
    area = drawn;
    return 1;
  }
  void getBounds(int owner, RectF& bounds) override {
    if (owner < 0 || owner == owner_) bounds.unite(box_);
  }
  int selectAt(float x, float y, float radius, int owner) override {
    if (owner_ > 0 || !hit(x, y, radius)) return 0;
    selectBy(owner);
    return 1;
  }
  int selectInPolygon(const float* xs, const float* ys, int n, int owner) override {
    if (owner_ > 0) return 0;
    if (!xs || !ys) {
      selectBy(owner);
      return 1;
    }
    if (n < 3) return 0;
    // Taken when the box's centre lies within the polygon's own box.
    RectF lasso;
    for (int i = 0; i < n; ++i) lasso.unite(xs[i], ys[i], xs[i], ys[i]);
    const float cx = (box_.left + box_.right) / 2, cy = (box_.top + box_.bottom) / 2;
    if (cx < lasso.left || cx > lasso.right || cy < lasso.top || cy > lasso.bottom) return 0;
    selectBy(owner);
    return 1;
  }
  int deselect(int owner) override {
    if (owner_ == 0) return 0;
    const int holder = owner_ > 0 ? owner_ : partOwner_;
    if (owner >= 0 && owner != holder) return 0;
    owner_ = 0;
    partOwner_ = 0;
    return 1;
  }
  int deselectAt(float x, float y, float radius, int owner) override {
    return isSelectedAt(x, y, radius, owner) ? deselect(owner) : 0;
  }
  int isSelectedAt(float x, float y, float radius, int owner) override {
    if (owner == 0) return owner_ < 0 && hit(x, y, radius) ? 1 : 0;  // the unselected rest
    return isSelectedBy(owner) && hit(x, y, radius) ? 1 : 0;
  }
  int isSelectedBy(int owner) override {
    return (owner_ > 0 && owner_ == owner) || (owner_ < 0 && partOwner_ == owner) ? 1 : 0;
  }
  Ptr<QuilloraObject> transform(int owner, const Matrix23* m) override {
    if (!isSelectedBy(owner)) return nullptr;
    if (owner_ < 0) {
      Ptr<FakeObject> part = new FakeObject(name_ + "'", moved(m), flags_);
      part->owner_ = owner;
      owner_ = 0;
      partOwner_ = 0;
      return part;
    }
    box_ = moved(m);
    return nullptr;
  }
  QuilloraPoint* checkKeyPoint(const QuilloraPoint* key, const Matrix23* m, QuilloraPoint& out) override {
    if (key) {
      if (key->x != box_.left || key->y != box_.top) return nullptr;
      out = *key;
      return &out;
    }
    const PointF p = m ? m->map(box_.left, box_.top) : PointF{box_.left, box_.top};
    out = QuilloraPoint{0, p.x, p.y};
    return &out;
  }

 private:
  FakeObject(const FakeObject& other) = default;

  bool hit(float x, float y, float radius) const {
    return x >= box_.left - radius && x <= box_.right + radius && y >= box_.top - radius && y <= box_.bottom + radius;
  }
  RectF moved(const Matrix23* m) const {
    if (!m) return box_;
    const PointF a = m->map(box_.left, box_.top), b = m->map(box_.right, box_.bottom);
    return RectF(a.x, a.y, b.x, b.y);
  }

  std::string name_;
  RectF box_;
  bool partial_;
  int partOwner_ = 0;  // who selected the part, while owner_ is -1
};

// A plain object list.
class ObjectList : public QuilloraObjects {
 public:
  int count() override { return static_cast<int>(objects_.size()); }
  Ptr<QuilloraObject> get(int index) override {
    return index >= 0 && index < count() ? objects_[static_cast<size_t>(index)] : nullptr;
  }
  void insert(int index, Ptr<QuilloraObject> object) override {
    if (index >= 0 && index <= count()) objects_.insert(objects_.begin() + index, object);
  }

 private:
  std::vector<Ptr<QuilloraObject>> objects_;
};

// The objects of a list, bottom first, as "name[@owner][!flags]": "q@2" is selected by
// owner 2 as a whole, "s@-1/3" has a part selected by owner 3, "t!2" has flags 0x2.
inline std::string describe(QuilloraObjects& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) {
    auto* o = static_cast<FakeObject*>(list.get(i).get());
    if (i) out += ' ';
    out += o->name();
    if (o->owner() > 0) out += '@' + std::to_string(o->owner());
    if (o->owner() < 0) out += "@-1/" + std::to_string(o->partOwner());
    if (o->flags()) out += '!' + std::to_string(o->flags());
  }
  return out;
}

// Objects written as describe writes them; "s@-1/3" makes a partial object. Object i
// covers the page box (20 i, 0)-(20 i + 10, 10).
inline std::vector<Ptr<FakeObject>> makeObjects(const std::string& layout) {
  std::vector<Ptr<FakeObject>> objects;
  size_t at = 0;
  while (at < layout.size()) {
    size_t end = layout.find(' ', at);
    if (end == std::string::npos) end = layout.size();
    const std::string token = layout.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;
    const size_t mark = token.find_first_of("@!");
    const std::string name = token.substr(0, mark);
    int owner = 0, flags = 0;
    bool partial = false;
    const size_t ownerAt = token.find('@'), flagsAt = token.find('!');
    if (ownerAt != std::string::npos) {
      partial = token.compare(ownerAt + 1, 3, "-1/") == 0;
      owner = std::stoi(token.substr(ownerAt + (partial ? 4 : 1)));
    }
    if (flagsAt != std::string::npos) flags = std::stoi(token.substr(flagsAt + 1));
    const float left = 20.0f * static_cast<float>(objects.size());
    Ptr<FakeObject> o = new FakeObject(name, RectF(left, 0, left + 10, 10), static_cast<uint8_t>(flags), partial);
    if (owner) o->selectBy(owner);
    objects.push_back(o);
  }
  return objects;
}

// Answers object ids with FakeObjects of that id, except the ids it is told to miss.
class FakeObjectPool : public QuilloraObject::IResourcePool {
 public:
  std::vector<int64_t> missing;
  std::vector<int64_t> asked;

  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t id) override {
    asked.push_back(id);
    for (int64_t m : missing) {
      if (m == id) return nullptr;
    }
    Ptr<FakeObject> o = FakeObject::make("#" + std::to_string(id));
    o->setId(id);
    return o;
  }
  Ptr<QuilloraResource> ResourcePool_GetResource(int64_t) override { return nullptr; }
};

}  // namespace testsupport
}  // namespace document
}  // namespace quillora
