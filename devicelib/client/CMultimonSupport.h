#pragma once
// The display monitors, and the one a device maps its screen coordinates onto.
// clang-format off
#include <windows.h>
// clang-format on

#include <cstdint>
#include <vector>

namespace qm8_hid_library {

class CMultimonSupport {
 public:
  // Where the monitors come from; a test gives its own.
  class IMonitorSource {
   public:
    virtual ~IMonitorSource() = default;
    virtual std::vector<HMONITOR> Monitors() = 0;
    virtual bool Info(HMONITOR monitor, MONITORINFOEXW& info) = 0;
  };
  static IMonitorSource& SystemMonitors();

  // Refreshed at once; the source outlives the list.
  explicit CMultimonSupport(IMonitorSource& source = SystemMonitors());

  void Refresh();
  // Refreshes, then targets the index when it is within the list, else the primary (or 0).
  void SetTarget(int32_t index);
  int32_t GetTarget() const { return target_; }
  SIZE GetSize(int32_t index) const;
  RECT GetRect(int32_t index) const;
  int32_t GetPrimaryOrFirst() const;
  int32_t Count() const { return static_cast<int32_t>(monitors_.size()); }
  const RECT& Union() const { return union_; }

 private:
  IMonitorSource& source_;
  std::vector<MONITORINFOEXW> monitors_;
  int32_t primary_ = -1;
  int32_t target_ = -1;
  RECT union_{};
};

}  // namespace qm8_hid_library
