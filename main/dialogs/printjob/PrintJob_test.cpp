// The print and export job under Wine, started as the print window starts it: a request
// over a real archive on a memory store, a window for the overlay, the save dialog
// scripted, notices through the host. Exports are read back from the real files (the
// project's PNG decoder, GDI+ for JPEG); prints go through Wine's spooler and PostScript
// driver to a fixture printer whose port is a file, and the PostScript is read back.
#include "main/dialogs/printjob/PrintJob.h"

#include <gtest/gtest.h>

#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/dialogs/printjob/DrawPage.h"
#include "main/host/HostCalls.h"
#include "platform/RecordKind.h"
#include "platform/TraceTestSupport.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {
namespace {

template <class T>
using Ptr = quillora::JObject::Ptr<T>;
using platform_windows::CVkBitmap;
using quillora::dataspace::DirectBinaryIO;
using quillora::dataspace::StorageMemory;
using quillora::document::QuilloraArchive;
using quillora::document::QuilloraBitmapObject;
using quillora::document::QuilloraPage;
using quillora::document::QuilloraResourceBitmap;
using quillora::testsupport::UiDispatcher;
using testsupport::ScriptedPrompts;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0xC0C0C0;

// Notices take the board's road: the host's advice box (as the main window's showAdvice).
class NoticeOwner : public DialogOwner {
 public:
  quillora::JObject::Ptr<DirectBinaryIO> getDirectBinaryIO(BOOL) override { return nullptr; }
  void backupOrRestoreNotes(BOOL, const CString&, std::atomic<int32_t>*) override {}
  void askToRestoreFrom(const CString&) override {}
  CString restoreSource() override { return CString(); }
  CString noteFolder() override { return CString(); }
  void showAdvice(const CString& text, int32_t kind, int32_t duration, int32_t delay) override {
    showAdviceBox(text, kind, duration, delay);
  }
  void popupDestroyed(CommonDlg*) override {}
  CString cropFolder() override { return CString(); }
  void rememberCropFolder(const CString&) override {}
};

// Stands for the print window: a framed popup the overlay covers, closed by the job's end.
class JobWindow : public CWnd {
 public:
  bool open() {
    const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
    const RECT area = testsupport::shownArea(480, 300);
    return CreateEx(0, windowClass, L"Note Exporting", WS_POPUP | WS_CAPTION | WS_VISIBLE, area, nullptr, 0) != FALSE;
  }
};

// Dispatches the archive's replies and the thread's window messages until done.
bool pump(UiDispatcher& dispatcher, const std::function<bool()>& done, DWORD limitMs = 60000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    dispatcher.runWakes();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 10 x 10 picture of one colour, placed at scale 4 (40 x 40 page units) around (cx, cy).
Ptr<QuilloraBitmapObject> square(QuilloraArchive* archive, uint32_t rgb, float cx, float cy) {
  Ptr<QuilloraResourceBitmap> picture =
      quillora::document::testsupport::picture(10, 10, [rgb](int, int) { return 0xFF000000u | rgb; });
  if (archive) archive->addResource(picture);
  return QuilloraBitmapObject::create(picture, 0, 4, 0, cx, cy);
}

// The board's note: 297 x 210 with margins of 5, so pages of 287 x 200.
constexpr float kNoteWidth = 297;
constexpr float kNoteHeight = 210;
constexpr float kMargin = 5;
constexpr float kPageWidth = kNoteWidth - 2 * kMargin;
constexpr float kPageHeight = kNoteHeight - 2 * kMargin;
// Where each page's square sits: near the page's top-left corner.
constexpr float kMarkX = 40;
constexpr float kMarkY = 40;

// A real archive on a memory store of pageCount pages; page i carries a square of
// colours[i] near its top-left corner over a grey picture of the whole page (or over the
// bare paper) and, when stroked, a black pen stroke across its middle.
struct MarkedNote {
  MarkedNote(int32_t pageCount, std::vector<uint32_t> colours, bool stroked = false, bool greyPaper = true)
      : store(new StorageMemory(nullptr, kNoteWidth, kNoteHeight, 1, kMargin, kMargin, kMargin, kMargin, pageCount, 0)),
        channel(new DirectBinaryIO(store)),
        archive(new QuilloraArchive(channel)),
        marks(std::move(colours)),
        strokes(stroked),
        underlay(greyPaper) {}
  ~MarkedNote() { archive->setNotify(nullptr); }

  bool open() {
    archive->setNotify(&listener);
    if (!pump(dispatcher, [&] { return archive->document() && archive->page() && archive->isPageComplete(); })) {
      return false;
    }
    for (size_t i = 0; i < marks.size(); ++i) {
      if (i > 0) archive->gotoPage(static_cast<int>(i));
      const int64_t id = archive->getEditDocument(false)->pageIds()[static_cast<int>(i)];
      if (!pump(dispatcher,
                [&] { return archive->page() && archive->page()->id() == id && archive->isPageComplete(); })) {
        return false;
      }
      Ptr<QuilloraPage> page = archive->getEditPage(false);
      Ptr<quillora::document::QuilloraDocument> document = archive->getEditDocument(false);
      Ptr<QuilloraBitmapObject> mark = square(archive.get(), marks[i], kMarkX, kMarkY);
      Ptr<quillora::document::QuilloraObject> line(quillora::stroke::testsupport::normalObject(
          {{{20, kPageHeight / 2}, {kPageWidth / 2, kPageHeight / 2 + 10}, {kPageWidth - 20, kPageHeight / 2}}}, 6.0f,
          0xFF000000u));
      bool committed = false;
      if (underlay) {
        // A grey picture over the whole page, so that the page shows against white margins.
        Ptr<QuilloraResourceBitmap> grey = quillora::document::testsupport::picture(
            static_cast<int>(kPageWidth), static_cast<int>(kPageHeight), [](int, int) { return 0xFF000000u | kGrey; });
        archive->addResource(grey);
        Ptr<QuilloraBitmapObject> paper = QuilloraBitmapObject::create(grey, 0, 1, 0, kPageWidth / 2, kPageHeight / 2);
        page->insert(page->count(), paper);
        page->insert(page->count(), mark);
        if (strokes) page->insert(page->count(), line);
        committed = strokes ? archive->commitPageEdit(page, document, {paper, mark, line})
                            : archive->commitPageEdit(page, document, {paper, mark});
      } else {
        page->insert(page->count(), mark);
        if (strokes) page->insert(page->count(), line);
        committed = strokes ? archive->commitPageEdit(page, document, {mark, line})
                            : archive->commitPageEdit(page, document, {mark});
      }
      if (!committed) return false;
    }
    return pump(dispatcher, [&] { return archive->historyConfirmed(); });
  }
  std::vector<int64_t> pageIds() const {
    std::vector<int64_t> ids;
    const CArray<int64_t>& all = archive->document()->pageIds();
    for (int i = 0; i < all.GetSize(); ++i) ids.push_back(all[i]);
    return ids;
  }

  UiDispatcher dispatcher;  // first: the archive registers with it
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec useCodec{&codec};
  Ptr<StorageMemory> store;
  Ptr<DirectBinaryIO> channel;
  Ptr<QuilloraArchive> archive;
  quillora::document::testsupport::RecordingArchiveListener listener;
  std::vector<uint32_t> marks;
  bool strokes;
  bool underlay;  // the grey picture under the square
};

// The board's page colour (the profile's "Quillora"\"ViewStyle", a COLORREF) while it
// lives; the value before it comes back.
class ScopedPageColour {
 public:
  explicit ScopedPageColour(COLORREF colour) {
    DWORD size = sizeof kept_;
    had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, L"ViewStyle", RRF_RT_REG_DWORD, nullptr, &kept_, &size) ==
           ERROR_SUCCESS;
    write(colour);
  }
  ~ScopedPageColour() {
    if (had_) {
      write(kept_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"ViewStyle");
    }
  }

 private:
  static void write(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"ViewStyle", REG_DWORD, &value, sizeof value);
  }
  static constexpr const wchar_t* kKey = L"Software\\Varnoke\\Quillora3\\Quillora";
  DWORD kept_ = 0;
  bool had_ = false;
};

