/*
 * Runs the window in which note pages are chosen, previewed and sent to print or export. create
 * makes the archive and the window, and onCreate attaches the controls and registers for the
 * archive's notices. onDocumentChanged then feeds the thumbnails, the loader and the preview as
 * data arrives. Changed settings fix the paper size and printable area that paintPreview shows and
 * currentChoice hands to the starter. The window deletes itself once it is destroyed, so it must
 * come from new.
 */
#include "main/dialogs/print/DNotePrint.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>

#include "classlib/wnd/CWinApp.h"
#include "platform/Log.h"
#include "platform/document/PageMatrix.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/ViewStyleColor.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

CString text(const wchar_t* key) { return platform_windows::GetText(L"Printing", key); }

CString number(int32_t value) {
  CString out;
  out.Format(L"%d", value);
  return out;
}

// An opaque text call with no text fills the rectangle with the background colour and needs no
// brush. It leaves that colour set in the DC.
void fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

RECT toRect(const IntRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The page's ratio when both its sides are usable, else 0.
float pageRatioOf(const quillora::bitmap::wBitmap32* page) {
  return page && page->width() > 0 && page->height() > 0
             ? static_cast<float>(page->height()) / static_cast<float>(page->width())
             : 0.0f;
}

}  // namespace

DNotePrint::DNotePrint()
    : CommonDlg(kKind),
      documentProperties([](HWND owner, HANDLE printer, const wchar_t* name, DEVMODEW* out, DEVMODEW* in, DWORD mode) {
        // The API takes the printer name as non-const, hence the cast.
        return DocumentPropertiesW(owner, printer, const_cast<wchar_t*>(name), out, in, mode);
      }) {}

DNotePrint::~DNotePrint() {
  // Set before DestroyWindow, which leads to PostNcDestroy; without the flag that would delete the
  // object a second time.
  deleting_ = true;
  if (m_hWnd) DestroyWindow();
  releaseArchive();
  if (owner_) owner_->popupDestroyed(this);
}

BOOL DNotePrint::create(DialogOwner* owner, const RECT* screen, BOOL print, PrintStarter starter) {
  owner_ = owner;
  print_ = print != FALSE;
  starter_ = std::move(starter);
  // WM_CREATE arrives inside CreateEx, and onCreate already uses the print mode, the icon, the
  // archive and the screen. They must all be set before that call.
  devices_.setPrintMode(print_);
  setIcon(platform_windows::loadPngBitmap(print_ ? kPrintPicture : kExportPicture).release());
  archive_ = new quillora::document::QuilloraArchive(owner ? owner->getDirectBinaryIO(TRUE) : nullptr);
  if (screen) {
    screen_ = *screen;
  } else {
    // With no screen given, the work area of the primary monitor is used.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen_, 0);
  }
  // Three quarters of the screen, but not below the minimum: 1920 x 1040 gives 1440 x 780 unless
  // the minimum sizes are larger.
  const int width = std::max<int>(kMinWidth, (screen_.right - screen_.left) * 3 / 4);
  const int height = std::max<int>(kMinHeight, (screen_.bottom - screen_.top) * 3 / 4);
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  if (!CreateEx(0, windowClass, text(print_ ? L"Note Printing" : L"Note Exporting"),
                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE, 0, 0, width, height,
                nullptr, nullptr)) {
    quillora::logError(QX_HERE, "PRT", "the print window could not be made");
    // The object is gone after this, so a caller that gets FALSE must not use its pointer again.
    delete this;
    return FALSE;
  }
  return TRUE;
}

// With a window, the delete comes from PostNcDestroy; without one, it happens here. Either way the
// object must not be used after the call.
void DNotePrint::close() {
  if (m_hWnd) {
    DestroyWindow();
  } else if (!deleting_) {
    delete this;
  }
}

void DNotePrint::PostNcDestroy() {
  // When the destructor itself destroys the window, the delete is already under way.
  if (!deleting_) delete this;
}

void DNotePrint::moveToScreen(const RECT* screen) {
  if (screen) screen_ = *screen;
  centerOn(&screen_, TRUE);
}

