// The annotated save on the real frame, page view and engine under Wine: mouse strokes
// on PDFs the test writes, "Save" through the file page's strip and the scripted save
// dialog, the pictures of the annotated pages, the notices through the test host, the
// open file refused under any spelling, an existing target kept whole when writing
// fails, the open dialog, and two reader processes saving at once. The saved file is
// left in reader-save/ for the oracles (check-save-output, ReaderSaveCheck_test).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/frame/AnnotationPictures.h"
#include "reader/frame/CReaderFileView.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/app/ReaderSaveTestSupport.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace reader {
namespace {

namespace fixtures = quillora::pdf::testsupport;
using testsupport::ReaderRig;
using testsupport::StrokeSpan;
using testsupport::mouseStroke;
using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::sendInputs;
using ::testsupport::pumpFor;
using ::testsupport::pumpUntil;

// These two variables choose the role of the process: runTestProgram becomes the second reader
// when both are set and runs the tests otherwise. The parent sets them only around the start of
// its child.
constexpr wchar_t kChildSource[] = L"QUILLORA_SAVE_CHILD_SOURCE";
constexpr wchar_t kChildTarget[] = L"QUILLORA_SAVE_CHILD_TARGET";
// Named events are how the two processes find each other. They are used in the order draw, drawn,
// go, and both sides must spell the names alike.
constexpr wchar_t kDrawEvent[] = L"Quillora save test: child draws";
constexpr wchar_t kDrawnEvent[] = L"Quillora save test: child has drawn";
constexpr wchar_t kGoEvent[] = L"Quillora save test: save";
constexpr char kOutput[] = "reader-save";

// Both conversions go character by character without a code page: narrow keeps only the low byte.
// Paths that pass through writeFile or readFile must therefore be plain ASCII to name the same
// file.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(static_cast<char>(c));
  return out;
}

// The process id keeps two runs apart, but the tests of one run share the folder, since a second
// CreateDirectoryW just finds it there. File names must not clash between tests in a way that
// matters.
std::wstring tempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  std::wstring path = std::wstring(folder) + L"reader save " + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

std::wstring writeFile(const std::wstring& path, const std::string& bytes) {
  // EXPECT and not ASSERT, because the fatal form can only be used in a function returning void.
  // The path comes back so that a caller can write the file and name it in one statement.
  EXPECT_TRUE(fixtures::writeFileBytes(narrow(path), bytes)) << narrow(path);
  return path;
}

std::string readFile(const std::wstring& path) { return fixtures::readFileBytes(narrow(path)); }

