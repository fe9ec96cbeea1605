/*
 * Runs one print or export as a small state machine driven by archive notifications and a thread
 * timer. After its checks, start() lets begin() take over the archive, and step() takes the
 * requested pages in order until one is not in yet; it asks for that page and returns, and the
 * next notification resumes it. Success and failure both go through finish(), which releases the
 * printer and hands the archive back. The same timer serves the page time-out and, after finish(),
 * the delayed call of the ended callback.
 */
#include "main/dialogs/printjob/PrintJob.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"
#include "main/dialogs/printjob/DrawPage.h"
#include "platform/Log.h"
#include "platform/document/ViewStyleColor.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

using quillora::document::QuilloraArchive;
using quillora::document::QuilloraMetaDocument;
using quillora::document::QuilloraPage;

// GDI+'s EncoderQuality parameter, spelled out: the import library need not carry it.
constexpr GUID kEncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
// Sets only how often the time-out is checked, not how fast pages are taken: those come with the
// archive's notifications.
constexpr UINT kTimerPeriodMs = 250;

// The job of each running thread timer (UI thread only, as the jobs).
std::map<UINT_PTR, PrintJob*>& timerJobs() {
  // A timer without a window passes its callback nothing but an id, so this map leads from the id
  // back to the job. An entry must go before its job does; stopTimer() sees to that, also from the
  // destructor.
  static std::map<UINT_PTR, PrintJob*> jobs;
  return jobs;
}

// The values are matched by position, so their order here must follow the fields of NoteGeometry.
NoteGeometry geometryOf(const QuilloraMetaDocument& meta) {
  return {meta.pageWidth(), meta.pageHeight(),  meta.marginLeft(),
          meta.marginTop(), meta.marginRight(), meta.marginBottom()};
}

// "A|B||" as the file dialogs want it: the bars become zeros.
std::vector<wchar_t> dialogFilter(const CString& filter) {
  // "A|B||" becomes A, 0, B, 0, 0 and one more 0. The added zero also ends a filter that came
  // without closing bars.
  std::vector<wchar_t> out;
  for (int i = 0; i < filter.GetLength(); ++i)
    out.push_back(filter[i] == u'|' ? L'\0' : static_cast<wchar_t>(filter[i]));
  out.push_back(L'\0');
  return out;
}

LocalTime systemLocalTime() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

struct StreamRelease {
  void operator()(IStream* stream) const { stream->Release(); }
};
using ScopedStream = std::unique_ptr<IStream, StreamRelease>;

struct BitmapDispose {
  void operator()(Gdiplus::GpBitmap* bitmap) const { Gdiplus::DllExports::GdipDisposeImage(bitmap); }
};
using ScopedGpBitmap = std::unique_ptr<Gdiplus::GpBitmap, BitmapDispose>;

bool findSystemEncoder(const wchar_t* mimeType, CLSID* out) {
  UINT count = 0;
  UINT size = 0;
  if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0)
    return false;
  // The size covers the codec array and the strings its entries point to, so it is more than count
  // times the struct. The buffer must live as long as the MimeType pointers are read.
  std::vector<uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::DllExports::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, mimeType) == 0) {
      *out = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// The printer's driver and port, for its device context; false when it is gone.
bool printerRecord(const CString& name, CString& driver, CString& port, std::vector<uint8_t>& devMode) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(name.GetString()), &printer, nullptr)) return false;
  DWORD needed = 0;
  // This call passes no buffer and only asks for the size. If it reports none, needed stays 0 and
  // the size check below refuses the record.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<uint8_t> buffer(needed);
  const bool read = needed >= sizeof(PRINTER_INFO_2W) && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
  ClosePrinter(printer);
  if (!read) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // The strings and the DEVMODE point into the local buffer, so they are copied out before it
  // goes.
  driver = CString(info->pDriverName ? info->pDriverName : L"");
  port = CString(info->pPortName ? info->pPortName : L"");
  if (info->pDevMode) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(info->pDevMode);
    // A DEVMODE is followed by dmDriverExtra bytes of the driver's own settings; copying only the
    // struct would lose them. Without a DEVMODE the caller's vector stays as it was.
    devMode.assign(bytes, bytes + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra);
  }
  return true;
}

}  // namespace

