/*
 * Scales controls with their dialog: record stores fractions, and apply multiplies them by each
 * new size. Working from the recorded fractions rather than the present places keeps truncation
 * from adding up over many resizes.
 */
#include "reader/dialogs/ProportionalLayout.h"

namespace reader {

void ProportionalLayout::record(HWND dialog, const int* ids, size_t count) {
  entries_.clear();
  RECT client;
  // An empty client area would mean dividing by zero; the entries are already cleared, so apply
  // then moves nothing.
  if (!GetClientRect(dialog, &client) || client.right <= 0 || client.bottom <= 0) return;
  const float w = static_cast<float>(client.right), h = static_cast<float>(client.bottom);
  for (size_t i = 0; i < count; ++i) {
    const HWND control = GetDlgItem(dialog, ids[i]);
    RECT r;
    if (!control || !GetWindowRect(control, &r)) continue;
    // Screen to client coordinates, as SetWindowPos expects for a child: left 50 of 200 is stored
    // as 0.25 and lands at 75 of 300.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    entries_.push_back({ids[i], {r.left / w, r.top / h, (r.right - r.left) / w, (r.bottom - r.top) / h}});
  }
}

void ProportionalLayout::apply(HWND dialog, int cx, int cy) const {
  for (const Entry& e : entries_) {
    const HWND control = GetDlgItem(dialog, e.id);
    if (!control) continue;
    SetWindowPos(control, nullptr, static_cast<int>(e.fractions.left * cx), static_cast<int>(e.fractions.top * cy),
                 static_cast<int>(e.fractions.width * cx), static_cast<int>(e.fractions.height * cy),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

const ProportionalLayout::Fractions* ProportionalLayout::fractionsOf(int id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return &e.fractions;
  return nullptr;
}

}  // namespace reader
