// Opens a disk store's workspace: removes the leftovers of interrupted writes, reads
// history.bin and every version it lists with their pages, objects and resources
// (entering each with its holders), and decides what a workspace that does not load
// becomes. The store then starts with what it found.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "classlib/CArray.h"
#include "os/FileSystem.h"
#include "platform/Bytes.h"
#include "platform/dataspace/LoadingErrorArchive.h"
#include "platform/dataspace/WorkspaceFiles.h"
#include "platform/dataspace/WorkspaceItems.h"
#include "platform/document/QuilloraDocument.h"

namespace quillora {
namespace dataspace {

class WorkspaceLoader {
 public:
  struct Result {
    // The versions, their index, the open page and the last id, as read.
    bool loaded = false;
    CArray<Ptr<document::QuilloraDocument>> versions;
    int32_t index = 0;
    int32_t pageIndex = 0;
    // The highest id in use: new ids follow it. Without a history that loaded, the
    // store makes its first version after it.
    int64_t lastId = 0;
    // What history.bin holds when it loaded; empty otherwise.
    Bytes historyOnDisk;
  };

  // Not owned; each must outlive the call of load. The folders of files are open.
  WorkspaceLoader(WorkspaceFiles& files, WorkspaceItems& items, LoadingErrorArchive& archive)
      : files_(files), items_(items), archive_(archive) {}

  // A workspace whose history does not load is kept aside (the items forgotten).
  Result load();

 private:
  class LoadingPool;
  enum class Load { loaded, fresh, broken };

  WorkspaceLoader(const WorkspaceLoader&) = delete;
  WorkspaceLoader& operator=(const WorkspaceLoader&) = delete;

  void listFolders();
  // Removes the leftovers of interrupted writes from folder and from its entries.
  void removeScratchFiles(const os::Utf16String& folder, std::vector<os::FolderEntry>& entries);
  // A workspace without history.bin: fresh when it holds no record file. No commit was
  // ever taken in a workspace whose store never saved its history: the one version it
  // may hold (the store's first, of one empty page) is taken as the history, and a
  // first version stopped half-written is made again. Anything else is broken.
  Load loadWithoutHistory();
  Load loadHistory();
  // One version of the history with its pages (their objects and resources counted);
  // null, changing nothing, when its record or one of its pages cannot be read.
  Ptr<document::QuilloraDocument> loadDocumentInHistory(int64_t id);
  // After a history that loaded whole: clears the edit folder of the record files no
  // version lists. A record whose count was damaged downwards still loads whole and lists
  // less than it names, so only a file whose id is above the last id the history handed
  // out (an edit never committed, a commit stopped half-way) is removed; any other (a
  // deletion that never came, or what a damaged record still names) is kept aside in the
  // aside folder, traced. None goes while the history's last id is below an id it lists.
  void clearUnlisted();
  // Moves the file of that name from the edit folder into the aside folder, under a name
  // of its own there; false (traced) when it stays.
  bool keepAside(const os::Utf16String& name);
  // The highest id named by the files in the two folders.
  int64_t highestFileId();
  void raiseLastId(int64_t id) {
    if (id > result_.lastId) result_.lastId = id;
  }

  WorkspaceFiles& files_;          // not owned
  WorkspaceItems& items_;          // not owned
  LoadingErrorArchive& archive_;   // not owned
  Result result_;
  // The folders' entries (each folder listed once), and whether they are still what
  // the folders hold.
  std::vector<os::FolderEntry> editEntries_;
  std::vector<os::FolderEntry> briefEntries_;
  bool listed_ = false;
  bool editUnreadable_ = false;  // the edit folder is there and cannot be listed
  // Whether history.bin read and every version, page, object and resource it lists
  // loaded: only then is a file outside listedFiles_ known to be no one's.
  bool verified_ = false;
  // The last id history.bin names when it is one, and every id the history lists is at
  // or below it; -1 otherwise.
  int64_t historyLastId_ = -1;
  // The record files loaded, their ids by kind (a set of paths cost more than the
  // reading). Ids come from the files, any 64-bit value: a key made of id and kind could
  // overflow.
  std::unordered_set<int64_t>& listedFiles(WorkspaceFiles::Record kind) {
    return listedFiles_[static_cast<size_t>(kind)];
  }
  std::unordered_set<int64_t> listedFiles_[4];
};

}  // namespace dataspace
}  // namespace quillora