// True for folders too; an attribute query that fails for whatever reason counts as absent.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Width and height from a PNG's header; 0, 0 when it is not one.
std::pair<uint32_t, uint32_t> pngSize(const std::string& png) {
  // A PNG has 8 bytes of signature, 4 of length and 4 of chunk type before the width at 16 and the
  // height at 20, so 24 bytes are the least that can be read.
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
  // The numbers are big-endian. Each char goes through uint8_t first, or a byte of 0x80 and up
  // could be widened as a negative number. Bytes 00 00 07 80 give 0x700 + 0x80 = 1920.
  auto word = [&](size_t at) {
    return (uint32_t{static_cast<uint8_t>(png[at])} << 24) | (uint32_t{static_cast<uint8_t>(png[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(png[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(png[at + 3])};
  };
  return {word(16), word(20)};
}

// The record the test host is expected to keep for a notice. It is compared as a whole string, so
// a change in the values around the text fails a test as well as a change in the text.
std::string noticeOf(const std::string& text) { return "box 1 0 \"" + text + "\" 2 4000 0"; }

// Tests work on real windows, while the dialogs are answered by prompts_. A test's ReaderRig is a
// local of its body, so the frame is gone before TearDown puts the application's prompts back.
class ReaderSaveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(quillora::pdf::loadPdfLibrary()) << "QuilloraPdf.dll beside the test";
    quillora::stroke::installPens();
  }
  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 0);
    // The application gets a plain pointer to a member of this fixture, which dies with the test;
    // the earlier pointer is kept so that TearDown can restore it.
    previousPrompts_ = AfxGetApp()->GetPrompts();
    AfxGetApp()->SetPrompts(&prompts_);
    folder_ = tempFolder();
  }
  void TearDown() override {
    AfxGetApp()->SetPrompts(previousPrompts_);
    MSG quit;
    // The message queue belongs to the thread and outlives the test. A WM_QUIT left in it would
    // reach the message pumping of the next test.
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
  std::wstring path(const std::wstring& name) { return folder_ + L"\\" + name; }

  // As a member, the session starts before SetUp and ends after TearDown, so it spans the drawing
  // and saving in the test body.
  platform_windows::GdiplusSession gdiplus_;
  ::testsupport::ScriptedPrompts prompts_;
  UserPrompts* previousPrompts_ = nullptr;
  std::wstring folder_;
};

// Pages 1 and 2 upright letter, page 3 turned a quarter, page 4 with a crop box away
// from the origin.
std::string fourPages() {
  // The bytes must come out the same on each call: the first test writes them as its source and
  // later calls this again to show that the source was not changed.
  std::vector<fixtures::PlainPage> pages(4);
  pages[2].rotate = 90;
  pages[3].media = {-100, 200, 700, 1200};
  pages[3].hasCrop = true;
  pages[3].crop = {50, 300, 550, 1000};
  return fixtures::plain(pages);
}

// Follows a user's route from stroke to saved file, with page 2 left blank so that the save has a
// page to pass over. Later steps lean on earlier ones: the strip offers Save only after the
// strokes, and the undo at the end needs them still in the view.
TEST_F(ReaderSaveTest, StrokesSavedThroughTheStripIntoANewFile) {
  const std::wstring source = writeFile(path(L"four pages.pdf"), fourPages());
  // Picture files are named by page index from 0 and joined straight onto this string, so 1.png
  // stands for page 2, the one that gets no stroke.
  const std::wstring pictures = annotationPictureFolder();
  ASSERT_FALSE(pictures.empty());
  // A picture of an earlier save for a page that is not annotated now.
  writeFile(pictures + L"1.png", "stale");

  ReaderRig reader;
  ASSERT_TRUE(reader.open(source));
  reader.showFilePage();
  EXPECT_EQ(reader.fileView().buttonCount(), 1) << "no Save before a stroke";
  // Leaves the file page again, as the strokes need the document's pages on screen.
  reader.command(CReaderFrame::kFileCommand);
  reader.enterAnnotation();
  std::vector<StrokeSpan> spans(3);
  // Each call returns only after the page's object count has risen by one, so the strokes are in
  // the note before the next step. The spans are fractions of the page as shown, which for the
  // later pages means after turning and cropping.
  ASSERT_TRUE(reader.strokeOn(0, 0.4, 0.2, &spans[0]));
  ASSERT_TRUE(reader.strokeOn(2, 0.45, 0.1, &spans[1]));
  ASSERT_TRUE(reader.strokeOn(3, 0.35, 0.35, &spans[2]));
  // objectsOn gives -1 for a page that cannot be had, so 0 says that the page is there and empty.
  EXPECT_EQ(reader.objectsOn(1), 0);
  EXPECT_TRUE(reader.view().hasUnsavedChanges());

  reader.showFilePage();
  ASSERT_EQ(reader.fileView().buttonCount(), 2) << "Save offered while strokes are unsaved";
  // The picture of the strip with both buttons.
  {
    CRect area;
    reader.frame->GetWindowRect(&area);
    platform_windows::CVkBitmap picture;
    ASSERT_TRUE(platform_windows::testsupport::captureScreen(area, picture));
    EXPECT_TRUE(platform_windows::testsupport::savePng(picture, L"file_strip.png"));
  }
  // A target named in capitals is a PDF file too.
  const std::wstring target = path(L"Saved.PDF");
  // The answer has to be waiting before the click, because click pumps messages and the dialog is
  // asked for during that time.
  prompts_.answerFile(target);
  ASSERT_TRUE(reader.click(reader.buttonCentre(CReaderFileView::kSaveButton)));
  ASSERT_TRUE(pumpUntil([&] { return exists(target); })) << "the file is saved";
  const auto requests = prompts_.fileRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].open);
  EXPECT_EQ(requests[0].defaultExtension, L"pdf");
  // Only these two flags are compared; others may be set without failing the test.
  EXPECT_EQ(requests[0].flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), DWORD{OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT});
  // The length is given because the filter holds null characters, at which a plain conversion
  // would stop: 11 characters and a null, then 5 and a null, make 18.
  EXPECT_EQ(requests[0].filter, std::wstring(L"PDF (*.pdf)\0*.pdf\0", 18));
  // rfind with position 0 can match only at the start, so it returns 0 just for calls that begin
  // with "box".
  for (const std::string& call : reader.host.calls()) EXPECT_NE(call.rfind("box", 0), 0u) << "no notice: " << call;

  // The pictures of the annotated pages, the stale one gone.
  for (int p : {0, 2, 3}) {
    const auto size = pngSize(readFile(pictures + std::to_wstring(p) + L".png"));
    // The expected size is one and the same for the upright, the turned and the cropped page.
    EXPECT_EQ(size.first, 1920u) << p;
    EXPECT_EQ(size.second, 2484u) << p;
  }
  EXPECT_FALSE(exists(pictures + L"1.png"));

  // The view keeps the open file and its strokes, editable; Save has gone.
  EXPECT_FALSE(reader.view().hasUnsavedChanges());
  EXPECT_EQ(reader.fileView().buttonCount(), 1);
  EXPECT_EQ(std::wstring(reader.frame->documentPath().GetString()), source);
  for (int p : {0, 2, 3}) EXPECT_EQ(reader.objectsOn(p), 1) << p;
  EXPECT_EQ(readFile(source), fourPages()) << "the open file is untouched";

  // For the oracles: the file, its source and where the strokes were shown.
  CreateDirectoryW(wide(kOutput).c_str(), nullptr);
  fixtures::writeFileBytes(std::string(kOutput) + "/source.pdf", readFile(source));
  fixtures::writeFileBytes(std::string(kOutput) + "/saved.pdf", readFile(target));
  std::ofstream strokes(std::string(kOutput) + "/strokes.txt");
  // One line per stroke: the page counted from 1, then the start and end as fractions of the shown
  // page. The stroke on index 2 is written with page 3.
  for (const StrokeSpan& s : spans)
    strokes << s.page + 1 << ' ' << s.x0 << ' ' << s.y0 << ' ' << s.x1 << ' ' << s.y1 << '\n';

  // Back from the file page to the document before the undo.
  reader.command(CReaderFrame::kFileCommand);
  reader.view().action(101);  // undo
  EXPECT_TRUE(pumpUntil([&] { return reader.objectsOn(3) == 0; })) << "the last stroke is still editable";
}