// Where the square of a page lands in an exported picture of width x height.
POINT markInExport(int32_t width, int32_t height) {
  PixelRect area;
  PixelRect fitted;
  EXPECT_TRUE(exportPageRect({kNoteWidth, kNoteHeight, kMargin, kMargin, kMargin, kMargin}, width, height, area));
  EXPECT_TRUE(fitPage(area, kPageWidth, kPageHeight, false, fitted));
  return {fitted.left + static_cast<LONG>(kMarkX * fitted.width() / kPageWidth),
          fitted.top + static_cast<LONG>(kMarkY * fitted.height() / kPageHeight)};
}

// A PNG file decoded by the project's own codec, as 0xRRGGBB pixels.
struct Decoded {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

Decoded decodePng(const std::filesystem::path& path) {
  const std::string bytes = readFile(path);
  quillora::document::ZlibPngCodec codec;
  quillora::document::PngPicture picture;
  Decoded out;
  if (codec.decode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), picture) !=
      quillora::document::PngCodec::Decoded::kPicture) {
    return out;
  }
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.assign(picture.pixels.get(), picture.pixels.get() + static_cast<size_t>(picture.width) * picture.height);
  return out;
}

// What the encoder seam saw of one save.
struct EncoderCall {
  UINT parameterCount = 0;
  GUID parameter{};
  ULONG type = 0;
  ULONG value = 0;
};

