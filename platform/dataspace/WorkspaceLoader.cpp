/*
 * Rebuilds a store's state from its two folders: lists them, drops scratch files, reads the
 * history and then acts on one of three outcomes. A version is read in two passes: the first
 * gathers and checks the bytes of its new pages, the second parses them with a LoadingPool, which
 * fetches objects and resources and counts their holders in items_. On the way the ids met go into
 * listedFiles_ and raise the last id, while damage clears verified_. The clean-up at the end rests
 * on these, so it comes after the whole history is read.
 */
#include "platform/dataspace/WorkspaceLoader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "os/AnsiText.h"
#include "os/CreateDirectories.h"
#include "os/WholeFile.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/dataspace/HistoryFile.h"
#include "platform/dataspace/MissingObject.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraUnknownObject.h"

namespace quillora {
namespace dataspace {

using document::QuilloraDocument;
using document::QuilloraObject;
using document::QuilloraPage;
using document::QuilloraResource;
using document::QuilloraUnknownObject;
using os::OsError;
using os::Utf16String;
using Record = WorkspaceFiles::Record;

namespace {

// For the %s of the log calls, which takes bytes. The temporary string lives until the end of the
// full expression, so its c_str() may be passed straight into the call.
std::string ansi(const Utf16String& text) { return os::utf16ToAnsi(text); }

}  // namespace

// The pool that reads the objects and resources of the pages of a loading history from
// their files, counting each holder.
class WorkspaceLoader::LoadingPool : public QuilloraObject::IResourcePool {
 public:
  explicit LoadingPool(WorkspaceLoader& loader) : loader_(loader) {}

  // Gives an object for any id, a placeholder at worst, so a damaged object does not cost the page
  // that lists it. An object on two pages is read for the first, with count 1, and found in items_
  // for the second, which makes it 2. A placeholder is found in the same way, so a broken file is
  // tried and logged once while its entry lasts.
  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t id) override {
    loader_.listedFiles(Record::object).insert(id);
    WorkspaceItems& items = loader_.items_;
    if (WorkspaceItems::ObjectMemory* memory = items.findObject(id)) {
      ++memory->count;
      return memory->object;
    }
    Bytes record;
    const OsError error = loader_.files_.read(loader_.files_.recordPath(id, Record::object), record);
    Ptr<QuilloraObject> object;
    if (!error) {
      try {
        // Passing this pool lets the object get its resources from ResourcePool_GetResource, where
        // their holders are counted.
        Ptr<QuilloraUnknownObject> read = QuilloraUnknownObject::read(record.data(), record.size(), this);
        // The id inside the record must agree with the file's name, or one object would be entered
        // under the id of another.
        if (read->id() == id) {
          object = read;
        } else {
          logError(QX_HERE, "QX", "Broken object file(%lld): it holds object %lld", static_cast<long long>(id),
                   static_cast<long long>(read->id()));
        }
      } catch (const RecordError& e) {
        logError(QX_HERE, "QX", "Broken object file(%lld) -%s", static_cast<long long>(id), e.text());
      }
    } else {
      logError(QX_HERE, "QX", "Broken object file(%lld): it cannot be read (error %u)", static_cast<long long>(id),
               static_cast<unsigned>(error));
    }
    // Done for a broken object too: its page still names the id, so a new item must not be given
    // it.
    if (WorkspaceFiles::isId(id)) loader_.raiseLastId(id);
    if (object) {
      items.putObject(id, WorkspaceItems::ObjectMemory{object, 1, true, true});
      return object;
    }
    // The page keeps the id; the file, if any, stays where it is.
    logError(QX_HERE, "QX", "Object (%lld) is kept on its page as a placeholder", static_cast<long long>(id));
    loader_.verified_ = false;
    Ptr<QuilloraObject> placeholder = new MissingObject(id);
    // Entered as written, so a commit can still take the page that lists it.
    items.putObject(id, WorkspaceItems::ObjectMemory{placeholder, 1, true, false});
    return placeholder;
  }