ExportSeams ExportSeams::system() {
  ExportSeams seams;
  // Each member can be replaced on its own before start(), which leaves the others on GDI+ and the
  // file system.
  seams.findEncoder = findSystemEncoder;
  seams.encode = [](Gdiplus::GpBitmap* picture, IStream* stream, const CLSID& encoder,
                    const Gdiplus::EncoderParameters* parameters) {
    return static_cast<int>(Gdiplus::DllExports::GdipSaveImageToStream(picture, stream, &encoder, parameters));
  };
  seams.writeBlock = [](HANDLE file, const void* data, DWORD size, DWORD* written) {
    return WriteFile(file, data, size, written, nullptr);
  };
  seams.makePicture = [](platform_windows::CVkBitmap& picture, int width, int height) {
    return picture.create(32, width, height) != 0;
  };
  return seams;
}

PrintJob::PrintJob(Context context, PrintRequest request)
    : context_(std::move(context)), request_(std::move(request)) {}

// Covers a job deleted while it runs: the timer goes first so that no callback reaches a dead
// object, and an open document is aborted rather than ended. The ended callback is not called from
// here. After finish() the mode is idle and printer_ is null, so the archive is not touched a
// second time.
PrintJob::~PrintJob() {
  stopTimer();
  if (printer_) {
    if (documentStarted_) AbortDoc(printer_);
    DeleteDC(printer_);
  }
  if (mode_ != Mode::kIdle && context_.archive) context_.archive->setNotify(context_.listener);
  if (overlay_.GetSafeHwnd()) overlay_.DestroyWindow();
}

bool PrintJob::start() {
  // endPending_ keeps a finished job from starting again before its ended callback has been
  // delivered.
  if (mode_ != Mode::kIdle || endPending_ || request_.pageIds.empty() || !context_.archive) return false;
  if (!clock) clock = [] { return static_cast<uint32_t>(GetTickCount()); };
  if (!localTime) localTime = systemLocalTime;
  const QuilloraMetaDocument* meta = context_.archive->meta().get();
  if (!meta || !geometryOf(*meta).usable()) {
    quillora::logError(QX_HERE, "PRT", "no usable page size");
    notice(platform_windows::GetText(L"Printing", L"PRT_PAGEERR"), 2, 4000, 250);
    return false;
  }
  // The pages come out as the board shows them: on its page colour.
  paper_ = quillora::document::getViewStyleColor() & 0xFFFFFFu;
  return request_.print ? startPrint() : startExport();
}

// Each refusal here comes before begin(), so returning false leaves the archive, the overlay and
// the timer untouched.
bool PrintJob::startExport() {
  if (request_.width <= 0 || request_.height <= 0) return false;
  const CString extension = exportExtension(request_.format);
  wchar_t buffer[MAX_PATH] = {};
  const CString proposed = defaultBackupName(localTime(), CString(L".") + extension);
  // The buffer starts zeroed and its last element is not written, so a long proposal is cut but
  // still terminated.
  wcsncpy(buffer, proposed.GetString(), MAX_PATH - 1);
  const std::vector<wchar_t> filter = dialogFilter(exportFilter(request_.format));
  OPENFILENAMEW ask{};
  ask.lStructSize = sizeof ask;
  ask.hwndOwner = context_.window ? context_.window->GetSafeHwnd() : nullptr;
  ask.lpstrFilter = filter.data();
  ask.nFilterIndex = 1;
  ask.lpstrFile = buffer;
  ask.nMaxFile = MAX_PATH;
  ask.lpstrDefExt = extension.GetString();
  // The dialog is not told to prompt for overwriting, as an existing target is refused below in
  // any case.
  ask.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!AfxGetPrompts().fileDialog(FALSE, ask)) return false;
  // step() picks a page's file by its position, so names_ must hold one name per requested page,
  // in the same order.
  const std::vector<CString> names = exportFileNames(withoutExportExtension(CString(buffer), extension),
                                                     static_cast<int32_t>(request_.pageIds.size()), extension);
  for (const CString& name : names) {
    if (name.GetLength() > kMaxPathLength) {
      notice(platform_windows::GetText(L"Printing", L"PRT_LONGPATH"), 2, 4000, 250);
      return false;
    }
  }
  // No file is ever overwritten: one existing target and nothing is written.
  for (const CString& name : names) {
    if (GetFileAttributesW(name.GetString()) != INVALID_FILE_ATTRIBUTES) {
      notice(platform_windows::GetText(L"Printing", L"PRT_FILEEXIST"), 2, 4000, 250);
      return false;
    }
  }
  names_ = names;
  begin(Mode::kExport);
  quillora::logInfo(QX_HERE, "PRT", "StartExportAs");
  // Pages already in the archive bring no new notification, so the first step is taken here. The
  // whole export may finish inside this call; the ended callback still comes later, from the
  // timer.
  step();
  return true;
}