void DNotePrint::updateTexts() {
  if (!m_hWnd) return;
  SetWindowText(text(print_ ? L"Note Printing" : L"Note Exporting"));
  printButton_.setText(text(print_ ? L"Print" : L"Export As"));
  copiesLabel_.setText(text(L"Copies :"));
  deviceLabel_.setText(text(print_ ? L"Printer" : L"Format"));
  formatLabel_.setText(text(print_ ? L"Paper Size" : L"Format Type"));
  properties_.setText(text(L"Printer Properties"));
  autoRotation_.setText(text(L"Paper Auto Rotation"));
  selectAll_.setText(text(L"Select All Pages"));
  selectCurrent_.setText(text(L"Select Only Current Page"));
  devices_.reload(false);
  updateStatus();
  paintFrame();
}

// Sizes in this class are written for 96 dpi. At 144 dpi, ux(100) is 150; fractions are cut off.
int DNotePrint::ux(int value) const { return value * static_cast<int>(dpiX()) / 96; }
int DNotePrint::uy(int value) const { return value * static_cast<int>(dpiY()) / 96; }

uint32_t DNotePrint::clock() { return environment().now(); }

void DNotePrint::updateDpi() {
  CQuilloraWindow::updateDpi();
  centerOn(&screen_, TRUE);
  paintFrame();
}

COLORREF DNotePrint::getBackgroundColor() { return RGB(0xCC, 0xCC, 0xCC); }

LRESULT DNotePrint::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class handles creation first. Its -1 refuses the window, and then no control is
      // attached.
      const LRESULT result = CQuilloraWindow::WindowProc(message, wParam, lParam);
      if (result != -1) onCreate();
      return result;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done, because the painting fills its areas itself and an erase before
      // it would flicker.
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = ux(kMinWidth);
      info->ptMinTrackSize.y = uy(kMinHeight);
      return 0;
    }
    case WM_SIZE:
      // Done before the repaint is asked for, so that the paint finds a preview bitmap that fits
      // the new size.
      renderPreview();
      Invalidate(FALSE);
      break;
    case WM_TIMER:
      if (wParam == kStallTimer) {
        checkStalled();
        return 0;
      }
      break;
    case WM_CLOSE:
      // A running job ends by itself; the window stays until then.
      if (working_) return 0;
      close();
      return 0;
    case WM_DESTROY:
      // The timer stops first, before the archive that its stall check serves is released.
      KillTimer(kStallTimer);
      job_.reset();  // it hands the archive back to this window first
      releaseArchive();
      previewDib_.release();
      break;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      // While a job runs, commands go on to the base class, so a click can neither start a second
      // job nor reach the handlers below.
      if (working_) break;
      switch (id) {
        case kPrintCommand:
          onPrint();
          return 0;
        case kSelectAllCommand:
          onSelectAll();
          return 0;
        case kSelectCurrentCommand:
          onSelectCurrent();
          return 0;
        case kPropertiesCommand:
          onPrinterProperties();
          return 0;
        case kAutoRotationCommand:
          Invalidate(FALSE);
          return 0;
        // For this control and the two after it, a notification code other than 1 counts as
        // handled and changes nothing.
        case kDeviceCommand:
          if (code == 1) onPrinterChanged();
          return 0;
        case kFormatCommand:
          if (code == 1) onFormatChanged();
          return 0;
        case kCopiesCommand:
          if (code == 1) onCopiesChanged();
          return 0;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return CQuilloraWindow::WindowProc(message, wParam, lParam);
}

void DNotePrint::onCreate() {
  // Comes first, because the ux and uy values used from here on depend on the dpi.
  updateDpi();
  thumbnails_.strip().setUnit(ux(100));
  if (archive_) archive_->setNotify(this);
  printButton_.attach(this, kPrintCommand);
  printButton_.setPicture(icon());
  if (print_) {
    copiesLabel_.attach(this, 0);
    copies_.attach(this, kCopiesCommand);
    // The list offers 1 to 20, but what counts is the control's text, which onCopiesChanged
    // parses.
    for (int i = 1; i <= 20; ++i) copies_.insertItem(number(i), -1);
    copies_.setCurSel(0);
  }
  deviceLabel_.attach(this, 0);
  deviceLabel_.fontScale = 1.4f;
  devices_.attach(this, kDeviceCommand);
  formatLabel_.attach(this, 0);
  formatLabel_.fontScale = 1.4f;
  formats_.attach(this, kFormatCommand);
  if (print_) properties_.attach(this, kPropertiesCommand);
  autoRotation_.attach(this, kAutoRotationCommand);
  autoRotation_.isChecked = TRUE;
  thumbnails_.attach(this, 0);
  selectAll_.attach(this, kSelectAllCommand);
  selectCurrent_.attach(this, kSelectCurrentCommand);
  status_.attach(this, 0);
  status_.vAlign = 0;
  // The device list is filled before onPrinterChanged below, which looks up the selected row in
  // it.
  devices_.reload(true);
  updateTexts();
  // Called by hand once, so that the paper or picture sizes are there before the user has chosen
  // anything.
  onPrinterChanged();
  SetTimer(kStallTimer, 1000);
  Invalidate(FALSE);
}

