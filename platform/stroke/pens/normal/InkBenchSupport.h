// What the ink benchmarks share: busy threads beside them, the CPU clocks they read and
// the latency counters they report. Benchmark code only.
#pragma once

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace quillora {
namespace stroke {
namespace benchsupport {

inline double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Busy threads beside the benchmark, as other programs on a loaded machine.
class Load {
 public:
  explicit Load(int threads) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this] {
        volatile uint64_t sink = 0;
        while (!stop_.load(std::memory_order_relaxed)) {
          for (int k = 0; k < 1000; ++k) sink = sink * 6364136223846793005ull + 1;
        }
      });
    }
  }
  ~Load() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
  }
  // The CPU seconds the threads have used so far.
  double cpu() {
    double sum = 0;
    for (std::thread& t : threads_) {
      clockid_t clock;
      if (pthread_getcpuclockid(t.native_handle(), &clock) == 0) sum += cpuSeconds(clock);
    }
    return sum;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// The points' latencies (sorted here; at least one) as median, 99th percentile and
// largest, with the CPU milliseconds a second of drawing cost.
inline void reportLatency(benchmark::State& state, std::vector<double>& micros, double cpuPerSecond) {
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters["max_us"] = micros.back();
  state.counters["cpu_ms_per_s"] = cpuPerSecond;
}

}  // namespace benchsupport
}  // namespace stroke
}  // namespace quillora
