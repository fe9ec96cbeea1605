// Records reach the client operation of their kind with their fields, and a record whose
// size is too small for its fields gives no call (checked under ASan natively).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicelib/client/rules/PacketDispatch.h"

namespace qm8_hid_library {
namespace {

// Writes each call down as one line of text, so a test can compare the operation, its fields and
// the number of calls at once. Operations not overridden here keep their empty default and would
// leave no trace.
struct Recorder : ITPDPNotify {
  std::vector<std::string> calls;
  void Add(const std::string& s) { calls.push_back(s); }
  void OnMSG(const Qm8DeviceInfo*, uint16_t tick, const char* name, const char* text) override {
    Add("MSG " + std::to_string(tick) + " " + name + " " + text);
  }
  void OnOBJ(const Qm8DeviceInfo*, uint16_t, const char* name, int, const float* s, const float* e, int n) override {
    // Prints the last pair rather than the first, which shows that starts and ends were split at
    // the right place. It needs a count of at least 1.
    Add(std::string("OBJ ") + name + " " + std::to_string(n) + " " + std::to_string(s[n - 1]) + " " +
        std::to_string(e[n - 1]));
  }
  void OnOBC(const Qm8DeviceInfo*, uint16_t, const char*, int, const float* s, const float* e, int n) override {
    Add("OBC " + std::to_string(n) + " " + std::to_string(*s) + " " + std::to_string(*e));
  }
  void OnDTC(const Qm8DeviceInfo*, uint16_t, const char*, int, const int32_t* s, const int32_t* e, int n) override {
    Add("DTC " + std::to_string(n) + " " + std::to_string(s[0]) + " " + std::to_string(e[0]));
  }
  void OnIRD(const Qm8DeviceInfo*, uint16_t, const char*, int16_t l, int16_t o, const uint8_t* d, int16_t n) override {
    // The last data byte proves that the pointer and the length belong together.
    Add("IRD " + std::to_string(l) + " " + std::to_string(o) + " " + std::to_string(n) + " " + std::to_string(d[n - 1]));
  }
  void OnPRV(const Qm8DeviceInfo*, uint16_t, const char* name, int16_t h, int16_t r, const uint8_t*, int16_t w) override {
    Add(std::string("PRV ") + name + " " + std::to_string(h) + " " + std::to_string(r) + " " + std::to_string(w));
  }
  void OnCMD(const Qm8DeviceInfo*, uint16_t, const char*, int id, const char* text) override {
    Add("CMD " + std::to_string(id) + " " + text);
  }
  void OnRSP(const Qm8DeviceInfo* info, uint16_t, const char* name, int id, uint8_t final, const char* text) override {
    // The suffix appears only when a device info was passed, which shows that the pointer reaches
    // the client.
    Add(std::string("RSP ") + name + " " + std::to_string(id) + " " + std::to_string(final) + " " + text +
        (info ? " open" : ""));
  }
  void OnSTT(const Qm8DeviceInfo*, uint16_t, const char*, const char* text) override { Add(std::string("STT ") + text); }
  void OnDVC(const Qm8DeviceInfo*, uint16_t, const char*, const Qm80DevicePacket* p) override {
    Add("DVC " + std::to_string(p->MouseWheel) + " " + std::to_string(p->MousePosX));
  }
  void OnTPT(const Qm8DeviceInfo*, uint16_t, const char*, int16_t n, int16_t guess, const uint8_t* points) override {
    // Index 10 * n - 2 is the low byte of the last point's fifth field: byte 18 for two points.
    Add("TPT " + std::to_string(n) + " " + std::to_string(guess) + " " + std::to_string(points[10 * n - 2]));
  }
  void OnGST(const Qm8DeviceInfo*, uint16_t, const char*, uint8_t group, uint8_t type, uint16_t mask, uint16_t x,
             uint16_t y, uint16_t w, uint16_t h, uint32_t zoom, const char* message) override {
    float z;
    // The bits are copied into a float, the way a client has to read them.
    std::memcpy(&z, &zoom, 4);
    Add("GST " + std::to_string(group) + " " + std::to_string(type) + " " + std::to_string(mask) + " " +
        std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
        std::to_string(z) + " " + message);
  }
  void OnVER(const Qm8DeviceInfo*, uint16_t, const char*, const uint8_t* v) override {
    // The date starts behind four 16-bit fields and has no terminator, so its length of 11 is
    // given explicitly.
    Add("VER " + std::to_string(v[0]) + " " + std::string(reinterpret_cast<const char*>(v + 8), 11));
  }
};

// A record built field by field; size counts the head.
struct Record {
  // The packet gets a heap block of its own, which lets ASan notice a read past its end.
  Record(MmPacketKind kind, const char* name, uint16_t tick = 0) : packet(new MmPacket()) {
    packet->kind = kind;
    packet->tick = tick;
    // Copies no terminator when the name fills the field.
    std::strncpy(packet->name, name, sizeof(packet->name));
    // The size starts at the head alone; from there it doubles as the position at which the next
    // field is appended.
    packet->size = kMmHeadBytes;
  }
  // These helpers store the host's byte order, while the dispatcher reads 16-bit values low byte
  // first, so the tests expect a little-endian host.
  Record& U16(uint16_t v) { return Bytes(&v, 2); }
  Record& F32(float v) { return Bytes(&v, 4); }
  Record& I32(int32_t v) { return Bytes(&v, 4); }
  Record& Byte(uint8_t v) { return Bytes(&v, 1); }
  // Always appends the whole field: a shorter text is padded with zeros and a longer one is cut
  // without a terminator.
  Record& Text(const std::string& s, size_t field) {
    std::vector<uint8_t> bytes(field, 0);
    std::memcpy(bytes.data(), s.data(), std::min(s.size(), field));
    return Bytes(bytes.data(), field);
  }
  // Appends at the current end and moves the size along. The caller keeps the sum of all fields
  // within the payload. Returning the record allows chaining, also on a temporary, which lives
  // until the end of the full expression.
  Record& Bytes(const void* p, size_t n) {
    std::memcpy(packet->payload + (packet->size - kMmHeadBytes), p, n);
    packet->size = static_cast<uint16_t>(packet->size + n);
    return *this;
  }
  // Replaces the claimed size but leaves the stored bytes, so a record can claim less than it
  // holds.
  Record& Size(uint16_t size) {
    packet->size = size;
    return *this;
  }
  std::unique_ptr<MmPacket> packet;
};

// An empty result means that the dispatcher made no call.
std::vector<std::string> Dispatch(const Record& record, const Qm8DeviceInfo* info = nullptr) {
  Recorder recorder;
  DispatchPacket(*record.packet, info, recorder);
  return recorder.calls;
}

using Calls = std::vector<std::string>;

TEST(PacketDispatch, EachKindReachesItsOperationWithItsFields) {
  Qm8DeviceInfo info{};
  EXPECT_EQ(Dispatch(Record(kMmMsg, "CAL1", 7).Text("CAL_AXIS_OK:", 254)), Calls{"MSG 7 CAL1 CAL_AXIS_OK:"});
  Record obj(kMmObj, "OBJ2");
  // Eleven starts (1, 2.5 and nine zeros) come before eleven ends (3, 4.5 and nine zeros). With a
  // count of 2 the last pair is therefore 2.5 and 4.5.
  obj.U16(2).F32(1).F32(2.5f);
  for (int i = 0; i < 9; ++i) obj.F32(0);
  obj.F32(3).F32(4.5f);
  for (int i = 0; i < 9; ++i) obj.F32(0);
  EXPECT_EQ(Dispatch(obj), Calls{"OBJ OBJ2 2 2.500000 4.500000"});
  EXPECT_EQ(Dispatch(Record(kMmObc, "OBC").U16(3).F32(0.25f).F32(0.75f)), Calls{"OBC 3 0.250000 0.750000"});
  Record dtc(kMmDtc, "DTC");
  // One count, then ten starts and ten ends; the first of each block carries the value to look
  // for.
  dtc.U16(1).I32(100);
  for (int i = 0; i < 9; ++i) dtc.I32(0);
  dtc.I32(200);
  for (int i = 0; i < 9; ++i) dtc.I32(0);
  EXPECT_EQ(Dispatch(dtc), Calls{"DTC 1 100 200"});
  const uint8_t data[3] = {1, 0xAB, 0xFF};
  // Line length, offset and data length precede the bytes; the last of the three is 0xFF, printed
  // as 255.
  EXPECT_EQ(Dispatch(Record(kMmIrd, "IRD").U16(2048).U16(1000).U16(3).Bytes(data, 3)), Calls{"IRD 2048 1000 3 255"});
  // The row is signed: 0xFFFE must arrive as -2, a row on the other side of the middle.
  EXPECT_EQ(Dispatch(Record(kMmPrv, "PRV1-1").U16(5).U16(0xFFFE).U16(3).Bytes(data, 3)), Calls{"PRV PRV1-1 5 -2 3"});
  EXPECT_EQ(Dispatch(Record(kMmCmd, "CMD").U16(9).Text("touch_enable=1", 500)), Calls{"CMD 9 touch_enable=1"});
  EXPECT_EQ(Dispatch(Record(kMmRsp, "RSC").U16(4).Byte(0).Text("busy", 500), &info), Calls{"RSP RSC 4 0 busy open"});
  // An RSE record must arrive through the same operation as RSP, with its own name kept.
  EXPECT_EQ(Dispatch(Record(kMmRse, "RSE2-1").U16(5).Byte(1).Text("no cam", 500)), Calls{"RSP RSE2-1 5 1 no cam"});
  EXPECT_EQ(Dispatch(Record(kMmStt, "STT").Text("ready", 500)), Calls{"STT ready"});
  Qm80DevicePacket dvc{};
  dvc.MouseWheel = 0xFF;
  dvc.MousePosX = 300;
  EXPECT_EQ(Dispatch(Record(kMmDvc, "DVC").Bytes(&dvc, sizeof(dvc))), Calls{"DVC 255 300"});
  Record tpt(kMmTpt, "TPT");
  tpt.U16(2).U16(2);
  // Two points of five values each. The fifth value of the second is 7, which the recorder prints.
  for (uint16_t v : {100, 200, 10, 20, 2, 300, 400, 30, 40, 7}) tpt.U16(v);
  EXPECT_EQ(Dispatch(tpt), Calls{"TPT 2 2 7"});
  EXPECT_EQ(Dispatch(Record(kMmGst, "GST").Byte(1).Byte(0x81).U16(3).U16(10).U16(20).U16(30).U16(40).F32(1.5f).Text(
                "zoom", 242)),
            Calls{"GST 1 129 3 10 20 30 40 1.500000 zoom"});
  Record ver(kMmVer, "VER");
  // Four 16-bit fields, 11 characters and 8 more make 8 + 11 + 8 = 27 bytes, exactly the least the
  // dispatcher takes.
  ver.U16(7).U16(3).U16(4).U16(0x3100).Bytes("Dec 16 2026", 11).Bytes("21:59:00", 8);
  EXPECT_EQ(Dispatch(ver), Calls{"VER 7 Dec 16 2026"});
}

// Most records here fall short of a fixed size or of a length they state themselves. The
// full-length name and the cut text are the opposite case: they must still give a call, with the
// text ending where the record does.
TEST(PacketDispatch, ARecordTooShortForItsFieldsGivesNoCall) {
  const uint8_t data[3] = {1, 2, 3};
  // Data length past the record's end.
  EXPECT_TRUE(Dispatch(Record(kMmIrd, "IRD").U16(2048).U16(0).U16(4).Bytes(data, 3)).empty());
  // Points past the record's end.
  Record tpt(kMmTpt, "TPT");
  // The first value is the guessed object count and the second the point count. Two points need 20
  // bytes, but the five values below supply only 10.
  tpt.U16(1).U16(2);
  for (int i = 0; i < 5; ++i) tpt.U16(1);
  EXPECT_TRUE(Dispatch(tpt).empty());
  EXPECT_TRUE(Dispatch(Record(kMmDvc, "DVC").Bytes(data, 3)).empty());
  EXPECT_TRUE(Dispatch(Record(kMmVer, "VER").Bytes(data, 3)).empty());
  // Holds 2 + 4 = 6 bytes of the 90 that an object record needs, although its count of 1 asks for
  // a single pair.
  EXPECT_TRUE(Dispatch(Record(kMmObj, "OBJ").U16(1).F32(1)).empty());
  // A text without a terminator in its field ends at the record's end.
  EXPECT_EQ(Dispatch(Record(kMmStt, "STT").Bytes("abcdef", 6).Size(kMmHeadBytes + 3)), Calls{"STT abc"});
  // A full name of eight characters stays within its field.
  Record named(kMmMsg, "");
  // Written directly so that all eight bytes are letters and no terminator is left in the field.
  std::memcpy(named.packet->name, "ABCDEFGH", 8);
  named.Text("x", 254);
  EXPECT_EQ(Dispatch(named), Calls{"MSG 0 ABCDEFGH x"});
  // An unknown kind.
  EXPECT_TRUE(Dispatch(Record(static_cast<MmPacketKind>(99), "X")).empty());
}

TEST(PacketDispatch, AnObjectCountAboveTheRecordsElevenPairsIsCut) {
  Record obj(kMmObj, "OBJ");
  obj.U16(40);
  // The starts become 0 to 10 and the ends 11 to 21. A count of 40 cut to 11 therefore gives 10
  // and 21 as the last pair.
  for (int i = 0; i < 22; ++i) obj.F32(static_cast<float>(i));
  EXPECT_EQ(Dispatch(obj), Calls{"OBJ OBJ 11 10.000000 21.000000"});
}

}  // namespace
}  // namespace qm8_hid_library
