// The annotated save: the open document with each annotated page's picture in the
// "Quillora" layer, written to a new file the user chose. The displayed document is never
// edited: the engine saves from its own copy of the file.
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/NoticeKeys.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/frame/AnnotationPictures.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/frame/SaveTarget.h"

namespace reader {

namespace {

constexpr int32_t kNoticeKind = 2;
constexpr int32_t kNoticeDuration = 4000;
constexpr int32_t kNoDocumentCode = 3;
constexpr int32_t kNoPagesCode = 7;

// The engine takes the deflated planes as they are.
PdfPagePicture stampOf(const AnnotationPicture& p) {
  PdfPagePicture picture{p.page, nullptr, 0, kPdfOk};
  picture.colour = p.coded.colour.data();
  picture.colourLength = static_cast<uint32_t>(p.coded.colour.size());
  picture.alpha = p.coded.alpha.data();
  picture.alphaLength = static_cast<uint32_t>(p.coded.alpha.size());
  picture.width = p.width;
  picture.height = p.height;
  return picture;
}

}  // namespace

void CReaderFrame::showSaveNotice(const CString& text) {
  // Without a host the notice is dropped silently.
  if (parts_.host) {
    parts_.host->box(host::kBoxAdvice, static_cast<uint32_t>(host::kNoticeNone), text.GetString(), kNoticeKind,
                     kNoticeDuration, 0);
  }
}

void CReaderFrame::showSaveFailure(int32_t code) {
  std::wstring text = platform_windows::GetText(L"Reader", L"IDS_RD_ERROR_SAVE").GetString();
  const std::wstring digits = std::to_wstring(code);
  // The search resumes after the inserted digits: with code 12 it goes on two characters past the
  // match. Each marker is replaced, and text already written is not scanned again.
  for (size_t at = text.find(L"$CODE$"); at != std::wstring::npos; at = text.find(L"$CODE$", at + digits.size())) {
    text.replace(at, 6, digits);
  }
  quillora::logError(QX_HERE, "Reader", "save failure %d", code);
  showSaveNotice(CString(text.c_str()));
}

int CReaderFrame::saveAnnotatedPdf(const wchar_t* target) {
  // Without a page view window the save ends with 0 and shows no notice.
  if (!pageView_.GetSafeHwnd()) return 0;
  const std::wstring targetPath = target ? target : L"";
  // Tested before anything is drawn or written, so naming the open document as the target gets its
  // own notice instead of a failure code.
  if (namesSameFile(documentPath_.GetString(), targetPath)) {
    showSaveNotice(platform_windows::GetText(L"Reader", L"IDS_RD_ERROR_SAVE_ORIGIN"));
    return 0;
  }
  if (!document_ || documentPath_.IsEmpty()) {
    showSaveFailure(kNoDocumentCode);
    return 0;
  }
  if (pageSizes_.empty()) {
    showSaveFailure(kNoPagesCode);
    return 0;
  }
  // The entries of pictures point into made, so made has to outlive the saveReplacing() call.
  const std::vector<AnnotationPicture> made = writeAnnotationPngs(pageView_);
  std::vector<PdfPagePicture> pictures;
  pictures.reserve(made.size());
  for (const AnnotationPicture& p : made) {
    pictures.push_back(stampOf(p));
  }
  const int32_t code = saveReplacing(*parts_.documents, documentPath_.GetString(), targetPath, pictures);
  if (code != kSaved) {
    // stampOf() sets each result to kPdfOk, so any other value here was set during the save and
    // tells which page to log.
    for (const PdfPagePicture& p : pictures) {
      if (p.result != kPdfOk) quillora::logError(QX_HERE, "Reader", "the engine refused the picture of page %d", p.page);
    }
    showSaveFailure(code);
    return 0;
  }
  // Reached only after a successful save. A failed one leaves the unsaved mark as it was, so
  // closing can still ask about the changes.
  pageView_.setUnsavedChanges(false);
  if (fileView_.GetSafeHwnd()) fileView_.Invalidate(FALSE);
  return 1;
}

}  // namespace reader
