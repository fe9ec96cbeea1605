// The store side of an editor's channel: records go in through SendDat, replies come
// back through the attached listener. The store (Storage.h) implements it; the edit
// channel attaches itself as the listener.
#pragma once

#include <cstdint>

#include "platform/JObject.h"

namespace quillora {
namespace dataspace {

class BinaryIO : public JObject {
 public:
  // Receives each reply record of a store.
  class Notify {
   public:
    // One reply: the record is the len bytes at data + pos, valid for the call only.
    // Called synchronously while the store holds its lock, on the thread that called
    // SendDat or SetNotify: an implementation copies the bytes, queues them and returns;
    // it must not wait for another thread that may call into the store.
    virtual void BinaryIONotify_OnData(const uint8_t* data, int32_t pos, int32_t len) = 0;

   protected:
    ~Notify() = default;
  };

  // Attaches listener (not owned; replaces any other) and, when it is not null, sends it
  // the store's LastId record at once.
  virtual void SetNotify(Notify* listener) = 0;
  // Detaches listener when it is the one attached; another stays. Once this returns the
  // store never calls listener again.
  virtual void RemoveNotify(Notify* listener) = 0;
  virtual bool HasNotify() = 0;
  // Handles the record of len bytes at data + pos. Returns once the record has been
  // handled and every reply delivered to the listener.
  virtual void SendDat(const uint8_t* data, int32_t pos, int32_t len) = 0;
};

}  // namespace dataspace
}  // namespace quillora
