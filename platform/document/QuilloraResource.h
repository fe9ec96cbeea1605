// Resources: the large data that page objects refer to by id, stored apart from them.
// The only real resource is a picture (QuilloraResourceBitmap.h). This base class is also
// the pending placeholder that stands for an id whose record has not arrived yet, and
// QuilloraNullResource stands for an id known to have no data.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/JObject.h"

namespace quillora {
namespace document {

class QuilloraResource : public JObject {
 public:
  enum State : int32_t {
    kNull = -1,    // an id without data: present, draws nothing
    kPending = 0,  // a placeholder until the record arrives
    kLoaded = 1    // a picture
  };

  // A pending placeholder for id.
  explicit QuilloraResource(int64_t id) : QuilloraResource(id, kPending) {}
  ~QuilloraResource() override = default;

  // 0 until the archive assigns one; never changed once the resource is handed on.
  int64_t id() const { return id_; }
  void setId(int64_t id) { id_ = id; }
  // Never changes.
  int32_t state() const { return state_; }

  virtual int width() const { return 0; }
  virtual int height() const { return 0; }
  // The record. Here (placeholders and null resources): the 8-byte null-resource record,
  // head 0x3000 and the id. Thread-safe: records are written on the channel's thread.
  virtual Bytes toBin() const;

 protected:
  QuilloraResource(int64_t id, int32_t state) : id_(id), state_(state) {}

 private:
  int64_t id_;
  int32_t state_;
};

class QuilloraNullResource : public QuilloraResource {
 public:
  explicit QuilloraNullResource(int64_t id) : QuilloraResource(id, kNull) {}
};

Ptr<QuilloraResource> CreateQuilloraNullResource(int64_t id);

// The resource of a record of length bytes, dispatched on the kind alone (the version
// nibble is not looked at): a null resource for 0x300 (traced, it is unusual), a picture
// for 0x301, null for a record of any other kind, a record too short for its head and
// id, or a picture that cannot be read. Every refusal is traced.
Ptr<QuilloraResource> CreateQuilloraResource(const uint8_t* data, int32_t length);
inline Ptr<QuilloraResource> CreateQuilloraResource(const Bytes& record) {
  return CreateQuilloraResource(record.data(), record.size());
}

}  // namespace document
}  // namespace quillora