// Calls the save directly with a target, without strip or dialog, and with no strokes drawn. Each
// failing case must return 0, show exactly one notice and leave existing files as they were.
TEST_F(ReaderSaveTest, RefusedAndFailedSavesAreToldByNotices) {
  const std::wstring source = writeFile(path(L"Plain Three.pdf"), fixtures::plain(std::vector<fixtures::PlainPage>(3)));
  ReaderRig reader;
  ASSERT_TRUE(reader.open(source));
  const std::string origin = "It can't be saved to the original file.";
  // In these tests code 1 goes with an existing target that can't be replaced, 2 with a file that
  // can't be written, 3 with no document, 4 with a source that can't be read and 7 with a document
  // without pages.
  auto failure = [](int code) { return "Save failure. (code:" + std::to_string(code) + ")"; };

  wchar_t shortName[MAX_PATH] = {};
  // The name has a space and more than eight characters, so its short form differs where the
  // volume keeps short names. Where it keeps none, the call returns the long name and this case
  // repeats the first.
  ASSERT_GT(GetShortPathNameW(source.c_str(), shortName, MAX_PATH), 0u);
  std::wstring lower = source;
  CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  const std::wstring readOnly = writeFile(path(L"read only.pdf"), "kept");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::wstring locked = writeFile(path(L"locked.pdf"), "kept");
  // A share mode of 0 keeps every other open out while the handle lives, including this test's own
  // readFile, so the handle is closed before the contents are checked.
  HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // A folder whose full path of a file inside passes 300 characters.
  const std::wstring deep = folder_ + L"\\" + std::wstring(100, L'd') + L"\\" + std::wstring(100, L'e');
  CreateDirectoryW((L"\\\\?\\" + deep.substr(0, deep.size() - 101)).c_str(), nullptr);
  CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
  // The 5 is the backslash plus ".pdf". With a deep of 242 characters, rest is 53 and 242 + 1 + 53
  // + 4 = 300. The comparison comes first because the subtraction is unsigned and would wrap for a
  // longer folder; then 8 letters are enough.
  const size_t rest = deep.size() + 5 < 300 ? 300 - deep.size() - 5 : 8;
  const std::wstring longTarget = deep + L"\\" + std::wstring(rest, L'f') + L".pdf";

  struct Case {
    const char* name;
    std::wstring target;
    std::string notice;  // empty: saved
  };
  // Nothing creates the folder "sub": Windows folds ".." out of the path text before it looks at
  // the disk. The missing drive case needs a machine without a drive B:.
  const Case cases[] = {
      {"the open path", source, origin},
      {"in other letter case", lower, origin},
      {"through ..", folder_ + L"\\sub\\..\\Plain Three.pdf", origin},
      {"by its short name", shortName, origin},
      {"a read-only target", readOnly, failure(1)},
      {"a folder", folder_, failure(1)},
      {"a target another program holds", locked, failure(1)},
      {"in a missing folder", path(L"missing\\out.pdf"), failure(2)},
      {"on a missing drive", L"B:\\out.pdf", failure(2)},
      {"a path of 300 characters", longTarget, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the comparison below sees the calls of this save alone.
    reader.host.clearCalls();
    const int saved = reader.frame->saveAnnotatedPdf(c.target.c_str());
    if (c.notice.empty()) {
      EXPECT_EQ(saved, 1);
      EXPECT_TRUE(reader.host.calls().empty());
    } else {
      EXPECT_EQ(saved, 0);
      EXPECT_EQ(reader.host.calls(), std::vector<std::string>{noticeOf(c.notice)});
    }
  }
  CloseHandle(lock);
  EXPECT_EQ(readFile(locked), "kept");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFile(readOnly), "kept");
  EXPECT_EQ(readFile(source), fixtures::plain(std::vector<fixtures::PlainPage>(3))) << "the open file is untouched";
  // A missing file returns INVALID_FILE_ATTRIBUTES, which has all bits set, the folder bit too.
  // The zero therefore proves both that the file exists and that it is not a folder.
  EXPECT_EQ(GetFileAttributesW((L"\\\\?\\" + longTarget).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

  // Another program empties the open file: it can no longer be read for the save.
  HANDLE emptied = CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, TRUNCATE_EXISTING, 0, nullptr);
  // The open allows all sharing, so it succeeds only if the reader does not itself bar others from
  // writing to its document.
  ASSERT_NE(emptied, INVALID_HANDLE_VALUE);
  CloseHandle(emptied);
  reader.host.clearCalls();
  EXPECT_EQ(reader.frame->saveAnnotatedPdf(path(L"after.pdf").c_str()), 0);
  EXPECT_EQ(reader.host.calls(), std::vector<std::string>{noticeOf(failure(4))});
  EXPECT_FALSE(exists(path(L"after.pdf")));
}

// Without a document, or with one the stand-in source opens without pages.
TEST_F(ReaderSaveTest, NoDocumentAndNoPagesHaveTheirCodes) {
  // Declared before the rig, which keeps only a pointer to it: locals are destroyed in reverse
  // order, so the source outlives the frame.
  StandInDocumentSource standIn;
  ReaderRig reader(&standIn);
  const std::wstring pdf = writeFile(path(L"no pages.pdf"), fixtures::plain(std::vector<fixtures::PlainPage>(1)));
  // The last argument skips the wait for a note page; with it, open would report failure if no
  // such page came.
  ASSERT_TRUE(reader.open(pdf, 40, 20, false)) << "the stand-in opens it without pages";
  EXPECT_TRUE(reader.frame->pageSizes().empty());
  reader.host.clearCalls();
  EXPECT_EQ(reader.frame->saveAnnotatedPdf(path(L"out7.pdf").c_str()), 0);
  EXPECT_EQ(reader.host.calls(), std::vector<std::string>{noticeOf("Save failure. (code:7)")});

  // The second half uses a frame of its own that is loaded but never given a file. The host stands
  // before the frame so that it outlives it.
  ReaderFrameParts parts;
  host::TestHost host;
  parts.host = &host;
  CReaderFrame empty(parts);
  ASSERT_TRUE(empty.LoadFrame());
  EXPECT_EQ(empty.saveAnnotatedPdf(path(L"out3.pdf").c_str()), 0);
  // Only the last call is compared, since this host's list has not been cleared since the frame
  // was loaded.
  EXPECT_EQ(host.calls().back(), noticeOf("Save failure. (code:3)"));
  EXPECT_FALSE(exists(path(L"out3.pdf")));
  EXPECT_FALSE(exists(path(L"out7.pdf")));
}

// The engine's writing fails half way: the target the user chose stays as it was.
class FailingWrites : public EngineDocumentSource {
 public:
  int32_t saveAnnotated(const std::wstring& source, const std::wstring& target,
                        std::vector<PdfPagePicture>& pictures) override {
    // With fail off, the real engine does the work, so one rig can go through failed saves and
    // then a good one.
    if (!fail) return EngineDocumentSource::saveAnnotated(source, target, pictures);
    // The path is recorded because it is not the one the user chose; the test uses it to check
    // that the half file put there is removed again.
    written.push_back(target);
    fixtures::writeFileBytes(narrow(target), "%PDF-1.7\n% half a file");
    return failWith;
  }
  bool fail = true;
  int32_t failWith = kPdfSaveFailed;
  std::vector<std::wstring> written;
};

// The same stroke goes through two failed saves and then a good one, which also shows that a
// failure leaves the reader able to save.
TEST_F(ReaderSaveTest, AnExistingTargetIsReplacedOnlyByACompleteFile) {
  const std::wstring source = writeFile(path(L"replace.pdf"), fixtures::plain(std::vector<fixtures::PlainPage>(2)));
  // Five pages against the source's two: the page count at the end tells which document lies at
  // the target.
  const std::string old = fixtures::plain(std::vector<fixtures::PlainPage>(5));
  const std::wstring target = writeFile(path(L"existing.pdf"), old);
  FailingWrites documents;
  ReaderRig reader(&documents);
  ASSERT_TRUE(reader.open(source));
  reader.enterAnnotation();
  StrokeSpan span;
  ASSERT_TRUE(reader.strokeOn(0, 0.3, 0.15, &span));

  // A file written without one of the strokes' pictures is no more a save than half a file.
  for (const int32_t status : {kPdfSaveFailed, kPdfPictureSkipped}) {
    SCOPED_TRACE(status);
    documents.failWith = status;
    documents.written.clear();
    reader.host.clearCalls();
    EXPECT_EQ(reader.frame->saveAnnotatedPdf(target.c_str()), 0);
    EXPECT_EQ(reader.host.calls(), std::vector<std::string>{noticeOf("Save failure. (code:2)")});
    EXPECT_EQ(readFile(target), old) << "byte for byte";
    // Fatal, because the next checks read the first element.
    ASSERT_EQ(documents.written.size(), 1u);
    EXPECT_NE(documents.written[0], target) << "written beside the target first";
    EXPECT_FALSE(exists(documents.written[0])) << "and cleaned up";
    // The flag must survive a failed save, as the strip offers Save only while it is set.
    EXPECT_TRUE(reader.view().hasUnsavedChanges());
  }

  documents.fail = false;
  EXPECT_EQ(reader.frame->saveAnnotatedPdf(target.c_str()), 1);
  const std::string saved = readFile(target);
  EXPECT_NE(saved, old);
  EXPECT_EQ(saved.compare(0, 5, "%PDF-"), 0);
  PdfDocument* doc = nullptr;
  ASSERT_EQ(quillora::pdf::pdfEngine()->open(target.c_str(), &doc), kPdfOk);
  int32_t pages = 0;
  quillora::pdf::pdfEngine()->pageCount(doc, &pages);
  EXPECT_EQ(pages, 2);
  quillora::pdf::pdfEngine()->close(doc);
  EXPECT_FALSE(reader.view().hasUnsavedChanges());
}

TEST_F(ReaderSaveTest, OpenTakesAPdfOfAnyLetterCaseAndTheStripsZones) {
  const std::wstring first = writeFile(path(L"first.pdf"), fixtures::plain(std::vector<fixtures::PlainPage>(1)));
  const std::wstring report = writeFile(path(L"Report.PDF"), fixtures::plain(std::vector<fixtures::PlainPage>(2)));
  // The contents are a valid three-page PDF, so only the name can be the reason for refusing it.
  const std::wstring text = writeFile(path(L"notes.txt"), fixtures::plain(std::vector<fixtures::PlainPage>(3)));
  ReaderRig reader;
  ASSERT_TRUE(reader.open(first));
  reader.showFilePage();
  CReaderFileView& strip = reader.fileView();
  const int h = strip.stripHeight();
  ASSERT_GT(h, 0);
  // Both labels are listed from the start; what changes with the unsaved flag is whether the
  // second button can be hit.
  EXPECT_EQ(strip.labels(), (std::vector<std::wstring>{L"Open", L"Save"}));

  // One zone while nothing is unsaved; "Save" joins after a stroke; both as wide as drawn.
  const RECT open = strip.buttonRect(0), save = strip.buttonRect(1);
  EXPECT_GE(open.right - open.left, 2 * h);
  // The zones touch without a gap and a right edge belongs to the next zone: open.right - 1 is
  // still Open, open.right is already Save's.
  EXPECT_EQ(save.left, open.right);
  EXPECT_EQ(strip.buttonAt(open.left + 1, h / 2), 0);
  EXPECT_EQ(strip.buttonAt(open.right - 1, h / 2), 0);
  EXPECT_EQ(strip.buttonAt(save.left + 1, h / 2), -1);
  EXPECT_EQ(strip.buttonAt(open.left + 1, h), -1) << "below the strip";
  // Setting the flag directly stands in for a stroke. It is cleared again below so that the
  // opening cases start without unsaved changes.
  reader.view().setUnsavedChanges(true);
  EXPECT_EQ(strip.buttonAt(save.left + 1, h / 2), 1);
  EXPECT_EQ(strip.buttonAt(save.right, h / 2), -1);
  reader.view().setUnsavedChanges(false);

  // The pointer lights the button under it; below the strip, nothing.
  POINT at = reader.buttonCentre(0);
  sendInputs({mouseAt(at.x, at.y, 0)});
  EXPECT_TRUE(pumpUntil([&] { return strip.hoverButton() == 0; }));
  // From the middle of the strip, at h / 2, this goes two strip heights down to 2.5 h.
  sendInputs({mouseAt(at.x, at.y + h * 2, 0)});
  EXPECT_TRUE(pumpUntil([&] { return strip.hoverButton() == -1; }));

  struct Case {
    const char* name;
    std::wstring answer;  // empty: cancelled
    std::wstring opened;
  };
  // The order matters: the first three cases expect the first document to stay open, and only the
  // last one changes it.
  const Case cases[] = {
      {"cancelled", L"", first},
      {"not a pdf name", text, first},
      {"vanished", path(L"gone.pdf"), first},
      {"in capitals", report, report},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reader.showFilePage();
    pumpFor(GetDoubleClickTime() + 50);  // a click, not the second of a double click
    prompts_.answerFile(c.answer);
    ASSERT_TRUE(reader.click(reader.buttonCentre(CReaderFileView::kOpenButton)));
    EXPECT_EQ(std::wstring(reader.frame->documentPath().GetString()), c.opened);
    const auto asked = prompts_.fileRequests().back();
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(asked.defaultExtension, L"pdf");
    EXPECT_EQ(asked.flags & (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST), DWORD{OFN_HIDEREADONLY | OFN_FILEMUSTEXIST});
  }
  // One request per case, so the back() read in the loop was each time the request of that click
  // and not an older one.
  EXPECT_EQ(prompts_.fileRequests().size(), 4u);
}

// Two reader processes with their own documents save at one moment: each file carries
// its own stroke and not the other's.
TEST_F(ReaderSaveTest, TwoReadersSavingAtOnceEachSaveTheirOwnStrokes) {
  const std::wstring mine = writeFile(path(L"mine.pdf"), fixtures::plain(std::vector<fixtures::PlainPage>(1)));
  const std::wstring theirs = writeFile(path(L"theirs.pdf"), fixtures::plain(std::vector<fixtures::PlainPage>(1)));
  const std::wstring myTarget = path(L"mine saved.pdf"), theirTarget = path(L"theirs saved.pdf");
  // Manual reset and unset at first: once set, an event stays set, however late the other side
  // looks. They exist before the child starts, since it only opens them and gives up if one is
  // missing.
  HANDLE draw = CreateEventW(nullptr, TRUE, FALSE, kDrawEvent);
  HANDLE drawn = CreateEventW(nullptr, TRUE, FALSE, kDrawnEvent);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, kGoEvent);
  ASSERT_TRUE(draw && drawn && go);

  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  // The child gets a copy of this process's environment when it is created, so the variables are
  // set before and can be removed straight after.
  SetEnvironmentVariableW(kChildSource, theirs.c_str());
  SetEnvironmentVariableW(kChildTarget, theirTarget.c_str());
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION child = {};
  // CreateProcessW may write into its command line, so it needs a buffer of its own; the quotes
  // hold a path with spaces together.
  std::wstring line = L"\"" + std::wstring(program) + L"\"";
  ASSERT_TRUE(CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  SetEnvironmentVariableW(kChildSource, nullptr);
  SetEnvironmentVariableW(kChildTarget, nullptr);

  ReaderRig reader;
  ASSERT_TRUE(reader.open(mine, 0, 0));
  ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), 1260) << "room for two readers side by side";
  reader.enterAnnotation();
  StrokeSpan span;
  // This reader draws across the top, the other one lower down.
  ASSERT_TRUE(reader.strokeOn(0, 0.4, 0, &span));
  SetEvent(draw);
  // A wait of zero length inside pumpUntil only polls, so this reader's window goes on handling
  // messages for the up to 30 seconds.
  ASSERT_TRUE(pumpUntil([&] { return WaitForSingleObject(drawn, 0) == WAIT_OBJECT_0; }, 30000)) << "the other reader drew";
  // Set before this reader's own save, which returns only when it is done; set afterwards, the two
  // would save one after the other.
  SetEvent(go);
  EXPECT_EQ(reader.frame->saveAnnotatedPdf(myTarget.c_str()), 1);
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(child.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u) << "the other reader saved";
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  for (HANDLE h : {draw, drawn, go}) CloseHandle(h);

  // The engine's render of each saved page: ink only where its own reader drew.
  auto inkAt = [](const std::wstring& file, double fx, double fy) {
    // The -1 for a file that does not open fails both kinds of check below, the one for ink and
    // the one for none.
    PdfDocument* doc = nullptr;
    if (quillora::pdf::pdfEngine()->open(file.c_str(), &doc) != kPdfOk) return -1;
    const double zoom = 1.0;
    // A tile of 13 by 13 pixels around the point on a page of 612 by 792 points at zoom 1: for fx
    // = 0.5 it starts at 306 - 6 = 300 and ends at 312.
    const int32_t x = static_cast<int32_t>(fx * 612) - 6, y = static_cast<int32_t>(fy * 792) - 6;
    // Zero counts as dark, so a tile the engine did not fill would show 169 dark pixels and not
    // pass for blank paper.
    std::vector<uint32_t> bits(13 * 13, 0);
    quillora::pdf::pdfEngine()->renderTile(doc, 0, 0, zoom, x, y, 13, 13, reinterpret_cast<uint8_t*>(bits.data()),
                                           13 * 4, nullptr);
    quillora::pdf::pdfEngine()->close(doc);
    int dark = 0;
    // A pixel counts when its lowest colour channel is under 224, so coloured ink counts as well
    // as black; the top byte is left out.
    for (uint32_t p : bits) dark += std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 224 ? 1 : 0;
    return dark;
  };
  // The child starts a quarter of the page height below the place where this reader starts, hence
  // the 0.25: a stroke at 0.2 here has its counterpart at 0.45. Both run 0.4 of the width from the
  // same third, so one midX serves for both.
  const double midX = (span.x0 + span.x1) / 2, mineY = span.y0, theirY = span.y0 + 0.25;
  EXPECT_GT(inkAt(myTarget, midX, mineY), 0);
  EXPECT_EQ(inkAt(myTarget, midX, theirY), 0);
  EXPECT_EQ(inkAt(theirTarget, midX, mineY), 0);
  EXPECT_GT(inkAt(theirTarget, midX, theirY), 0);
}

