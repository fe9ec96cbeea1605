// A synchronous command's round trip through the handle, the HID transport and a simulated
// sensor that answers at once: the caller's wait for the answer is the part measured
// (goal: a median of 2 ms natively).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "devicelib/handle/CQm8Handle.h"
#include "devicelib/sim/SimHidPort.h"

namespace {

using namespace qm8_hid_library;

void SynchronousRoundTrip(benchmark::State& state) {
  SimScript script;
  std::string error;
  ParseSimScript("on \"calibration_screen_margin=?\" rsp main \"calibration_screen_margin=5\"\n", script, error);
  SimHidPort port;
  port.AddDevice(SimDeviceConfig{}, std::make_unique<SimSensor>(script, nullptr));
  CQm8Handle handle(port);
  if (!handle.Open(0x2200, 0x3100, 1, 0)) {
    state.SkipWithError("no simulated sensor");
    return;
  }
  for (auto _ : state) {
    if (handle.SendCommand("calibration_screen_margin=?", false, 1000) != 1) {
      state.SkipWithError("no answer");
      break;
    }
  }
  handle.Close();
}
BENCHMARK(SynchronousRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
