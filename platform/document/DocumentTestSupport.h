// Helpers of the note model's tests: pictures made in code and a resource pool.
// Test code only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace document {
namespace testsupport {

// A loaded picture of width x height whose pixel (u, v) is argb(u, v); id 0 unless
// given. REQUIRES a current codec.
inline Ptr<QuilloraResourceBitmap> picture(int width, int height, const std::function<uint32_t(int, int)>& argb,
                                           int64_t id = 0) {
  Ptr<bitmap::wBitmap32> source = bitmap::wBitmap32::create(width, height);
  for (int v = 0; v < height; ++v) {
    for (int u = 0; u < width; ++u) source->row(v)[u] = argb(u, v);
  }
  Ptr<QuilloraResourceBitmap> r = QuilloraResourceBitmap::create(*source);
  if (r) r->setId(id);
  return r;
}

// Answers the resources it was given by id, null for any other.
class MapPool : public QuilloraObject::IResourcePool {
 public:
  void add(Ptr<QuilloraResource> r) { resources_[r->id()] = r; }
  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t) override { return nullptr; }
  Ptr<QuilloraResource> ResourcePool_GetResource(int64_t id) override {
    asked_.push_back(id);
    auto it = resources_.find(id);
    return it == resources_.end() ? nullptr : it->second;
  }
  const std::vector<int64_t>& asked() const { return asked_; }

 private:
  std::map<int64_t, Ptr<QuilloraResource>> resources_;
  std::vector<int64_t> asked_;
};

}  // namespace testsupport
}  // namespace document
}  // namespace quillora
