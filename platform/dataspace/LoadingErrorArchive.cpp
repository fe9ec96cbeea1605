/*
 * Clears the way for a new workspace when the old history does not load. keepAside packs the edit
 * folder into an archive, checks the archive against the folder and then empties the folder; if
 * any of that falls short, moveAside renames the folder whole. One time stamp, taken at the start,
 * names the archive and the renamed folders alike.
 */
#include "platform/dataspace/LoadingErrorArchive.h"

#include <cstdio>
#include <string>
#include <vector>

#include "os/AnsiText.h"
#include "os/CreateDirectories.h"
#include "platform/Log.h"
#include "platform/dataspace/WorkspaceFiles.h"
#include "platform/zip/ZipFolder.h"

namespace quillora {
namespace dataspace {

using os::OsError;
using os::Utf16String;

namespace {

Utf16String u16(const std::string& ascii) { return Utf16String(ascii.begin(), ascii.end()); }
std::string ansi(const Utf16String& text) { return os::utf16ToAnsi(text); }

}  // namespace

void LoadingErrorArchive::keepAside(const Utf16String& editFolder, const Utf16String& briefFolder) {
  const os::LocalTime t = now_();
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d.%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  Utf16String folder = archiveFolder_.str();
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  OsError error = 0;
  if (!os::createDirectories(files_, folder, &error)) {
    logError(QX_HERE, "QX", "StorageFile: the folder %s cannot be made (error %u)", ansi(folder).c_str(),
             static_cast<unsigned>(error));
  }
  // A second failure within the same second gets a name of its own.
  Utf16String archive;
  // The first try has no suffix, the second ends in -2, the last in -999. If none of these names
  // is free, archive stays empty, which counts as not archived.
  for (int k = 1; k < 1000 && archive.empty(); ++k) {
    const Utf16String name = folder + u16(std::string("\\LoadingError") + stamp +
                                          (k > 1 ? "-" + std::to_string(k) : std::string()) + ".qxa");
    os::PathKind kind;
    if (files_.kindOf(name, kind) == 0 && kind == os::PathKind::absent) archive = name;
  }
  // The conditions run in order: nothing is packed without a free name, and the archive is
  // compared with the folder only after packing succeeded.
  const bool archived = !archive.empty() &&
                        zip::zipFolder(files_, CString(editFolder), CString(archive), nullptr) &&
                        zip::zipHoldsFolder(files_, CString(archive), CString(editFolder));
  if (archived) {
    logError(QX_HERE, "QX", "StorageFile: the history does not load; the workspace is kept in %s",
             ansi(archive).c_str());
  } else {
    logError(QX_HERE, "QX", "StorageFile: the history does not load and no archive of it could be written");
  }
  // Only files that are in the archive are removed, and only those the store names: a
  // folder that keeps anything (a file that cannot be deleted, a folder in the way of a
  // file, a name or a link the store never makes) goes aside whole.
  const auto clear = [&](const Utf16String& where) {
    std::vector<os::FolderEntry> entries;
    if (files_.list(where, entries)) return false;
    for (const os::FolderEntry& entry : entries) {
      if (entry.isFile() && WorkspaceFiles::isStoreName(entry.name)) {
        files_.remove(where + entry.name);
      } else if (!entry.folder) {
        logError(QX_HERE, "QX", "StorageFile: %s is not the store's; it is left alone", ansi(entry.name).c_str());
      }
    }
    // The results of the removals are not looked at; a second listing decides, so a file that
    // stayed makes this false.
    return files_.list(where, entries) == 0 && entries.empty();
  };
  // clear runs only after a good archive, and moveAside only when archiving or clearing fell
  // short. The block below is reached when the move failed as well.
  if ((!archived || !clear(editFolder)) && !moveAside(editFolder, stamp)) {
    // At least the history stays out of the way of the new one.
    const Utf16String history = editFolder + u16("history.bin");
    const Utf16String kept = history + u16(std::string(".LoadingError") + stamp);
    if (const OsError moveError = files_.move(history, kept)) {
      logError(QX_HERE, "QX", "StorageFile: history.bin cannot be kept aside (error %u)",
               static_cast<unsigned>(moveError));
    }
  }
  // The brief folder is not archived: its store files are removed, and it is renamed only if
  // something remains.
  if (!clear(briefFolder)) moveAside(briefFolder, stamp);
}

// Renames the folder to a sibling name and makes an empty one in its place. The result tells
// whether the rename worked, even if the new folder could not be made; a taken name leads to the
// next suffix, another error ends the search.
bool LoadingErrorArchive::moveAside(const Utf16String& folder, const char* stamp) {
  Utf16String from = folder;
  while (!from.empty() && from.back() == '\\') from.pop_back();
  for (int k = 1; k < 1000; ++k) {
    const Utf16String to =
        from + u16(std::string(".LoadingError") + stamp + (k > 1 ? "-" + std::to_string(k) : std::string()));
    OsError error = files_.move(from, to);
    if (error == os::kErrorAlreadyExists) continue;
    if (error) {
      logError(QX_HERE, "QX", "StorageFile: %s cannot be moved aside (error %u)", ansi(from).c_str(),
               static_cast<unsigned>(error));
      return false;
    }
    logError(QX_HERE, "QX", "StorageFile: %s is kept aside as %s", ansi(from).c_str(), ansi(to).c_str());
    if (!os::createDirectories(files_, from, &error)) {
      logError(QX_HERE, "QX", "StorageFile: the folder %s cannot be made (error %u)", ansi(from).c_str(),
               static_cast<unsigned>(error));
    }
    return true;
  }
  return false;
}

}  // namespace dataspace
}  // namespace quillora