class PrintJobTest : public ::testing::Test {
 protected:
  PrintJobTest() {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    app.SetPrompts(&prompts);
    folder = std::filesystem::temp_directory_path() / ("print_job_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
  }
  ~PrintJobTest() override {
    job.reset();
    if (window.GetSafeHwnd()) window.DestroyWindow();
    setHost(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A job over note's archive for request, the window opened; the encoder seam records.
  PrintJob& makeJob(MarkedNote& note, const PrintRequest& request) {
    if (!window.GetSafeHwnd()) {
      EXPECT_TRUE(window.open()) << "no window: is DISPLAY set?";
    }
    ended = false;
    PrintJob::Context context;
    context.window = &window;
    context.owner = &owner;
    context.archive = note.archive;
    context.listener = &note.listener;
    context.ended = [this] {
      ended = true;
      window.DestroyWindow();
    };
    job = std::make_unique<PrintJob>(context, request);
    job->localTime = [] { return LocalTime{2026, 12, 16, 7, 5, 9}; };
    const auto encode = job->seams.encode;
    job->seams.encode = [this, encode](Gdiplus::GpBitmap* picture, IStream* stream, const CLSID& encoder,
                                       const Gdiplus::EncoderParameters* parameters) {
      EncoderCall call;
      if (parameters) {
        call.parameterCount = parameters->Count;
        call.parameter = parameters->Parameter[0].Guid;
        call.type = parameters->Parameter[0].Type;
        call.value = *static_cast<const ULONG*>(parameters->Parameter[0].Value);
      }
      encoderCalls.push_back(call);
      return encode(picture, stream, encoder, parameters);
    };
    return *job;
  }
  static PrintRequest exportOf(const std::vector<int64_t>& pages, ExportFormat format, int32_t width, int32_t height) {
    PrintRequest request;
    request.print = false;
    request.pageIds = pages;
    request.format = format;
    request.width = width;
    request.height = height;
    return request;
  }
  bool runToEnd(MarkedNote& note) {
    return pump(note.dispatcher, [this] { return ended; });
  }

  std::vector<std::string> notices() {
    std::vector<std::string> found;
    for (const std::string& call : host.calls()) {
      if (call.rfind("box ", 0) == 0) found.push_back(call);
    }
    return found;
  }
  // The notice line for a text of the pack, with its kind and times.
  static std::string noticeOf(const CString& text, const char* numbers) {
    return "\"" + text.toUtf8() + "\" " + numbers;
  }
  static bool holds(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  std::vector<std::string> filesInFolder() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::wstring chosen(const std::wstring& name) const { return (folder / name).wstring(); }

  CWinApp app{L"Quillora3"};
  ScriptedPrompts prompts;
  host::TestHost host;
  platform_windows::GdiplusSession gdiplus;
  NoticeOwner owner;
  JobWindow window;
  std::unique_ptr<PrintJob> job;
  bool ended = false;
  std::vector<EncoderCall> encoderCalls;
  std::filesystem::path folder;
};

// Three ticked pages, in the strip's order (third, first, second): three files named
// after the chosen name, each of the chosen size with white margins of the note's
// fractions and its own page inside; the overlay gone, the window closed, the archive
// back with the window, and the folder notice last.
TEST_F(PrintJobTest, ExportWritesOneFilePerTickedPageInStripOrder) {
  MarkedNote note(3, {kRed, kGreen, kBlue});
  ASSERT_TRUE(note.open());
  const std::vector<int64_t> ids = note.pageIds();
  PrintJob& exporting = makeJob(note, exportOf({ids[2], ids[0], ids[1]}, ExportFormat::kPng, 800, 565));
  const HWND shown = window.m_hWnd;
  prompts.answerFile(chosen(L"notes.png"));
  ASSERT_TRUE(exporting.start());
  ASSERT_TRUE(runToEnd(note));

  const std::vector<ScriptedPrompts::FileRequest> asked = prompts.fileRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].open);
  EXPECT_EQ(asked[0].owner, shown);
  EXPECT_EQ(asked[0].initialName, L"2026-12-16 07.05.09.png");
  EXPECT_EQ(asked[0].defaultExtension, L"png");
  EXPECT_EQ(asked[0].filter, std::wstring(L"PNG (*.png)\0*.png\0", 18));
  EXPECT_EQ(asked[0].flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_EXPLORER));

  EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"notes (3.1).png", "notes (3.2).png", "notes (3.3).png"}));
  const POINT mark = markInExport(800, 565);
  const uint32_t expected[] = {kBlue, kRed, kGreen};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Decoded picture = decodePng(folder / ("notes (3." + std::to_string(i + 1) + ").png"));
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 565);
    EXPECT_EQ(picture.at(mark.x, mark.y), expected[i]) << "the page of the strip's place";
    // The margins (13 left and top, 13 right and bottom of 800 x 565) stay white; the
    // grey page starts right inside them (the page is 773 of the 774 pixels wide).
    for (const POINT p :
         {POINT{12, 300}, POINT{400, 12}, POINT{786, 300}, POINT{400, 552}, POINT{0, 0}, POINT{799, 564}}) {
      EXPECT_EQ(picture.at(p.x, p.y), kWhite) << p.x << "," << p.y;
    }
    for (const POINT p : {POINT{14, 300}, POINT{400, 14}, POINT{784, 300}, POINT{400, 550}}) {
      EXPECT_EQ(picture.at(p.x, p.y), kGrey) << p.x << "," << p.y;
    }
  }
  ASSERT_EQ(encoderCalls.size(), 3u);
  EXPECT_EQ(encoderCalls[0].parameterCount, 0u) << "PNG is saved without parameters";

  EXPECT_FALSE(IsWindow(shown)) << "the window closes itself";
  EXPECT_EQ(exporting.overlay().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(exporting.overlay().painting()) << "its thread joined";
  EXPECT_FALSE(exporting.running());
  // The notice names where the files went.
  const CString done = CString(L"3 pages were exported as\n") + CString((folder / "notes (3.1).png").wstring().c_str()) +
                       CString(L"\nto notes (3.3).png\n<a href=\"explorer:") + CString(folder.wstring().c_str()) +
                       CString(L"\">Do you want to open the file location folder?</a>");
  EXPECT_EQ(notices(), (std::vector<std::string>{"box 1 0 " + noticeOf(done, "1 7000 0")}));
  // The archive answers the window again.
  note.listener.take();
  note.archive->gotoPage(0);
  EXPECT_TRUE(pump(note.dispatcher, [&] { return holds(note.listener.changes, "258 page"); }));

  // Kept for the file oracle beside the test (file(1) reads the size from the header).
  std::filesystem::copy_file(folder / "notes (3.1).png", "print_job_export.png",
                             std::filesystem::copy_options::overwrite_existing);
}

