/*
 * Turns a record of touch points into contacts flagged as down, moved or up, by comparing each
 * point's status with the one kept in contacts_ from earlier calls. Update decodes a point,
 * updates the stored state and then converts to screen coordinates if asked, so the stored
 * positions stay in the record's own units.
 */
#include "devicelib/client/rules/TouchTracker.h"

#include <algorithm>

namespace qm8_hid_library {

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

bool TouchTracker::Update(const uint8_t* points, uint16_t count, bool screen, const ScreenArea& area,
                          std::vector<TouchContact>& out) {
  out.clear();
  if (!points || count == 0) return false;
  if (contacts_.size() < count) contacts_.resize(count);
  uint16_t firstStatus = 0;
  // Entry 0's own status field is not read: with statuses 0 and 2 in entries 1 and 2, entry 0 gets
  // 2.
  for (uint16_t i = 1; i < count; ++i) firstStatus = std::max(firstStatus, U16(points + i * kPointBytes + 8));
  bool changed = false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* p = points + i * kPointBytes;
    TouchContact point{U16(p), U16(p + 2), U16(p + 4), U16(p + 6), kUp};
    const uint16_t status = i == 0 ? firstStatus : U16(p + 8);
    Contact& contact = contacts_[i];
    auto remember = [&] {
      contact.x = point.X;
      contact.y = point.Y;
      contact.width = point.Width;
      contact.height = point.Height;
      changed = true;
    };
    if (status != contact.status) {
      contact.status = status;
      // The stored status is now 0, so a further record with status 0 takes neither branch and
      // goes out as kUp with its own coordinates, without counting as a change.
      if (status == 0) {
        point.X = contact.x;
        point.Y = contact.y;
        if (upAt_ == UpAt::kLastPositionAndSize) {
          point.Width = contact.width;
          point.Height = contact.height;
        }
        changed = true;
      } else if (status == 2) {
        point.Flag = kDown;
        remember();
      }
    } else if (status != 0) {
      point.Flag = kMove;
      remember();
    }
    if (screen) {
      point.X = ScreenX(point.X, area);
      point.Y = ScreenY(point.Y, area);
      point.Width = ScreenWidth(point.Width, area);
      point.Height = ScreenHeight(point.Height, area);
    }
    out.push_back(point);
  }
  return changed;
}

}  // namespace qm8_hid_library