// Unlike the export, this begins first and then looks for the printer. A printer failure therefore
// goes through fail() and finish(), and the result is true because the ended callback will follow.
bool PrintJob::startPrint() {
  begin(Mode::kPrint);
  quillora::logInfo(QX_HERE, "PRT", "StartPrint");
  CString driver;
  CString port;
  std::vector<uint8_t> ownDevMode;
  if (!printerRecord(request_.printerName, driver, port, ownDevMode)) {
    quillora::logError(QX_HERE, "PRT", "printer not found");
    fail(platform_windows::GetText(L"Printing", L"PRT_PRINTERR"));
    return true;
  }
  // The request's settings win if they hold at least a whole DEVMODEW, then the printer's own;
  // with neither, CreateDC gets null and the driver's defaults apply.
  std::vector<uint8_t> devMode = request_.devMode.size() >= sizeof(DEVMODEW) ? request_.devMode : ownDevMode;
  DEVMODEW* mode = devMode.size() >= sizeof(DEVMODEW) ? reinterpret_cast<DEVMODEW*>(devMode.data()) : nullptr;
  if (mode && request_.copies > 0) {
    mode->dmCopies = static_cast<short>(request_.copies);
    // The driver heeds dmCopies only if its bit in dmFields is set. The pages are sent once and
    // the copies are left to the driver.
    mode->dmFields |= DM_COPIES;
  }
  printer_ = CreateDCW(driver.GetString(), request_.printerName.GetString(), port.GetString(), mode);
  if (!printer_) {
    quillora::logError(QX_HERE, "PRT", "CreateDC err");
    fail(platform_windows::GetText(L"Printing", L"PRT_PRINTERR"));
    return true;
  }
  DOCINFOW document{};
  document.cbSize = sizeof document;
  document.lpszDocName = L"Quillora3 Note";
  if (StartDocW(printer_, &document) <= 0) {
    quillora::logError(QX_HERE, "PRT", "StartDoc err");
    fail(platform_windows::GetText(L"Printing", L"PRT_PRINTERR"));
    return true;
  }
  // Set only once StartDoc has succeeded: fail(), finish() and the destructor decide by this flag
  // whether there is a document to abort or end.
  documentStarted_ = true;
  // Decided once from the note's page size and the printable pixels, so all pages of the job lie
  // the same way.
  turn_ = request_.autoRotation && turnOnPaper(GetDeviceCaps(printer_, HORZRES), GetDeviceCaps(printer_, VERTRES),
                                               geometryOf(*context_.archive->meta()));
  step();
  return true;
}

void PrintJob::begin(Mode mode) {
  mode_ = mode;
  cursor_ = 0;
  done_ = 0;
  requested_ = 0;
  if (context_.window && context_.window->GetSafeHwnd()) {
    RECT client{};
    context_.window->GetClientRect(&client);
    const CString pattern = platform_windows::GetText(L"Printing", L"PRT_PERCENT");
    const int32_t total = static_cast<int32_t>(request_.pageIds.size());
    // The lambda holds copies of the pattern and the total, so it reads nothing of the job. A
    // missing overlay is only logged; the job runs on without it.
    if (!overlay_.create(context_.window, client,
                         [pattern, total](int32_t current) { return progressText(pattern, current, total); })) {
      quillora::logInfo(QX_HERE, "DNotePrint::ProgressWnd", "Creating fail");
    }
  }
  context_.archive->setNotify(this);
  startTimer(kTimerPeriodMs);
}