// The pages come out as the board shows them, on its page colour: a yellow note exports
// yellow pages (inside the white margins) with the square and the stroke on them.
TEST_F(PrintJobTest, ExportedPagesLieOnTheBoardsPageColour) {
  quillora::stroke::installPens();
  const ScopedPageColour yellow(RGB(0xFF, 0xFF, 0x00));
  MarkedNote note(2, {kRed, kBlue}, true, false);
  ASSERT_TRUE(note.open());
  PrintJob& exporting = makeJob(note, exportOf(note.pageIds(), ExportFormat::kPng, 800, 565));
  prompts.answerFile(chosen(L"yellow.png"));
  ASSERT_TRUE(exporting.start());
  ASSERT_TRUE(runToEnd(note));
  const POINT mark = markInExport(800, 565);
  const uint32_t marks[] = {kRed, kBlue};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Decoded picture = decodePng(folder / ("yellow (2." + std::to_string(i + 1) + ").png"));
    ASSERT_EQ(picture.width, 800);
    EXPECT_EQ(picture.at(mark.x, mark.y), marks[i]);
    EXPECT_EQ(picture.at(12, 300), kWhite) << "the margin";
    EXPECT_EQ(picture.at(700, 100), 0xFFFF00u) << "the paper";
    EXPECT_EQ(picture.at(100, 500), 0xFFFF00u) << "the paper";
    // The stroke across the middle: black ink at a third of the way.
    int ink = 0;
    for (int y = 240; y < 330; ++y) ink += picture.at(280, y) == 0x000000u;
    EXPECT_GT(ink, 3) << "the stroke";
  }
  std::filesystem::copy_file(folder / "yellow (2.1).png", "print_job_yellow.png",
                             std::filesystem::copy_options::overwrite_existing);
}

