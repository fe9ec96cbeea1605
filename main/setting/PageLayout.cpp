/*
 * Computes the control rectangles of each settings page from the blank height b and the client
 * width, without touching a window. Each function takes the content area from contentOf, walks
 * down it row by row and returns the rectangles with the page height. The height includes the
 * margins above and below the content, while the rectangles are already in client coordinates.
 */
#include "main/setting/PageLayout.h"

namespace main::setting {

namespace {

// The content of a page: the client shrunk by b at the sides and 3b/2 at top and bottom.
PageRect contentOf(int32_t b, int32_t clientWidth) {
  // The bottom stays 0, because the height of a page follows from its rows; height() of this
  // rectangle means nothing.
  PageRect content;
  content.left = b;
  content.right = clientWidth - b;
  // Multiplying before dividing keeps the half: b = 15 gives 22, where 3 * (b / 2) would give 21.
  content.top = 3 * b / 2;
  return content;
}

}  // namespace

GeneralPageLayout generalPageLayout(int32_t b, int32_t clientWidth) {
  const PageRect content = contentOf(b, clientWidth);
  const int32_t step = 7 * b / 4;
  // Each row: its indent and the advance after it.
  const int32_t indents[GeneralPageLayout::kRows] = {0, b, 0, 0, 0, 0};
  // The last advance is the last row's own height plus both margins, so the sum is the page
  // height. With b = 16 the advances are 24, 56, 28, 28, 56 and 64, which makes 256: the last row
  // ends at 232 and the bottom margin takes 24.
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
  // With b = 16 the button runs from 48 to 128 and the link starts at 144. The raise by b/4
  // affects the button alone; the link is placed from the unraised row.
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
  // A whole step is counted for the last row too, so 3b/4 of space follows it besides the margin:
  // for b = 16 the last box ends at 236 and the height is 272.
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
  // Each pass moves y by a label line of 3b/2 and a control line of 7b/4, 52 in all for b = 16.
  for (HotkeyRowLayout& row : layout.rows) {
    row.label = {content.left, y, content.right, y + 6 * b / 4};
    y += 6 * b / 4;
    // Ctrl, Alt, Shift, Win.
    row.modifiers[0] = {x + 2 * b, y, x + 5 * b, y + b};
    row.modifiers[1] = {x + 5 * b, y, x + 8 * b, y + b};
    row.modifiers[2] = {x + 8 * b, y, x + 8 * b + shiftWidth, y + b};
    row.modifiers[3] = {x + 8 * b + shiftWidth, y, x + 8 * b + shiftWidth + 3 * b, y + b};
    const int32_t raised = y - b / 4;
    // The name box takes what is left between the modifiers and the Reset button. It starts 15b
    // into the content for an even b and ends 6b before its right edge, so its width is positive
    // only if the content is wider than 21b.
    row.name = {x + 8 * b + 2 * shiftWidth, raised, content.right - 6 * b, raised + b + b / 2};
    row.reset = {content.right - 6 * b, raised, content.right, raised + b + b / 2};
    y += 7 * b / 4;
  }
  layout.height = (y - content.top) + 2 * (3 * b / 2);
  return layout;
}

RemotePageLayout remotePageLayout(int32_t b, int32_t clientWidth, bool castBox) {
  const PageRect content = contentOf(b, clientWidth);
  const int32_t width = content.width();
  RemotePageLayout layout;
  int32_t y = 0;
  // The switch has its row to itself: the whole width, so that its text is never cut
  // (a quarter of the narrow remote settings window held only "Activate Ser").
  layout.start = {content.left, content.top + y, content.right, content.top + y + b};
  // Without the box y does not move and layout.cast keeps its zeros, so the label and the code
  // close up by 3b/2.
  if (castBox) {
    y += 3 * b / 2;
    layout.cast = {content.left, content.top + y, content.right, content.top + y + b};
  }
  y += 7 * b / 4;
  layout.label = {content.left, content.top + y, content.left + width / 4, content.top + y + b};
  // The code stands from a third of the area's width, a square of two fifths of it.
  const int32_t side = static_cast<int32_t>(width * 0.4);
  // This offset counts from the client's edge, not from content.left. For b = 16 and a client
  // width of 332 the content is 300 wide and the square runs from 99 to 219.
  const int32_t left = static_cast<int32_t>(width * 0.33);
  layout.code = {left, content.top + y, left + side, content.top + y + side};
  y += side;
  y += 2 * (3 * b / 2);
  layout.height = y;
  return layout;
}

PropertiesPageLayout propertiesPageLayout(int32_t b, int32_t clientWidth) {
  const PageRect content = contentOf(b, clientWidth);
  const int32_t left = content.left;
  const int32_t right = content.right;
  const int32_t top = content.top;
  // The width left beside the logo square of 6b. Labels take two fifths of it, and values start
  // b/4 further on.
  const int32_t d = content.width() - 6 * b;
  const int32_t labelRight = left + 2 * d / 5;
  const int32_t valueLeft = left + 2 * d / 5 + b / 4;
  const int32_t f = 7 * b / 4;
  PropertiesPageLayout layout;
  layout.logo = {left, top, right, top + 6 * b};
  layout.name = {left, top, right - 6 * b, top + b + f};
  // The two version rows are placed upwards from the bottom of the logo area: for b = 16 the area
  // ends at 120, and the rows start at 76 and 104.
  const int32_t versionTop = top + 6 * b - f - b;
  layout.versionLabel = {left, versionTop, labelRight, versionTop + b};
  layout.version = {valueLeft, versionTop, right - 6 * b, versionTop + b};
  const int32_t updatedTop = top + 6 * b - b;
  layout.updatedLabel = {left, updatedTop, labelRight, updatedTop + b};
  layout.updated = {valueLeft, updatedTop, right - 6 * b, updatedTop + b};
  const int32_t y1 = top + 6 * b + f - b;
  layout.homeLabel = {left, y1, labelRight, y1 + b};
  layout.home = {valueLeft, y1 - b / 4, right, y1 - b / 4 + b + b / 2};
  layout.notice = {left, y1 + f, right, y1 + f + 2 * b};
  const int32_t y2 = y1 + 2 * f + b;
  // The space right of valueLeft less b, shared out in elevenths: five to the check field and six
  // to the button, each with b/2 added. For b = 16 and a client width of 480, v is 288, the field
  // ends at 298 and the button starts at 300, the gap coming from rounding.
  const int32_t v = content.width() - b - (2 * d / 5 + b / 4);
  layout.checkLabel = {left, y2, labelRight, y2 + b};
  layout.check = {valueLeft, y2, valueLeft + b / 2 + 5 * v / 11, y2 + b};
  const int32_t buttonWidth = b / 2 + 2 * (3 * v / 11);
  layout.updateNow = {right - buttonWidth, y2 - b / 4, right, y2 - b / 4 + b + b / 2};
  layout.height = 6 * f + 6 * b + 2 * (3 * b / 2);
  return layout;
}

}  // namespace main::setting