// The notification does not say which page changed, and it need not: step() checks the archive's
// current page itself.
int PrintJob::onDocumentChanged(int change, const void*) {
  switch (change) {
    case kPage:
    case kObject:
    case kResource:
      step();
      break;
    default:
      break;
  }
  return 1;
}

void PrintJob::step() {
  if (mode_ == Mode::kIdle) return;
  quillora::logInfo(QX_HERE, "PRT", mode_ == Mode::kPrint ? "DoPrint" : "DoExportAs");
  QuilloraArchive& archive = *context_.archive;
  while (mode_ != Mode::kIdle && cursor_ < request_.pageIds.size()) {
    const int64_t wanted = request_.pageIds[cursor_];
    const quillora::JObject::Ptr<QuilloraPage> page = archive.page();
    // The page is taken only if it is the wanted one and complete. An id listed twice in a row is
    // taken again at once while the archive still shows that page.
    if (!page || page->id() != wanted || !archive.isPageComplete()) {
      request(wanted);
      return;
    }
    // The counters move before the drawing. For the first page the overlay gets 0, done_ becomes 1
    // and the file is names_[0], hence the index done_ - 1.
    ++cursor_;
    requested_ = 0;
    overlay_.progress = done_;
    ++done_;
    const bool taken = mode_ == Mode::kPrint ? printPage(*page) : exportPage(*page, names_[done_ - 1]);
    if (!taken) return;  // the failure ended the job
  }
  if (mode_ != Mode::kIdle) succeed();
}

void PrintJob::request(int64_t pageId) {
  // A page may bring several notifications before it is complete. Returning here keeps the first
  // requestedAt_, so the time-out runs from the first request and is not extended by each part.
  if (requested_ == pageId) return;  // in flight
  QuilloraArchive& archive = *context_.archive;
  const quillora::JObject::Ptr<QuilloraPage> shown = archive.page();
  // Marked before the archive is asked, so that a notification raised during the request finds the
  // page already in flight.
  requested_ = pageId;
  requestedAt_ = clock();
  // The page shown still resolving is the page asked for already.
  if (shown && shown->id() == pageId) return;
  // The index only proves that the page belongs to the note; a page that does not, or an archive
  // without a document, ends the job now instead of after the time-out.
  int index = -1;
  if (archive.document()) {
    const CArray<int64_t>& ids = archive.document()->pageIds();
    for (int i = 0; i < ids.GetSize() && index < 0; ++i) {
      if (ids[i] == pageId) index = i;
    }
  }
  if (index < 0) {
    quillora::logError(QX_HERE, "PRT", "page not in the note");
    fail(platform_windows::GetText(L"Printing", L"PRT_PAGEERR"));
    return;
  }
  // By its id: turning the note's pages would move the page the teacher comes back to.
  archive.requestPageById(pageId);
}

bool PrintJob::printPage(QuilloraPage& page) {
  if (StartPage(printer_) <= 0) {
    quillora::logError(QX_HERE, "PRT", "StartPage err");
    return fail(platform_windows::GetText(L"Printing", L"PRT_PRINTERR"));
  }
  const PixelRect area{0, 0, GetDeviceCaps(printer_, HORZRES), GetDeviceCaps(printer_, VERTRES)};
  const bool drawn = drawPage(printer_, paper_, page, turn_, area);
  // EndPage closes the page even when the drawing failed; that failure is reported afterwards, and
  // fail() then aborts the whole document.
  if (EndPage(printer_) <= 0) {
    quillora::logError(QX_HERE, "PRT", "EndPage err");
    return fail(platform_windows::GetText(L"Printing", L"PRT_PRINTERR"));
  }
  if (!drawn) return fail(platform_windows::GetText(L"Printing", L"PRT_PAGEERR"));
  return true;
}

