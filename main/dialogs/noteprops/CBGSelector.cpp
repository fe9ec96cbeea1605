/*
 * Shows the background folder as a clickable grid, drawn in two stages. A reload or a deletion
 * changes the entry list and starts a timer; when it fires, the thumbnails and badges are drawn
 * into picture_, and each paint adds the frames and the add cell and copies the result to the
 * window. BackgroundGrid supplies the positions for drawing and for presses alike, so entries_ and
 * picture_'s width decide the whole layout. OnSize makes picture_, and nothing is painted before
 * that.
 */
#include "main/dialogs/noteprops/CBGSelector.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include "classlib/PngHeader.h"
#include "classlib/wnd/CPaintDC.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"
#include "main/dialogs/noteprops/BackgroundFolder.h"
#include "main/dialogs/noteprops/BackgroundGrid.h"
#include "main/dialogs/noteprops/PictureHeader.h"
#include "platform/Log.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace noteinfor {

IMPLEMENT_DYNAMIC(CBGSelector, CButton)

BEGIN_MESSAGE_MAP(CBGSelector, CButton)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr int32_t kNoticeMs = 4000;

// The file's first bytes pass the header check (a zero-byte file, a folder or a locked
// file do not).
bool headerPasses(const CString& path) {
  // Sharing is wide open, so a file that others are reading, writing or deleting can still be
  // looked at if they share reading too.
  HANDLE file = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<uint8_t> head(kPictureHeaderBytes);
  DWORD got = 0, total = 0;
  // ReadFile may return fewer bytes than asked for, so it is repeated until the buffer is full,
  // the file ends or a read fails. Only the bytes counted in total are checked, which lets files
  // shorter than the buffer through to the check.
  while (total < head.size() &&
         ReadFile(file, head.data() + total, static_cast<DWORD>(head.size() - total), &got, nullptr) && got > 0) {
    total += got;
  }
  CloseHandle(file);
  PictureSize size;
  const PictureCheck check = checkPictureHeader(head.data(), total, size);
  if (check == PictureCheck::kTooLarge) quillora::logInfo(QX_HERE, "NI", "picture beyond the limits left out");
  return check == PictureCheck::kOk;
}

Gdiplus::Rect rectOf(const GridRect& r) { return Gdiplus::Rect(r.left, r.top, r.width, r.height); }

}  // namespace

// Defined here because the header only declares Gdiplus::Bitmap, and deleting it needs the full
// type.
void CBGSelector::PictureDeleter::operator()(Gdiplus::Bitmap* picture) const { delete picture; }

CBGSelector::CBGSelector(NotePropertiesOwner* owner) : owner_(owner) {}

CBGSelector::~CBGSelector() = default;

// Without a window this is 0, which gives the grid empty cells that no press can hit.
int32_t CBGSelector::width() const {
  RECT client = {};
  if (m_hWnd) GetClientRect(&client);
  return client.right - client.left;
}

void CBGSelector::reload() {
  const size_t before = entries_.size();
  folder_ = backgroundFolder();
  entries_ = listBackgrounds(folder_);
  // A shorter list may leave the selection pointing past its end.
  if (selected_ >= static_cast<int32_t>(entries_.size())) selected_ = -1;
  startDrawTimer();
  Invalidate(FALSE);
  // Called only when the count changed: the callback may resize this control, which comes back
  // here through OnSize, and an unchanged count ends that round.
  if (entries_.size() != before && entriesChanged_) entriesChanged_();
}

void CBGSelector::startDrawTimer() {
  if (!m_hWnd) return;
  // Setting the same timer id again restarts the delay, so several reloads within 500 ms lead to
  // one drawing.
  timer_ = SetTimer(kDrawTimer, kDrawDelayMs);
}

CString CBGSelector::selectedFile() const {
  if (selected_ < 0 || selected_ >= static_cast<int32_t>(entries_.size())) return CString();
  return entries_[static_cast<size_t>(selected_)];
}

void CBGSelector::OnSize(UINT, int cx, int cy) {
  // A bitmap needs a positive size; a collapsed control keeps its old picture.
  if (cx <= 0 || cy <= 0) return;
  // A picture of the right size is kept, so the old thumbnails stay visible until the timer
  // redraws them. A new one is plain grey until then.
  if (!picture_ || static_cast<int>(picture_->GetWidth()) != cx || static_cast<int>(picture_->GetHeight()) != cy) {
    picture_.reset(new Gdiplus::Bitmap(cx, cy, PixelFormat32bppARGB));
    Gdiplus::Graphics g(picture_.get());
    g.Clear(Gdiplus::Color(0xFF888888));
  }
  reload();
}