  // Opens the file just to learn that it is there and how long it is. The content is not read
  // here: the resource is handed the path and the size.
  Ptr<QuilloraResource> ResourcePool_GetResource(int64_t id) override {
    loader_.listedFiles(Record::resource).insert(id);
    WorkspaceItems& items = loader_.items_;
    if (WorkspaceItems::ResourceRef* ref = items.findResource(id)) {
      ++ref->count;
      return ref->resource;
    }
    os::FileSystem& files = loader_.files_.fileSystem();
    const Utf16String path = loader_.files_.recordPath(id, Record::resource);
    std::unique_ptr<os::File> file;
    int64_t size = 0;
    OsError error = files.open(path, os::FileSystem::OpenMode::read, file);
    if (!error) error = file->size(size);
    // The upper bound is the largest int32_t, since the size is cast to one below. A file of 7
    // bytes is refused and one of 8 is taken; when the open fails, size is still 0 and the log
    // shows that.
    if (error || size < 8 || size > 0x7FFFFFFF) {
      logError(QX_HERE, "QX", "Broken resource file(%lld) (error %u, %lld bytes): a null resource in its place",
               static_cast<long long>(id), static_cast<unsigned>(error), static_cast<long long>(size));
      loader_.verified_ = false;
      // The null resource is not entered in items_, so a further request for this id tries the
      // file again.
      return document::CreateQuilloraNullResource(id);
    }
    Ptr<QuilloraResource> resource = new StorageFile::QuilloraResourceBin(id, static_cast<int32_t>(size), files, path);
    items.putResource(id, WorkspaceItems::ResourceRef{resource, 1, true});
    if (WorkspaceFiles::isId(id)) loader_.raiseLastId(id);
    return resource;
  }