void DNotePrint::releaseArchive() {
  if (!archive_) return;
  // The notice target is cleared before the archive is let go, so that an archive still held
  // elsewhere does not call into a window that is going away.
  archive_->setNotify(nullptr);
  archive_ = nullptr;
}

NoteSize DNotePrint::noteSize() const {
  NoteSize note;
  const quillora::document::QuilloraMetaDocument* meta = archive_ ? archive_->meta().get() : nullptr;
  // Before the metadata arrives, callers get the default NoteSize. The kMetaDocument notice makes
  // them compute again with the real one.
  if (!meta) return note;
  note.width = meta->pageWidth();
  note.height = meta->pageHeight();
  note.scale = meta->extra();
  note.left = meta->marginLeft();
  note.top = meta->marginTop();
  note.right = meta->marginRight();
  note.bottom = meta->marginBottom();
  return note;
}

// The board's page colour, as the page view shows the pages and the job draws them.
uint32_t DNotePrint::pageBackground() const { return quillora::document::getViewStyleColor() | 0xFF000000u; }

// --- loading ---

void DNotePrint::sendPageRequest(int64_t pageId) {
  if (archive_) archive_->requestPageById(pageId);
}

void DNotePrint::sendBriefRequest(int64_t pageId) {
  // Asks for the same width that onCreate gives the thumbnail strip as its unit, so the two should
  // change together.
  if (archive_) archive_->requestBriefPage(pageId, ux(100));
}

void DNotePrint::requestNext() { loader_.requestNext(clock()); }

void DNotePrint::requestBriefPage(int64_t pageId) { loader_.requestBriefPage(pageId, clock()); }

void DNotePrint::showPage(int64_t pageId) {
  if (loader_.showPage(pageId, clock())) updateStatus();
  Invalidate(FALSE);
}

void DNotePrint::checkStalled() {
  const uint64_t given = loader_.giveUpStalled(clock());
  // Zero means that no request was given up.
  if (given == 0) return;
  quillora::logError(QX_HERE, "PRT", "request %llx not answered: given up", static_cast<unsigned long long>(given));
  // A brief page given up: its thumbnail keeps its tick box and is not asked for again.
  if (PageLoader::isBrief(given)) thumbnails_.strip().briefPageMissing(PageLoader::pageOf(given));
  if (onRequestGivenUp) onRequestGivenUp(given);
}

// What data points to depends on change: a QuilloraDocument for kDocument and a QuilloraBriefPage
// for kBriefPage, both ignored when null. The other cases do not read it.
int DNotePrint::onDocumentChanged(int change, const void* data) {
  using Notify = quillora::document::QuilloraArchive::Notify;
  switch (change) {
    case Notify::kMetaDocument:
      // The export sizes and the shape of the preview both come from the page size and margins in
      // the metadata, so both are computed again.
      updateFormatList();
      renderPreview();
      break;
    case Notify::kDocument: {
      const auto* document = static_cast<const quillora::document::QuilloraDocument*>(data);
      if (!document) break;
      thumbnails_.setDocument(*document);
      updateStatus();
      const int pages = document->pageCount();
      const int current = thumbnails_.strip().current();
      // Loading starts with the page that the strip marks as current. An empty document, or an
      // index past its last page, does not reach the loader.
      if (pages > 0 && current < pages) loader_.documentArrived(document->pageIds()[current], clock());
      Invalidate(FALSE);
      break;
    }
    case Notify::kPage:
      loader_.pageArrived();
      // The old page has to be cleared here, because renderPreview returns early when the bitmap
      // size has not changed.
      if (preview_) preview_->Clear();
      drawnIndex_ = -1;
      renderPreview();
      // If renderPreview kept the bitmap, this call draws the new page. If it made a new one, that
      // is already drawn as far as possible, and this call goes on from there.
      drawLatePart();
      // A page may arrive with nothing left to wait for, and then no object or resource notice
      // would follow to settle it.
      if (archive_ && archive_->isPageComplete()) pageSettled();
      Invalidate(FALSE);
      break;
    case Notify::kBriefPage: {
      const auto* brief = static_cast<const quillora::document::QuilloraBriefPage*>(data);
      if (!brief) break;
      thumbnails_.setBriefPage(*brief, pageBackground());
      loader_.briefArrived(brief->id(), clock());
      Invalidate(FALSE);
      break;
    }
    // Objects and resources arrive after their page. Each notice draws as much more as can now be
    // drawn and then tests whether the page is complete.
    case Notify::kObject:
    case Notify::kResource:
      quillora::logInfo(QX_HERE, "DNotePrint", "----------- draw start %d", drawnIndex_);
      drawLatePart();
      quillora::logInfo(QX_HERE, "DNotePrint", "----------- draw end %d - %d", drawnIndex_,
                        archive_ ? archive_->pendingCount() : 0);
      if (archive_ && archive_->isPageComplete()) pageSettled();
      break;
    default:
      break;
  }
  return 1;
}