bool PrintJob::exportPage(QuilloraPage& page, const CString& file) {
  CString failed = platform_windows::GetText(L"Printing", L"PRT_SAVEERR");
  failed.Replace(CString(L"$FILE$"), file);
  const bool jpeg = request_.format == ExportFormat::kJpeg;
  CLSID encoder{};
  if (!seams.findEncoder(jpeg ? L"image/jpeg" : L"image/png", &encoder)) {
    quillora::logError(QX_HERE, "PRT", "no clsid");
    return fail(failed);
  }
  const int width = request_.width;
  const int height = request_.height;
  platform_windows::CVkBitmap picture;
  // 32 bits are required because the fill below writes four bytes a pixel and GDI+ is told to read
  // the rows in that format.
  if (!seams.makePicture(picture, width, height) || picture.bitsPerPixel() != 32) {
    quillora::logError(QX_HERE, "PRT", "no picture of %d x %d", width, height);
    return fail(failed);
  }
  // White, so that the margins stay white.
  for (int y = 0; y < height; ++y) std::memset(picture.row(y), 0xFF, static_cast<size_t>(width) * 4);
  // The request's rectangle is used if it has a size; otherwise it is worked out from the note's
  // margins.
  PixelRect area = request_.printable;
  if ((area.width() <= 0 || area.height() <= 0) &&
      !exportPageRect(geometryOf(*context_.archive->meta()), width, height, area)) {
    return fail(platform_windows::GetText(L"Printing", L"PRT_PAGEERR"));
  }
  if (!drawPage(picture.dc(), paper_, page, false, area))
    return fail(platform_windows::GetText(L"Printing", L"PRT_PAGEERR"));
  // GDI+ reads the pixels straight from memory, so pending GDI drawing must have reached them.
  GdiFlush();

  // Encoded in memory first: the file is created only for a whole picture.
  IStream* memory = nullptr;
  // TRUE makes the stream own its memory block: releasing the stream frees it, and the handle
  // fetched later must not be freed separately.
  if (CreateStreamOnHGlobal(nullptr, TRUE, &memory) != S_OK || !memory) return fail(failed);
  ScopedStream stream(memory);
  Gdiplus::GpBitmap* raw = nullptr;
  // The DIB's rows are bottom-up: the top row and a negative stride.
  if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, -picture.stride(), PixelFormat32bppRGB,
                                                     picture.row(0), &raw) != Gdiplus::Ok) {
    return fail(failed);
  }
  // The GDI+ bitmap uses the picture's pixels without copying them. Being declared after picture,
  // it is destroyed before it.
  ScopedGpBitmap bitmap(raw);
  // The parameters keep only a pointer to this value, so it must live until encode returns. They
  // are passed for JPEG only.
  ULONG quality = 100;
  Gdiplus::EncoderParameters parameters{};
  parameters.Count = 1;
  parameters.Parameter[0].Guid = kEncoderQuality;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Value = &quality;
  const int status = seams.encode(bitmap.get(), stream.get(), encoder, jpeg ? &parameters : nullptr);
  if (status != Gdiplus::Ok) {
    quillora::logError(QX_HERE, "PRT", "encoder status %d", status);
    return fail(failed);
  }
  HGLOBAL global = nullptr;
  STATSTG stat{};
  // The length comes from Stat because the memory block may be larger than the stream; its own
  // size could add stray bytes to the file.
  if (GetHGlobalFromStream(stream.get(), &global) != S_OK || stream->Stat(&stat, STATFLAG_NONAME) != S_OK) {
    return fail(failed);
  }
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(global));
  if (!bytes) return fail(failed);
  const bool written = writeNewFile(file, bytes, static_cast<size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(global);
  return written ? true : fail(failed);
}

bool PrintJob::writeNewFile(const CString& file, const uint8_t* data, size_t size) {
  // CREATE_NEW: a file that appeared since the check is never overwritten.
  HANDLE handle = CreateFileW(file.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    quillora::logError(QX_HERE, "PRT", "file open error");
    return false;
  }
  bool whole = true;
  // For 10000 bytes the blocks are 4096, 4096 and 1808. The first failed or short write stops the
  // loop.
  for (size_t at = 0; at < size && whole; at += kFileBlock) {
    const DWORD block = static_cast<DWORD>(std::min<size_t>(kFileBlock, size - at));
    DWORD written = 0;
    whole = seams.writeBlock(handle, data + at, block, &written) && written == block;
  }
  // CloseHandle stands first so that it runs after a failed write too. The file was opened without
  // sharing, so it has to be closed before it can be deleted.
  whole = CloseHandle(handle) && whole;
  if (!whole) {
    quillora::logError(QX_HERE, "PRT", "file write error");
    DeleteFileW(file.GetString());
  }
  return whole;
}