// The chosen name becomes the files' names: one page keeps it, an ending of the format in
// any case is cut first, and "%" in it is plain text.
TEST_F(PrintJobTest, TheChosenNameNamesTheFiles) {
  MarkedNote note(2, {kRed, kGreen});
  ASSERT_TRUE(note.open());
  const std::vector<int64_t> ids = note.pageIds();
  struct Case {
    const wchar_t* chosen;
    size_t pages;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {L"notes.png", 1, {"notes.png"}},
      {L"notes", 1, {"notes.png"}},
      {L"notes.PNG", 1, {"notes.png"}},
      {L"100% %s %n", 2, {"100% %s %n (2.1).png", "100% %s %n (2.2).png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.chosen).toUtf8());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    host.clearCalls();
    PrintJob& exporting = makeJob(note, exportOf({ids.begin(), ids.begin() + c.pages}, ExportFormat::kPng, 80, 57));
    prompts.answerFile(chosen(c.chosen));
    ASSERT_TRUE(exporting.start());
    ASSERT_TRUE(runToEnd(note));
    EXPECT_EQ(filesInFolder(), c.files);
    EXPECT_TRUE(holds(notices(), " 1 7000 0"));
  }
}

// JPEG: the encoder of "image/jpeg" with quality 100 (Wine ignores the value, so the
// seam shows it), a JPEG file of the chosen size with white margins.
TEST_F(PrintJobTest, JpegIsSavedAtQualityHundred) {
  MarkedNote note(1, {kRed});
  ASSERT_TRUE(note.open());
  PrintJob& exporting = makeJob(note, exportOf(note.pageIds(), ExportFormat::kJpeg, 800, 565));
  prompts.answerFile(chosen(L"board"));
  ASSERT_TRUE(exporting.start());
  ASSERT_TRUE(runToEnd(note));
  EXPECT_EQ(prompts.fileRequests().back().defaultExtension, L"jpg");
  EXPECT_EQ(prompts.fileRequests().back().initialName, L"2026-12-16 07.05.09.jpg");
  ASSERT_EQ(filesInFolder(), std::vector<std::string>{"board.jpg"});
  ASSERT_EQ(encoderCalls.size(), 1u);
  EXPECT_EQ(encoderCalls[0].parameterCount, 1u);
  const GUID quality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
  EXPECT_TRUE(IsEqualGUID(encoderCalls[0].parameter, quality));
  EXPECT_EQ(encoderCalls[0].type, static_cast<ULONG>(Gdiplus::EncoderParameterValueTypeLong));
  EXPECT_EQ(encoderCalls[0].value, 100u);

  const std::string bytes = readFile(folder / "board.jpg");
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG stream";
  Gdiplus::Bitmap decoded((folder / "board.jpg").wstring().c_str());
  ASSERT_EQ(decoded.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(decoded.GetWidth(), 800u);
  EXPECT_EQ(decoded.GetHeight(), 565u);
  Gdiplus::Color margin;
  decoded.GetPixel(5, 282, &margin);
  EXPECT_GE(std::min({margin.GetR(), margin.GetG(), margin.GetB()}), 245) << "white margin";
  const POINT mark = markInExport(800, 565);
  Gdiplus::Color page;
  decoded.GetPixel(mark.x, mark.y, &page);
  EXPECT_GE(page.GetR(), 230);
  EXPECT_LE(page.GetG(), 30);
  std::filesystem::copy_file(folder / "board.jpg", "print_job_export.jpg",
                             std::filesystem::copy_options::overwrite_existing);
}

// Refused before anything is written: a target that exists (its content untouched), a
// name beyond the path limit, and a cancelled dialog; the window stays open, no overlay.
TEST_F(PrintJobTest, ARefusedExportWritesNothing) {
  MarkedNote note(3, {kRed, kGreen, kBlue});
  ASSERT_TRUE(note.open());
  const CString exists = platform_windows::GetText(L"Printing", L"PRT_FILEEXIST");
  const CString tooLong = platform_windows::GetText(L"Printing", L"PRT_LONGPATH");
  // Fits the dialog's buffer; with " (3.1)" added it passes the path limit.
  const std::wstring longName =
      std::wstring(std::max<int>(1, 250 - static_cast<int>(folder.wstring().size())), L'n') + L".png";
  struct Case {
    const char* what;
    std::wstring answer;
    std::string notice;
  };
  const Case cases[] = {
      {"a target exists", chosen(L"notes.png"), noticeOf(exists, "2 4000 250")},
      {"too long", chosen(longName), noticeOf(tooLong, "2 4000 250")},
      {"cancelled", L"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.clearCalls();
    std::ofstream(folder / "notes (3.2).png") << "mine";
    PrintJob& exporting = makeJob(note, exportOf(note.pageIds(), ExportFormat::kPng, 80, 57));
    prompts.answerFile(c.answer);
    EXPECT_FALSE(exporting.start());
    pump(
        note.dispatcher, [] { return false; }, 300);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"notes (3.2).png"});
    EXPECT_EQ(readFile(folder / "notes (3.2).png"), "mine");
    EXPECT_EQ(notices(),
              c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{"box 1 0 " + c.notice});
    EXPECT_FALSE(ended);
    EXPECT_TRUE(IsWindow(window.m_hWnd));
    EXPECT_EQ(exporting.overlay().GetSafeHwnd(), nullptr);
  }
}

// A failure at the second page ends the job: the first page's file stays, nothing of the
// second is left (or a file that appeared meanwhile is not touched), the third is never
// written, a notice names the file and no success notice follows.
TEST_F(PrintJobTest, AFailedPageKeepsTheEarlierFilesAndReportsNoSuccess) {
  MarkedNote note(3, {kRed, kGreen, kBlue});
  ASSERT_TRUE(note.open());
  struct Case {
    const char* what;
    std::function<void(PrintJob&)> inject;
    std::vector<std::string> left;
  };
  int saves = 0;
  const std::filesystem::path second = folder / "notes (3.2).png";
  const Case cases[] = {
      {"the stream fails inside page 2",
       [&](PrintJob& j) {
         j.seams.writeBlock = [&, write = j.seams.writeBlock](HANDLE file, const void* data, DWORD size,
                                                              DWORD* written) {
           if (!std::filesystem::exists(second)) return write(file, data, size, written);
           // Half of page 2's block reaches the disk, then the write fails.
           write(file, data, size / 2, written);
           return FALSE;
         };
       },
       {"notes (3.1).png"}},
      {"a file appears before page 2 is written",
       [&](PrintJob& j) {
         j.seams.encode = [&, encode = j.seams.encode](Gdiplus::GpBitmap* p, IStream* s, const CLSID& e,
                                                       const Gdiplus::EncoderParameters* q) {
           if (++saves == 2) std::ofstream(second) << "mine";
           return encode(p, s, e, q);
         };
       },
       {"notes (3.1).png", "notes (3.2).png"}},
      {"the encoder fails at page 2",
       [&](PrintJob& j) {
         j.seams.encode = [&, encode = j.seams.encode](Gdiplus::GpBitmap* p, IStream* s, const CLSID& e,
                                                       const Gdiplus::EncoderParameters* q) {
           return ++saves == 2 ? static_cast<int>(Gdiplus::Win32Error) : encode(p, s, e, q);
         };
       },
       {"notes (3.1).png"}},
      {"no picture can be made for page 2",
       [&](PrintJob& j) {
         j.seams.makePicture = [&, make = j.seams.makePicture](CVkBitmap& picture, int w, int h) {
           return ++saves != 2 && make(picture, w, h);
         };
       },
       {"notes (3.1).png"}},
      {"no encoder", [](PrintJob& j) { j.seams.findEncoder = [](const wchar_t*, CLSID*) { return false; }; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    host.clearCalls();
    saves = 0;
    PrintJob& exporting = makeJob(note, exportOf(note.pageIds(), ExportFormat::kPng, 800, 565));
    c.inject(exporting);
    prompts.answerFile(chosen(L"notes.png"));
    ASSERT_TRUE(exporting.start());
    ASSERT_TRUE(runToEnd(note));
    EXPECT_EQ(filesInFolder(), c.left);
    if (c.left.size() == 2) {
      EXPECT_EQ(readFile(second), "mine") << "never overwritten";
    }
    CString failed = platform_windows::GetText(L"Printing", L"PRT_SAVEERR");
    failed.Replace(CString(L"$FILE$"),
                   CString(c.left.empty() ? (folder / "notes (3.1).png").wstring().c_str() : second.wstring().c_str()));
    EXPECT_EQ(notices(), std::vector<std::string>{"box 1 0 " + noticeOf(failed, "2 4000 250")});
    EXPECT_FALSE(IsWindow(window.m_hWnd));
  }
}

// The page is drawn with its ratio into the area: a portrait page on landscape paper with
// auto rotation lies turned clockwise (its top-left square at the top right) and fills the
// height; without it, it stands upright, smaller, centred across. Pictures of both.
TEST_F(PrintJobTest, APortraitPageOnLandscapePaperIsTurnedClockwise) {
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec use(&codec);
  QuilloraPage page(7, 210, 297);
  page.insert(0, square(nullptr, kRed, 20, 20));
  // Landscape paper, its printable area as a printer's device units scaled down.
  const PixelRect paper{0, 0, 640, 400};
  ASSERT_TRUE(turnOnPaper(paper.width(), paper.height(), {210, 297, 0, 0, 0, 0}));
  struct Case {
    bool turn;
    const wchar_t* picture;
    PixelRect fitted;  // where the page lies
    POINT square;      // its top-left square
    POINT white;       // the page away from the square
    POINT blank;       // paper outside the page
  };
  const Case cases[] = {
      // Turned: 565 wide, as high as the paper; the page's top-left corner at the top
      // right, its lower-left part at the top left.
      {true, L"print_job_turned.png", {37, 0, 602, 400}, {573, 28}, {67, 30}, {10, 100}},
      // Upright: 282 wide, as high as the paper, centred across.
      {false, L"print_job_upright.png", {179, 0, 461, 400}, {199, 20}, {441, 20}, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    CVkBitmap sheet;
    ASSERT_TRUE(sheet.create(32, paper.width(), paper.height()));
    // Paper grey, so that the page's white shows where it lies.
    for (int y = 0; y < sheet.height(); ++y) {
      std::fill_n(reinterpret_cast<uint32_t*>(sheet.row(y)), sheet.width(), 0x00808080u);
    }
    ASSERT_TRUE(drawPage(sheet.dc(), kWhite, page, c.turn, paper));
    GdiFlush();
    platform_windows::testsupport::savePng(sheet, c.picture);
    PixelRect fitted;
    ASSERT_TRUE(fitPage(paper, 210, 297, c.turn, fitted));
    EXPECT_EQ(fitted, c.fitted);
    using platform_windows::testsupport::pixelAt;
    EXPECT_EQ(pixelAt(sheet, c.square.x, c.square.y), kRed);
    EXPECT_EQ(pixelAt(sheet, c.white.x, c.white.y), kWhite);
    EXPECT_EQ(pixelAt(sheet, c.blank.x, c.blank.y), 0x808080u);
    EXPECT_EQ(pixelAt(sheet, c.fitted.left - 1, 200), 0x808080u) << "nothing left of the page";
    EXPECT_EQ(pixelAt(sheet, c.fitted.right, 200), 0x808080u) << "nothing right of it";
  }
}

// An own PPD for Wine's PostScript driver: A4 and Letter at 300 dpi, a quarter inch of
// unprintable edge (75 pixels).
constexpr const char* kFixturePpd =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"QTEST.PPD\"\n"
    "*Manufacturer: \"Quillora\"\n"
    "*Product: \"(Quillora Test Printer)\"\n"
    "*ModelName: \"Quillora Test Printer\"\n"
    "*ShortNickName: \"Quillora Test Printer\"\n"
    "*NickName: \"Quillora Test Printer\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n"
    "*TTRasterizer: Type42\n"
    "*DefaultResolution: 300dpi\n"
    "*OpenUI *PageSize/Media Size: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageSize Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageRegion Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"18 18 577 824\"\n"
    "*ImageableArea Letter/Letter: \"18 18 594 774\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n"
    "*PaperDimension Letter/Letter: \"612 792\"\n"
    "*DefaultFont: Courier\n"
    "*Font Courier: Standard \"(002.004S)\" Standard ROM\n";

// A printer of Wine's PostScript driver with the PPD above whose port is a Unix file: the
// job's PostScript lands there. Removed again when it goes.
class FixturePrinter {
 public:
  FixturePrinter(std::wstring name, std::string unixOutput) : name_(std::move(name)), output_(std::move(unixOutput)) {}
  ~FixturePrinter() { remove(); }

  bool install() {
    wchar_t folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed)) {
      return false;
    }
    std::ofstream(std::filesystem::path(folder) / "quillora_test.ppd", std::ios::binary) << kFixturePpd;
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(kDriver);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(L"quillora_test.ppd");
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
        GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
      return false;
    }
    const std::wstring port(output_.begin(), output_.end());
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = const_cast<wchar_t*>(name_.c_str());
    printer.pPortName = const_cast<wchar_t*>(port.c_str());
    printer.pDriverName = const_cast<wchar_t*>(kDriver);
    printer.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    printer.pDatatype = const_cast<wchar_t*>(L"RAW");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    if (!added) return false;
    ClosePrinter(added);
    return true;
  }
  void remove() {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<wchar_t*>(name_.c_str()), &printer, &access)) {
      DeletePrinter(printer);
      ClosePrinter(printer);
    }
  }
  const std::wstring& name() const { return name_; }
  // The job's PostScript as the Unix side sees it.
  std::string output() const {
    return readFile(std::filesystem::path(L"Z:" + std::wstring(output_.begin(), output_.end())));
  }

 private:
  static constexpr const wchar_t* kDriver = L"Quillora Test PostScript";
  std::wstring name_;
  std::string output_;
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Three ticked pages printed on the fixture printer: one job of three pages named
// "Quillora3 Note", two copies through the DEVMODE, each page once. The board's landscape
// page is turned on the printer's portrait paper, not on landscape paper chosen in the
// DEVMODE.
TEST_F(PrintJobTest, TickedPagesPrintAsOneJob) {
  const std::string unixOutput = "/tmp/quillora_print_job_" + std::to_string(GetCurrentProcessId()) + ".ps";
  FixturePrinter printer(L"Quillora Job Printer " + std::to_wstring(GetCurrentProcessId()), unixOutput);
  ASSERT_TRUE(printer.install()) << GetLastError();
  MarkedNote note(3, {kRed, kGreen, kBlue});
  ASSERT_TRUE(note.open());
  struct Case {
    short orientation;
    bool turned;
  };
  for (const Case c : {Case{DMORIENT_PORTRAIT, true}, Case{DMORIENT_LANDSCAPE, false}}) {
    SCOPED_TRACE(c.orientation);
    std::remove(unixOutput.c_str());
    host.clearCalls();
    PrintRequest request;
    request.print = true;
    request.pageIds = note.pageIds();
    request.printerName = CString(printer.name().c_str());
    request.copies = 2;
    request.autoRotation = true;
    // The window's DEVMODE: the printer's own with the orientation chosen.
    HANDLE opened = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(printer.name().c_str()), &opened, nullptr));
    const LONG size =
        DocumentPropertiesW(nullptr, opened, const_cast<wchar_t*>(printer.name().c_str()), nullptr, nullptr, 0);
    ASSERT_GT(size, 0);
    request.devMode.resize(static_cast<size_t>(size));
    auto* mode = reinterpret_cast<DEVMODEW*>(request.devMode.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, opened, const_cast<wchar_t*>(printer.name().c_str()), mode, nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(opened);
    mode->dmOrientation = c.orientation;
    mode->dmFields |= DM_ORIENTATION;

    PrintJob& printing = makeJob(note, request);
    ASSERT_TRUE(printing.start());
    ASSERT_TRUE(runToEnd(note));
    EXPECT_EQ(printing.pagesDone(), 3);
    EXPECT_EQ(printing.turned(), c.turned);
    EXPECT_EQ(notices(), std::vector<std::string>{}) << "a print ends without a notice";
    EXPECT_FALSE(IsWindow(window.m_hWnd));
    std::string job;
    pump(
        note.dispatcher,
        [&] {
          job = printer.output();
          return job.find("%%EOF") != std::string::npos;
        },
        30000);
    EXPECT_NE(job.find("%%Pages: 3"), std::string::npos) << job.substr(0, 2000);
    EXPECT_EQ(count(job, "%%Page: "), 3u);
    EXPECT_NE(job.find("%%Title: Quillora3 Note"), std::string::npos);
    EXPECT_NE(job.find("copies=2"), std::string::npos);
    std::ofstream("print_job.ps", std::ios::binary) << job;
  }
  std::remove(unixOutput.c_str());
}