void DNotePrint::pageSettled() {
  Invalidate(FALSE);
  // The loader is told before the hook, so the hook finds its state already updated.
  loader_.pageComplete(clock());
  if (onPageComplete) onPageComplete();
}

void DNotePrint::renderPreview() {
  if (!archive_ || !archive_->meta() || !m_hWnd) return;
  const RECT content = contentRect();
  // The space left of the window once the settings column, the gaps, the bottom bar (30) and the
  // thumbnails (120) are taken off. At 96 dpi a content height of 700 leaves 700 - 10 - 30 - 120 =
  // 540. paintClient divides the window by the same numbers, so a change there belongs here too.
  const int areaWidth = (content.right - content.left) - ux(kColumn) - 2 * ux(5);
  const int areaHeight = (content.bottom - content.top) - 2 * uy(5) - uy(30) - uy(120);
  const NoteSize note = noteSize();
  const IntSize size = previewBitmapSize(areaWidth, areaHeight, note);
  // A window too small for a picture has no preview; paintPreview then draws the sheet without it.
  if (size.width < 1 || size.height < 1) {
    preview_ = nullptr;
    return;
  }
  // When the size stays the same, the bitmap keeps what has been drawn so far and the matrix stays
  // as it is.
  if (preview_ && preview_->width() == size.width && preview_->height() == size.height) return;
  preview_ = quillora::bitmap::wBitmap32::create(size.width, size.height);
  previewDib_.release();
  // The bitmap and the DIB are a pair of equal size. If either cannot be made, preview_ is dropped
  // and painting goes on without a picture.
  if (!preview_ || !previewDib_.create(32, size.width, size.height)) {
    preview_ = nullptr;
    return;
  }
  const FloatRect target = previewTarget(size, note);
  const quillora::document::QuilloraPage* page = archive_->page().get();
  // A page without a usable size of its own takes the note's size less the margins: a note 800
  // wide with margins of 50 at each side gives 700.
  const float pageWidth = page && usableSize(page->width()) ? page->width() : note.width - note.left - note.right;
  const float pageHeight = page && usableSize(page->height()) ? page->height() : note.height - note.top - note.bottom;
  quillora::document::makePageMatrix(static_cast<int>(target.bottom), static_cast<int>(target.right), previewMatrix_,
                                     pageWidth, pageHeight, static_cast<int>(target.left), static_cast<int>(target.top),
                                     0.0f);
  preview_->Clear();
  // -1 stands for nothing drawn yet.
  drawnIndex_ = -1;
  drawLatePart();
}

void DNotePrint::drawLatePart() {
  if (!archive_ || !preview_ || !archive_->page()) return;
  // Drawing resumes at the index reached last time: -1 starts at 0, and after a return of 12 the
  // next call starts at 12. Drawing over a bitmap that was cleared therefore needs drawnIndex_ set
  // back to -1 first.
  const int reached = archive_->drawPageFrom(preview_.get(), std::max(drawnIndex_, 0), 128, previewMatrix_, nullptr);
  // A repaint is asked for only after progress, so a notice that adds nothing visible costs no
  // paint.
  if (reached != drawnIndex_) {
    drawnIndex_ = reached;
    Invalidate(FALSE);
  }
}

