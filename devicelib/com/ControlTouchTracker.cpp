/*
 * Compares each sample's status with the one stored for its entry, picks a flag, and then maps the
 * position to output units. State is matched by index, so a contact has to keep its index between
 * records. Entries beyond a shorter record keep their old state.
 */
#include "devicelib/com/ControlTouchTracker.h"

#include <algorithm>

namespace qm8_hid_library {

bool ControlTouchTracker::Track(std::vector<TouchSample> samples, const ScreenMapping& mapping,
                                std::vector<TouchReport>& reports) {
  reports.clear();
  if (samples.empty()) return false;
  uint16_t largest = 0;
  for (size_t i = 1; i < samples.size(); ++i) largest = std::max(largest, samples[i].status);
  samples[0].status = largest;
  if (entries_.size() < samples.size()) entries_.resize(samples.size());

  bool due = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    TouchSample& s = samples[i];
    Entry& e = entries_[i];
    // Up is the default, so an idle entry also reports up, but without making an event due.
    int32_t flag = kUp;
    auto remember = [&] {
      e.x = s.x;
      e.y = s.y;
      e.width = s.width;
      e.height = s.height;
    };
    if (s.status != e.status) {
      e.status = s.status;
      if (s.status == 0) {
        // Reported where it was last seen.
        s.x = e.x;
        s.y = e.y;
        s.width = e.width;
        s.height = e.height;
        due = true;
      } else if (s.status == 2) {
        flag = kDown;
        remember();
        due = true;
      }
    } else if (s.status != 0) {
      flag = kMove;
      remember();
      due = true;
    }
    TouchReport r;
    r.x = static_cast<int32_t>(mapping.X(s.x));
    r.y = static_cast<int32_t>(mapping.Y(s.y));
    // Going through uint16_t keeps the low 16 bits, so large widths turn negative.
    r.width = static_cast<int16_t>(static_cast<uint16_t>(mapping.Width(s.width)));
    r.height = static_cast<int16_t>(static_cast<uint16_t>(mapping.Height(s.height)));
    r.flag = flag;
    reports.push_back(r);
  }
  return due;
}

}  // namespace qm8_hid_library
