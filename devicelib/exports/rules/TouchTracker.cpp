/*
 * Turns raw touch points into down, move and up events by comparing each contact's status with the
 * one kept from the previous call. A contact is matched by its index in the record. Positions are
 * remembered as the sensor gave them, and converted to the screen only on output.
 */
#include "devicelib/exports/rules/TouchTracker.h"

#include <algorithm>

namespace qm8_hid_library {

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

bool TouchTracker::Update(const uint8_t* points, uint16_t count, bool screen, const ScreenArea& area,
                          std::vector<Qm80TouchPoint>& out) {
  out.clear();
  if (!points || count == 0) return false;
  // Grows but never shrinks, so a contact missing from a shorter record keeps its state.
  if (contacts_.size() < count) contacts_.resize(count);
  // The first contact takes the largest status of the others (0 when it is alone).
  uint16_t firstStatus = 0;
  for (uint16_t i = 1; i < count; ++i) firstStatus = std::max(firstStatus, U16(points + i * kPointBytes + 8));
  bool changed = false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* p = points + i * kPointBytes;
    Qm80TouchPoint point{U16(p), U16(p + 2), U16(p + 4), U16(p + 6), tfUp};
    const uint16_t status = i == 0 ? firstStatus : U16(p + 8);
    Contact& contact = contacts_[i];
    if (status != contact.status) {
      contact.status = status;
      if (status == 0) {
        // The lift is reported where the contact was last seen: for index 1, statuses 2, 2, 0 give
        // tfDown, tfMove, tfUp.
        point.X = contact.x;
        point.Y = contact.y;
        changed = true;
      } else if (status == 2) {
        point.Flag = tfDown;
        contact.x = point.X;
        contact.y = point.Y;
        changed = true;
      }
    } else if (status != 0) {
      point.Flag = tfMove;
      contact.x = point.X;
      contact.y = point.Y;
      changed = true;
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
