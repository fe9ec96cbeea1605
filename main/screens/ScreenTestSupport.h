// Fakes for the screen table: monitors set by hand, a recording board and StubViewGroup,
// a view group that ends itself the way a real one does (it tells the table while its
// window is destroyed).
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "main/screens/ScreenTable.h"

namespace main::screens::testsupport {

// The vector keeps the order of adding, which the map, sorted by name, would lose; add and remove
// change both.
class FakeMonitors : public MonitorList {
 public:
  std::vector<std::wstring> names() override {
    std::vector<std::wstring> all;
    for (const auto& m : order) all.push_back(m);
    return all;
  }
  bool find(const std::wstring& name, MonitorInfo& out) override {
    // An empty name becomes the first monitor. With none added the key stays empty, the lookup
    // misses and out is left untouched.
    const std::wstring key = name.empty() && !order.empty() ? order.front() : name;
    const auto it = monitors.find(key);
    if (it == monitors.end()) return false;
    out = it->second;
    return true;
  }
  void add(const std::wstring& name, ScreenRect rect, int32_t dpi = 96) {
    order.push_back(name);
    monitors[name] = {rect, dpi, dpi};
  }
  void remove(const std::wstring& name) {
    monitors.erase(name);
    // The name must have been added, since erasing at end() is undefined. Removing the first makes
    // the next one the primary.
    order.erase(std::find(order.begin(), order.end(), name));
  }
  std::vector<std::wstring> order;  // the first is the primary
  // Tests change entries here directly to move a monitor; order needs no change for that.
  std::map<std::wstring, MonitorInfo> monitors;
};

class StubViewGroup : public ScreenGroup {
 public:
  // Both references point into the board, so a group must not be used after it.
  StubViewGroup(ScreenTable*& table, std::vector<std::string>& events, int32_t type, intptr_t window)
      : table_(table), events_(events), type_(type), window_(window) {}
  bool hasWindow() override { return alive_; }
  intptr_t window() override { return window_; }
  void installHotkeys() override { events_.push_back("hotkeys " + std::to_string(window_)); }
  void moveTo(const ScreenRect& rect) override {
    rect_ = rect;
    events_.push_back("move " + std::to_string(window_));
  }
  bool closeGroup() override {
    // Logged before end(), because the table's reaction logs too: close 1 comes before launchers
    // placed.
    events_.push_back("close " + std::to_string(window_));
    end();
    return type_ == 2;
  }
  void destroyWindow() override {
    events_.push_back("destroy " + std::to_string(window_));
    end();
  }
  int32_t type() const { return type_; }
  bool alive() const { return alive_; }
  bool hadRecordWhenDestroyed() const { return hadRecord_; }
  ScreenRect rect_;

 private:
  // Marks the group dead before calling the table, so a second close or destroy, even from inside
  // that call, reports nothing again.
  void end() {
    if (!alive_) return;
    alive_ = false;
    // Asked before onGroupDestroyed, which clears the record's group.
    hadRecord_ = table_->recordOf(this) != nullptr;
    table_->onGroupDestroyed(this);
  }

  ScreenTable*& table_;
  std::vector<std::string>& events_;
  int32_t type_;
  intptr_t window_;
  bool alive_ = true;
  bool hadRecord_ = false;
};

class RecordingBoard : public ScreenTable::Board {
 public:
  ScreenGroup* makeGroup(int32_t createType, const ScreenRect& rect, int32_t, int32_t) override {
    if (failCreate) return nullptr;
    // The number is raised first, so the first group is window 1 at index 0, as group() expects.
    groups.push_back(std::make_unique<StubViewGroup>(table, events, createType, ++nextWindow));
    // Set directly and not through moveTo, so creation logs no move.
    groups.back()->rect_ = rect;
    events.push_back("create " + std::to_string(createType) + " as " + std::to_string(nextWindow));
    return groups.back().get();
  }
  // Logs no event; a hide shows only as an empty launchers name.
  void hideLaunchers() override { launchers = L""; }
  void placeLaunchers(const std::wstring& name, const ScreenRect&, int32_t, int32_t) override {
    launchers = name;
    events.push_back("launchers placed");
  }
  void activateIdle() override { ++idleActivations; }
  void tellAdvice(const MonitorInfo* target, intptr_t window) override {
    // A null target is stored as a default MonitorInfo, so hasTarget tells it apart, not the
    // rectangle.
    advice.push_back({target ? *target : MonitorInfo{}, target != nullptr, window});
  }
  bool storeBusy() override { return busy; }
  bool movePopup(const ScreenRect& rect) override {
    if (!popup) return false;
    popupRect = rect;
    return true;
  }
  void noticeStoreInUse() override { ++notices; }
  bool enabled() override { return isEnabled; }

  StubViewGroup* group(intptr_t window) { return groups.at(static_cast<size_t>(window - 1)).get(); }

  struct Advice {
    MonitorInfo target;
    bool hasTarget;
    intptr_t window;
  };
  ScreenTable* table = nullptr;
  std::vector<std::string> events;
  // Ended groups stay here so that tests can still question them.
  std::vector<std::unique_ptr<StubViewGroup>> groups;
  intptr_t nextWindow = 0;
  std::wstring launchers;
  int idleActivations = 0;
  std::vector<Advice> advice;
  bool busy = false;
  bool popup = false;
  ScreenRect popupRect;
  int notices = 0;
  bool isEnabled = true;
  bool failCreate = false;
};

}  // namespace main::screens::testsupport