// --- settings ---

void DNotePrint::onPrinterChanged() {
  // An export has no printer record; its sizes come from the note.
  if (!print_) {
    printer_.clear();
    updateFormatList();
    return;
  }
  const int selected = devices_.getCurSel();
  if (selected >= 0 && selected < devices_.getItemCount()) {
    // Loads into a copy, so that a printer that fails to load leaves the previous record with its
    // settings in place.
    PrinterRecord next = printer_;
    if (next.load(devices_.getItemText(selected))) printer_ = std::move(next);
  }
  updateFormatList();
}

void DNotePrint::updateFormatList() {
  formats_.removeAll();
  // formats_ and formatData_ run in parallel: onFormatChanged uses the selected row as an index
  // into formatData_. They must be cleared and filled together, in the same order.
  formatData_.clear();
  formats_.enable(FALSE);
  // Until a size is found below, the paper is 0 x 0, and paintPreview shows no sheet for it.
  printable_ = IntRect();
  paperWidth_ = paperHeight_ = 0;
  if (print_) {
    if (printer_.valid()) {
      autoRotation_.fadeTo(1);
      copies_.setText(number(printer_.copies()));
      const std::vector<PaperEntry> papers = printer_.papers();
      // The first row is marked when the printer's own paper size is not among the papers. The
      // measurements still come from the printer's geometry below.
      int chosen = 0;
      for (size_t i = 0; i < papers.size(); ++i) {
        formats_.insertItem(papers[i].name, -1);
        formatData_.push_back(papers[i].number);
        if (papers[i].number == printer_.paperSize()) chosen = static_cast<int>(i);
      }
      if (!papers.empty()) {
        formats_.setCurSel(chosen);
        formats_.enable(TRUE);
      }
      printer_.geometry(&paperWidth_, &paperHeight_, &printable_);
    } else {
      // No printer: the preview still shows the page, on a sheet of the note's own shape;
      // only Print stays greyed.
      const std::vector<ExportSize> sizes = exportSizes(noteSize());
      if (!sizes.empty()) {
        paperWidth_ = sizes.front().width;
        paperHeight_ = sizes.front().height;
        printable_ = exportPrintable(paperWidth_, paperHeight_, noteSize());
      }
    }
  } else {
    autoRotation_.fadeTo(-3);
    const NoteSize note = noteSize();
    for (const ExportSize& size : exportSizes(note)) {
      // The language text holds the marks $WPIX$ and $HPIX$, so a translation can place the two
      // numbers where it likes but must keep the marks.
      CString item = text(L"PRT_PIXELS");
      item.Replace(L"$WPIX$", number(size.width));
      item.Replace(L"$HPIX$", number(size.height));
      if (size.original) item = text(L"Original Size") + L" " + item;
      formats_.insertItem(item, -1);
      // The size travels as one number, which onFormatChanged turns back into an ExportSize with
      // exportSizeOf.
      formatData_.push_back(size.itemData());
    }
    if (!formatData_.empty()) {
      formats_.enable(TRUE);
      formats_.setCurSel(0);
      // Sets the paper size and printable area for the row just selected, which were reset above.
      onFormatChanged();
    }
  }
  updateStatus();
  Invalidate(FALSE);
}

void DNotePrint::onFormatChanged() {
  const int selected = formats_.getCurSel();
  // Covers a list without a selection as well as a row that formatData_ does not have.
  if (selected < 0 || selected >= static_cast<int>(formatData_.size())) return;
  if (print_) {
    printer_.setPaperSize(static_cast<int16_t>(formatData_[static_cast<size_t>(selected)]));
    // The rebuild reads the geometry again, which gives the new paper's size and printable area.
    // It also clears formatData_, so the chosen entry has to be read before it.
    updateFormatList();
    return;
  }
  const ExportSize size = exportSizeOf(formatData_[static_cast<size_t>(selected)]);
  printable_ = exportPrintable(size.width, size.height, noteSize());
  paperWidth_ = size.width;
  paperHeight_ = size.height;
  Invalidate(FALSE);
}

