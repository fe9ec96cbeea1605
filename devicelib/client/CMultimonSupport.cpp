/*
 * Holds a snapshot of the monitors with their bounding rectangle and the position of the primary
 * one. An index is a position in that snapshot, so it may mean another monitor after a Refresh.
 * The getters read the last snapshot without asking the system again, and target_ changes only in
 * SetTarget.
 */
#include "devicelib/client/CMultimonSupport.h"

#include "devicelib/client/rules/MonitorChoice.h"

namespace qm8_hid_library {

namespace {

class SystemSource : public CMultimonSupport::IMonitorSource {
 public:
  std::vector<HMONITOR> Monitors() override {
    std::vector<HMONITOR> list;
    // The callback runs before EnumDisplayMonitors returns, so passing the address of a local list
    // is sound.
    EnumDisplayMonitors(nullptr, nullptr, &Add, reinterpret_cast<LPARAM>(&list));
    return list;
  }
  bool Info(HMONITOR monitor, MONITORINFOEXW& info) override {
    info.cbSize = sizeof(info);
    return GetMonitorInfoW(monitor, &info) != 0;
  }

 private:
  static BOOL CALLBACK Add(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
    return TRUE;
  }
};

}  // namespace

CMultimonSupport::IMonitorSource& CMultimonSupport::SystemMonitors() {
  static SystemSource source;
  return source;
}

CMultimonSupport::CMultimonSupport(IMonitorSource& source) : source_(source) { Refresh(); }

void CMultimonSupport::Refresh() {
  primary_ = -1;
  union_ = RECT{};
  monitors_.clear();
  for (HMONITOR monitor : source_.Monitors()) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    // A monitor whose info cannot be read takes no index: if the second of three fails, the third
    // gets index 1.
    if (!source_.Info(monitor, info)) continue;
    if (monitors_.empty())
      union_ = info.rcMonitor;
    else
      UnionRect(&union_, &union_, &info.rcMonitor);
    if (info.dwFlags & MONITORINFOF_PRIMARY) primary_ = static_cast<int32_t>(monitors_.size());
    monitors_.push_back(info);
  }
}

void CMultimonSupport::SetTarget(int32_t index) {
  Refresh();
  target_ = ChooseTarget(index, Count(), primary_);
}

SIZE CMultimonSupport::GetSize(int32_t index) const {
  if (index < 0 || index >= Count()) return SIZE{0, 0};
  const RECT& r = monitors_[index].rcMonitor;
  // Coordinates may be negative left of the primary: left -1280 and right 0 give a width of 1280.
  return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT CMultimonSupport::GetRect(int32_t index) const {
  if (index < 0 || index >= Count()) return RECT{};
  return monitors_[index].rcMonitor;
}

int32_t CMultimonSupport::GetPrimaryOrFirst() const { return PrimaryOrFirst(primary_); }

}  // namespace qm8_hid_library
