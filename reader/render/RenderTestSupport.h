// A render object and a recording backend for the scheduler's tests: the backend draws
// nothing, records what it was asked to draw, can hold a draw until the test lets it go
// (a slow page), and reports finished renders to the UI thread through the process's
// handler dispatcher (the tests' UiDispatcher). Test code only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cwctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Handler.h"
#include "platform/JObject.h"
#include "reader/render/RenderScheduler.h"

namespace reader::render::testsupport {

struct StubRender : quillora::JObject {
  int32_t width = 0;
  int32_t height = 0;
  int32_t ownerValue = 0;
  int32_t ownerFlag = 0;
  int32_t tag = 0;
  float position = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  float scale = 1;
  int32_t rotation = 0;
  int32_t emphasis = 0;
  std::wstring path;  // covers: lower-cased
  int32_t drawnWithEmphasis = -100;
  int32_t document = -1;  // the stub document it was drawn from

  static std::wstring lower(const wchar_t* text) {
    std::wstring out = text ? text : L"";
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
  }
  bool matchesSource(const wchar_t* source) const { return position < 0 && lower(source) == path; }
};

using Scheduler = RenderScheduler<StubRender>;

// Finished renders arrive on the UI thread as keys, in order.
class FinishedKeys : public quillora::Handler {
 public:
  struct Done : Message {
    explicit Done(int32_t k) : key(k) {}
    int32_t key;
  };
  void handleMessage(Message* message) override {
    keys.push_back(static_cast<Done*>(message)->key);
    delete message;
  }
  std::vector<int32_t> keys;  // UI thread only
};

class StubBackend : public RenderBackend<StubRender> {
 public:
  explicit StubBackend(FinishedKeys* ui) : ui_(ui) {}

  quillora::Ptr<StubRender> makePage(int32_t width, int32_t height, float page, int32_t x, int32_t y, float zoom,
                                     int32_t rotation, int32_t emphasis, int32_t key) override {
    quillora::Ptr<StubRender> r(new StubRender);
    r->width = width;
    r->height = height;
    r->position = page;
    r->offsetX = x;
    r->offsetY = y;
    r->scale = zoom;
    r->rotation = rotation;
    r->emphasis = emphasis;
    r->tag = key;
    return r;
  }
  quillora::Ptr<StubRender> makeCover(int32_t width, int32_t height, const wchar_t* path, int32_t emphasis,
                                      int32_t key) override {
    quillora::Ptr<StubRender> r = makePage(width, height, -1.0f, 0, 0, 1.0f, 0, emphasis, key);
    r->path = StubRender::lower(path);
    return r;
  }
  bool draw(StubRender& item, int32_t emphasis, const std::atomic<int32_t>& cancel) override {
    std::unique_lock<std::mutex> hold(mutex_);
    ++started_;
    changed_.notify_all();
    // A slow page: held until the test lets it go or the render is cancelled.
    while (holding_ && !cancel.load()) changed_.wait_for(hold, std::chrono::milliseconds(2));
    const bool cancelled = cancel.load() != 0;
    item.drawnWithEmphasis = emphasis;
    item.document = document_.load();
    drawn_.push_back(&item);
    ++ended_;
    changed_.notify_all();
    return !cancelled;
  }
  void finished(int32_t key) override {
    if (ui_) ui_->post(new FinishedKeys::Done(key));
  }

  void hold(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = on;
    changed_.notify_all();
  }
  // Waits until n draws have started (or ended); false after 10 s.
  bool awaitStarted(int n) { return await([&] { return started_ >= n; }); }
  bool awaitEnded(int n) { return await([&] { return ended_ >= n; }); }
  int ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }

  std::atomic<int32_t> document_{0};  // written only while the scheduler's worker is idle

 private:
  template <class Done>
  bool await(Done done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), done);
  }

  FinishedKeys* ui_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int started_ = 0;
  int ended_ = 0;
  std::vector<const StubRender*> drawn_;
};

}  // namespace reader::render::testsupport