// Printing to a real spooler: a CUPS of the machine with its PDF printer, which Wine lists
// as one of its own and prints to. scripts/tests/print-cups_test starts that CUPS, runs
// this case with QUILLORA_CUPS_PRINTER naming the printer, and reads the PDF that comes
// out with poppler's tools (three pages, each with its square and the stroke); without
// that printer the case is skipped.
TEST_F(PrintJobTest, ACupsPdfPrinterGetsEveryPage) {
  const char* named = std::getenv("QUILLORA_CUPS_PRINTER");
  if (!named || !*named) GTEST_SKIP() << "needs a CUPS PDF printer: scripts/tests/print-cups_test runs it";
  quillora::stroke::installPens();
  const std::wstring name(named, named + std::strlen(named));
  HANDLE opened = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &opened, nullptr)) << "Wine does not list " << named;
  ClosePrinter(opened);
  MarkedNote note(3, {kRed, kGreen, kBlue}, true);
  ASSERT_TRUE(note.open());
  PrintRequest request;
  request.print = true;
  request.pageIds = note.pageIds();
  request.printerName = CString(name.c_str());
  request.autoRotation = true;
  PrintJob& printing = makeJob(note, request);
  ASSERT_TRUE(printing.start());
  ASSERT_TRUE(runToEnd(note));
  EXPECT_EQ(printing.pagesDone(), 3);
  EXPECT_EQ(notices(), std::vector<std::string>{}) << "a print ends without a notice";
}

