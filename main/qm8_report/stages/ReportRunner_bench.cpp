// A whole report run against a sensor that answers at once (four cameras, an item per
// list), as the window would run it: each run's time is its waits on the window's timer
// (the detection stage's fixed 4 + 4 s) plus the measured processing between them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "main/qm8_report/stages/ReportStagesTestSupport.h"

namespace main::qm8_report {
namespace {

void BM_InstantSensorFullRun(benchmark::State& state) {
  int64_t waitsMs = 0;
  for (auto _ : state) {
    testsupport::ScriptedDevice device;
    testsupport::Host host;
    testsupport::Pictures pictures;
    qm8::IQm80Notify owner;  // the head before the run
    device.sink = &owner;
    ReportRunner runner(&host, &device, &pictures);
    const auto start = std::chrono::steady_clock::now();
    runner.OnSaveSensorState();
    waitsMs = testsupport::runToEnd(runner, device, host);
    const std::chrono::duration<double> work = std::chrono::steady_clock::now() - start;
    runner.cleanUp();
    state.SetIterationTime(work.count() + static_cast<double>(waitsMs) / 1000.0);
    if (host.saved != 1) state.SkipWithError("the run did not reach its save stage");
  }
  state.counters["waits_ms"] = static_cast<double>(waitsMs);
}
BENCHMARK(BM_InstantSensorFullRun)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace main::qm8_report
