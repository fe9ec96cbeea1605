/*
 * Runs the zip layer's restore on the native file system and turns a failure code into a log line.
 * The code goes back to the caller unchanged, so the texts here serve the log alone.
 */
#include "main/mainwnd/ExtractNoteDatabase.h"

#include "os/FileSystem.h"
#include "platform/Log.h"
#include "platform/zip/ExtractNoteDatabase.h"

namespace main {

namespace {

// A code without a case of its own reads "failed"; the number logged beside the text still tells
// which it was.
const char* whyNot(int32_t code) {
  switch (code) {
    case quillora::zip::kArchiveUnreadable:
      return "could not open archive";
    case quillora::zip::kEntryInfoUnreadable:
      return "could not read archive info";
    case quillora::zip::kFileNotCreated:
      return "could not create file to extract archive";
    case quillora::zip::kEntryDataBad:
      return "error on patch-file";
    case quillora::zip::kNextEntryUnreadable:
      return "could not go to the next entry";
    case quillora::zip::kNotNotes:
      return "not supported file format";
    case quillora::zip::kUnsafeEntryName:
      return "entry name leaves the extract folder";
    case quillora::zip::kNotesNotReplaced:
      return "could not put the restored notes in place; the old ones are back";
    case quillora::zip::kNoRoom:
      return "the archive unpacks beyond the free space or its own size";
    case quillora::zip::kOldNotesNotKept:
      return "could not keep the old notes in a backup first";
    case quillora::zip::kNotesSetAside:
      return "could not move the old notes back yet; the next open does";
    default:
      return "failed";
  }
}

}  // namespace

// progress is passed on without being read, reset or checked here.
int32_t extractNoteDatabase(std::atomic<int32_t>* progress, const CString& archivePath, const CString& workspace,
                            const CString& keepOldAs) {
  quillora::zip::RestoreOptions options;
  options.keepOldAs = keepOldAs;
  const int32_t code =
      quillora::zip::extractNoteDatabase(quillora::os::nativeFileSystem(), progress, archivePath, workspace, options);
  // 0 is success and logs nothing; kNotNotes, for one, logs "not supported file format" with its
  // number in brackets.
  if (code != 0) quillora::logError(QX_HERE, "DApp", "%s (%d)", whyNot(code), static_cast<int>(code));
  return code;
}

}  // namespace main