// A printer the job cannot print on ends the job with a notice and prints nothing: one
// that went after the window listed it, one whose port cannot be written (Wine's spooler
// takes the pages and fails at the end of the document, which must not count as printed).
TEST_F(PrintJobTest, APrinterThatCannotPrintEndsTheJobWithANotice) {
  MarkedNote note(2, {kRed, kGreen});
  ASSERT_TRUE(note.open());
  const std::string pid = std::to_string(GetCurrentProcessId());
  struct Case {
    const char* what;
    std::string port;
    bool removed;
    const char* error;
  };
  const Case cases[] = {
      {"gone", "/tmp/quillora_print_gone_" + pid + ".ps", true, "PRT: printer not found"},
      {"port in a missing folder", "/tmp/quillora_no_folder_" + pid + "/job.ps", false, "PRT: EndDoc err"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.clearCalls();
    FixturePrinter printer(L"Quillora Failing Printer " + std::to_wstring(GetCurrentProcessId()), c.port);
    ASSERT_TRUE(printer.install()) << GetLastError();
    PrintRequest request;
    request.print = true;
    request.pageIds = note.pageIds();
    request.printerName = CString(printer.name().c_str());
    if (c.removed) printer.remove();
    quillora::testsupport::TraceLines trace;
    PrintJob& printing = makeJob(note, request);
    ASSERT_TRUE(printing.start());
    ASSERT_TRUE(runToEnd(note));
    EXPECT_EQ(notices(),
              std::vector<std::string>{
                  "box 1 0 " + noticeOf(platform_windows::GetText(L"Printing", L"PRT_PRINTERR"), "2 4000 250")});
    EXPECT_FALSE(IsWindow(window.m_hWnd)) << "the window closes after the notice";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(L"Z:" + std::wstring(c.port.begin(), c.port.end()))));
    EXPECT_EQ(trace.errors(), std::vector<std::string>{c.error});
  }
}

