// The job the print and export window starts with its Print or Export As button: every
// ticked page is taken from the window's archive, one at a time as the store delivers
// it, drawn at the output's resolution, and either printed as one page of one print job
// or written to a PNG or JPEG file of its own. An overlay covers the window meanwhile.
//
// The window hands over its archive for the job's time: the job becomes the archive's
// listener and gives it back to the window's listener when it ends. A page the store
// never delivers ends the job after kPageTimeoutMs. At the end the job calls `ended`
// (posted, never from inside an archive notification): the window then closes itself.
//
//   PrintJob::Context context{window, owner, archive, window, [window] { window->close(); }};
//   job_ = std::make_unique<PrintJob>(context, request);
//   if (!job_->start()) job_.reset();   // cancelled or refused: the window stays idle
//
// UI thread only.
#pragma once

#include <windows.h>
// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "classlib/CString.h"
#include "classlib/wnd/CWnd.h"
#include "main/dialogs/DialogOwner.h"
#include "main/dialogs/notedatabase/BackupNaming.h"
#include "main/dialogs/notedatabase/ProgressWnd.h"
#include "main/dialogs/printjob/PrintRequest.h"
#include "platform/JObject.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace main {
namespace dialogs {

// The outside parts an export goes through; the defaults are GDI+ and the file system.
struct ExportSeams {
  // The class id of the first installed image encoder of the MIME type; false without one.
  std::function<bool(const wchar_t* mimeType, CLSID* out)> findEncoder;
  // Encodes picture into stream with the encoder and its parameters (null: none); GDI+'s
  // status (0 = Ok).
  std::function<int(Gdiplus::GpBitmap* picture, IStream* stream, const CLSID& encoder,
                    const Gdiplus::EncoderParameters* parameters)>
      encode;
  // Writes one block of a file (WriteFile).
  std::function<BOOL(HANDLE file, const void* data, DWORD size, DWORD* written)> writeBlock;
  // Makes the page's 32-bit picture of width x height (CVkBitmap::create).
  std::function<bool(platform_windows::CVkBitmap& picture, int width, int height)> makePicture;

  static ExportSeams system();
};

class PrintJob : public quillora::document::QuilloraArchive::Notify {
 public:
  struct Context {
    CWnd* window = nullptr;        // not owned: owns the save dialog, holds the overlay
    DialogOwner* owner = nullptr;  // not owned: shows the notices
    quillora::JObject::Ptr<quillora::document::QuilloraArchive> archive;  // attached to its store
    quillora::document::QuilloraArchive::Notify* listener = nullptr;      // not owned: gets the archive back
    std::function<void()> ended;                                          // the job is over
  };

  static constexpr uint32_t kPageTimeoutMs = 10000;
  static constexpr DWORD kFileBlock = 4096;

  PrintJob(Context context, PrintRequest request);
  virtual ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Export asks for the file name first. False when nothing started: no page, the save
  // dialog cancelled, a target that exists or is too long, a note without a usable page
  // size (the window stays as it was). True when the job runs; `ended` follows, also
  // after a failure.
  bool start();

  bool running() const { return mode_ != Mode::kIdle; }
  int32_t pagesDone() const { return done_; }
  // Whether the printed pages lie turned on the paper (auto rotation).
  bool turned() const { return turn_; }
  // The files of the export, in page order (empty before the name is chosen).
  const std::vector<CString>& fileNames() const { return names_; }
  ProgressWnd& overlay() { return overlay_; }

  // Set before start: the clock of the page time-out (GetTickCount), the local time of
  // the default file name, and the export's outside parts.
  std::function<uint32_t()> clock;
  std::function<LocalTime()> localTime;
  ExportSeams seams = ExportSeams::system();

  int onDocumentChanged(int change, const void* data) override;

 private:
  enum class Mode { kIdle, kPrint, kExport };

  bool startExport();
  bool startPrint();
  // Shows the overlay and takes the archive.
  void begin(Mode mode);
  // Takes every wanted page that is in, then asks for the next one.
  void step();
  void request(int64_t pageId);
  bool printPage(quillora::document::QuilloraPage& page);
  bool exportPage(quillora::document::QuilloraPage& page, const CString& file);
  // Writes the encoded bytes to file, which must not exist; removes what it wrote on a
  // failure.
  bool writeNewFile(const CString& file, const uint8_t* data, size_t size);
  void succeed();
  // Ends the job with a notice (kind 2, 4000, 250); false, for the callers' returns.
  bool fail(const CString& notice);
  void finish();
  void notice(const CString& text, int32_t kind, int32_t duration, int32_t delay);
  void startTimer(UINT ms);
  void stopTimer();
  void onTimer();
  static void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD);

  Context context_;
  PrintRequest request_;
  Mode mode_ = Mode::kIdle;
  size_t cursor_ = 0;      // the next entry of request_.pageIds to take
  int32_t done_ = 0;       // pages drawn and sent or written
  int64_t requested_ = 0;  // the page asked for and not yet taken (0: none)
  uint32_t requestedAt_ = 0;
  HDC printer_ = nullptr;  // owned
  bool documentStarted_ = false;
  bool turn_ = false;
  uint32_t paper_ = 0xFFFFFF;  // the page colour, 0xRRGGBB
  std::vector<CString> names_;
  ProgressWnd overlay_;
  UINT_PTR timer_ = 0;
  bool endPending_ = false;  // `ended` is due at the next timer
};

}  // namespace dialogs
}  // namespace main
