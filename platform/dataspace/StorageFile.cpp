#include "platform/dataspace/StorageFile.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "os/AnsiText.h"
#include "os/CreateDirectories.h"
#include "os/WholeFile.h"
#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/BytesReader.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/dataspace/HistoryRecord.h"
#include "platform/dataspace/MissingObject.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraUnknownObject.h"
#include "platform/zip/ZipFolder.h"

namespace quillora {
namespace dataspace {

using document::QuilloraBriefPage;
using document::QuilloraDocument;
using document::QuilloraObject;
using document::QuilloraPage;
using document::QuilloraResource;
using document::QuilloraUnknownObject;
using os::OsError;
using os::Utf16String;

namespace {

// A workspace holds thousands of objects: chains of a few entries, not hundreds.
constexpr UINT kPageBuckets = 2053;
constexpr UINT kObjectBuckets = 16381;
constexpr UINT kResourceBuckets = 2053;
constexpr int32_t kHistoryLimit = 100;
// history.bin after the History record: a zero word, the page index, the last id and
// four floats written as 0.
constexpr int32_t kHistoryTrailerSize = 30;
constexpr int64_t kPageIdMask = 0x7FFFFFFFFFFFll;

const char kDocument[] = ".document.bin";
const char kPage[] = ".page.bin";
const char kObject[] = ".object.bin";
const char kResource[] = ".resource.bin";
const char kBriefPage[] = ".briefpage.bin";
const char* const kRecordSuffixes[] = {kDocument, kPage, kObject, kResource};

Utf16String u16(const std::string& ascii) { return Utf16String(ascii.begin(), ascii.end()); }
std::string ansi(const Utf16String& text) { return os::utf16ToAnsi(text); }

bool endsWith(const Utf16String& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (text[text.size() - n + i] != static_cast<Utf16String::value_type>(suffix[i])) return false;
  }
  return true;
}

// Ids are handed out one after the other, and pages carry 47 bits of them: an id read
// from a file that leaves less room than this above it, or a negative one, is damage
// and never raises the last id.
constexpr int64_t kLastUsableId = kPageIdMask - (1 << 20);
bool isId(int64_t id) { return id > 0 && id <= kLastUsableId; }

// The id that opens a file name ("42.page.bin"); -1 when it does not open with one.
int64_t idOfName(const Utf16String& name) {
  int64_t id = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    id = id * 10 + (name[i] - '0');
    if (id > kLastUsableId) return -1;
  }
  return i > 0 && i < name.size() && name[i] == '.' ? id : -1;
}

OsError readInto(os::FileSystem& files, const Utf16String& path, Bytes& out) {
  out = Bytes();
  std::unique_ptr<os::File> file;
  if (const OsError error = files.open(path, os::FileSystem::OpenMode::read, file)) return error;
  int64_t size = 0;
  if (const OsError error = file->size(size)) return error;
  if (size < 0 || size > 0x7FFFFFFF) return os::kErrorGeneral;
  Bytes bytes(static_cast<int32_t>(size));
  uint32_t done = 0;
  if (const OsError error = file->read(bytes.data(), static_cast<uint32_t>(size), done)) return error;
  if (done != static_cast<uint32_t>(size)) return os::kErrorGeneral;
  out = std::move(bytes);
  return 0;
}

bool sameBytes(const Bytes& a, const Bytes& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0);
}

int32_t clampSize(int32_t size) {
  return std::min(std::max(size, static_cast<int32_t>(QuilloraBriefPage::kMinSize)),
                  static_cast<int32_t>(QuilloraBriefPage::kMaxSize));
}

}  // namespace

