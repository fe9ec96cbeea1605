// Feeds the input to the codec as a stream of 64-byte input reports (a shorter tail as a
// report of its own length, and the whole input once at its length when that is not 64:
// both must be ignored). Every record must be well formed, and the records must not
// depend on what earlier packets left in the reassembly buffers: a codec whose buffers
// were first filled with other bytes gives exactly the same records and events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devicelib/wire/CMmPkt.h"

namespace {

using qm8_hid_library::CMmPkt;
using qm8_hid_library::MmPacket;

void require(bool condition) {
  if (!condition) std::abort();
}

size_t expectedSize(const MmPacket& r) {
  const uint8_t* p = r.payload;
  const size_t count = p[2] | (p[3] << 8);
  const size_t d = p[4] | (p[5] << 8);
  switch (r.kind) {
    case 0:
      return 268;
    case 1:
      return 104;
    case 2:
      return 24;
    case 3:
      return 96;
    case 4:
    case 5:
    case 6:
      return 20 + d;
    case 7:
      return 516;
    case 8:
    case 9:
      return 517;
    case 10:
      return 514;
    case 11:
      return 38;
    case 12:
      return 18 + 10 * count;
    case 13:
      return 272;
    case 14:
      return 41;
    default:
      return 0;
  }
}

class CheckingNotify : public CMmPkt::IMmPktNotify {
 public:
  bool IsAwaited(uint8_t id) override {
    log.push_back('A');
    log.push_back(static_cast<char>(id));
    return (id & 1) != 0;
  }
  void OnAnswered(uint8_t id) override {
    log.push_back('a');
    log.push_back(static_cast<char>(id));
  }
  void OnPacketWord(uint16_t word) override {
    log.push_back('w');
    log.append(reinterpret_cast<const char*>(&word), 2);
  }
  void OnPacket(const MmPacket& r, bool awaited) override {
    require(r.size >= qm8_hid_library::kMmHeadBytes && r.size <= sizeof(MmPacket));
    require(r.size == expectedSize(r));
    require(std::memchr(r.name, 0, sizeof r.name) != nullptr);
    // Text fields end with a NUL inside their field.
    if (r.kind == 0) require(r.payload[253] == 0);
    if (r.kind == 7) require(r.payload[501] == 0);
    if (r.kind == 8 || r.kind == 9) require(r.payload[502] == 0);
    if (r.kind == 10) require(r.payload[499] == 0);
    if (r.kind == 13) require(r.payload[257] == 0);
    if (r.kind == 3) require((r.payload[0] | (r.payload[1] << 8)) <= 10);
    log.push_back(awaited ? 'P' : 'p');
    log.append(reinterpret_cast<const char*>(&r), r.size);
  }
  void OnFirmwareKind(uint16_t part, uint16_t value) override {
    log.push_back('f');
    log.append(reinterpret_cast<const char*>(&part), 2);
    log.append(reinterpret_cast<const char*>(&value), 2);
  }
  std::string log;
};

void report(CMmPkt& codec, uint8_t kind, uint8_t count, uint8_t fill) {
  uint8_t r[64];
  std::memset(r, fill, sizeof r);
  r[0] = 0;
  r[1] = kind;
  r[2] = count;
  codec.OnReport(r, sizeof r);
}

// Leaves stale bytes in both buffers, then resets them with an unknown fragment kind.
void dirty(CMmPkt& codec) {
  for (int i = 0; i < 8; ++i) report(codec, 0x00, 61, 0xA5);
  for (int i = 0; i < 67; ++i) report(codec, 0x80, 61, 0x5A);
  report(codec, 0x42, 0, 0);
}

void feed(CMmPkt& codec, const uint8_t* data, size_t size) {
  size_t at = 0;
  for (; at + 64 <= size; at += 64) codec.OnReport(data + at, 64);
  if (at < size) {
    std::vector<uint8_t> tail(data + at, data + size);  // exactly its own length, for ASan
    codec.OnReport(tail.data(), tail.size());
  }
  if (size != 64 && size != 0) {
    std::vector<uint8_t> whole(data, data + size);
    codec.OnReport(whole.data(), whole.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckingNotify clean, stale;
  CMmPkt first(&clean), second(&stale);
  dirty(second);
  feed(first, data, size);
  feed(second, data, size);
  require(clean.log == stale.log);
  return 0;
}