// A page the store never delivers: the overlay counts the first page while it loads, and
// after the time-out on the job's clock the job ends with a notice and no file. A page
// already shown complete is taken without asking the store again.
TEST_F(PrintJobTest, APageThatNeverArrivesEndsTheJobAfterTheTimeOut) {
  quillora::document::testsupport::ArchiveOnStore stalled(kPageWidth, kPageHeight, 3);
  ASSERT_TRUE(stalled.attach());
  const CArray<int64_t>& all = stalled.archive->document()->pageIds();
  const std::vector<int64_t> ids = {all[0], all[1], all[2]};

  ASSERT_TRUE(window.open());
  auto startJob = [&](std::vector<int64_t> pages, uint32_t* now) {
    ended = false;
    PrintJob::Context context;
    context.window = &window;
    context.owner = &owner;
    context.archive = stalled.archive;
    context.listener = &stalled.listener;
    context.ended = [this] { ended = true; };
    job = std::make_unique<PrintJob>(context, exportOf(pages, ExportFormat::kPng, 80, 57));
    job->clock = [now] { return *now; };
    return job->start();
  };

  // The page shown (the first) is written without a page request.
  uint32_t now = 1000;
  const size_t asked = stalled.store->receivedOf(quillora::recordkind::kOpenPageById).size();
  prompts.answerFile(chosen(L"shown.png"));
  ASSERT_TRUE(startJob({ids[0]}, &now));
  ASSERT_TRUE(pump(stalled.dispatcher, [this] { return ended; }));
  EXPECT_EQ(stalled.store->receivedOf(quillora::recordkind::kOpenPageById).size(), asked);
  EXPECT_TRUE(std::filesystem::exists(folder / "shown.png"));

  host.clearCalls();
  quillora::dataspace::testsupport::Gate door;
  stalled.store->holdNext(quillora::recordkind::kOpenPageById, &door);
  prompts.answerFile(chosen(L"stalled.png"));
  ASSERT_TRUE(startJob({ids[1], ids[2], ids[0]}, &now));
  ASSERT_TRUE(stalled.store->waitHeld());
  EXPECT_EQ(job->overlay().currentText(), CString(L"Processing ... (1 / 3)"));
  ASSERT_TRUE(job->overlay().painting());
  pump(
      stalled.dispatcher, [] { return false; }, 200);
  // The overlay covers the window's client area; its picture as each frame paints it.
  RECT client{};
  window.GetClientRect(&client);
  RECT covered{};
  job->overlay().GetClientRect(&covered);
  EXPECT_EQ(covered.right, client.right);
  EXPECT_EQ(covered.bottom, client.bottom);
  CVkBitmap shot;
  ASSERT_TRUE(shot.create(32, covered.right, covered.bottom));
  job->overlay().SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.dc()), PRF_CLIENT);
  GdiFlush();
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"print_job_overlay.png"));
  // The text in the middle row, darker than the bands (below the sweeping line it fades).
  int dark = 0;
  for (int x = 0; x < shot.width(); ++x)
    dark += (platform_windows::testsupport::pixelAt(shot, x, covered.bottom / 2) & 0xFF) < 0xB0;
  EXPECT_GT(dark, 0) << "the text is painted";

  now += PrintJob::kPageTimeoutMs - 1;
  pump(
      stalled.dispatcher, [] { return false; }, 600);
  EXPECT_FALSE(ended) << "still within the time-out";
  now += 1;
  ASSERT_TRUE(pump(stalled.dispatcher, [this] { return ended; }));
  EXPECT_EQ(notices(),
            std::vector<std::string>{"box 1 0 " +
                                     noticeOf(platform_windows::GetText(L"Printing", L"PRT_PAGEERR"), "2 4000 250")});
  EXPECT_FALSE(std::filesystem::exists(folder / "stalled (3.1).png"));
  EXPECT_EQ(job->overlay().GetSafeHwnd(), nullptr);
  door.open();
  // The late page reaches the window's listener, not the ended job.
  EXPECT_TRUE(pump(stalled.dispatcher, [&] { return stalled.archive->isPageComplete(); }));
}

}  // namespace
}  // namespace dialogs
}  // namespace main
