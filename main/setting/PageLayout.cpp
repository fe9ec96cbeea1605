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

}  // namespace main::setting