void DNotePrint::onPrinterProperties() {
  if (!print_ || !printer_.valid()) return;
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(printer_.name().GetString()), &handle, nullptr)) return;
  // The driver writes into a copy as long as the stored record, while the stored bytes serve as
  // its input. A cancel therefore leaves the printer's settings untouched.
  std::vector<uint8_t> edited = printer_.devmodeBytes();
  const LONG result = documentProperties(m_hWnd, handle, printer_.name().GetString(),
                                         reinterpret_cast<DEVMODEW*>(edited.data()),
                                         reinterpret_cast<DEVMODEW*>(printer_.devmodeBytes().data()),
                                         DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
  // Closed before the result is looked at, so that a cancel does not leak the handle.
  ClosePrinter(handle);
  if (result != IDOK) return;
  printer_.devmodeBytes() = std::move(edited);
  // The driver's dialog can change the paper, the orientation and the copies, so the list, the
  // geometry and the copies text are all read again.
  updateFormatList();
}

void DNotePrint::onCopiesChanged() {
  const int32_t copies = parseCopies(copies_.getText().GetString());
  if (copies > 0) {
    printer_.setCopies(copies);
    // Written back from the parsed number, so the control shows what was stored.
    copies_.setText(number(copies));
    return;
  }
  // Refused text gives way to the last accepted count, or to 1 without a printer, and the notice
  // names the limit.
  copies_.setText(number(printer_.valid() ? printer_.copies() : 1));
  CString notice = text(L"PRT_OVERCOPIES");
  notice.Replace(L"$MAX$", number(kMaxCopies));
  if (owner_) owner_->showAdvice(notice, 2, 4000, 250);
}

void DNotePrint::onSelectAll() {
  // A click cannot untick it: only another choice does.
  if (!selectAll_.isChecked) {
    selectAll_.isChecked = TRUE;
    return;
  }
  thumbnails_.strip().selectAll();
  // Sets both selection boxes from the strip, so that ticking this one also updates the other.
  updateStatus();
  Invalidate(FALSE);
}

void DNotePrint::onSelectCurrent() {
  thumbnails_.strip().selectOnlyCurrent();
  updateStatus();
  // Set after updateStatus, which has just written the strip's own answer into this box. The box
  // thus ends up ticked whatever that answer was.
  selectCurrent_.isChecked = TRUE;
  Invalidate(FALSE);
}

// Derives the two boxes, the status line and the state of the print button from the strip and the
// printer. It has to run after a change to either of them.
void DNotePrint::updateStatus() {
  const ThumbnailStrip& strip = thumbnails_.strip();
  const int selected = strip.selectedCount();
  selectAll_.isChecked = strip.allSelected() ? TRUE : FALSE;
  selectCurrent_.isChecked = strip.onlyCurrentSelected() ? TRUE : FALSE;
  CString line;
  if (print_ && !printer_.valid()) {
    line = text(L"PRT_NOPRINTER");
  } else {
    line = text(L"PRT_STATUS_TXT");
    line.Replace(L"$SELPAGECOUNT$", number(selected));
    // The strip counts pages from 0 and the user from 1, so index 0 is shown as page 1.
    line.Replace(L"$CURRENTPAGE$", number(strip.current() + 1));
    line.Replace(L"$PAGECOUNT$", number(strip.count()));
  }
  status_.setText(line);
  // Three selected pages enable an export at once, but a print only with a valid printer. onPrint
  // makes the same test.
  printButton_.enable(selected > 0 && (!print_ || printer_.valid()) ? TRUE : FALSE);
  if (m_hWnd) Invalidate(FALSE);
}

PrintChoice DNotePrint::currentChoice() const {
  PrintChoice choice;
  choice.print = print_;
  choice.pages = thumbnails_.strip().selectedPages();
  if (print_) {
    choice.printerName = printer_.name();
    choice.driverName = printer_.driver();
    choice.portName = printer_.port();
    choice.devmode = printer_.devmodeBytes();
    choice.copies = printer_.copies();
  } else {
    // For an export the device list holds the formats, and the row's item data is the format's
    // number.
    const int selected = devices_.getCurSel();
    choice.format = static_cast<int32_t>(devices_.itemData(selected));
  }
  // The paper goes out unturned even when the preview shows it turned; the autoRotation flag below
  // carries that wish separately.
  choice.paperWidth = paperWidth_;
  choice.paperHeight = paperHeight_;
  choice.printable = printable_;
  choice.autoRotation = print_ && autoRotation_.isChecked;
  return choice;
}

