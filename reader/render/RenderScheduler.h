// The reader's render cache and queue, and the worker that draws the queue, apart from
// windows and the PDF engine: the frame plugs in a RenderBackend that makes render
// objects, draws them and tells the asking window; the tests plug in a recording stub.
//
// Item is the render object (platform_windows::wDC in the reader): a counted JObject
// with the public fields width, height, position (page; negative: a file's cover),
// offsetX, offsetY, scale (zoom), rotation, emphasis, tag (the asking window's key, 0
// when it has gone), ownerValue (retention: releases it survives unasked) and ownerFlag
// (approximate: handed out in place of the exact render), and matchesSource(path) for
// covers.
//
// Every request, release and cancel runs on one thread (the UI thread) under the lock;
// the worker holds the lock only while it takes or files a request, never while it
// draws. Each request carries the document generation it was made for: a render of an
// older document never reaches the cache (switchDocument).
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/JObject.h"
#include "platform/Log.h"

namespace reader::render {

// Retention of a cover in the cache while its window asks for it.
constexpr int32_t kCoverRetention = 1000;

template <class Item>
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual quillora::Ptr<Item> makePage(int32_t width, int32_t height, float page, int32_t x, int32_t y, float zoom,
                                       int32_t rotation, int32_t emphasis, int32_t key) = 0;
  virtual quillora::Ptr<Item> makeCover(int32_t width, int32_t height, const wchar_t* path, int32_t emphasis,
                                        int32_t key) = 0;
  // Worker thread: draws the request (making its pixels) and filters it when
  // `emphasis` (the level now) is not 0. False when the render was cancelled through
  // `cancel` and must not be kept.
  virtual bool draw(Item& item, int32_t emphasis, const std::atomic<int32_t>& cancel) = 0;
  // Worker thread, outside the lock: the render for `key` is in the cache.
  virtual void finished(int32_t key) = 0;
  // Worker thread: first thing the worker does (names the thread).
  virtual void workerStarted() {}
  // Any thread, under the scheduler's lock: the render being drawn is cancelled (the
  // flag given to draw is raised already); for an engine that watches a flag of its own.
  virtual void cancelRequested() {}
};

template <class Item>
class RenderScheduler {
 public:
  using ItemPtr = quillora::Ptr<Item>;

  explicit RenderScheduler(RenderBackend<Item>& backend) : backend_(backend) {}  // not owned
  ~RenderScheduler() { stop(); }
  RenderScheduler(const RenderScheduler&) = delete;
  RenderScheduler& operator=(const RenderScheduler&) = delete;

