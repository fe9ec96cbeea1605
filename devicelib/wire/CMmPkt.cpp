/*
 * Puts fixed-size device reports back together into packets and turns these into records for
 * m_notify; it also builds the command packets for the other direction. OnReport collects short
 * and long packets in separate buffers, so the two kinds may interleave. A finished packet passes
 * its CRC or length check, then Decode picks the layout by the low 12 bits of its first word. Fill
 * counts and the long packet's state last from one report to the next, so reports must arrive in
 * order, and Reset drops whatever is half collected.
 */
#include "devicelib/wire/CMmPkt.h"

#include <atomic>
#include <cstring>

#include "devicelib/wire/Crc16.h"
#include "devicelib/wire/ReportWriter.h"

namespace qm8_hid_library {
namespace {

// One count for all objects, raised by short packets only. Relaxed order is enough because no
// other data depends on it.
std::atomic<uint32_t> g_badCrcCount{0};

// In these four kinds, bit 0x80 selects the long buffer and bit 0x01 marks the last fragment.
constexpr uint8_t kShortFragment = 0x00;
constexpr uint8_t kShortLast = 0x01;
constexpr uint8_t kLongFragment = 0x80;
constexpr uint8_t kLongLast = 0x81;
constexpr uint16_t kUncheckedWord = 0x1302;  // the firmware sends this one without a valid CRC
// Set in the first word when a separate data block follows the head, as in 0x801.
constexpr uint16_t kDataPacketBit = 0x800;

// Longer text is cut at these limits, not refused.
constexpr size_t kMsgTextMax = 253;
constexpr size_t kTextMax = 499;
constexpr size_t kGstTextMax = 241;

// Low byte first and byte by byte, so p needs no alignment: 02 13 reads as 0x1302.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

size_t minSize(size_t a, size_t b) { return a < b ? a : b; }

// Starts a record: head filled, payload zeroed up to its size, name = tag plus the part
// suffix ("1" or "2" for the cameras, then "-1" for their sub-cameras).
void begin(MmPacket& record, uint16_t kind, uint16_t tick, const char* tag, size_t tagMax, uint16_t word, bool suffix,
           uint16_t size) {
  record.kind = kind;
  record.tick = tick;
  std::memset(record.name, 0, sizeof record.name);
  for (size_t i = 0; i < tagMax && tag[i] != '\0'; ++i) record.name[i] = tag[i];
  record.size = size;
  // size must be at least kMmHeadBytes, or the subtraction would wrap. The zeros also fill
  // whatever a decoder leaves unwritten.
  std::memset(record.payload, 0, size - kMmHeadBytes);
  if (!suffix) return;
  // The top four bits name the part: a word of 0xA805 gives 0xA, so "PRV" becomes "PRV1-1". Other
  // values add nothing.
  const unsigned part = word >> 12;
  const char* text = nullptr;
  if (part == 0x2)
    text = "1";
  else if (part == 0x4)
    text = "2";
  else if (part == 0xA)
    text = "1-1";
  else if (part == 0xC)
    text = "2-1";
  if (text == nullptr) return;
  // The search begins at 1, so an empty tag keeps its zero in front and the name still reads as
  // empty.
  size_t at = 1;
  while (at < 4 && record.name[at] != '\0') ++at;
  for (; *text != '\0'; ++text) record.name[at++] = *text;
  record.name[at] = '\0';
}

}  // namespace

uint32_t CMmPkt::BadCrcCount() { return g_badCrcCount.load(std::memory_order_relaxed); }

// The result points into this object and lasts until the next call. The length field leaves out
// the closing zero, but the CRC covers it: 3 characters give 12 bytes before the CRC. Null text is
// accepted only with length 0; a refused call returns null and a length of 0.
const uint8_t* CMmPkt::BuildCommand(const char* text, size_t length, uint8_t packetId, size_t* packetLength) {
  if (packetLength != nullptr) *packetLength = 0;
  if (length > kCommandTextMax || (text == nullptr && length != 0)) return nullptr;
  uint8_t* p = m_command;
  put16(p, 0x1007);
  put16(p + 2, 0);
  p[4] = 0;
  p[5] = packetId;
  put16(p + 6, static_cast<uint16_t>(length));
  if (length != 0) std::memcpy(p + 8, text, length);
  p[8 + length] = 0;
  const size_t total = Crc16Append(p, 9 + length);
  if (packetLength != nullptr) *packetLength = total;
  return p;
}

// All three go together: a data length left over would make the next head pass for a data block.
void CMmPkt::ResetLong() {
  m_longFill = 0;
  m_expectedData = 0;
  m_dataBase = 0;
}

void CMmPkt::Reset() {
  m_shortFill = 0;
  ResetLong();
}

// Byte 1 is the fragment kind, byte 2 the number of data bytes, and the data begin at byte 3.
// Reports of another size are ignored and leave the collected bytes alone.
void CMmPkt::OnReport(const uint8_t* report, size_t length) {
  if (report == nullptr || length != kReportBytes) return;
  const uint8_t kind = report[1];
  const size_t count = report[2];
  const uint8_t* data = report + 3;
  if (kind == kShortFragment || kind == kShortLast) {
    // A count beyond the report's data is a broken report, not a reason to read on.
    if (count > kReportPayloadBytes || m_shortFill + count >= kShortBytes) {
      m_shortFill = 0;
      return;
    }
    std::memcpy(m_short + m_shortFill, data, count);
    m_shortFill = static_cast<uint16_t>(m_shortFill + count);
    if (kind == kShortLast) OnShortComplete();
  } else if (kind == kLongFragment || kind == kLongLast) {
    // Unlike the short buffer, this one may be filled to its last byte.
    if (count > kReportPayloadBytes || m_longFill + count > kLongBytes) {
      ResetLong();
      return;
    }
    std::memcpy(m_long + m_longFill, data, count);
    m_longFill = static_cast<uint16_t>(m_longFill + count);
    if (kind == kLongLast) OnLongComplete();
  } else {
    // An unknown kind breaks the sequence, so both half-built packets are dropped.
    m_shortFill = 0;
    ResetLong();
  }
}

void CMmPkt::OnShortComplete() {
  const size_t fill = m_shortFill;
  // Cleared before any return, so the next packet starts at 0 whatever becomes of this one.
  m_shortFill = 0;
  if (fill < 2) return;
  const uint16_t word = u16(m_short);
  if (word != kUncheckedWord && !Crc16Good(m_short, fill)) {
    g_badCrcCount.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (fill < 6) return;  // no room for word, tick and CRC
  const size_t length = fill - 2;
  const uint16_t type = word & 0xFFF;
  if (type >= 0x007 && type <= 0x00A) {
    const uint8_t id = m_short[5];
    // Asked before decoding, so that the record can carry the answer. OnAnswered follows only
    // after the record was delivered, and it comes even if Decode refused the packet.
    const bool awaited = m_notify != nullptr && m_notify->IsAwaited(id);
    Decode(m_short, length, 0, awaited);
    // m_notify is tested again in case the callback inside Decode changed it.
    if (awaited && m_notify != nullptr) m_notify->OnAnswered(id);
  } else {
    Decode(m_short, length, 0, false);
    if (m_notify != nullptr) m_notify->OnPacketWord(word);
  }
}

// Runs once for a plain packet but twice for one with a data block: first for the head, which
// stays in the buffer, then for the block collected behind it.
void CMmPkt::OnLongComplete() {
  const size_t fill = m_longFill;
  if (m_expectedData != 0) {
    // The data block has no CRC of its own: it must have exactly the announced length.
    if (fill - m_dataBase == m_expectedData) Decode(m_long, fill, m_dataBase, false);
    ResetLong();
    return;
  }
  if (fill < 6 || !Crc16Good(m_long, fill)) {
    ResetLong();
    return;
  }
  const uint16_t word = u16(m_long);
  if ((word & kDataPacketBit) == 0) {
    Decode(m_long, fill - 2, 0, false);
    ResetLong();
    return;
  }
  const uint16_t announced = fill - 2 >= 6 ? u16(m_long + 4) : 0;
  if (announced == 0) {  // no data block would ever complete it
    ResetLong();
    return;
  }
  m_expectedData = announced;
  // Dropping the CRC lets the block start right behind the head. A head of 28 bytes with its CRC
  // leaves 26, so the data begin at offset 26.
  m_longFill = static_cast<uint16_t>(fill - 2);
  m_dataBase = m_longFill;
}

// length no longer includes a CRC. A dataBase other than 0 means a head with its data block behind
// it.
void CMmPkt::Decode(const uint8_t* p, size_t length, size_t dataBase, bool awaited) {
  if (m_notify == nullptr || length < 4) return;
  const uint16_t word = u16(p);
  const uint16_t type = word & 0xFFF;
  const uint16_t tick = u16(p + 2);
  if (dataBase != 0) {
    if (type == 0x801 || type == 0x802)
      DecodeLineData(p, dataBase, length, type);
    else if (type == 0x805)
      DecodePictureRow(p, dataBase, length);
    return;
  }
  MmPacket record;
  uint8_t* out = record.payload;
  // Every declared length must fit in the bytes present: the buffers behind them hold
  // stale bytes of earlier packets.
  switch (type) {
    case 0x000: {  // VER
      if (length < 31) return;
      begin(record, kMmVer, tick, "VER", 3, word, true, 41);
      std::memcpy(out, p + 4, 27);
      break;
    }
    case 0x003: {  // OBJ
      if (length < 8) return;
      const uint16_t c = u16(p + 4);
      if (8 + 8 * size_t{c} > length) return;
      begin(record, kMmObj, tick, "OBJ", 3, word, true, 104);
      // The count stays as declared, even though at most 11 entries are copied.
      put16(out, c);
      for (size_t j = 0; j < minSize(c, 11); ++j) {
        // Each 8-byte entry is split over two arrays: entry 1 goes to offsets 6 and 50.
        std::memcpy(out + 2 + 4 * j, p + 8 + 8 * j, 4);
        std::memcpy(out + 46 + 4 * j, p + 12 + 8 * j, 4);
      }
      break;
    }
    case 0x006: {  // MSG
      if (length < 10) return;
      const uint16_t n = u16(p + 8);
      if (10 + size_t{n} > length) return;
      // The name comes from the packet itself, up to four characters.
      begin(record, kMmMsg, tick, reinterpret_cast<const char*>(p + 4), 4, word, true, 268);
      std::memcpy(out, p + 10, minSize(n, kMsgTextMax));
      break;
    }
    case 0x007: {  // CMD
      if (length < 8) return;
      const uint16_t n = u16(p + 6);
      if (8 + size_t{n} > length) return;
      begin(record, kMmCmd, tick, "CMD", 3, word, true, 516);
      put16(out, p[5]);
      std::memcpy(out + 2, p + 8, minSize(n, kTextMax));
      break;
    }
    case 0x008:
    case 0x009:
    case 0x00A: {  // RSP, RSC, RSE
      if (length < 8 || p[4] != 0) return;
      const uint16_t n = u16(p + 6);
      if (8 + size_t{n} > length) return;
      const bool rse = type == 0x00A;
      begin(record, rse ? kMmRse : kMmRsp, tick,
            type == 0x008   ? "RSP"
            : type == 0x009 ? "RSC"
                            : "RSE",
            3, word, true, 517);
      put16(out, p[5]);
      // 0 only for type 0x009; the other two types set 1.
      out[2] = type == 0x009 ? 0 : 1;
      const size_t take = minSize(n, kTextMax);
      if (rse) {
        std::memcpy(out + 3, p + 8, take);
      } else {
        // Stops at the first zero byte, while the branch above copies zeros along with the rest.
        for (size_t i = 0; i < take && p[8 + i] != 0; ++i) out[3 + i] = p[8 + i];
      }
      break;
    }
    case 0x00C: {  // STT
      if (length < 8) return;
      const uint16_t n = u16(p + 6);
      if (8 + size_t{n} > length) return;
      begin(record, kMmStt, tick, "STT", 3, word, true, 514);
      std::memcpy(out, p + 8, minSize(n, kTextMax));
      break;
    }
    case 0x104:
      // Makes no record: only the part bits and the tick are passed on.
      m_notify->OnFirmwareKind(static_cast<uint16_t>(word & 0xF000), tick);
      return;
    case 0x105:
      begin(record, kMmVer, tick, "VER", 3, word, true, 41);
      // This type has no version data, so the payload stays zero except for the tick.
      put16(out + 6, tick);
      break;
    case 0x300: {  // TPT
      if (length < 8) return;
      const uint16_t c = u16(p + 4);
      if (8 + 10 * size_t{c} > length) return;
      const size_t size = 18 + 10 * size_t{c};
      // The size grows with the count, 68 bytes for 5 contacts, so it must be held against the
      // record's limit.
      if (size > kMmPacketBytes) return;
      begin(record, kMmTpt, tick, "TPT", 3, word, false, static_cast<uint16_t>(size));
      // The record holds these two words in the opposite order from the packet.
      put16(out, u16(p + 6));
      put16(out + 2, c);
      std::memcpy(out + 4, p + 8, 10 * size_t{c});
      break;
    }
    case 0x301: {  // GST
      if (length < 26) return;
      const uint16_t n = u16(p + 24);
      if (26 + size_t{n} > length) return;
      begin(record, kMmGst, tick, "GST", 3, word, false, 272);
      std::memcpy(out, p + 4, 12);
      // Packet bytes 16 to 19 are left out, so the two copied pieces become neighbours.
      std::memcpy(out + 12, p + 20, 4);
      std::memcpy(out + 16, p + 26, minSize(n, kGstTextMax));
      break;
    }
    case 0x302: {  // DVC
      if (length < 28) return;
      begin(record, kMmDvc, tick, "DVC", 3, word, false, 38);
      std::memcpy(out, p + 4, sizeof(Qm80DevicePacket));
      break;
    }
    default:
      return;
  }
  m_notify->OnPacket(record, awaited);
}

// One packet gives three records in a fixed order: the line data, then OBC, then DTC. m_notify is
// tested before each, as the callback before it may have changed it.
void CMmPkt::DecodeLineData(const uint8_t* p, size_t head, size_t length, uint16_t type) {
  // The ranges must all be in the head, and there are at most 10; the data start where
  // reassembly put them, whatever the range count says.
  if (head < 20) return;
  const uint16_t word = u16(p);
  const uint16_t tick = u16(p + 2);
  const uint16_t r = u16(p + 10);
  if (r > 10 || 20 + 4 * size_t{r} > head) return;
  const size_t d = length - head;
  MmPacket record;
  uint8_t* out = record.payload;
  if (m_notify == nullptr) return;
  const bool ird = type == 0x801;
  begin(record, ird ? kMmIrd : kMmItd, tick, ird ? "IRD" : "ITD", 3, word, true, static_cast<uint16_t>(20 + d));
  put16(out, u16(p + 6));
  put16(out + 2, u16(p + 8));
  put16(out + 4, static_cast<uint16_t>(d));
  std::memcpy(out + 6, p + head, d);
  m_notify->OnPacket(record, false);

  if (m_notify == nullptr) return;
  begin(record, kMmObc, tick, "OBC", 3, word, true, 24);
  put16(out, r);
  std::memcpy(out + 2, p + 12, 8);
  m_notify->OnPacket(record, false);

  if (m_notify == nullptr) return;
  begin(record, kMmDtc, tick, "DTC", 3, word, true, 96);
  put16(out, r);
  // Each pair is split over two arrays of ten 4-byte slots, at 2 and at 42. Only the low half of a
  // slot is written; the upper half keeps its zeros.
  for (size_t j = 0; j < r; ++j) {
    put16(out + 2 + 4 * j, u16(p + 20 + 4 * j));
    put16(out + 42 + 4 * j, u16(p + 22 + 4 * j));
  }
  m_notify->OnPacket(record, false);
}

// Each packet becomes one record at once; nothing is gathered into a picture here.
void CMmPkt::DecodePictureRow(const uint8_t* p, size_t head, size_t length) {
  if (head < 10 || m_notify == nullptr) return;
  const size_t d = length - head;
  MmPacket record;
  uint8_t* out = record.payload;
  begin(record, kMmPrv, u16(p + 2), "PRV", 3, u16(p), true, static_cast<uint16_t>(d + 20));
  put16(out, u16(p + 6));
  put16(out + 2, u16(p + 8));
  put16(out + 4, static_cast<uint16_t>(d));
  std::memcpy(out + 6, p + head, d);
  m_notify->OnPacket(record, false);
}

}  // namespace qm8_hid_library