// The other reader: opens its document beside the first, draws a quarter page lower when
// told, and saves at the moment the first one does.
int childReader(const std::wstring& source, const std::wstring& target) {
  // Each failing step has its own exit code, 2 to 8, which the parent's check prints. The
  // fixture's set-up does not run in this process, so library, pens, language and GDI+ are started
  // here.
  if (!quillora::pdf::loadPdfLibrary()) return 2;
  quillora::stroke::installPens();
  platform_windows::LoadLanguage(L"EN_US");
  platform_windows::GdiplusSession gdiplus;
  // Each handle asks only for the right it uses: SYNCHRONIZE to wait, EVENT_MODIFY_STATE to set.
  HANDLE draw = OpenEventW(SYNCHRONIZE, FALSE, kDrawEvent);
  HANDLE drawn = OpenEventW(EVENT_MODIFY_STATE, FALSE, kDrawnEvent);
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, kGoEvent);
  if (!draw || !drawn || !go) return 3;
  ReaderRig reader;
  if (!reader.open(source, 640, 0)) return 4;
  reader.enterAnnotation();
  if (!pumpUntil([&] { return WaitForSingleObject(draw, 0) == WAIT_OBJECT_0; }, 30000)) return 5;
  // Frames are 900 wide and this one starts at x = 640, so the two overlap. It is raised above the
  // other before drawing so that the mouse input lands on it; the zeros are ignored under the two
  // flags.
  reader.frame->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  for (const auto& e : reader.view().visiblePages()) {
    if (static_cast<int32_t>(e.info.page) != 0) continue;
    const model::Rect& r = e.info.rect;
    CRect client;
    reader.view().GetClientRect(&client);
    const int top = std::max<int>(r.top, 0), bottom = std::min<int>(r.bottom, client.bottom);
    // The start strokeOn would choose, plus a quarter of the page height. For a page 400 high,
    // fully shown from 0, that is 133 + 100 = 233.
    POINT from = {r.left + r.width() / 3, top + (bottom - top) / 3 + r.height() / 4};
    POINT to = {from.x + static_cast<LONG>(0.4 * r.width()), from.y};
    reader.view().ClientToScreen(&from);
    reader.view().ClientToScreen(&to);
    if (!mouseStroke(from, to) || !pumpUntil([&] { return reader.objectsOn(0) == 1; })) return 6;
  }
  SetEvent(drawn);
  if (WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 7;
  return reader.frame->saveAnnotatedPdf(target.c_str()) == 1 ? 0 : 8;
}

}  // namespace
}  // namespace reader

// main itself is in a file of its own: it cannot share one with the namespace main.
int runTestProgram(int argc, char** argv) {
  // Made before the roles part, and needed by the fixture, which reaches the prompts through
  // AfxGetApp.
  CWinApp app;
  wchar_t source[MAX_PATH] = {}, target[MAX_PATH] = {};
  if (GetEnvironmentVariableW(reader::kChildSource, source, MAX_PATH) &&
      GetEnvironmentVariableW(reader::kChildTarget, target, MAX_PATH)) {
    // Returns before GoogleTest is started, so the child runs no tests and cannot start children
    // of its own.
    return reader::childReader(source, target);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