void DNotePrint::onPrint() {
  // Repeats the test that greys the button, so that a command arriving by another way starts
  // nothing either.
  if (thumbnails_.strip().selectedCount() == 0 || (print_ && !printer_.valid())) return;
  // The job may close the window: nothing of it is touched after the call.
  if (starter_) starter_(*this, currentChoice());
}

// --- painting ---

void DNotePrint::paintClient(CDC* dc, RECT content) {
  if (working_) return;
  // Emptied before the thumbnails are drawn and not after, so that a brief request made during the
  // drawing stays in the queue.
  loader_.dropQueuedBriefs();
  const int column = content.left + ux(kColumn);
  paintSettings(dc, RECT{content.left, content.top, column, content.bottom});
  // At 96 dpi a content 700 high is split into the preview from 0 to 550, the thumbnails to 670
  // and the bottom bar to 700.
  const RECT preview{column, content.top, content.right, content.bottom - uy(150)};
  paintPreview(dc, preview);
  thumbnails_.draw(dc, column, content.bottom - uy(150), content.right, content.bottom - uy(30));
  paintBottomBar(dc, RECT{content.left, content.bottom - uy(30), content.right, content.bottom});
}

void DNotePrint::paintSettings(CDC* dc, const RECT& column) {
  HDC out = dc->GetSafeHdc();
  fill(out, column, RGB(0xCC, 0xCC, 0xCC));
  const int x = column.left;
  const int y = column.top;
  printButton_.draw(dc, x + ux(10), y + uy(12), x + ux(110), y + uy(88));
  if (print_) {
    copiesLabel_.draw(dc, x + ux(110), y + uy(12), x + ux(209), y + uy(83));
    // The copies list is aligned by its bottom edge to that of the print button, at 88, and grows
    // upwards with the label's text height.
    const int t = std::max(copiesLabel_.measuredHeight, uy(24));
    copies_.draw(dc, x + ux(214), y + uy(88) - t, x + ux(264), y + uy(88));
  }
  // From here the rows flow downwards, each placed by the measured height of its text. At 96 dpi,
  // with texts no higher than 24, the device label takes 100 to 124, its list 127 to 187, the
  // format label 199 to 223 and its list 226 to 274.
  int top = y + uy(100);
  const int left = x + ux(10);
  const int right = x + ux(264);
  const int h1 = std::max(deviceLabel_.measuredHeight, uy(24));
  deviceLabel_.draw(dc, left, top, right, top + h1);
  top += h1 + uy(3);
  devices_.draw(dc, left, top, right, top + h1 * 5 / 2);
  top += h1 * 5 / 2 + uy(12);
  const int h2 = std::max(formatLabel_.measuredHeight, uy(24));
  formatLabel_.draw(dc, left, top, right, top + h2);
  top += h2 + uy(3);
  formats_.draw(dc, left, top, right, top + h2 * 2);
  top += h2 * 2 + uy(12);
  // Without this row, as in an export, the rotation box moves up into its place.
  if (print_) {
    const int hl = std::max(properties_.measuredHeight, uy(20));
    properties_.draw(dc, left, top, right, top + hl);
    top += hl + uy(3);
  }
  autoRotation_.draw(dc, left, top, right, top + std::max(autoRotation_.measuredHeight, uy(22)));
}