 private:
  WorkspaceLoader& loader_;
};

WorkspaceLoader::Result WorkspaceLoader::load() {
  // The scratch files must leave the lists before loadHistory runs, since the lists then serve to
  // count records, to find the highest id and to clear unlisted files.
  listFolders();
  removeScratchFiles(files_.editFolder(), editEntries_);
  removeScratchFiles(files_.briefFolder(), briefEntries_);
  switch (loadHistory()) {
    // If the history leaves the last id at 40 and the edit folder holds a record file of id 43,
    // the last id becomes 43. This must follow loadHistory, which compares the last id with the
    // one in history.bin before the folders have their say.
    case Load::loaded:
      // New ids never meet a file that is there, whatever the history says: records of
      // an edit that was never committed, or a last id that was damaged.
      result_.lastId = std::max(result_.lastId, highestFileId());
      result_.loaded = true;
      // A history of no versions names nothing: it cannot tell what is left over. Nor can
      // the folder while commits of the log are not in their files: nothing is touched.
      if (verified_ && !result_.versions.IsEmpty() && !files_.heldBack()) clearUnlisted();
      break;
    // result_.lastId is left as loadWithoutHistory set it, because a first version that is made
    // again depends on it. Subfolders are passed over without a trace.
    case Load::fresh:
      // Thumbnails left from another workspace would show for the new pages.
      for (const os::FolderEntry& entry : briefEntries_) {
        if (entry.isFile() && WorkspaceFiles::isBriefName(entry.name)) {
          files_.fileSystem().remove(files_.briefFolder() + entry.name);
        } else if (!entry.folder) {
          logError(QX_HERE, "QX", "StorageFile: %s in the brief folder is not the store's; it is left alone",
                   ansi(entry.name).c_str());
        }
      }
      break;
    case Load::broken:
      // Whatever the failed attempt read is dropped, a last id taken from the history included.
      // Clearing listed_ makes highestFileId list the folders again, so that it sees what is left
      // after keepAside and not what was there before.
      result_ = Result();
      items_.clear();
      listed_ = false;
      archive_.keepAside(files_.editFolder(), files_.briefFolder());
      // Normally 0: ids start at 1 again. Whatever could not be cleared away is never
      // written over.
      result_.lastId = highestFileId();
      if (result_.lastId > 0) {
        logError(QX_HERE, "QX", "StorageFile: files up to id %lld are still in the workspace; new ids follow them",
                 static_cast<long long>(result_.lastId));
      }
      break;
  }
  // result_ is a member, so a plain return would copy the versions and the history bytes. The move
  // leaves it spent: a loader serves one load.
  return std::move(result_);
}

void WorkspaceLoader::listFolders() {
  os::FileSystem& files = files_.fileSystem();
  const OsError error = files.list(files_.editFolder(), editEntries_);
  // A folder that does not exist counts as empty and can lead to a fresh start. With any other
  // error its records are unknown, and without a history the workspace is then taken as broken. An
  // error on the brief folder is not kept, as its entries serve just for thumbnails and ids.
  editUnreadable_ = error && !os::isNotFound(error);
  files.list(files_.briefFolder(), briefEntries_);
  listed_ = true;
}

void WorkspaceLoader::removeScratchFiles(const Utf16String& folder, std::vector<os::FolderEntry>& entries) {
  const Utf16String suffix(os::kScratchSuffix);
  // Runs from the back so that an erase shifts entries already visited and none still to come.
  for (size_t i = entries.size(); i-- > 0;) {
    const os::FolderEntry& entry = entries[i];
    // The length test comes first: it keeps the start position of compare from wrapping below
    // zero. A name that is nothing but the suffix is not taken for a scratch file.
    if (entry.folder || entry.name.size() <= suffix.size() ||
        entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    if (!entry.isFile() || !WorkspaceFiles::isStoreName(entry.name)) {
      logError(QX_HERE, "QX", "StorageFile: %s is not a scratch file of the store; it is left alone",
               ansi(entry.name).c_str());
      continue;
    }
    if (const OsError error = files_.fileSystem().remove(folder + entry.name)) {
      logError(QX_HERE, "QX", "StorageFile: %s cannot be removed (error %u)", ansi(entry.name).c_str(),
               static_cast<unsigned>(error));
    }
    // The entry goes even when the file could not be removed, so a leftover is not considered
    // again by the later steps. The erase stands last because entry refers into the vector.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Counts the record files by kind and accepts two shapes besides an empty folder: a lone empty
// page, or one version with its one empty page. Names that are no record's do not count, so a
// folder holding just those is still fresh.
WorkspaceLoader::Load WorkspaceLoader::loadWithoutHistory() {
  if (editUnreadable_) return Load::broken;
  std::vector<int64_t> versions, pages;
  int records = 0;
  for (const os::FolderEntry& entry : editEntries_) {
    for (Record kind : {Record::document, Record::page, Record::object, Record::resource}) {
      if (!entry.isFile() || !WorkspaceFiles::isRecordName(entry.name, kind)) continue;
      ++records;
      if (kind == Record::document) versions.push_back(WorkspaceFiles::idOfName(entry.name));
      if (kind == Record::page) pages.push_back(WorkspaceFiles::idOfName(entry.name));
    }
  }
  if (records == 0) return Load::fresh;
  // The one empty page of the first version, and perhaps that version.
  const auto emptyPage = [&](int64_t id) -> Ptr<QuilloraPage> {
    Bytes record;
    // The tests run in this order so that the value at offset 16 is read after the file is known
    // to be readable and long enough. A value other than 0 there means the page is not empty. Ids
    // below 2 are refused because the caller takes 2 off the id.
    if (id < 2 || files_.read(files_.recordPath(id, Record::page), record) ||
        record.size() < QuilloraPage::kRecordFixedSize || getInt32BE(record.data(), 16) != 0) {
      return nullptr;
    }
    const Ptr<QuilloraPage> page = QuilloraPage::fromBytes(record.data(), record.size(), nullptr);
    return page && page->id() == id ? page : nullptr;
  };
  if (versions.empty() && records == 1 && pages.size() == 1 && emptyPage(pages[0])) {
    // Stopped while it was made: made again with the same ids. The page holds no object,
    // so writing it again loses nothing of a note; the trace names the file it replaces.
    logInfo(QX_HERE, "QX", "StorageFile: the first version was not finished; %lld.page.bin is made again",
            static_cast<long long>(pages[0]));
    // The version and its page take the two ids after the last one, the page second. For page 2
    // the last id becomes 0, so they get 1 and 2 again; for page 7 it becomes 5.
    result_.lastId = pages[0] - 2;
    return Load::fresh;
  }
  if (versions.size() != 1 || versions[0] < 0) return Load::broken;
  Bytes document;
  if (files_.read(files_.recordPath(versions[0], Record::document), document)) return Load::broken;
  const Ptr<QuilloraDocument> version = QuilloraDocument::fromBytes(document.data(), document.size());
  // The record must carry the id of its file name and list exactly one page; emptyPage then asks
  // the same agreement of the page.
  if (!version || version->id() != versions[0] || version->pageCount() != 1) return Load::broken;
  const Ptr<QuilloraPage> page = emptyPage(version->pageId(0));
  if (!page) return Load::broken;
  logInfo(QX_HERE, "QX", "StorageFile: the workspace holds its first version %lld only; no history was saved yet",
          static_cast<long long>(version->id()));
  // The count of 1 is for the version that lists the page. verified_ stays false on this path, so
  // load clears no file after it.
  items_.putPage(page->id(), WorkspaceItems::PageMemory{page, 1, true});
  result_.versions.Add(version);
  result_.index = 0;
  result_.pageIndex = 0;
  // Records that arrived before any commit are no one's; their files are not written over.
  result_.lastId = std::max(std::max(version->id(), page->id()), highestFileId());
  return Load::loaded;
}

WorkspaceLoader::Load WorkspaceLoader::loadHistory() {
  Bytes data;
  const OsError error = files_.read(files_.historyPath(), data);
  // Absence alone leads to loadWithoutHistory. A history.bin that is there but cannot be read must
  // not pass for a missing one, or the workspace could be taken as fresh.
  if (os::isNotFound(error)) {
    const Load load = loadWithoutHistory();
    if (load == Load::broken) {
      logError(QX_HERE, "QX", "StorageFile: history.bin is missing while the workspace holds record files");
    }
    return load;
  }
  if (error) {
    logError(QX_HERE, "QX", "StorageFile: history.bin cannot be read (error %u)", static_cast<unsigned>(error));
    return Load::broken;
  }
  HistoryState read;
  if (!HistoryFile::read(data, read)) return Load::broken;
  // Holds until something fails: a version left out, an object replaced by a placeholder or a null
  // resource each turn it to false while the versions load below.
  verified_ = true;
  const int32_t n = read.ids.GetSize();
  if (read.index < 0 || read.index >= n) {
    logError(QX_HERE, "QX", "StorageFile: history.bin names version %d of %d; the nearest is taken", read.index, n);
  }
  // A last id of 0 is accepted as it stands. Any other value that is no id is replaced by the
  // highest id of the files and the log; either way the versions below may still raise it.
  if (!WorkspaceFiles::isId(read.lastId) && read.lastId != 0) {
    logError(QX_HERE, "QX", "StorageFile: history.bin names last id %lld; the files' ids are taken",
             static_cast<long long>(read.lastId));
    result_.lastId = highestFileId();
  } else {
    result_.lastId = read.lastId;
  }

  // A version that does not load is left out; the current one becomes the nearest older.
  CArray<Ptr<QuilloraDocument>>& versions = result_.versions;
  // Follows the last version loaded at or before read.index. With ids 10, 11, 12 and index 1, if
  // 11 does not load, current stays at 10. If 10 fails as well it stays 0, which is then version
  // 12. This also settles an index out of range: -3 gives the first version loaded, 9 the last.
  int32_t current = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t id = read.ids[i];
    bool twice = false;
    // An id listed twice is entered once; loading it again would count its pages a second time.
    // The repeat is treated as a version that does not load.
    for (const Ptr<QuilloraDocument>& version : versions) twice = twice || version->id() == id;
    Ptr<QuilloraDocument> version = twice ? nullptr : loadDocumentInHistory(id);
    if (!version) {
      logError(QX_HERE, "QX", "StorageFile: version %lld is left out of the history", static_cast<long long>(id));
      // The pages of a version left out may be unknown, so their files would look unlisted; with
      // this false none is cleared.
      verified_ = false;
      continue;
    }
    versions.Add(version);
    if (i <= read.index) current = versions.GetSize() - 1;
  }
  // A history that lists no version at all still loads; it is broken when it lists some and none
  // can be read.
  if (n > 0 && versions.IsEmpty()) {
    logError(QX_HERE, "QX", "StorageFile: no version of the history loads");
    return Load::broken;
  }
  result_.index = current;
  result_.pageIndex = read.pageIndex;
  if (!versions.IsEmpty()) {
    const int32_t pages = versions[current]->pageCount();
    if (read.pageIndex < 0 || read.pageIndex >= pages) {
      logError(QX_HERE, "QX", "StorageFile: history.bin names page %d of %d; the nearest is taken", read.pageIndex,
               pages);
      // The range is that of the version now current, which may be an older one than the history
      // named. Page 5 of 3 becomes 2, page -1 becomes 0, and a version without pages gives 0.
      result_.pageIndex = std::max(0, std::min(read.pageIndex, pages - 1));
    }
  }
  // A last id below an id the history lists was damaged: it cannot tell what is newer.
  historyLastId_ = WorkspaceFiles::isId(read.lastId) && result_.lastId == read.lastId ? read.lastId : -1;
  result_.historyOnDisk = std::move(data);
  return Load::loaded;
}

Ptr<QuilloraDocument> WorkspaceLoader::loadDocumentInHistory(int64_t id) {
  Bytes record;
  if (const OsError error = files_.read(files_.recordPath(id, Record::document), record)) {
    logError(QX_HERE, "QX", "Broken document file(%lld): it cannot be read (error %u)", static_cast<long long>(id),
             static_cast<unsigned>(error));
    return nullptr;
  }
  Ptr<QuilloraDocument> version;
  try {
    version = QuilloraDocument::read(record.data(), record.size());
  } catch (const RecordError& e) {
    logError(QX_HERE, "QX", "Broken document file(%lld) -%s", static_cast<long long>(id), e.text());
    return nullptr;
  }
  if (version->id() != id) {
    logError(QX_HERE, "QX", "Broken document file(%lld): it holds version %lld", static_cast<long long>(id),
             static_cast<long long>(version->id()));
    return nullptr;
  }
  // Every page is read before any is counted, so that a version left out leaves no
  // holder behind.
  std::vector<std::pair<int64_t, Bytes>> fresh;
  const auto freshIndex = [&](int64_t pageId) {
    for (size_t i = 0; i < fresh.size(); ++i) {
      if (fresh[i].first == pageId) return static_cast<int>(i);
    }
    return -1;
  };
  for (int i = version->pageCount() - 1; i >= 0; --i) {
    const int64_t pageId = version->pageId(i);
    // Skips a page that an earlier version already entered, or that this version lists twice and
    // has been read. For pages 5, 6, 5 with 6 already held, this pass reads 5 once; the second
    // enters 5 with count 1, raises 6, then raises 5 to 2.
    if (items_.findPage(pageId) || freshIndex(pageId) >= 0) continue;
    Bytes page;
    if (const OsError error = files_.read(files_.recordPath(pageId, Record::page), page)) {
      if (os::isNotFound(error)) {
        logError(QX_HERE, "QX", "Broken 1 page file(%lld)", static_cast<long long>(pageId));
      } else {
        logError(QX_HERE, "QX", "Broken 2 page file(%lld) (error %u)", static_cast<long long>(pageId),
                 static_cast<unsigned>(error));
      }
      return nullptr;
    }
    try {
      // Without a pool no object or resource is fetched or counted, so the record can be checked
      // and the version still given up with items_ untouched.
      const Ptr<QuilloraPage> shape = QuilloraPage::read(page.data(), page.size(), nullptr);
      if (shape->id() != pageId) {
        logError(QX_HERE, "QX", "Broken page file(%lld): it holds page %lld", static_cast<long long>(pageId),
                 static_cast<long long>(shape->id()));
        return nullptr;
      }
    } catch (const RecordError& e) {
      logError(QX_HERE, "QX", "Broken page file(%lld) -%s", static_cast<long long>(pageId), e.text());
      return nullptr;
    }
    fresh.emplace_back(pageId, std::move(page));
  }
  // From here on the version is certain to be kept, so this is the first point where its ids are
  // entered as listed.
  listedFiles(Record::document).insert(id);
  for (int i = version->pageCount() - 1; i >= 0; --i) {
    const int64_t pageId = version->pageId(i);
    listedFiles(Record::page).insert(pageId);
    if (WorkspaceItems::PageMemory* memory = items_.findPage(pageId)) {
      ++memory->count;
      continue;
    }
    // The index cannot be -1: a page not in items_ now was not there in the first pass either, and
    // that pass then put its bytes in fresh.
    const Bytes& bytes = fresh[freshIndex(pageId)].second;
    LoadingPool pool(*this);
    // Read once already: it reads again.
    const Ptr<QuilloraPage> page = QuilloraPage::read(bytes.data(), bytes.size(), &pool);
    items_.putPage(pageId, WorkspaceItems::PageMemory{page, 1, true});
    if (WorkspaceFiles::isId(pageId)) raiseLastId(pageId);
  }
  if (WorkspaceFiles::isId(id)) raiseLastId(id);
  return version;
}

// Relies on the conditions load checks before the call; with a version missing from listedFiles_,
// files still needed would be moved or removed.
void WorkspaceLoader::clearUnlisted() {
  for (const os::FolderEntry& entry : editEntries_) {
    if (!entry.isFile()) continue;
    const int64_t id = WorkspaceFiles::idOfName(entry.name);
    bool unlisted = false;
    for (Record kind : {Record::document, Record::page, Record::object, Record::resource}) {
      // The first kind whose name pattern fits decides. A file that fits none keeps unlisted false
      // and is left where it is.
      if (WorkspaceFiles::isRecordName(entry.name, kind)) {
        unlisted = listedFiles(kind).count(id) == 0;
        break;
      }
    }
    if (!unlisted) continue;
    const Utf16String path = files_.editFolder() + entry.name;
    // With a history last id of 50, unlisted files 48 and 50 are kept aside and 53 is removed.
    // With -1 nothing shows which files are newer, so 53 is kept aside too.
    if (historyLastId_ < 0 || id <= historyLastId_) {
      keepAside(entry.name);
      continue;
    }
    const OsError error = files_.fileSystem().remove(path);
    // A file already gone counts as removed, since that is the state wanted.
    if (error && !os::isNotFound(error)) {
      logError(QX_HERE, "QX", "StorageFile: %s, listed by no version, cannot be removed (error %u)",
               ansi(entry.name).c_str(), static_cast<unsigned>(error));
    } else {
      logInfo(QX_HERE, "QX", "StorageFile: %s is listed by no version and newer than the history; removed",
              ansi(entry.name).c_str());
    }
  }
}

bool WorkspaceLoader::keepAside(const Utf16String& name) {
  os::FileSystem& files = files_.fileSystem();
  const Utf16String& aside = files_.asideFolder();
  OsError error = 0;
  // The folder's path ends in a separator, as names are appended to it directly; substr takes that
  // last character off for the call.
  if (!os::createDirectories(files, aside.substr(0, aside.size() - 1), &error)) {
    logError(QX_HERE, "QX", "StorageFile: %s is listed by no version and stays: the folder %s cannot be made (error %u)",
             ansi(name).c_str(), ansi(aside).c_str(), static_cast<unsigned>(error));
    return false;
  }
  // A file kept aside before under that name stays as it is.
  for (int k = 1; k < 1000; ++k) {
    // The first try uses the plain name, the next ones add .2, .3 and so on up to .999. The suffix
    // is plain ASCII, so copying it character by character gives valid UTF-16.
    const std::string suffix = k > 1 ? "." + std::to_string(k) : std::string();
    const Utf16String to = aside + name + Utf16String(suffix.begin(), suffix.end());
    os::PathKind kind;
    // A name is used only when it is known to be absent; one that cannot be examined is passed
    // over like one that is taken.
    if (files.kindOf(to, kind) != 0 || kind != os::PathKind::absent) continue;
    error = files.move(files_.editFolder() + name, to);
    // The name may have been taken since it was examined, so the next is tried. Any other error
    // ends the loop, and the file stays in the edit folder.
    if (error == os::kErrorAlreadyExists) continue;
    if (error) break;
    logError(QX_HERE, "QX", "StorageFile: %s is listed by no version; kept aside as %s", ansi(name).c_str(),
             ansi(to).c_str());
    return true;
  }
  logError(QX_HERE, "QX", "StorageFile: %s is listed by no version and stays: it cannot be kept aside (error %u)",
           ansi(name).c_str(), static_cast<unsigned>(error));
  return false;
}

// Works from the lists already made, without their scratch files, and lists the folders again just
// when load has cleared listed_. Thumbnails count too: an id that survives in a brief name alone
// still holds new ids above it.
int64_t WorkspaceLoader::highestFileId() {
  if (!listed_) listFolders();
  // A file the log names may not be in the folder yet.
  int64_t highest = files_.highestLoggedId();
  for (const std::vector<os::FolderEntry>* entries : {&editEntries_, &briefEntries_}) {
    for (const os::FolderEntry& entry : *entries) highest = std::max(highest, WorkspaceFiles::idOfName(entry.name));
  }
  return highest;
}

}  // namespace dataspace
}  // namespace quillora
