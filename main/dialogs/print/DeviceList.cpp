/*
 * Fills a combo box with printers or with two export formats, and paints its rows. The inherited
 * items and data_ run in parallel: entry i of one belongs to entry i of the other, so both must
 * change together. A press refills them through reload while no popup is open, then the base class
 * handles the click. Painting takes the name from items and the second line from data_ by way of
 * statusText.
 */
#include "main/dialogs/print/DeviceList.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>
#include <winspool.h>

#include "main/dialogs/print/PrinterRecord.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

CString DeviceList::statusText(uint32_t status) {
  if (status == 0) return platform_windows::GetText(L"Printing", L"Ready");
  // The order of the tests decides when several bits are set: offline and waiting together read
  // "Offline". Other non-zero words, a paused printer's for example, end as "Error".
  if (status & PRINTER_STATUS_OFFLINE) return platform_windows::GetText(L"Printing", L"Offline");
  if (status & PRINTER_STATUS_WAITING) return platform_windows::GetText(L"Printing", L"Waiting");
  return platform_windows::GetText(L"Printing", L"Error");
}

void DeviceList::reload(bool selectDefault) {
  // The row is remembered by name, since its index may mean another printer after the refill.
  const CString shown = validIndex(selection) ? getItemText(selection) : CString();
  items.clear();
  data_.clear();
  selection = -1;
  if (print_) {
    for (const PrinterEntry& printer : PrinterRecord::enumerate()) {
      // Inserting both at the front reverses the enumeration: A, B, C is listed as C, B, A, with
      // each status still beside its name.
      items.insert(items.begin(), printer.name);
      data_.insert(data_.begin(), printer.status);
    }
    setCurSel(items.empty() ? -1 : 0);
    if (selectDefault) {
      const CString preferred = PrinterRecord::defaultPrinter();
      for (int i = 0; i < getItemCount(); ++i) {
        if (!preferred.IsEmpty() && getItemText(i) == preferred) setCurSel(i);
      }
    }
  } else {
    items.push_back(platform_windows::GetText(L"Printing", L"PNG File"));
    data_.push_back(0);
    items.push_back(platform_windows::GetText(L"Printing", L"JPEG File"));
    data_.push_back(1);
    setCurSel(0);
  }
  // This pass comes last, so a remembered name that is still listed wins over both row 0 and the
  // default printer.
  if (!shown.IsEmpty()) {
    for (int i = 0; i < getItemCount(); ++i) {
      if (getItemText(i) == shown) setCurSel(i);
    }
  }
  invalidate();
}

uint32_t DeviceList::itemData(int index) const {
  // An index out of range gives 0, which is also the value of a ready printer and of PNG, so 0
  // does not prove that the row exists.
  return index >= 0 && index < static_cast<int>(data_.size()) ? data_[static_cast<size_t>(index)] : 0;
}

void DeviceList::onLButtonDown(UINT flags, int x, int y) {
  // Printers added since the last look appear before the list opens.
  if (!popupWindow()) reload(false);
  CxComboBox::onLButtonDown(flags, x, y);
}

void DeviceList::drawContent(HDC dc, float fade, int index, BYTE alpha, COLORREF colour, RECT box) {
  Gdiplus::Graphics graphics(dc);
  const float left = static_cast<float>(box.left);
  const float top = static_cast<float>(box.top);
  const float width = static_cast<float>(box.right - box.left);
  const float height = static_cast<float>(box.bottom - box.top);
  Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  graphics.FillRectangle(&fill, left, top, width, height);
  // An invalid index, such as -1 for the closed box, stands for the selected row.
  const int shownIndex = validIndex(index) ? index : selection;
  if (!validIndex(shownIndex)) {
    CxComboBox::drawContent(dc, fade, -1, alpha, colour, box);
    return;
  }
  // The name beside a square of the row's height (where the printer's icon goes).
  const float textLeft = left + height;
  // With dpiScale() at 1, a row 300 wide and 48 high leaves 300 - 48 - 16 = 236 for the text.
  const float textWidth = width - height - 16 * dpiScale();
  Gdiplus::Font font(dc);
  Gdiplus::SolidBrush ink(Gdiplus::Color(alpha, 0, 0, 0));
  Gdiplus::StringFormat format(rtl ? Gdiplus::StringFormatFlagsDirectionRightToLeft : 0);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  // SetFormatFlags replaces the whole set, so the present flags are joined in to keep the
  // right-to-left one.
  format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
  const CString name = getItemText(shownIndex);
  if (!print_) {
    graphics.DrawString(name.GetString(), -1, &font, Gdiplus::RectF(textLeft, top, textWidth, height), &format, &ink);
  } else {
    graphics.DrawString(name.GetString(), -1, &font, Gdiplus::RectF(textLeft, top, textWidth, height * 0.6f), &format,
                        &ink);
    Gdiplus::SolidBrush grey(Gdiplus::Color(alpha, 0x55, 0x55, 0x55));
    const CString state = statusText(itemData(shownIndex));
    // The two boxes overlap: in a row 40 high the name is centred in 0 to 24 and the state in 18
    // to 40, so their middles lie at 12 and 29.
    graphics.DrawString(state.GetString(), -1, &font, Gdiplus::RectF(textLeft, top + height * 0.45f, textWidth, height * 0.55f),
                        &format, &grey);
  }
  if (index < 0) drawArrow(dc, box.top, box.right, box.bottom);
}

}  // namespace dialogs
}  // namespace main