void CBGSelector::OnTimer(UINT_PTR id) {
  if (id != kDrawTimer) return;
  // Windows timers repeat, so this one is ended at its first tick.
  KillTimer(kDrawTimer);
  timer_ = 0;
  drawThumbnails();
}

void CBGSelector::drawThumbnails() {
  if (!picture_) return;
  const BackgroundGrid grid(static_cast<int32_t>(picture_->GetWidth()));
  Gdiplus::Graphics g(picture_.get());
  // Clearing also removes the frames and the add cell that earlier paints left in the picture; the
  // next paint draws them again.
  g.Clear(Gdiplus::Color(0xFF888888));
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
  for (size_t i = 0; i < entries_.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    g.FillRectangle(&white, rectOf(grid.cell(index)));
    if (headerPasses(entries_[i])) {
      // GDI+ keeps the file open as long as the bitmap lives. It is released at the end of this
      // block, so that a later press on the badge can delete the file.
      std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromFile(entries_[i].GetString()));
      // The decoder's own size is checked again: the header may not be the whole story.
      if (source && source->GetLastStatus() == Gdiplus::Ok &&
          quillora::pictureSizeAllowed(source->GetWidth(), source->GetHeight())) {
        g.DrawImage(source.get(), rectOf(grid.fit(index, static_cast<int32_t>(source->GetWidth()),
                                                     static_cast<int32_t>(source->GetHeight()))));
      }
    }
    // Drawn after the thumbnail to lie on top of it, and also for files that could not be shown,
    // so that these can be deleted as well.
    const GridRect circle = grid.badgeCircle(index);
    const Gdiplus::Rect badge = rectOf(circle);
    g.FillEllipse(&white, badge);
    Gdiplus::Pen red(Gdiplus::Color(0xFFFF0000), 4);
    red.SetStartCap(Gdiplus::LineCapRound);
    red.SetEndCap(Gdiplus::LineCapRound);
    const float cx = circle.left + circle.width / 2.0f, cy = circle.top + circle.height / 2.0f;
    // The minus sign spans 60 percent of the circle: with a diameter of 18 it reaches 5.4 pixels
    // to either side of the centre.
    g.DrawLine(&red, cx - 0.3f * circle.width, cy, cx + 0.3f * circle.width, cy);
    Gdiplus::Pen grey(Gdiplus::Color(0xFF808080), 1);
    g.DrawEllipse(&grey, badge);
  }
  Invalidate(FALSE);
}

// Reports the background as erased without touching it; OnPaint covers the window with the
// picture, and erasing first would flicker.
BOOL CBGSelector::OnEraseBkgnd(CDC*) { return TRUE; }