// The pool that reads the objects and resources of the pages of a loading history from
// their files, counting each holder.
class StorageFile::LoadingPool : public QuilloraObject::IResourcePool {
 public:
  explicit LoadingPool(StorageFile& store) : store_(store) {}

  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t id) override {
    if (ObjectMemory* memory = store_.findObject(id)) {
      ++memory->count;
      return memory->object;
    }
    Bytes record;
    const OsError error = readInto(store_.files_, store_.recordPath(id, kObject), record);
    Ptr<QuilloraObject> object;
    if (!error) {
      try {
        Ptr<QuilloraUnknownObject> read = QuilloraUnknownObject::read(record.data(), record.size(), this);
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
    if (isId(id)) store_.raiseLastId(id);
    if (object) {
      store_.objectMemories_[id] = ObjectMemory{object, 1, true, true};
      return object;
    }
    // The page keeps the id; the file, if any, stays where it is.
    logError(QX_HERE, "QX", "Object (%lld) is kept on its page as a placeholder", static_cast<long long>(id));
    Ptr<QuilloraObject> placeholder = new MissingObject(id);
    store_.objectMemories_[id] = ObjectMemory{placeholder, 1, true, false};
    return placeholder;
  }

  Ptr<QuilloraResource> ResourcePool_GetResource(int64_t id) override {
    if (ResourceRef* ref = store_.findResource(id)) {
      ++ref->count;
      return ref->resource;
    }
    const Utf16String path = store_.recordPath(id, kResource);
    std::unique_ptr<os::File> file;
    int64_t size = 0;
    OsError error = store_.files_.open(path, os::FileSystem::OpenMode::read, file);
    if (!error) error = file->size(size);
    if (error || size < 8 || size > 0x7FFFFFFF) {
      logError(QX_HERE, "QX", "Broken resource file(%lld) (error %u, %lld bytes): a null resource in its place",
               static_cast<long long>(id), static_cast<unsigned>(error), static_cast<long long>(size));
      return document::CreateQuilloraNullResource(id);
    }
    Ptr<QuilloraResource> resource =
        new QuilloraResourceBin(id, static_cast<int32_t>(size), store_.files_, path);
    store_.resourceRefs_[id] = ResourceRef{resource, 1, true};
    if (isId(id)) store_.raiseLastId(id);
    return resource;
  }

 private:
  StorageFile& store_;
};

StorageFile::QuilloraResourceBin::QuilloraResourceBin(int64_t id, int32_t size, os::FileSystem& files,
                                                      Utf16String path)
    : QuilloraResource(id, kStateBytes), size_(size), files_(files), path_(std::move(path)) {}

Bytes StorageFile::QuilloraResourceBin::toBin() const {
  Bytes bytes;
  if (readInto(files_, path_, bytes)) return Bytes();
  if (bytes.size() != size_) {
    logError(QX_HERE, "QX", "Broken resource file");
    return Bytes();
  }
  return bytes;
}

StorageFile::StorageFile(UserInfo* user, const wchar_t* workspace, float width, float height, float third,
                         float left, float top, float right, float bottom)
    : StorageFile(user, CString(workspace), width, height, third, left, top, right, bottom, [&] {
        const Utf16String documents = os::documentsFolder();
        // Without a documents folder the archives stay beside the workspace.
        CString folder = documents.empty() ? CString(workspace) : CString(documents);
        folder += CString(u16("\\Quillora3"));
        return Environment{&os::nativeFileSystem(), folder, &os::localTimeNow};
      }()) {}

StorageFile::StorageFile(UserInfo* user, const CString& workspace, float width, float height, float third,
                         float left, float top, float right, float bottom, const Environment& environment)
    : Storage(user), files_(*environment.files), archiveFolder_(environment.archiveFolder), now_(environment.now) {
  pageMemories_.InitHashTable(kPageBuckets);
  objectMemories_.InitHashTable(kObjectBuckets);
  resourceRefs_.InitHashTable(kResourceBuckets);
  historyLimit_ = kHistoryLimit;
  resourcePool_ = this;
  meta_ = new document::QuilloraMetaDocument(width, height, third, left, top, right, bottom);
  openWorkspace(workspace);
}

StorageFile::~StorageFile() {
  if (history_.IsEmpty()) return;
  CArray<int64_t> ids;
  for (const Ptr<QuilloraDocument>& version : history_) ids.Add(version->id());
  if (sameBytes(historyOnDisk_, historyFile(ids, historyIndex_, pageIndex_, lastId_))) flushDeletions();
}

void StorageFile::openWorkspace(const CString& workspace) {
  Utf16String edit = workspace.str() + u16("/doc_edit");
  Utf16String brief = workspace.str() + u16("/doc_brief");
  logInfo(QX_HERE, "QX", "StorageFile.workspace : %s", ansi(edit).c_str());
  for (Utf16String* folder : {&edit, &brief}) {
    std::replace(folder->begin(), folder->end(), static_cast<Utf16String::value_type>('/'),
                 static_cast<Utf16String::value_type>('\\'));
    OsError error = 0;
    if (!os::createDirectories(files_, *folder, &error)) {
      logError(QX_HERE, "QX", "StorageFile: the folder %s cannot be made (error %u)", ansi(*folder).c_str(),
               static_cast<unsigned>(error));
    }
    folder->push_back('\\');
  }
  editFolder_ = edit;
  briefFolder_ = brief;
  listFolders();
  removeScratchFiles(editFolder_, editEntries_);
  removeScratchFiles(briefFolder_, briefEntries_);
  openHistory();
  // Only for the opening.
  editEntries_ = std::vector<os::FolderEntry>();
  briefEntries_ = std::vector<os::FolderEntry>();
}

void StorageFile::listFolders() {
  const OsError error = files_.list(editFolder_, editEntries_);
  editUnreadable_ = error && !os::isNotFound(error);
  files_.list(briefFolder_, briefEntries_);
  listed_ = true;
}

void StorageFile::openHistory() {
  switch (loadHistory()) {
    case Load::loaded:
      // New ids never meet a file that is there, whatever the history says: records of
      // an edit that was never committed, or a last id that was damaged.
      lastId_ = std::max(lastId_, highestFileId());
      keepHistoryValid();
      return;
    case Load::fresh: {
      // Thumbnails left from another workspace would show for the new pages.
      for (const os::FolderEntry& entry : briefEntries_) {
        if (!entry.folder) files_.remove(briefFolder_ + entry.name);
      }
      makeFirstVersion(1);
      return;
    }
    case Load::broken:
      forgetLoaded();
      keepAside();
      // Normally 0: ids start at 1 again. Whatever could not be cleared away is never
      // written over.
      lastId_ = highestFileId();
      if (lastId_ > 0) {
        logError(QX_HERE, "QX", "StorageFile: files up to id %lld are still in the workspace; new ids follow them",
                 static_cast<long long>(lastId_));
      }
      makeFirstVersion(1);
      return;
  }
}

void StorageFile::removeScratchFiles(const Utf16String& folder, std::vector<os::FolderEntry>& entries) {
  const Utf16String suffix(os::kScratchSuffix);
  for (size_t i = entries.size(); i-- > 0;) {
    const os::FolderEntry& entry = entries[i];
    if (entry.folder || entry.name.size() <= suffix.size() ||
        entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    if (const OsError error = files_.remove(folder + entry.name)) {
      logError(QX_HERE, "QX", "StorageFile: %s cannot be removed (error %u)", ansi(entry.name).c_str(),
               static_cast<unsigned>(error));
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

StorageFile::Load StorageFile::loadWithoutHistory() {
  if (editUnreadable_) return Load::broken;
  std::vector<int64_t> versions, pages;
  int records = 0;
  for (const os::FolderEntry& entry : editEntries_) {
    for (const char* suffix : kRecordSuffixes) {
      if (entry.folder || !endsWith(entry.name, suffix)) continue;
      ++records;
      if (suffix == kDocument) versions.push_back(idOfName(entry.name));
      if (suffix == kPage) pages.push_back(idOfName(entry.name));
    }
  }
  if (records == 0) return Load::fresh;
  // The one empty page of the first version, and perhaps that version.
  const auto emptyPage = [&](int64_t id) -> Ptr<QuilloraPage> {
    Bytes record;
    if (id < 2 || readInto(files_, recordPath(id, kPage), record) || record.size() < QuilloraPage::kRecordFixedSize ||
        getInt32BE(record.data(), 16) != 0) {
      return nullptr;
    }
    const Ptr<QuilloraPage> page = QuilloraPage::fromBytes(record.data(), record.size(), nullptr);
    return page && page->id() == id ? page : nullptr;
  };
  if (versions.empty() && records == 1 && pages.size() == 1 && emptyPage(pages[0])) {
    // Stopped while it was made: made again with the same ids.
    logInfo(QX_HERE, "QX", "StorageFile: the first version was not finished; it is made again");
    lastId_ = pages[0] - 2;
    return Load::fresh;
  }
  if (versions.size() != 1 || versions[0] < 0) return Load::broken;
  Bytes document;
  if (readInto(files_, recordPath(versions[0], kDocument), document)) return Load::broken;
  const Ptr<QuilloraDocument> version = QuilloraDocument::fromBytes(document.data(), document.size());
  if (!version || version->id() != versions[0] || version->pageCount() != 1) return Load::broken;
  const Ptr<QuilloraPage> page = emptyPage(version->pageId(0));
  if (!page) return Load::broken;
  logInfo(QX_HERE, "QX", "StorageFile: the workspace holds its first version %lld only; no history was saved yet",
          static_cast<long long>(version->id()));
  pageMemories_[page->id()] = PageMemory{page, 1, true};
  history_.Add(version);
  historyIndex_ = 0;
  pageIndex_ = 0;
  // Records that arrived before any commit are no one's; their files are not written over.
  lastId_ = std::max(std::max(version->id(), page->id()), highestFileId());
  return Load::loaded;
}

StorageFile::Load StorageFile::loadHistory() {
  Bytes data;
  const OsError error = readInto(files_, editFolder_ + u16("history.bin"), data);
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
  BytesReader reader(data);
  const uint16_t head = reader.readUInt16();
  const int32_t index = reader.readInt16();
  const int32_t n = reader.readInt16();
  if (!reader.ok() || head != 0x0020 || n < 0) {
    logError(QX_HERE, "QX", "StorageFile: history.bin is broken: %d bytes, head 0x%04x, %d versions", data.size(),
             head, n);
    return Load::broken;
  }
  CArray<int64_t> ids;
  if (reader.checkCount(n, 8)) {
    for (int32_t i = 0; i < n; ++i) ids.Add(reader.readInt64());
  }
  const uint16_t word = reader.readUInt16();
  const int32_t pageIndex = reader.readInt32();
  const int64_t lastId = reader.readInt64();
  if (!reader.ok() || word != 0) {
    logError(QX_HERE, "QX", "StorageFile: history.bin is broken: %d bytes for %d versions, 0x%04x after the ids",
             data.size(), n, word);
    return Load::broken;
  }
  if (index < 0 || index >= n) {
    logError(QX_HERE, "QX", "StorageFile: history.bin names version %d of %d; the nearest is taken", index, n);
  }
  if (!isId(lastId) && lastId != 0) {
    logError(QX_HERE, "QX", "StorageFile: history.bin names last id %lld; the files' ids are taken",
             static_cast<long long>(lastId));
    lastId_ = highestFileId();
  } else {
    lastId_ = lastId;
  }

  // A version that does not load is left out; the current one becomes the nearest older.
  int32_t current = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t id = ids[i];
    bool twice = false;
    for (const Ptr<QuilloraDocument>& version : history_) twice = twice || version->id() == id;
    Ptr<QuilloraDocument> version = twice ? nullptr : loadDocumentInHistory(id);
    if (!version) {
      logError(QX_HERE, "QX", "StorageFile: version %lld is left out of the history", static_cast<long long>(id));
      continue;
    }
    history_.Add(version);
    if (i <= index) current = history_.GetSize() - 1;
  }
  if (n > 0 && history_.IsEmpty()) {
    logError(QX_HERE, "QX", "StorageFile: no version of the history loads");
    return Load::broken;
  }
  historyIndex_ = current;
  pageIndex_ = pageIndex;
  if (!history_.IsEmpty()) {
    const int32_t pages = history_[historyIndex_]->pageCount();
    if (pageIndex < 0 || pageIndex >= pages) {
      logError(QX_HERE, "QX", "StorageFile: history.bin names page %d of %d; the nearest is taken", pageIndex, pages);
      pageIndex_ = std::max(0, std::min(pageIndex, pages - 1));
    }
  }
  historyOnDisk_ = std::move(data);
  return Load::loaded;
}

Ptr<QuilloraDocument> StorageFile::loadDocumentInHistory(int64_t id) {
  Bytes record;
  if (const OsError error = readInto(files_, recordPath(id, kDocument), record)) {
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
    if (findPage(pageId) || freshIndex(pageId) >= 0) continue;
    Bytes page;
    if (const OsError error = readInto(files_, recordPath(pageId, kPage), page)) {
      if (os::isNotFound(error)) {
        logError(QX_HERE, "QX", "Broken 1 page file(%lld)", static_cast<long long>(pageId));
      } else {
        logError(QX_HERE, "QX", "Broken 2 page file(%lld) (error %u)", static_cast<long long>(pageId),
                 static_cast<unsigned>(error));
      }
      return nullptr;
    }
    try {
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
  for (int i = version->pageCount() - 1; i >= 0; --i) {
    const int64_t pageId = version->pageId(i);
    if (PageMemory* memory = findPage(pageId)) {
      ++memory->count;
      continue;
    }
    const Bytes& bytes = fresh[freshIndex(pageId)].second;
    LoadingPool pool(*this);
    // Read once already: it reads again.
    const Ptr<QuilloraPage> page = QuilloraPage::read(bytes.data(), bytes.size(), &pool);
    pageMemories_[pageId] = PageMemory{page, 1, true};
    if (isId(pageId)) raiseLastId(pageId);
  }
  if (isId(id)) raiseLastId(id);
  return version;
}

void StorageFile::forgetLoaded() {
  history_.RemoveAll();
  pageMemories_.RemoveAll();
  objectMemories_.RemoveAll();
  resourceRefs_.RemoveAll();
  historyIndex_ = 0;
  pageIndex_ = 0;
  lastId_ = 0;
  historyOnDisk_ = Bytes();
  deletions_.clear();
}

void StorageFile::keepAside() {
  listed_ = false;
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
  for (int k = 1; k < 1000 && archive.empty(); ++k) {
    const Utf16String name = folder + u16(std::string("\\LoadingError") + stamp +
                                          (k > 1 ? "-" + std::to_string(k) : std::string()) + ".qxa");
    os::PathKind kind;
    if (files_.kindOf(name, kind) == 0 && kind == os::PathKind::absent) archive = name;
  }
  const bool archived = !archive.empty() &&
                        zip::zipFolder(files_, CString(editFolder_), CString(archive), nullptr) &&
                        zip::zipHoldsFolder(files_, CString(archive), CString(editFolder_));
  if (archived) {
    logError(QX_HERE, "QX", "StorageFile: the history does not load; the workspace is kept in %s",
             ansi(archive).c_str());
  } else {
    logError(QX_HERE, "QX", "StorageFile: the history does not load and no archive of it could be written");
  }
  // Only files that are in the archive are removed; a folder that keeps anything (a file
  // that cannot be deleted, a folder in the way of a file) goes aside whole.
  const auto clear = [&](const Utf16String& where) {
    std::vector<os::FolderEntry> entries;
    if (files_.list(where, entries)) return false;
    for (const os::FolderEntry& entry : entries) {
      if (!entry.folder) files_.remove(where + entry.name);
    }
    return files_.list(where, entries) == 0 && entries.empty();
  };
  if ((!archived || !clear(editFolder_)) && !moveAside(editFolder_, stamp)) {
    // At least the history stays out of the way of the new one.
    const Utf16String history = editFolder_ + u16("history.bin");
    const Utf16String kept = history + u16(std::string(".LoadingError") + stamp);
    if (const OsError error = files_.move(history, kept)) {
      logError(QX_HERE, "QX", "StorageFile: history.bin cannot be kept aside (error %u)", static_cast<unsigned>(error));
    }
  }
  if (!clear(briefFolder_)) moveAside(briefFolder_, stamp);
}

bool StorageFile::moveAside(const Utf16String& folder, const char* stamp) {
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

int64_t StorageFile::highestFileId() {
  if (!listed_) listFolders();
  int64_t highest = 0;
  for (const std::vector<os::FolderEntry>* entries : {&editEntries_, &briefEntries_}) {
    for (const os::FolderEntry& entry : *entries) highest = std::max(highest, idOfName(entry.name));
  }
  return highest;
}

Utf16String StorageFile::recordPath(int64_t id, const char* suffix) const {
  return editFolder_ + u16(std::to_string(static_cast<long long>(id)) + suffix);
}

Utf16String StorageFile::briefPath(int64_t id) const {
  return briefFolder_ + u16(std::to_string(static_cast<long long>(id)) + kBriefPage);
}

bool StorageFile::writeFile(const Utf16String& path, const uint8_t* data, int32_t size) {
  const OsError error = os::writeWholeFile(files_, path, data, static_cast<uint32_t>(std::max(size, 0)));
  if (error) {
    logError(QX_HERE, "QX", "StorageFile: %s not written (error %u)", ansi(path).c_str(),
             static_cast<unsigned>(error));
    return false;
  }
  // An item of that id came back: its file stays.
  deletions_.erase(std::remove(deletions_.begin(), deletions_.end(), path), deletions_.end());
  return true;
}

os::OsError StorageFile::readFile(const Utf16String& path, Bytes& out) { return readInto(files_, path, out); }

void StorageFile::deleteLater(Utf16String path) { deletions_.push_back(std::move(path)); }

void StorageFile::flushDeletions() {
  std::vector<Utf16String> paths;
  paths.swap(deletions_);
  for (const Utf16String& path : paths) {
    const OsError error = files_.remove(path);
    if (error && !os::isNotFound(error)) {
      logError(QX_HERE, "QX", "StorageFile: %s cannot be removed (error %u)", ansi(path).c_str(),
               static_cast<unsigned>(error));
    }
  }
}

Bytes StorageFile::historyFile(const CArray<int64_t>& ids, int32_t index, int32_t pageIndex, int64_t lastId) const {
  Bytes record = HistoryRecord::write(index, ids, kHistoryTrailerSize);
  if (record.empty()) return record;
  const int32_t trailer = record.size() - kHistoryTrailerSize;
  putUInt32BE(record.data(), trailer + 2, static_cast<uint32_t>(pageIndex));
  putInt64BE(record.data(), trailer + 6, lastId);
  return record;
}

bool StorageFile::writeHistory(const Bytes& record) {
  const bool written = !record.empty() && writeFile(editFolder_ + u16("history.bin"), record.data(), record.size());
  historyOnDisk_ = written ? record : Bytes();
  return written;
}

StorageFile::PageMemory* StorageFile::findPage(int64_t id) {
  auto* entry = pageMemories_.PLookup(id);
  return entry ? &entry->value : nullptr;
}

StorageFile::ObjectMemory* StorageFile::findObject(int64_t id) {
  auto* entry = objectMemories_.PLookup(id);
  return entry ? &entry->value : nullptr;
}

StorageFile::ResourceRef* StorageFile::findResource(int64_t id) {
  auto* entry = resourceRefs_.PLookup(id);
  return entry ? &entry->value : nullptr;
}

bool StorageFile::objectWritten(QuilloraObject& object) {
  for (int i = 0;; ++i) {
    const Ptr<QuilloraResource> resource = object.getResource(-1, i);
    if (!resource) return true;
    const ResourceRef* ref = findResource(resource->id());
    if (ref && !ref->written) return false;
  }
}

bool StorageFile::pageWritten(QuilloraPage& page) {
  for (int i = 0; i < page.count(); ++i) {
    ObjectMemory* memory = findObject(page.objectAt(i)->id());
    if (!memory || memory->written) continue;
    // An object record is kept whole in memory: it can be written again.
    const Bytes record = memory->object->toBin();
    if (!objectWritten(*memory->object) ||
        !writeFile(recordPath(memory->object->id(), kObject), record.data(), record.size())) {
      return false;
    }
    memory->written = true;
  }
  return true;
}

bool StorageFile::ensureWritten(const QuilloraDocument& version) {
  for (int i = 0; i < version.pageCount(); ++i) {
    PageMemory* memory = findPage(version.pageId(i));
    if (!memory) return false;
    if (memory->written) continue;
    const Bytes record = memory->page->toBin();
    if (!pageWritten(*memory->page) || !writeFile(recordPath(memory->page->id(), kPage), record.data(), record.size())) {
      return false;
    }
    memory->written = true;
  }
  for (int i = 0; i < unwrittenVersions_.GetSize(); ++i) {
    if (unwrittenVersions_[i] != version.id()) continue;
    const Bytes record = version.toBin();
    if (!writeFile(recordPath(version.id(), kDocument), record.data(), record.size())) return false;
    unwrittenVersions_.RemoveAt(i);
    break;
  }
  return true;
}

bool StorageFile::Storage_SaveDocument(int64_t id, const uint8_t* data, int32_t pos, int32_t len) {
  for (const Ptr<QuilloraDocument>& version : history_) {
    if (version->id() == id) {
      logError(QX_HERE, "QX", "StorageFile: Document (%lld) is a version of the history already",
               static_cast<long long>(id));
      return false;
    }
  }
  const bool written = writeFile(recordPath(id, kDocument), data + pos, len);
  for (int i = unwrittenVersions_.GetSize() - 1; i >= 0; --i) {
    if (unwrittenVersions_[i] == id) unwrittenVersions_.RemoveAt(i);
  }
  if (!written) unwrittenVersions_.Add(id);
  return written;
}

bool StorageFile::Storage_PrepareCommit(const QuilloraDocument& version) {
  // The history the commit makes: the versions up to the current one and the new one,
  // the oldest beyond the limit dropped.
  CArray<int64_t> ids;
  for (int i = 0; i <= historyIndex_ && i < history_.GetSize(); ++i) ids.Add(history_[i]->id());
  ids.Add(version.id());
  const int32_t dropped = std::max(0, ids.GetSize() - historyLimit_);
  bool ready = ensureWritten(version);
  for (int i = dropped; i < ids.GetSize() - 1 && ready; ++i) {
    if (!unwrittenVersions_.IsEmpty()) ready = ensureWritten(*history_[i]);
  }
  if (dropped > 0) ids.RemoveAt(0, dropped);
  if (ready && writeHistory(historyFile(ids, ids.GetSize() - 1, version.getPageIndex(),
                                        std::max(lastId_, version.id())))) {
    return true;
  }
  logError(QX_HERE, "QX", "StorageFile: Document (%lld) is not on the disk", static_cast<long long>(version.id()));
  // Nothing lists it.
  files_.remove(recordPath(version.id(), kDocument));
  return false;
}

void StorageFile::Storage_DeleteDocument(QuilloraDocument* version) {
  Storage::Storage_DeleteDocument(version);
  deleteLater(recordPath(version->id(), kDocument));
}

void StorageFile::Storage_SavePage(QuilloraPage* page, const uint8_t* data, int32_t pos, int32_t len) {
  if (!page) return;
  const bool written = writeFile(recordPath(page->id(), kPage), data + pos, len) && pageWritten(*page);
  pageMemories_[page->id()] = PageMemory{page, 1, written};
}

void StorageFile::Storage_ReleasePage(int64_t id) {
  PageMemory* memory = findPage(id);
  if (!memory || --memory->count >= 1) return;
  const Ptr<QuilloraPage> page = memory->page;
  pageMemories_.RemoveKey(id);
  deleteLater(recordPath(id, kPage));
  deleteLater(briefPath(id));
  for (int i = page->count() - 1; i >= 0; --i) Storage_ReleaseObject(page->objectAt(i));
}

Ptr<QuilloraPage> StorageFile::Storage_GetPage(int64_t id) {
  PageMemory* memory = findPage(id);
  if (!memory) {
    logError(QX_HERE, "QX", "Storage_GetPage(%lld) -> null", static_cast<long long>(id));
    return nullptr;
  }
  ++memory->count;
  return memory->page;
}

bool StorageFile::Storage_HasPage(int64_t id) { return findPage(id) != nullptr; }

bool StorageFile::Storage_GetBriefPage(int64_t id, int32_t size, Bytes& out) {
  if (!findPage(id)) {
    logError(QX_HERE, "QX", "Storage_GetBriefPage(%lld) -> null", static_cast<long long>(id));
    return false;
  }
  size = clampSize(size);
  const Utf16String path = briefPath(id);
  Bytes cached;
  const OsError error = readInto(files_, path, cached);
  if (!error) {
    if (cached.size() < QuilloraBriefPage::kRecordFixedSize) {
      logError(QX_HERE, "QX", "Broken brief-page file(%lld): %d bytes", static_cast<long long>(id), cached.size());
    } else if (readBinHead(cached.data()).kind != recordkind::kBriefPage ||
               (readBinId(cached.data()) & kPageIdMask) != id) {
      logError(QX_HERE, "QX", "Broken brief-page file(%lld): not the page's brief page", static_cast<long long>(id));
    } else if (static_cast<int16_t>(getUInt16BE(cached.data(), 16)) == size) {
      out = std::move(cached);
      return true;
    }
  } else if (!os::isNotFound(error)) {
    logError(QX_HERE, "QX", "Broken brief-page file(%lld) (error %u)", static_cast<long long>(id),
             static_cast<unsigned>(error));
  }
  // The open page keeps changing: its brief page is not kept.
  if (currentPage_ && currentPage_->id() == id) return renderBriefPage(*currentPage_, size, out);
  const Ptr<QuilloraPage> page = Storage_GetPage(id);
  const bool made = renderBriefPage(*page, size, out);
  Storage_ReleasePage(id);
  if (made) writeFile(path, out.data(), out.size());
  return made;
}

void StorageFile::Storage_SaveResource(int64_t id, int32_t kind, const uint8_t* data, int32_t pos, int32_t len) {
  // Objects hold the resource of that id: its file must stay as they know it.
  if (findResource(id)) {
    logError(QX_HERE, "QX", "StorageFile refused resource (%lld): the store holds that resource already",
             static_cast<long long>(id));
    return;
  }
  const Utf16String path = recordPath(id, kResource);
  const bool written = writeFile(path, data + pos, len);
  if (kind != recordkind::kBitmapResource) logError(QX_HERE, "QX", "Unkown Type Resource on ServerStorage");
  Ptr<QuilloraResource> resource = new QuilloraResourceBin(id, len, files_, path);
  resourceRefs_[id] = ResourceRef{resource, 1, written};
  pendingResources_.Add(resource);
  raiseLastId(id);
}

Ptr<QuilloraObject> StorageFile::Storage_CreateObject(int64_t id, const uint8_t* data, int32_t pos, int32_t len) {
  // Pages hold the object of that id: its file must stay as they know it.
  if (findObject(id)) {
    logError(QX_HERE, "QX", "StorageFile refused object (%lld): the store holds that object already",
             static_cast<long long>(id));
    return nullptr;
  }
  Ptr<QuilloraObject> object = Storage::Storage_CreateObject(id, data, pos, len);
  if (!object) return nullptr;
  const bool written = writeFile(recordPath(id, kObject), data + pos, len) && objectWritten(*object);
  objectMemories_[id] = ObjectMemory{object, 1, written, true};
  return object;
}

void StorageFile::Storage_ReleaseObject(QuilloraObject* object) {
  ObjectMemory* memory = findObject(object->id());
  if (!memory || --memory->count >= 1) return;
  const Ptr<QuilloraObject> held = memory->object;
  const bool ownsFile = memory->ownsFile;
  objectMemories_.RemoveKey(object->id());
  if (ownsFile) deleteLater(recordPath(held->id(), kObject));
  for (int i = 0;; ++i) {
    const Ptr<QuilloraResource> resource = held->getResource(-1, i);
    if (!resource) break;
    Storage_ReleaseResource(resource->id());
  }
}

void StorageFile::Storage_ReleaseResource(int64_t id) {
  ResourceRef* ref = findResource(id);
  if (!ref || --ref->count >= 1) return;
  resourceRefs_.RemoveKey(id);
  deleteLater(recordPath(id, kResource));
}

void StorageFile::Storage_SaveHistory() {
  CArray<int64_t> ids;
  for (const Ptr<QuilloraDocument>& version : history_) ids.Add(version->id());
  const Bytes record = historyFile(ids, historyIndex_, pageIndex_, lastId_);
  if (sameBytes(historyOnDisk_, record)) {
    flushDeletions();
    return;
  }
  // A history listing a version whose files are not there would not load.
  for (const Ptr<QuilloraDocument>& version : history_) {
    if (!unwrittenVersions_.IsEmpty() && !ensureWritten(*version)) {
      logError(QX_HERE, "QX", "StorageFile: history.bin not written: version %lld is not on the disk",
               static_cast<long long>(version->id()));
      return;
    }
  }
  if (writeHistory(record)) flushDeletions();
}

Ptr<QuilloraObject> StorageFile::ResourcePool_GetObject(int64_t id) {
  for (int i = pendingObjects_.GetSize() - 1; i >= 0; --i) {
    if (pendingObjects_[i]->id() == id) {
      Ptr<QuilloraObject> object = std::move(pendingObjects_[i]);
      pendingObjects_.RemoveAt(i);
      return object;
    }
  }
  if (ObjectMemory* memory = findObject(id)) {
    ++memory->count;
    return memory->object;
  }
  logError(QX_HERE, "QX", "Can't find Object (%lld) !!!", static_cast<long long>(id));
  return nullptr;
}

Ptr<QuilloraResource> StorageFile::ResourcePool_GetResource(int64_t id) {
  for (int i = pendingResources_.GetSize() - 1; i >= 0; --i) {
    if (pendingResources_[i]->id() == id) {
      Ptr<QuilloraResource> resource = std::move(pendingResources_[i]);
      pendingResources_.RemoveAt(i);
      return resource;
    }
  }
  if (ResourceRef* ref = findResource(id)) {
    ++ref->count;
    return ref->resource;
  }
  logError(QX_HERE, "QX", "Can't find Resource (%lld) !!!", static_cast<long long>(id));
  return nullptr;
}

}  // namespace dataspace
}  // namespace quillora
