// A trace recorder for tests: collects "I category: text" / "E category: text" of every
// trace call, from any thread, while it lives; one at a time. Test code only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "os/AwaitTestSupport.h"
#include "platform/Log.h"

namespace quillora::testsupport {

class TraceLines {
 public:
  TraceLines() {
    std::lock_guard<std::mutex> hold(state().mutex);
    state().lines.clear();
    setTraceSink(&record);
  }
  ~TraceLines() { setTraceSink(nullptr); }
  TraceLines(const TraceLines&) = delete;
  TraceLines& operator=(const TraceLines&) = delete;

  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> hold(state().mutex);
    return state().lines;
  }
  // The error lines, without their mark: "category: text".
  std::vector<std::string> errors() {
    std::vector<std::string> found;
    for (const std::string& line : lines()) {
      if (line.rfind("E ", 0) == 0) found.push_back(line.substr(2));
    }
    return found;
  }
  // How many lines contain text.
  int count(const std::string& text) {
    int n = 0;
    for (const std::string& line : lines()) n += line.find(text) != std::string::npos;
    return n;
  }
  bool has(const std::string& text) { return count(text) > 0; }
  // Waits until a line contains text; false when none does within limitMs.
  bool waitFor(const std::string& text, uint32_t limitMs = static_cast<uint32_t>(kPatience.count())) {
    std::unique_lock<std::mutex> hold(state().mutex);
    return state().changed.wait_for(hold, std::chrono::milliseconds(limitMs), [&] {
      for (const std::string& line : state().lines) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void record(const char*, int, int level, const char* category, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    {
      std::lock_guard<std::mutex> hold(state().mutex);
      state().lines.push_back(std::string(level == kTraceError ? "E " : "I ") + category + ": " + text);
    }
    state().changed.notify_all();
  }
};

}  // namespace quillora::testsupport
