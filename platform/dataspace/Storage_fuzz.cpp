// Drives a memory store with a stream of records from the input, as a channel would
// hand them over, between attaching, detaching and the reader's page calls. Whatever
// arrives, the store must not crash or read out of bounds, every reply must be a whole
// record, and afterwards it must still answer with its last id and a sound history.
//
// Input: chunks, each a 16-bit big-endian length N followed by a record of N bytes (cut
// at the end of the input). N from 0xFFF0 up is an operation instead: 0xFFF0
// getPageCopy, 0xFFF1 openPageAt (both of the index in the next byte), 0xFFF2 detach,
// 0xFFF3 attach.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/dataspace/DataspaceTestSupport.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/document/ZlibPngCodec.h"

namespace {

using namespace quillora;
using namespace quillora::dataspace;

void check(bool condition) {
  if (!condition) std::abort();
}

// Checks each reply as it arrives.
class CheckingListener : public BinaryIO::Notify {
 public:
  void BinaryIONotify_OnData(const uint8_t* data, int32_t pos, int32_t len) override {
    check(data && pos == 0 && len >= 2);
    previous.swap(last);
    last.assign(data, data + len);
  }
  std::vector<uint8_t> previous, last;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use(&codec);
  testsupport::RecordingUserInfo user;
  CheckingListener listener;
  Ptr<StorageMemory> store = new StorageMemory(&user, 400, 300, 0, 0, 0, 0, 0, 2, 0);
  store->SetNotify(&listener);

  size_t at = 0;
  while (size - at >= 2) {
    const uint16_t n = getUInt16BE(data, static_cast<int32_t>(at));
    at += 2;
    const int32_t index = at < size ? static_cast<int8_t>(data[at]) : 0;
    switch (n) {
      case 0xFFF0:
        store->getPageCopy(index);
        at += at < size;
        continue;
      case 0xFFF1:
        store->openPageAt(index);
        at += at < size;
        continue;
      case 0xFFF2:
        store->RemoveNotify(&listener);
        continue;
      case 0xFFF3:
        store->SetNotify(&listener);
        continue;
      default:
        break;
    }
    const size_t length = n < size - at ? n : size - at;
    // An exact copy: the sanitizer then catches any read past the record.
    std::vector<uint8_t> record(data + at, data + at + length);
    testsupport::sendRecord(*store, record);
    at += length;
  }

  store->SetNotify(&listener);
  check(listener.last.size() == 8 && getUInt16BE(listener.last.data(), 0) == 0x0010);
  testsupport::sendRecord(*store, testsupport::command(0xF1F));
  // The last reply is the current version; the one before it the history, which names
  // at least one version and an index within them.
  check(testsupport::kindOf(listener.last) == 0x00B);
  const std::vector<uint8_t>& history = listener.previous;
  check(testsupport::kindOf(history) == 0x002 && history.size() >= 6);
  const int16_t historyIndex = static_cast<int16_t>(getUInt16BE(history.data(), 2));
  const int16_t versions = static_cast<int16_t>(getUInt16BE(history.data(), 4));
  check(versions >= 1 && historyIndex >= 0 && historyIndex < versions && history.size() == 6u + 8u * versions);
  store->RemoveNotify(&listener);
  return 0;
}