void PrintJob::succeed() {
  if (mode_ == Mode::kPrint) {
    const bool ended = EndDoc(printer_) > 0;
    // Cleared whether or not EndDoc succeeded, so that fail() does not abort a document that has
    // already been ended.
    documentStarted_ = false;
    if (!ended) {
      quillora::logError(QX_HERE, "PRT", "EndDoc err");
      fail(platform_windows::GetText(L"Printing", L"PRT_PRINTERR"));
      return;
    }
    finish();
    return;
  }
  // The overlay is gone before the notice appears; finish() leaves names_ alone, so the text can
  // still be built from it.
  finish();
  notice(exportedText(platform_windows::GetText(L"Printing", L"PRT_FOLDER"),
                      platform_windows::GetText(L"Printing", L"PRT_FOLDERS"), names_),
         1, 7000, 0);
}

bool PrintJob::fail(const CString& message) {
  // The abort has to precede finish(), which would otherwise end the document and let the pages so
  // far print. Files already exported for earlier pages stay.
  if (printer_ && documentStarted_) AbortDoc(printer_);
  documentStarted_ = false;
  finish();
  notice(message, 2, 4000, 250);
  return false;
}

void PrintJob::finish() {
  if (mode_ == Mode::kIdle) return;
  // Going idle first makes a repeated finish() and any late step() return at once.
  mode_ = Mode::kIdle;
  requested_ = 0;
  if (printer_) {
    if (documentStarted_) EndDoc(printer_);
    documentStarted_ = false;
    DeleteDC(printer_);
    printer_ = nullptr;
  }
  context_.archive->setNotify(context_.listener);
  // The overlay's thread is joined here, before the window goes.
  if (overlay_.GetSafeHwnd()) overlay_.DestroyWindow();
  endPending_ = true;
  stopTimer();
  // The ended callback is left to a short timer because finish() may be running inside an archive
  // notification or start(), where the window must not delete the job.
  startTimer(USER_TIMER_MINIMUM);
}

void PrintJob::notice(const CString& message, int32_t kind, int32_t duration, int32_t delay) {
  if (context_.owner) context_.owner->showAdvice(message, kind, duration, delay);
}

void PrintJob::startTimer(UINT ms) {
  // With no window the system picks the id, and 0 means no timer. timer_ holds a single id, so a
  // running timer is stopped before another is started.
  timer_ = SetTimer(nullptr, 0, ms, &PrintJob::timerProc);
  if (timer_) timerJobs()[timer_] = this;
}

void PrintJob::stopTimer() {
  if (!timer_) return;
  KillTimer(nullptr, timer_);
  timerJobs().erase(timer_);
  timer_ = 0;
}

void CALLBACK PrintJob::timerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // KillTimer leaves WM_TIMER messages that are already queued; their id is no longer in the map
  // and they are ignored. onTimer() may erase this entry or delete the job, so nothing is read
  // from found afterwards.
  const auto found = timerJobs().find(id);
  if (found != timerJobs().end()) found->second->onTimer();
}

void PrintJob::onTimer() {
  if (endPending_) {
    endPending_ = false;
    stopTimer();
    // Last, from a copy: the window may delete this job, and the function with it.
    const std::function<void()> ended = context_.ended;
    if (ended) ended();
    return;
  }
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // it gives 512 ms.
  if (mode_ != Mode::kIdle && requested_ != 0 && clock() - requestedAt_ >= kPageTimeoutMs) {
    quillora::logError(QX_HERE, "PRT", "page %lld not delivered", static_cast<long long>(requested_));
    fail(platform_windows::GetText(L"Printing", L"PRT_PAGEERR"));
  }
}

}  // namespace dialogs
}  // namespace main