  // Starts the worker; once.
  void start() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (running_ || worker_.joinable()) return;
    running_ = true;
    worker_ = std::thread([this] { workerMain(); });
  }

  // Ends the worker: the render being drawn is cancelled, the thread joined. Both lists
  // stay as they are.
  void stop() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      running_ = false;
      raiseCancel();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  ItemPtr requestRender(int32_t width, int32_t height, float page, int32_t x, int32_t y, float zoom, int32_t rotation,
                        int32_t key, int32_t retention) {
    std::lock_guard<std::mutex> hold(mutex_);
    const int32_t e = emphasis_;
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
      Item& c = *it->item;
      if (c.position == page && c.rotation == rotation && c.emphasis == e && c.width == width &&
          c.height == height && c.offsetX == x && c.offsetY == y && c.scale == zoom) {
        c.ownerValue = retention;
        // Handed out as a stand-in before, it is the exact render now.
        c.ownerFlag = 0;
        return it->item;
      }
    }
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
      Item& c = *it->item;
      if (c.position == page && c.rotation == rotation && c.emphasis == e && c.scale == zoom && c.width >= width &&
          c.height >= height &&
          ((c.offsetX == x && c.offsetY == y) ||
           (x == c.offsetX - (c.width - width) && y == c.offsetY - (c.height - height)))) {
        c.ownerValue = retention;
        c.ownerFlag = 0;
        return it->item;
      }
    }
    bool queued = false;
    for (Entry& q : queue_) {
      Item& c = *q.item;
      if (c.position == page && c.rotation == rotation && c.emphasis == e && c.tag == key && c.width == width &&
          c.height == height && c.offsetX == x && c.offsetY == y && c.scale == zoom) {
        c.ownerValue = 1;
        queued = true;
        break;
      }
    }
    ItemPtr result;
    float best = -1;
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
      Item& c = *it->item;
      if (c.position != page || c.rotation != rotation) continue;
      const float ratio = std::min(zoom, c.scale) / std::max(zoom, c.scale);
      if (ratio > best) {
        best = ratio;
        result = it->item;
      }
    }
    if (result) {
      result->ownerValue = retention;
      result->ownerFlag = 1;
    }
    if (!queued) {
      ItemPtr made = backend_.makePage(width, height, page, x, y, zoom, rotation, e, key);
      if (made) {
        made->ownerValue = 1;
        insertGrouped(made, [&](const Item& c) {
          return c.position == page && c.rotation == rotation && c.emphasis == e && c.tag == key;
        });
      }
    }
    return result;
  }

  ItemPtr requestFileCover(int32_t width, int32_t height, const wchar_t* path, int32_t key) {
    std::lock_guard<std::mutex> hold(mutex_);
    const int32_t e = emphasis_;
    const auto sameFile = [&](const Item& c) { return c.position == -1.0f && c.matchesSource(path); };
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
      Item& c = *it->item;
      if (sameFile(c) && c.emphasis == e && (c.width == width || c.height == height)) {
        c.ownerValue = kCoverRetention;
        c.ownerFlag = 0;
        return it->item;
      }
    }
    bool queued = false;
    for (Entry& q : queue_) {
      Item& c = *q.item;
      if (sameFile(c) && c.emphasis == e && c.tag == key && (c.width == width || c.height == height)) {
        c.ownerValue = 1;
        queued = true;
        break;
      }
    }
    ItemPtr result;
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
      if (sameFile(*it->item)) {
        result = it->item;
        result->ownerValue = kCoverRetention;
        result->ownerFlag = 1;
        break;
      }
    }
    if (!queued) {
      ItemPtr made = backend_.makeCover(width, height, path, e, key);
      if (made) {
        made->ownerValue = 1;
        insertGrouped(made, [&](const Item& c) { return c.position == -1.0f && c.tag == key; });
      }
    }
    return result;
  }

  // Ages what `key` (and every window that has gone) holds; called after each paint.
  void releaseUnusedRenders(int32_t key) {
    std::lock_guard<std::mutex> hold(mutex_);
    ageList(cache_, [key](const Item& c) { return c.tag == key || c.tag == 0; }, "~~~ remove wdc in drawn");
    ageList(queue_, [key](const Item& c) { return c.tag == key; }, "~~~ remove wdc in to-draw");
  }

  // The window goes: its cached renders stay keyless and age with everyone's releases;
  // its queued ones are dropped. The one being drawn is finished and cached keyless, so
  // that no half-drawn picture is ever cached.
  void cancelRenders(int32_t key) {
    std::lock_guard<std::mutex> hold(mutex_);
    for (Entry& c : cache_) {
      if (c.item->tag == key) c.item->tag = 0;
    }
    for (auto it = queue_.end(); it != queue_.begin();) {
      --it;
      if (it->item->tag != key) continue;
      if (it->item.get() == drawing_) it->item->tag = 0;  // lands keyless
      quillora::logInfo(QX_HERE, "CReaderFrame", "~~~ remove wdc in to-draw by release");
      it = queue_.erase(it);
    }
  }

  // Later requests carry the level and miss every render of another level (except as
  // fallback). True when it changed.
  bool setEmphasisLevel(int32_t level) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (level == emphasis_) return false;
    emphasis_ = level;
    return true;
  }
  int32_t emphasisLevel() {
    std::lock_guard<std::mutex> hold(mutex_);
    return emphasis_;
  }

  // Empties both lists (the one being drawn still lands in the cache).
  void clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    cache_.clear();
    queue_.clear();
  }

  // Replaces the document the renders come from. Empties both lists, cancels the render
  // being drawn and waits until the worker has let go of it; then `swap` runs (closing
  // the old document, installing the new one) while the worker takes nothing new.
  // Nothing drawn before the switch reaches the cache after it.
  void switchDocument(const std::function<void()>& swap) {
    {
      std::unique_lock<std::mutex> hold(mutex_);
      ++generation_;
      queue_.clear();
      cache_.clear();
      switching_ = true;
      if (drawing_) raiseCancel();
      idle_.wait(hold, [this] { return drawing_ == nullptr; });
    }
    if (swap) swap();
    {
      std::lock_guard<std::mutex> hold(mutex_);
      switching_ = false;
    }
    wake_.notify_all();
  }

  // Worker thread, inside draw: the render's box changed (a cover fitted to its page).
  // Under the lock, since the UI thread compares the queued request's size.
  void resizeDrawn(Item& item, int32_t width, int32_t height) {
    std::lock_guard<std::mutex> hold(mutex_);
    item.width = width;
    item.height = height;
  }

  // For tests and the frame's checks: copies of the lists, oldest first.
  std::vector<ItemPtr> cached() {
    std::lock_guard<std::mutex> hold(mutex_);
    return items(cache_);
  }
  std::vector<ItemPtr> queued() {
    std::lock_guard<std::mutex> hold(mutex_);
    return items(queue_);
  }

 private:
  struct Entry {
    ItemPtr item;
    uint64_t generation;
  };

  void raiseCancel() {
    cancel_.store(1);
    backend_.cancelRequested();
  }

  static std::vector<ItemPtr> items(const std::vector<Entry>& list) {
    std::vector<ItemPtr> out;
    out.reserve(list.size());
    for (const Entry& e : list) out.push_back(e.item);
    return out;
  }

  // Index 0 is never displaced: the worker may be drawing it.
  template <class Same>
  void insertGrouped(const ItemPtr& item, Same same) {
    Entry entry{item, generation_};
    if (queue_.empty()) {
      queue_.push_back(entry);
    } else {
      size_t at = queue_.size();
      for (size_t i = 1; i < queue_.size(); ++i) {
        if (same(*queue_[i].item)) {
          at = i + 1;
          break;
        }
      }
      queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    wake_.notify_one();
  }

  template <class Mine>
  static void ageList(std::vector<Entry>& list, Mine mine, const char* trace) {
    for (auto it = list.end(); it != list.begin();) {
      --it;
      Item& c = *it->item;
      if (!mine(c)) continue;
      const int32_t was = c.ownerValue--;
      if (was < 0) {
        quillora::logInfo(QX_HERE, "CReaderFrame", "%s", trace);
        it = list.erase(it);
      }
    }
  }

  void workerMain() {
    backend_.workerStarted();
    quillora::logInfo(QX_HERE, "CReaderFrame", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ DrawingWorker start");
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return !running_ || (!switching_ && !queue_.empty()); });
      if (!running_) break;
      ItemPtr item = queue_.front().item;
      const uint64_t generation = queue_.front().generation;
      const int32_t emphasis = emphasis_;
      drawing_ = item.get();
      cancel_.store(0);
      hold.unlock();
      const bool drawn = backend_.draw(*item, emphasis, cancel_);
      hold.lock();
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->item == item) {
          queue_.erase(it);
          break;
        }
      }
      const bool keep = drawn && generation == generation_ && running_;
      if (keep) cache_.push_back(Entry{item, generation});
      const int32_t key = item->tag;
      drawing_ = nullptr;
      idle_.notify_all();
      if (keep && key) {
        hold.unlock();
        backend_.finished(key);
        hold.lock();
      }
      hold.unlock();
      item.reset();  // the last reference may go here, outside the lock
      hold.lock();
    }
    hold.unlock();
    quillora::logInfo(QX_HERE, "CReaderFrame", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ DrawingWorker end");
  }

  RenderBackend<Item>& backend_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<Entry> queue_;  // oldest first; index 0 is the next (or current) to draw
  std::vector<Entry> cache_;  // oldest first
  int32_t emphasis_ = 0;
  uint64_t generation_ = 0;
  bool running_ = false;
  bool switching_ = false;
  const Item* drawing_ = nullptr;  // identity only
  std::atomic<int32_t> cancel_{0};
  std::thread worker_;
};

}  // namespace reader::render
