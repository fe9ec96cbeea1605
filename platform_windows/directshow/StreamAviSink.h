// The AVI core's sink over an IStream (the file writer's input pin offers one).
#pragma once

#include <objidl.h>

#include "platform/record/avi/AviSink.h"

namespace quillora::directshow {

class StreamAviSink : public avi::AviSink {
 public:
  // stream: a reference of its own is held.
  explicit StreamAviSink(IStream* stream);
  ~StreamAviSink() override;
  StreamAviSink(const StreamAviSink&) = delete;
  StreamAviSink& operator=(const StreamAviSink&) = delete;

  bool writeAt(uint64_t offset, const void* data, uint32_t size) override;
  bool truncate(uint64_t size) override;

 private:
  IStream* stream_;  // owned reference
};

}  // namespace quillora::directshow
