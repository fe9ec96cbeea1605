/*
 * Turns a raw record into one typed client call. The record's size, less the head, gives the
 * payload bytes that may be read; each kind checks its fixed fields against that before decoding
 * them, and texts are copied out with a terminator. Names, texts and decoded arrays live in locals
 * or temporaries, and image and point data stay in the record, so a client that needs them after
 * its call must copy them.
 */
#include "devicelib/client/rules/PacketDispatch.h"

#include <algorithm>
#include <cstring>

namespace qm8_hid_library {

namespace {

constexpr size_t kObjPairs = 11;
constexpr size_t kDtcPairs = 10;

// The payload bytes the record's size says are present.
size_t Present(const MmPacket& record) {
  // The claimed size is capped at the structure's own, and one smaller than the head gives 0
  // instead of wrapping round.
  const size_t size = std::min<size_t>(record.size, sizeof(MmPacket));
  return size > kMmHeadBytes ? size - kMmHeadBytes : 0;
}

// Assembles the value low byte first, so it needs neither alignment nor a certain host byte order.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A text field of at most `field` bytes at `at`, cut at the record's end and terminated.
class Text {
 public:
  Text(const MmPacket& record, size_t at, size_t field) {
    const size_t present = Present(record);
    // A field that starts at or behind the record's end takes nothing and becomes an empty text;
    // the test also keeps the subtraction from wrapping.
    const size_t take = at < present ? std::min(field, present - at) : 0;
    size_t n = 0;
    // Stops at the first zero byte, the field's or record's end, or one short of the buffer, which
    // leaves room for the terminator.
    while (n < take && n < sizeof(buffer_) - 1 && record.payload[at + n] != 0) {
      buffer_[n] = static_cast<char>(record.payload[at + n]);
      ++n;
    }
    buffer_[n] = 0;
  }
  const char* c_str() const { return buffer_; }

 private:
  char buffer_[512];
};

}  // namespace

void DispatchPacket(const MmPacket& record, const Qm8DeviceInfo* info, ITPDPNotify& notify) {
  char name[sizeof(record.name) + 1];
  std::memcpy(name, record.name, sizeof(record.name));
  // A name that fills its field has no terminator of its own, hence the extra byte.
  name[sizeof(record.name)] = 0;
  const uint8_t* p = record.payload;
  const size_t present = Present(record);
  const uint16_t tick = record.tick;
  switch (record.kind) {
    case kMmMsg:
      notify.OnMSG(info, tick, name, Text(record, 0, 254).c_str());
      break;
    case kMmObj: {
      // All eleven pairs must be present whatever the count says: 2 + 8 * 11 = 90 bytes. The
      // starts come first as one block, then the ends.
      if (present < 2 + 8 * kObjPairs) return;
      float start[kObjPairs], end[kObjPairs];
      std::memcpy(start, p + 2, sizeof(start));
      std::memcpy(end, p + 2 + sizeof(start), sizeof(end));
      // The count is as sent; the record holds at most eleven pairs.
      notify.OnOBJ(info, tick, name, 0, start, end, std::min<int>(U16(p), kObjPairs));
      break;
    }
    case kMmObc: {
      if (present < 10) return;
      float start, end;
      std::memcpy(&start, p + 2, 4);
      std::memcpy(&end, p + 6, 4);
      notify.OnOBC(info, tick, name, 0, &start, &end, U16(p));
      break;
    }
    case kMmDtc: {
      // Same layout with ten pairs of integers, so 2 + 8 * 10 = 82 bytes.
      if (present < 2 + 8 * kDtcPairs) return;
      int32_t start[kDtcPairs], end[kDtcPairs];
      std::memcpy(start, p + 2, sizeof(start));
      std::memcpy(end, p + 2 + sizeof(start), sizeof(end));
      notify.OnDTC(info, tick, name, 0, start, end, std::min<int>(U16(p), kDtcPairs));
      break;
    }
    case kMmIrd:
    case kMmItd:
    case kMmPrv: {
      if (present < 6) return;
      const uint16_t d = U16(p + 4);
      // The check above guarantees at least 6 bytes, so this subtraction cannot wrap.
      if (size_t{d} > present - 6) return;
      const int16_t a = static_cast<int16_t>(U16(p));
      const int16_t b = static_cast<int16_t>(U16(p + 2));
      const int16_t n = static_cast<int16_t>(d);
      if (record.kind == kMmIrd)
        notify.OnIRD(info, tick, name, a, b, p + 6, n);
      else if (record.kind == kMmItd)
        notify.OnITD(info, tick, name, a, b, p + 6, n);
      else
        notify.OnPRV(info, tick, name, a, b, p + 6, n);
      break;
    }
    case kMmCmd:
      if (present < 2) return;
      notify.OnCMD(info, tick, name, U16(p), Text(record, 2, 500).c_str());
      break;
    case kMmRsp:
    // Both kinds share one operation; the client can tell them apart by the record's name.
    case kMmRse:
      if (present < 3) return;
      notify.OnRSP(info, tick, name, U16(p), p[2], Text(record, 3, 500).c_str());
      break;
    case kMmStt:
      notify.OnSTT(info, tick, name, Text(record, 0, 500).c_str());
      break;
    case kMmDvc: {
      if (present < sizeof(Qm80DevicePacket)) return;
      Qm80DevicePacket packet;
      std::memcpy(&packet, p, sizeof(packet));
      notify.OnDVC(info, tick, name, &packet);
      break;
    }
    case kMmTpt: {
      if (present < 4) return;
      const uint16_t count = U16(p + 2);
      // Each point takes 10 bytes, so two points need 24 with the 4 before them. A count above
      // 0x7FFF would turn negative in the int16_t handed on.
      if (10 * size_t{count} > present - 4 || count > 0x7FFF) return;
      notify.OnTPT(info, tick, name, static_cast<int16_t>(count), static_cast<int16_t>(U16(p)), p + 4);
      break;
    }
    case kMmGst: {
      if (present < 16) return;
      // The zoom travels as raw bits; turning them into a float is left to the client.
      uint32_t zoom;
      std::memcpy(&zoom, p + 12, 4);
      notify.OnGST(info, tick, name, p[0], p[1], U16(p + 2), U16(p + 4), U16(p + 6), U16(p + 8), U16(p + 10), zoom,
                   Text(record, 16, 242).c_str());
      break;
    }
    case kMmVer:
      if (present < 27) return;
      notify.OnVER(info, tick, name, p);
      break;
    default:
      break;
  }
}

}  // namespace qm8_hid_library
