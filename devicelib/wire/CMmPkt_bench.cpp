// The codec's throughput on the two streams the sensor sends most: short TPT packets of two
// points (one report each, items = reports) and 640-byte PRV picture rows (a head report
// and eleven data reports, bytes = report bytes).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "devicelib/wire/CMmPkt.h"
#include "devicelib/wire/Crc16.h"

namespace {

using qm8_hid_library::CMmPkt;
using qm8_hid_library::MmPacket;

class SinkNotify : public CMmPkt::IMmPktNotify {
 public:
  bool IsAwaited(uint8_t) override { return false; }
  void OnAnswered(uint8_t) override {}
  void OnPacketWord(uint16_t) override {}
  void OnPacket(const MmPacket& record, bool) override { bytes += record.size; }
  void OnFirmwareKind(uint16_t, uint16_t) override {}
  uint64_t bytes = 0;
};

using Report = std::vector<uint8_t>;

// Cuts a packet into pieces of at most 61 bytes, which is what a 64-byte report holds behind its
// id, kind and count. Only the piece that reaches the end of the packet gets the last kind, so 640
// bytes become ten full reports and one of 30.
void addReports(std::vector<Report>& out, const std::vector<uint8_t>& packet, uint8_t more, uint8_t last) {
  for (size_t at = 0; at < packet.size(); at += 61) {
    const size_t take = packet.size() - at < 61 ? packet.size() - at : 61;
    Report r(64, 0);
    r[1] = at + take == packet.size() ? last : more;
    r[2] = static_cast<uint8_t>(take);
    std::memcpy(r.data() + 3, packet.data() + at, take);
    out.push_back(r);
  }
}

void BM_ShortTouchPackets(benchmark::State& state) {
  std::vector<uint8_t> tpt = {0x00, 0x13, 1, 0, 2, 0, 1, 0};
  for (int point = 0; point < 2; ++point) {
    const uint8_t p[10] = {10, 0, 20, 0, 3, 0, 4, 0, 2, 0};
    tpt.insert(tpt.end(), p, p + 10);
  }
  // Crc16Append writes two bytes behind the given length and does not grow the vector, so the room
  // is made first: 8 + 2 * 10 + 2 = 30 bytes, which fit one report.
  tpt.resize(tpt.size() + 2);
  qm8_hid_library::Crc16Append(tpt.data(), tpt.size() - 2);
  std::vector<Report> reports;
  addReports(reports, tpt, 0, 1);
  SinkNotify notify;
  CMmPkt codec(&notify);
  for (auto _ : state) codec.OnReport(reports[0].data(), 64);
  benchmark::DoNotOptimize(notify.bytes);
  // Each packet must give one record of 38 bytes, 14 of head and 24 of payload; a codec that
  // dropped packets would otherwise look fast.
  if (notify.bytes != static_cast<uint64_t>(state.iterations()) * 38) state.SkipWithError("lost packets");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortTouchPackets);

void BM_PictureRows(benchmark::State& state) {
  const size_t width = 640;
  std::vector<uint8_t> head = {
      0x05, 0x28, 0, 0, static_cast<uint8_t>(width & 0xFF), static_cast<uint8_t>(width >> 8), 0xE0, 0x01, 0, 0, 0, 0};
  // The CRC covers the ten head bytes and goes into the two zeros that end the list.
  qm8_hid_library::Crc16Append(head.data(), 10);
  std::vector<uint8_t> pixels(width);
  for (size_t i = 0; i < width; ++i) pixels[i] = static_cast<uint8_t>(i);
  std::vector<Report> reports;
  addReports(reports, head, 0x80, 0x81);
  // The pixels are split apart from the head, so each block ends with its own 0x81 report; the
  // data block carries no CRC.
  addReports(reports, pixels, 0x80, 0x81);
  SinkNotify notify;
  CMmPkt codec(&notify);
  for (auto _ : state) {
    for (const Report& r : reports) codec.OnReport(r.data(), r.size());
  }
  benchmark::DoNotOptimize(notify.bytes);
  // A row's record is the pixels plus 20 bytes: 14 of record head and 6 of fields ahead of the
  // pixels.
  if (notify.bytes != static_cast<uint64_t>(state.iterations()) * (width + 20)) state.SkipWithError("lost rows");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reports.size() * 64));
  state.counters["reports_per_row"] = static_cast<double>(reports.size());
}
BENCHMARK(BM_PictureRows);

}  // namespace