void DNotePrint::paintPreview(CDC* dc, const RECT& area) {
  HDC out = dc->GetSafeHdc();
  fill(out, area, RGB(0x88, 0x88, 0x88));
  // Reset at each paint, so that no layout from an earlier paint remains when there is no page or
  // paper to show.
  sheet_ = SheetLayout();
  sheetTurned_ = false;
  const quillora::document::QuilloraPage* page = archive_ ? archive_->page().get() : nullptr;
  if (page && paperWidth_ >= 1 && paperHeight_ >= 1) {
    // Copies, because turning them must not change the members: the next paint starts from them
    // again, and currentChoice hands them on.
    int32_t w = paperWidth_;
    int32_t h = paperHeight_;
    IntRect printable = printable_;
    // The paper turns for print only: an export picture has the note's own ratio.
    if (print_ && autoRotation_.isChecked && turnsPaper(printable, noteSize())) {
      turnPaper(&w, &h, &printable);
      sheetTurned_ = true;
    }
    if (preview_ && previewDib_.width() == preview_->width()) {
      // Lays the preview over the page colour in the DIB, since the StretchBlt below copies pixels
      // without blending.
      platform_windows::drawToVkBitmapOver(*preview_, 0, 0, preview_->width(), preview_->height(), previewDib_, 0, 0,
                                           pageBackground());
    }
    const IntRect areaRect{area.left, area.top, area.right, area.bottom};
    // The ratio is height over width: a preview of 600 x 800 gives about 1.33, and no preview
    // gives 0.
    sheet_ = sheetLayout(areaRect, w, h, printable, pageRatioOf(preview_.get()));
    if (sheet_.sheet.width() > 0) {
      RECT shadow = toRect(sheet_.sheet);
      // The shadow is filled before the sheet, which then covers all of it but a strip at the
      // right and bottom.
      OffsetRect(&shadow, ux(5), uy(5));
      fill(out, shadow, RGB(0x66, 0x66, 0x66));
      fill(out, toRect(sheet_.sheet), RGB(0xFF, 0xFF, 0xFF));
      if (preview_ && sheet_.picture.width() > 0) {
        // HALFTONE averages the source pixels, which keeps thin strokes visible when the picture
        // is shrunk.
        SetStretchBltMode(out, HALFTONE);
        StretchBlt(out, sheet_.picture.left, sheet_.picture.top, sheet_.picture.width(), sheet_.picture.height(),
                   previewDib_.dc(), 0, 0, previewDib_.width(), previewDib_.height(), SRCCOPY);
      }
      // The printable edges, dotted across the whole sheet.
      platform_windows::ScopedGdiObject<HPEN> dots(CreatePen(PS_DOT, 1, RGB(0xCC, 0xCC, 0xCC)));
      // Declared after dots and so destroyed before it: a pen must not be deleted while it is
      // selected in a DC.
      platform_windows::ScopedSelectObject pen(out, dots.get());
      // The mode keeps the screen bits that the inverted pen also has. The pen's 0xCC inverts to
      // 0x33, so the dots come out dark grey on the white sheet and darker still on other colours.
      const int oldMix = SetROP2(out, R2_MASKNOTPEN);
      // Leaves the gaps between the dots as they are.
      const int oldBk = SetBkMode(out, TRANSPARENT);
      const IntRect& s = sheet_.sheet;
      const IntRect& p = sheet_.printable;
      for (int x : {p.left, p.right}) {
        MoveToEx(out, x, s.top, nullptr);
        LineTo(out, x, s.bottom);
      }
      for (int y : {p.top, p.bottom}) {
        MoveToEx(out, s.left, y, nullptr);
        LineTo(out, s.right, y);
      }
      // The DC belongs to the caller, so its modes are put back.
      SetBkMode(out, oldBk);
      SetROP2(out, oldMix);
    }
  }
  // The one-pixel edges come last, so that neither the sheet nor its shadow can cover them.
  fill(out, RECT{area.left, area.top, area.right, area.top + 1}, RGB(0x55, 0x55, 0x55));
  fill(out, RECT{area.left, area.top, area.left + 1, area.bottom}, RGB(0x55, 0x55, 0x55));
  fill(out, RECT{area.right - 1, area.top, area.right, area.bottom}, RGB(0xEE, 0xEE, 0xEE));
}

void DNotePrint::paintBottomBar(CDC* dc, const RECT& bar) {
  fill(dc->GetSafeHdc(), bar, RGB(0xCC, 0xCC, 0xCC));
  const int left = bar.left + ux(kColumn) + ux(5);
  const int top = bar.top + uy(7);
  // The box grows with its translated text: a measured width of 200 gives 230 at 96 dpi, and a
  // short text still gets 150. The second box starts after this width, so a long text pushes it to
  // the right and does not run under it.
  const int w1 = std::max(selectAll_.measuredWidth + ux(30), ux(150));
  selectAll_.draw(dc, left, top, left + w1, bar.bottom);
  const int left2 = left + w1 + ux(15);
  const int w2 = std::max(selectCurrent_.measuredWidth + ux(30), ux(190));
  selectCurrent_.draw(dc, left2, top, left2 + w2, bar.bottom);
  // The status line gets whatever width the two boxes leave.
  status_.draw(dc, left2 + w2 + ux(15), top, bar.right - ux(5), bar.bottom);
}

}  // namespace dialogs
}  // namespace main
