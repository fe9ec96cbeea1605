// Report streams from the sensor all the way to the plain interface's callbacks: the
// codec reassembles and decodes them, the dispatch hands each record to the callback
// sink, and every callback reads all it is given (ASan catches a read past it). The
// first byte chooses the coordinate mode and the preview camera.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devicelib/client/rules/PacketDispatch.h"
#include "devicelib/exports/rules/Qm80CallbackSink.h"
#include "devicelib/wire/CMmPkt.h"

namespace {

using namespace qm8_hid_library;

// Volatile, so the compiler can't drop the reads whose sum ends up here.
volatile uint32_t g_sink;

void Touch(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += p[i];
  g_sink = g_sink + sum;
}

// The + 1 reads the terminator too, so a string that lacks one runs past its buffer under ASan. A
// null is skipped.
void Text(const char* text) {
  if (text) Touch(text, std::strlen(text) + 1);
}

// Lambdas without captures convert to the table's plain function pointers. Open, Close,
// FirmwareDownload and user stay null. An abort in a callback is how a broken promise of the
// interface becomes a fuzzer finding.
Qm80DeviceCallbacks Table() {
  Qm80DeviceCallbacks t{};
  t.MSG = [](const Qm80DeviceInfo*, uint16_t, const char* name, const char* text, void*) {
    Text(name);
    Text(text);
  };
  t.RSP = [](const Qm80DeviceInfo*, uint16_t, const char* name, int, uint8_t, const char* text, void*) {
    Text(name);
    Text(text);
  };
  t.CMD = [](const Qm80DeviceInfo*, uint16_t, const char* name, int, const char* text, void*) {
    Text(name);
    Text(text);
  };
  t.TPT = [](const Qm80DeviceInfo*, uint16_t, int, const Qm80TouchPointList* list, void*) {
    // Points are packed, 20 bytes each, so a count of 3 reads 60 bytes.
    Touch(list->points, list->count * sizeof(Qm80TouchPoint));
  };
  t.PRV = [](const Qm80DeviceInfo*, uint16_t, const char* name, int width, int height, uint16_t, const uint32_t* pixels,
             void*) {
    // Widened to 64 bits before multiplying: 65536 by 65536 would overflow an int and could slip
    // under the limit.
    if (width <= 0 || height <= 0 || int64_t{width} * height > PreviewRows::kMaxPixels) std::abort();
    Text(name);
    Touch(pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  };
  t.IRD = t.ITD = [](const Qm80DeviceInfo*, uint16_t, const char* name, uint8_t camera, uint16_t length,
                     const uint8_t* line, void*) {
    if (camera > 1 || length == 0 || length > LineAssembler::kMaxLine) std::abort();
    Text(name);
    Touch(line, length);
  };
  t.DTC = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t, const Qm80RangeI* r, uint16_t n, void*) {
    Touch(r, n * sizeof(*r));
  };
  t.OBJ = t.OBC = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t, const Qm80RangeF* r, uint16_t n, void*) {
    Touch(r, n * sizeof(*r));
  };
  t.GST = [](const Qm80DeviceInfo*, uint16_t, const Qm80GestureRecord* g, void*) {
    // memchr is bounded by the 100-byte field, so a missing terminator is caught without reading
    // beyond it.
    if (std::memchr(g->Message, 0, sizeof(g->Message)) == nullptr) std::abort();
    Touch(g, sizeof(*g));
  };
  t.VER = [](const Qm80DeviceInfo*, uint16_t, const char* name, const Qm80VersionRecord* v, void*) {
    Text(name);
    Touch(v, sizeof(*v));
  };
  return t;
}

class Sink : public Qm80CallbackSink {
 public:
  using Qm80CallbackSink::Qm80CallbackSink;

 protected:
  // A constant area makes the coordinates depend on the input alone, not on the monitors of the
  // machine running it.
  ScreenArea TargetArea() const override { return ScreenArea{1920, 0, 1920, 1080}; }
};

// Joins the codec to the sink: each record the codec completes goes straight to DispatchPacket. No
// packet id is ever awaited, as nothing is sent here. It keeps only a reference, so the notify
// object must outlive it.
class Dispatch : public CMmPkt::IMmPktNotify {
 public:
  explicit Dispatch(ITPDPNotify& notify) : notify_(notify) {}
  bool IsAwaited(uint8_t) override { return false; }
  void OnAnswered(uint8_t) override {}
  void OnPacketWord(uint16_t) override {}
  void OnPacket(const MmPacket& record, bool) override { DispatchPacket(record, nullptr, notify_); }
  void OnFirmwareKind(uint16_t, uint16_t) override {}

 private:
  ITPDPNotify& notify_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Qm80DeviceCallbacks table = Table();
  VectorPreviewPixels pixels;
  // The table and pixels are declared before the sink that is given their addresses, so they are
  // destroyed after it.
  Sink sink(&table, pixels);
  sink.SetCoordinate((data[0] & 1) ? ScreenCoordinate : NormalizedDeviceCoordinate);
  // Bit 0 is the coordinate mode, bits 1 and 2 the camera, 0 to 3: a first byte of 5 gives screen
  // coordinates and camera 2.
  sink.SetPreviewCamera((data[0] >> 1) & 3);
  Dispatch dispatch(sink);
  CMmPkt codec(&dispatch);
  ++data;
  --size;
  // Only whole 64-byte reports are fed: 130 input bytes make two, and the last byte is ignored.
  // One codec serves them all, so a record can span reports.
  for (size_t at = 0; at + 64 <= size; at += 64) {
    std::vector<uint8_t> report(data + at, data + at + 64);  // exactly its length, for ASan
    codec.OnReport(report.data(), report.size());
  }
  return 0;
}