void CBGSelector::OnPaint() {
  // Constructed before the early return, so the window is validated even when there is nothing to
  // draw.
  CPaintDC dc(this);
  if (!picture_) return;
  const BackgroundGrid grid(static_cast<int32_t>(picture_->GetWidth()));
  {
    // The frames go into picture_ itself. Every cell gets one at each paint, so white covers the
    // red of a former selection. This Graphics ends with the block, before picture_ is read as an
    // image below.
    Gdiplus::Graphics g(picture_.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::Pen red(Gdiplus::Color(0xFFFF0000), 2), white(Gdiplus::Color(0xFFFFFFFF), 2);
    red.SetAlignment(Gdiplus::PenAlignmentInset);
    white.SetAlignment(Gdiplus::PenAlignmentInset);
    const int32_t count = static_cast<int32_t>(entries_.size());
    for (int32_t i = 0; i < count; ++i) {
      const GridRect c = grid.cell(i);
      // Grown by the pen's 2 pixels on each side, so that the inset frame lies around the cell and
      // not over the thumbnail.
      g.DrawRectangle(i == selected_ ? &red : &white, c.left - 2, c.top - 2, c.width + 4, c.height + 4);
    }
    if (count < kMaxBackgrounds) {
      const GridRect c = grid.cell(count);
      Gdiplus::Pen frame(Gdiplus::Color(0xFFFFFFFF), 4);
      frame.SetAlignment(Gdiplus::PenAlignmentInset);
      g.DrawRectangle(&frame, c.left, c.top, c.width, c.height);
      // Both arms of the plus come from the height, which makes them equally long: in a cell 84
      // high f is 21, and each line is 42 long.
      const int32_t f = static_cast<int32_t>(c.height * 0.25);
      const int32_t midX = c.left + static_cast<int32_t>(c.width * 0.5);
      const int32_t midY = c.top + static_cast<int32_t>(c.height * 0.5);
      g.DrawLine(&frame, midX, c.top + f, midX, c.top + c.height - f);
      g.DrawLine(&frame, midX - f, midY, midX + f, midY);
    }
  }
  Gdiplus::Graphics screen(dc.GetSafeHdc());
  // The size is given in pixels because GDI+ would otherwise scale the picture by the two
  // resolutions.
  screen.DrawImage(picture_.get(), 0, 0, static_cast<INT>(picture_->GetWidth()), static_cast<INT>(picture_->GetHeight()));
}

void CBGSelector::OnLButtonDown(UINT, CPoint point) {
  // Any press drops the selection first and only one on a picture sets it again. A deletion
  // therefore never has to shift the selected index.
  selected_ = -1;
  const BackgroundGrid grid(width());
  const int32_t count = static_cast<int32_t>(entries_.size());
  const BackgroundGrid::Hit hit = grid.hitTest(point.x, point.y, count);
  if (hit.kind == BackgroundGrid::Hit::kBadge) {
    const CString caption = platform_windows::aliasText(L"Quillora3");
    const CString text = platform_windows::GetText(L"NoteBackground", L"NTB_DELETE_MSG");
    if (AfxGetPrompts().messageBox(m_hWnd, text.GetString(), caption.GetString(), MB_ICONQUESTION | MB_OKCANCEL) ==
        IDOK) {
      const CString path = entries_[static_cast<size_t>(hit.index)];
      // A file another program holds stays listed: the grid shows what the folder holds.
      if (DeleteFileW(path.GetString())) {
        // The entry is removed without reading the folder again; the thumbnails behind it move up
        // when the timer fires.
        entries_.erase(entries_.begin() + hit.index);
        startDrawTimer();
        if (entriesChanged_) entriesChanged_();
      } else {
        quillora::logError(QX_HERE, "NI", "not deleted (%lu)", GetLastError());
      }
    }
  } else if (hit.kind == BackgroundGrid::Hit::kPicture) {
    selected_ = hit.index;
  } else if (hit.kind == BackgroundGrid::Hit::kAdd) {
    addFile();
  }
  Invalidate(FALSE);
}

void CBGSelector::notice(const CString& text) {
  // Without an owner the notice is dropped.
  if (owner_) owner_->showAdvice(text, 2, kNoticeMs);
}

void CBGSelector::addFile() {
  wchar_t path[MAX_PATH * 2] = L"";
  // Pairs of label and pattern, each ended by a null; the literal's own terminator adds the second
  // null that closes the list.
  static const wchar_t kFilter[] = L"JPEG Files (*.jpg)\0*.jpg\0PNG Files (*.png)\0*.png\0Bitmap Files (*.bmp)\0*.bmp\0";
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = m_hWnd;
  request.lpstrFilter = kFilter;
  request.lpstrFile = path;
  request.nMaxFile = MAX_PATH * 2;
  request.lpstrDefExt = L"Image Files";
  request.Flags = OFN_HIDEREADONLY;
  if (!AfxGetPrompts().fileDialog(TRUE, request)) return;
  // folder_ is empty until a reload has found the folder, so it is looked up again here.
  switch (addBackground(path, folder_.IsEmpty() ? backgroundFolder() : folder_, entries_)) {
    case AddResult::kAdded:
      // Reads the folder again instead of appending, so the new picture takes its place in name
      // order.
      reload();
      break;
    case AddResult::kNoSource:
      notice(platform_windows::GetText(L"Printing", L"PRT_NOFILE"));
      break;
    case AddResult::kListed:
    case AddResult::kExistsUnlisted:
      notice(platform_windows::GetText(L"NoteBackground", L"NTB_EXIST_BACKGROUND"));
      break;
    case AddResult::kCopyFailed:
      notice(platform_windows::GetText(L"NoteBackground", L"NTB_COPY_FAILED"));
      break;
  }
}

void CBGSelector::OnDestroy() {
  if (timer_) KillTimer(kDrawTimer);
  timer_ = 0;
  CButton::OnDestroy();
}

}  // namespace noteinfor
}  // namespace main
