/*
 * Draws the note pages that hold objects, codes each drawing and returns the coded pictures,
 * writing their PNGs to a per-user folder on the way. The size and page area are worked out once
 * from the archive's metadata, so the pictures share them. The folder is a side output: if it
 * cannot be made or a file cannot be written, an error is logged and the picture is still
 * returned.
 */
#include "reader/frame/AnnotationPictures.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/Log.h"
#include "platform/bitmap/wBitmap32.h"
#include "reader/model/ExportPicture.h"
#include "reader/pageview/CReaderPageView.h"

namespace reader {

namespace {

// Climbs to the nearest folder that exists and creates the missing ones on the way back down. A
// file standing at one of the names makes it fail.
bool makeFolders(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The search starts one character before the end, so a trailing separator is not taken for the
  // parent's. A cut at 2 or less is a drive root: "C:\a" cuts at 2, and "C:" is not created.
  const size_t cut = folder.find_last_of(L"\\/", folder.size() >= 2 ? folder.size() - 2 : 0);
  if (cut != std::wstring::npos && cut > 2 && !makeFolders(folder.substr(0, cut))) return false;
  // Another process may create the folder after the check above, which counts as success.
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The file whole: written under a name of this process, then put in place.
bool writeWhole(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  // The process id keeps two readers from writing the same temporary file, as in "0.png.1234.tmp".
  // It lies beside the target, so the move is a rename within one folder.
  const std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == static_cast<DWORD>(bytes.size());
  // The file was opened without sharing, so it must be closed before it can be moved or deleted.
  CloseHandle(file);
  if (ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace

std::wstring annotationPictureFolder() {
  wchar_t appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) return {};
  std::wstring folder = std::wstring(appData) + L"\\Quillora3\\readaer_temp\\";
  // makeFolders gets the path without its last separator; the returned one keeps it, so callers
  // can append a file name directly.
  if (!makeFolders(folder.substr(0, folder.size() - 1))) return {};
  return folder;
}

std::vector<AnnotationPicture> writeAnnotationPngs(CReaderPageView& view) {
  std::vector<AnnotationPicture> pictures;
  quillora::dataspace::StorageMemory* storage = view.noteStorage();
  quillora::document::QuilloraArchive* archive = view.noteArchive();
  if (!storage || !archive || !archive->meta()) return pictures;
  const quillora::document::QuilloraMetaDocument& meta = *archive->meta();
  const model::ExportPicture size = model::exportPicture({meta.pageWidth(), meta.pageHeight(), meta.extra(),
                                                          meta.marginLeft(), meta.marginTop(), meta.marginRight(),
                                                          meta.marginBottom()});
  const std::wstring folder = annotationPictureFolder();
  // One picture and one drawing surface for all pages: a fresh 19 MB bitmap per page
  // cost more than drawing and coding it.
  quillora::Ptr<quillora::bitmap::wBitmap32> bitmap;
  quillora::Ptr<quillora::bitmap::wBitmap32> scratch;
  // Page 0 is tried even when the view reports no pages.
  const int32_t count = std::max<int32_t>(1, view.pageCount());
  for (int32_t g = 0; g < count; ++g) {
    const std::wstring path = folder.empty() ? std::wstring() : folder + std::to_wstring(g) + L".png";
    quillora::Ptr<quillora::document::QuilloraPage> page = storage->getPageCopy(g);
    if (!page || page->count() == 0 || size.empty()) {
      // Removes the PNG of an earlier save, which would otherwise show objects the page no longer
      // has.
      if (!path.empty()) DeleteFileW(path.c_str());
      continue;
    }
    // Created at the first page that needs it, so a note without objects allocates none; after a
    // failure the next such page tries again.
    if (!bitmap) bitmap = quillora::bitmap::wBitmap32::create(size.width, size.height);
    if (!bitmap) {
      quillora::logError(QX_HERE, "PRT", "no picture of %d x %d", size.width, size.height);
      continue;
    }
    // The bitmap still holds the page drawn before.
    bitmap->Clear();
    view.drawPageForExport(bitmap.get(), page, size.area.left, size.area.top, size.area.right, size.area.bottom,
                           &scratch);
    AnnotationPicture picture;
    picture.page = g;
    picture.width = size.width;
    picture.height = size.height;
    if (!model::codePicture(reinterpret_cast<const uint32_t*>(bitmap->pixels()), size.width, size.height,
                            bitmap->pitch(), picture.coded)) {
      quillora::logError(QX_HERE, "PRT", "png encode error");
      continue;
    }
    // The PNG has to be written before the move below empties picture.
    if (path.empty() || !writeWhole(path, picture.coded.png)) quillora::logError(QX_HERE, "PRT", "file open error");
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

}  // namespace reader
