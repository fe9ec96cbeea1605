// Feeds arbitrary bytes to the reader of update responses as the sockets collect them;
// every span it gives back lies within the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/update/HttpReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> received(data, data + size);
  quillora::update::HttpReply reply;
  const auto fault = quillora::update::HttpReply::parse(received, reply);
  if (received.size() != size) std::abort();
  if (fault == quillora::update::HttpReply::Fault::kNone) {
    if (reply.status != 200 || reply.body > size || reply.length > size - reply.body) std::abort();
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < reply.length; ++i) sum = static_cast<uint8_t>(sum + received[reply.body + i]);
  }
  return 0;
}
