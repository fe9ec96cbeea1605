#include "main/setting/PageLayout.h"

namespace main::setting {

namespace {

// The content of a page: the client shrunk by b at the sides and 3b/2 at top and bottom.
PageRect contentOf(int32_t b, int32_t clientWidth) {
  PageRect content;
  content.left = b;
  content.right = clientWidth - b;
  content.top = 3 * b / 2;
  return content;
}

}  // namespace

GeneralPageLayout generalPageLayout(int32_t b, int32_t clientWidth) {
  const PageRect content = contentOf(b, clientWidth);
  const int32_t step = 7 * b / 4;
  // Each row: its indent and the advance after it.
  const int32_t indents[GeneralPageLayout::kRows] = {0, b, 0, 0, 0, 0};
  const int32_t advances[GeneralPageLayout::kRows] = {b + b / 2, 2 * step, step, step, 2 * step, b + 2 * (3 * b / 2)};
  GeneralPageLayout layout;
  int32_t y = content.top;
  for (int i = 0; i < GeneralPageLayout::kRows; ++i) {
    layout.rows[i] = {content.left + indents[i], y, content.right, y + b};
    y += advances[i];
    layout.height += advances[i];
  }
  return layout;
}

TouchsensorPageLayout touchsensorPageLayout(int32_t b, int32_t clientWidth) {
  const PageRect content = contentOf(b, clientWidth);
  const int32_t step = 7 * b / 4;
  TouchsensorPageLayout layout;
  layout.label = {content.left, content.top, content.right, content.top + b};
  const int32_t buttonTop = content.top + step - b / 4;
  layout.calibrate = {content.left + b, buttonTop, content.right - b, buttonTop + 5 * b};
  const int32_t linkTop = content.top + step + 4 * b + step;
  layout.diagnostics = {content.left, linkTop, content.right, linkTop + b};
  layout.height = step + 4 * b + step + b + 2 * (3 * b / 2);
  return layout;
}

QuickLauncherPageLayout quickLauncherPageLayout(int32_t b, int32_t clientWidth) {
  const PageRect content = contentOf(b, clientWidth);
  const int32_t step = 7 * b / 4;
  QuickLauncherPageLayout layout;
  for (int i = 0; i < QuickLauncherPageLayout::kRows; ++i) {
    const int32_t top = content.top + i * step;
    layout.rows[i] = {content.left, top, content.right, top + b};
  }
  layout.height = QuickLauncherPageLayout::kRows * step + 2 * (3 * b / 2);
  return layout;
}

HotkeysPageLayout hotkeysPageLayout(int32_t b, int32_t clientWidth) {
  const PageRect content = contentOf(b, clientWidth);
  HotkeysPageLayout layout;
  int32_t y = content.top;
  layout.use = {content.left, y, content.right, y + b};
  y += 2 * b;
  const int32_t x = content.left;
  const int32_t shiftWidth = 7 * b / 2;
  for (HotkeyRowLayout& row : layout.rows) {
    row.label = {content.left, y, content.right, y + 6 * b / 4};
    y += 6 * b / 4;
    // Ctrl, Alt, Shift, Win.
    row.modifiers[0] = {x + 2 * b, y, x + 5 * b, y + b};
    row.modifiers[1] = {x + 5 * b, y, x + 8 * b, y + b};
    row.modifiers[2] = {x + 8 * b, y, x + 8 * b + shiftWidth, y + b};
    row.modifiers[3] = {x + 8 * b + shiftWidth, y, x + 8 * b + shiftWidth + 3 * b, y + b};
    const int32_t raised = y - b / 4;
    row.name = {x + 8 * b + 2 * shiftWidth, raised, content.right - 6 * b, raised + b + b / 2};
    row.reset = {content.right - 6 * b, raised, content.right, raised + b + b / 2};
    y += 7 * b / 4;
  }
  layout.height = (y - content.top) + 2 * (3 * b / 2);
  return layout;
}

}  // namespace main::setting
