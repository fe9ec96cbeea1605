#include "platform/dataspace/WorkspaceFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "os/AnsiText.h"
#include "os/CreateDirectories.h"
#include "os/WholeFile.h"
#include "platform/Log.h"

namespace quillora {
namespace dataspace {

using os::OsError;
using os::Utf16String;

namespace {

constexpr int64_t kPageIdMask = 0x7FFFFFFFFFFFll;
constexpr int64_t kLastUsableId = kPageIdMask - (1 << 20);

const char* const kRecordSuffixes[] = {".document.bin", ".page.bin", ".object.bin", ".resource.bin"};
const char kBriefPage[] = ".briefpage.bin";

Utf16String u16(const std::string& ascii) { return Utf16String(ascii.begin(), ascii.end()); }
std::string ansi(const Utf16String& text) { return os::utf16ToAnsi(text); }

const char* suffixOf(WorkspaceFiles::Record kind) { return kRecordSuffixes[static_cast<int>(kind)]; }

}  // namespace

void WorkspaceFiles::open(const CString& workspace) {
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
  asideFolder_ = edit.substr(0, edit.size() - 9) + u16("doc_unlisted\\");
}

Utf16String WorkspaceFiles::recordPath(int64_t id, Record kind) const {
  return editFolder_ + u16(std::to_string(static_cast<long long>(id)) + suffixOf(kind));
}

Utf16String WorkspaceFiles::briefPath(int64_t id) const {
  return briefFolder_ + u16(std::to_string(static_cast<long long>(id)) + kBriefPage);
}

Utf16String WorkspaceFiles::historyPath() const { return editFolder_ + u16("history.bin"); }

namespace {

// An id as the store writes it (no leading zero) followed by suffix, nothing more.
bool isIdThen(const Utf16String& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (name.size() <= n || name[0] == '0') return false;
  const size_t digits = name.size() - n;
  for (size_t i = 0; i < digits; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (name[digits + i] != static_cast<Utf16String::value_type>(suffix[i])) return false;
  }
  return WorkspaceFiles::idOfName(name) > 0;
}

}  // namespace

bool WorkspaceFiles::isRecordName(const Utf16String& name, Record kind) { return isIdThen(name, suffixOf(kind)); }

bool WorkspaceFiles::isBriefName(const Utf16String& name) { return isIdThen(name, kBriefPage); }

bool WorkspaceFiles::isStoreName(const Utf16String& name) {
  Utf16String bare = name;
  const Utf16String scratch(os::kScratchSuffix);
  if (bare.size() > scratch.size() && bare.compare(bare.size() - scratch.size(), scratch.size(), scratch) == 0) {
    bare.resize(bare.size() - scratch.size());
  }
  if (bare == u16("history.bin") || isBriefName(bare)) return true;
  for (Record kind : {Record::document, Record::page, Record::object, Record::resource}) {
    if (isRecordName(bare, kind)) return true;
  }
  return false;
}

int64_t WorkspaceFiles::idOfName(const Utf16String& name) {
  int64_t id = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    id = id * 10 + (name[i] - '0');
    if (id > kLastUsableId) return -1;
  }
  return i > 0 && i < name.size() && name[i] == '.' ? id : -1;
}

bool WorkspaceFiles::isId(int64_t id) { return id > 0 && id <= kLastUsableId; }

OsError WorkspaceFiles::read(os::FileSystem& files, const Utf16String& path, Bytes& out) {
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

OsError WorkspaceFiles::read(const Utf16String& path, Bytes& out) const {
  const Utf16String name = nameInEditFolder(path);
  if (!name.empty()) {
    const auto at = logged_.find(name);
    if (at != logged_.end()) {
      out = Bytes(at->second->data(), static_cast<int32_t>(at->second->size()));
      return 0;
    }
    if (removedByLog_.count(name)) {
      out = Bytes();
      return os::kErrorNotFound;
    }
  }
  return read(files_, path, out);
}

int64_t WorkspaceFiles::highestLoggedId() const {
  int64_t highest = 0;
  for (const auto& [name, content] : logged_) highest = std::max(highest, idOfName(name));
  for (const Utf16String& name : removedByLog_) highest = std::max(highest, idOfName(name));
  return highest;
}

namespace {

bool written(const Utf16String& path, OsError error) {
  if (error) {
    logError(QX_HERE, "QX", "StorageFile: %s not written (error %u)", ansi(path).c_str(),
             static_cast<unsigned>(error));
  }
  return !error;
}

}  // namespace

void WorkspaceFiles::write(const Utf16String& path, const uint8_t* data, int32_t size) {
  deletions_.erase(std::remove(deletions_.begin(), deletions_.end(), path), deletions_.end());
  std::vector<uint8_t> bytes(data, data + std::max(size, 0));
  for (os::WholeFilePut& kept : kept_) {
    if (kept.path == path) {
      kept.data = std::move(bytes);
      return;
    }
  }
  kept_.push_back(os::WholeFilePut{path, std::move(bytes), 0});
}

bool WorkspaceFiles::writeNow(const Utf16String& path, const uint8_t* data, int32_t size) {
  if (!put(path, data, size, false)) return false;
  unsettled_ = true;
  return true;
}

bool WorkspaceFiles::writeDurably(const Utf16String& path, const uint8_t* data, int32_t size) {
  return put(path, data, size, true);
}

bool WorkspaceFiles::put(const Utf16String& path, const uint8_t* data, int32_t size, bool durable) {
  const uint32_t length = static_cast<uint32_t>(std::max(size, 0));
  const OsError error = durable ? os::writeWholeFile(files_, path, data, length)
                                : os::putWholeFile(files_, path, data, length);
  if (!written(path, error)) return false;
  deletions_.erase(std::remove(deletions_.begin(), deletions_.end(), path), deletions_.end());
  // The item came back: a checkpoint must not remove it for an older removal.
  if (!removedByLog_.empty()) removedByLog_.erase(nameInEditFolder(path));
  return true;
}

bool WorkspaceFiles::putKept(bool inOrder, os::WholeFilePut* alongside) {
  const bool records = !kept_.empty();
  if (!records && !alongside) return true;
  if (alongside) kept_.push_back(std::move(*alongside));
  os::putWholeFiles(files_, kept_, inOrder ? 1 : kPutThreads);
  if (alongside) {
    *alongside = std::move(kept_.back());
    kept_.pop_back();
    written(alongside->path, alongside->error);
  }
  // Even a failed one may have taken the place of the old file.
  if (records) unsettled_ = true;
  std::vector<os::WholeFilePut> failed;
  for (os::WholeFilePut& kept : kept_) {
    if (!written(kept.path, kept.error)) failed.push_back(std::move(kept));
  }
  kept_.swap(failed);
  for (os::WholeFilePut& kept : kept_) kept.error = 0;
  return kept_.empty();
}

bool WorkspaceFiles::flushEditFolder() {
  if (!unsettled_) return true;
  if (const OsError error = files_.flushFolder(editFolder_)) {
    const Utf16String folder = editFolder_.substr(0, editFolder_.size() - 1);
    logError(QX_HERE, "QX", "StorageFile: the folder %s cannot be flushed (error %u)", ansi(folder).c_str(),
             static_cast<unsigned>(error));
    return false;
  }
  unsettled_ = false;
  return true;
}

bool WorkspaceFiles::settle(bool inOrder) { return putKept(inOrder) && flushEditFolder(); }

Utf16String WorkspaceFiles::nameInEditFolder(const Utf16String& path) const {
  if (path.size() <= editFolder_.size() || path.compare(0, editFolder_.size(), editFolder_) != 0) return Utf16String();
  return path.substr(editFolder_.size());
}

void WorkspaceFiles::forgetLogged(const Utf16String& path) {
  if (!logged_.empty()) logged_.erase(nameInEditFolder(path));
}

bool WorkspaceFiles::replayLog(int64_t checkpointBytes) {
  checkpointBytes_ = checkpointBytes;
  const Utf16String path = editFolder_ + u16("commit.log");
  olderLogPath_ = editFolder_ + u16("commit.older.log");
  log_.reset(new CommitLog(files_, editFolder_.substr(0, editFolder_.size() - 1), path));
  writer_.reset(new InPlaceWriter(files_));
  int replayed = 0;
  bool found = false;
  // A log set aside holds the older commits: a checkpoint of it was cut short.
  for (const Utf16String* log : {static_cast<const Utf16String*>(&olderLogPath_), &path}) {
    os::PathKind kind = os::PathKind::absent;
    if (files_.kindOf(*log, kind) != 0 || kind == os::PathKind::absent) continue;
    found = true;
    CommitLog::Contents contents;
    if (const OsError error = CommitLog::read(files_, *log, contents)) {
      // It may hold commits newer than every file: nothing is written until it can be read.
      logError(QX_HERE, "QX",
               "StorageFile: the commit log %s cannot be read (error %u); it is kept and no commit is taken",
               ansi(*log).c_str(), static_cast<unsigned>(error));
      unreadableLog_ = error;
      return false;
    }
    for (CommitLog::Commit& commit : contents.commits) {
      for (CommitLog::Entry& entry : commit) {
        const Utf16String name = u16(entry.name);
        if (entry.removed) {
          logged_.erase(name);
          removedByLog_.insert(name);
        } else {
          logged_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(entry.data));
          removedByLog_.erase(name);
        }
      }
    }
    if (contents.ignoredBytes > 0) {
      logError(QX_HERE, "QX", "StorageFile: the commit log ends in %lld bytes of a commit cut short; they are ignored",
               static_cast<long long>(contents.ignoredBytes));
    }
    replayed += static_cast<int>(contents.commits.size());
  }
  if (!found) return true;
  if (replayed > 0) logInfo(QX_HERE, "QX", "StorageFile: %d commits replayed from the commit log", replayed);
  mustCheckpoint_ = true;
  inPlace_ = false;  // a crash may have left them torn or missing
  if (checkpoint(true)) return true;
  logError(QX_HERE, "QX",
           "StorageFile: the commits of the commit log cannot be put in their files (error %u); the log is kept",
           static_cast<unsigned>(checkpointError_));
  return false;
}

OsError WorkspaceFiles::putDurably(os::FileSystem& files, const Utf16String& editFolder, const Logged& logged,
                                   const std::set<Utf16String>& removed) {
  std::vector<os::WholeFilePut> puts;
  const Utf16String history = editFolder + u16("history.bin");
  const InPlaceWriter::Content* historyContent = nullptr;
  for (const auto& [name, data] : logged) {
    const Utf16String path = editFolder + name;
    if (path == history) {
      historyContent = &data;
      continue;
    }
    puts.push_back(os::WholeFilePut{path, *data, 0});
  }
  // history.bin goes in place after every record it lists.
  if (historyContent) puts.push_back(os::WholeFilePut{history, **historyContent, 0, true});
  os::putWholeFiles(files, puts, kPutThreads);
  OsError first = 0;
  const auto failed = [&first](const Utf16String& path, OsError error) {
    if (!written(path, error) && !first) first = error;
  };
  for (const os::WholeFilePut& put : puts) failed(put.path, put.error);
  if (historyContent) {
    if (!first) {
      failed(history, os::placeScratch(files, history));
    } else if (!puts.back().error) {
      files.remove(history + os::kScratchSuffix);
    }
  }
  // Removed by a logged commit, once the history in place no longer lists them.
  if (!first) {
    for (const Utf16String& name : removed) {
      const OsError error = files.remove(editFolder + name);
      if (error && !os::isNotFound(error)) failed(editFolder + name, error);
    }
  }
  if (first) return first;
  if (const OsError error = files.flushFolder(editFolder)) {
    logError(QX_HERE, "QX", "StorageFile: the folder %s cannot be flushed (error %u)",
             ansi(editFolder.substr(0, editFolder.size() - 1)).c_str(), static_cast<unsigned>(error));
    return error;
  }
  return 0;
}

OsError WorkspaceFiles::makeDurable(os::FileSystem& files, const Utf16String& editFolder, const Logged& logged,
                                    const std::set<Utf16String>& removed, bool inPlace) {
  if (files.flushFiles({}) == os::kErrorNotSupported) return putDurably(files, editFolder, logged, removed);
  std::vector<Utf16String> paths;
  paths.reserve(logged.size());
  for (const auto& [name, data] : logged) {
    paths.push_back(editFolder + name);
    if (inPlace) continue;
    std::unique_ptr<os::File> file;
    OsError error = files.open(paths.back(), os::FileSystem::OpenMode::create, file);
    if (!error) error = file->write(data->data(), static_cast<uint32_t>(data->size()));
    if (!written(paths.back(), error)) return error;
  }
  if (const OsError error = paths.empty() ? 0 : files.flushFiles(paths)) {
    logError(QX_HERE, "QX", "StorageFile: the files of the commit log cannot be flushed (error %u)",
             static_cast<unsigned>(error));
    return error;
  }
  // Removed by a logged commit, once the history in place no longer lists them.
  for (const Utf16String& name : removed) {
    const OsError error = files.remove(editFolder + name);
    if (error && !os::isNotFound(error) && !written(editFolder + name, error)) return error;
  }
  if (const OsError error = files.flushFolder(editFolder)) {
    logError(QX_HERE, "QX", "StorageFile: the folder %s cannot be flushed (error %u)",
             ansi(editFolder.substr(0, editFolder.size() - 1)).c_str(), static_cast<unsigned>(error));
    return error;
  }
  return 0;
}

bool WorkspaceFiles::removeOlderLog() {
  os::PathKind kind = os::PathKind::absent;
  OsError error = files_.kindOf(olderLogPath_, kind);
  if (!error && kind != os::PathKind::absent) {
    error = files_.remove(olderLogPath_);
    if (os::isNotFound(error)) error = 0;
    if (!error) error = files_.flushFolder(editFolder_);
  }
  if (error) {
    logError(QX_HERE, "QX", "StorageFile: the commit log %s cannot be removed (error %u)", ansi(olderLogPath_).c_str(),
             static_cast<unsigned>(error));
  }
  return !error;
}

void WorkspaceFiles::collectCheckpointBehind(bool wait) {
  if (!behind_) return;
  if (wait) {
    writer_->wait();
  } else if (!writer_->isDone(behind_->job)) {
    return;
  }
  if (*behind_->done) {
    // A file logged again since is still to be made durable.
    for (const auto& [name, content] : behind_->files) {
      const auto at = logged_.find(name);
      if (at != logged_.end() && at->second == content) logged_.erase(at);
    }
    for (const Utf16String& name : behind_->removed) removedByLog_.erase(name);
  } else {
    checkpointFailed(os::kErrorGeneral);
  }
  behind_.reset();
}

void WorkspaceFiles::checkpointBehind() {
  // One log set aside at a time. While the checkpoint of the one before still runs (a
  // burst of large commits outruns the disk's flushes), the log grows on, and only one
  // several times the size waits for it.
  collectCheckpointBehind(log_->size() / kBehindLogs >= checkpointBytes_);
  if (behind_) return;
  // The ways back from a failure stay on this thread.
  if (mustCheckpoint_ || !inPlace_ || writer_->failed()) {
    checkpoint(false);
    return;
  }
  if (const OsError error = log_->setAside(olderLogPath_)) {
    logError(QX_HERE, "QX", "StorageFile: the commit log cannot be set aside (error %u)", static_cast<unsigned>(error));
    checkpoint(false);
    return;
  }
  std::unique_ptr<Behind> behind(new Behind{0, logged_, removedByLog_, std::make_shared<std::atomic<bool>>(false)});
  // The task holds its own copies: the files by their shared contents, the folder's names.
  // The files were written in place by the jobs before it, on its thread.
  behind->job = writer_->run([&files = files_, writer = writer_.get(), folder = editFolder_, older = olderLogPath_,
                              logged = behind->files, removed = behind->removed, done = behind->done] {
    if (writer->error() || makeDurable(files, folder, logged, removed, true)) return false;
    OsError error = files.remove(older);
    if (os::isNotFound(error)) error = 0;
    if (!error) error = files.flushFolder(folder);
    if (error) {
      logError(QX_HERE, "QX", "StorageFile: the commit log %s cannot be removed (error %u)", ansi(older).c_str(),
               static_cast<unsigned>(error));
      return false;
    }
    *done = true;
    return true;
  });
  behind_ = std::move(behind);
}

bool WorkspaceFiles::checkpoint(bool removeLog) {
  if (!log_) return true;
  // A log that could not be read is never written over nor removed.
  if (unreadableLog_) return false;
  collectCheckpointBehind(true);
  // Its files are made durable here: nothing of the writer may come after.
  if (!writer_->finish()) inPlace_ = false;
  if (!logged_.empty() || !removedByLog_.empty()) {
    if (const OsError error = makeDurable(files_, editFolder_, logged_, removedByLog_, inPlace_)) {
      unsettled_ = true;
      inPlace_ = false;
      checkpointFailed(error);
      return false;
    }
    unsettled_ = false;
  }
  if (!removeOlderLog()) {
    checkpointFailed(os::kErrorGeneral);
    return false;
  }
  const OsError error = removeLog ? log_->remove() : log_->size() > 0 || mustCheckpoint_ ? log_->empty() : 0;
  if (error) {
    logError(QX_HERE, "QX", "StorageFile: the commit log cannot be %s (error %u)", removeLog ? "removed" : "emptied",
             static_cast<unsigned>(error));
    checkpointFailed(error);
    return false;
  }
  logged_.clear();
  removedByLog_.clear();
  inPlace_ = true;
  mustCheckpoint_ = false;
  checkpointError_ = 0;
  return true;
}

WorkspaceFiles::Placed WorkspaceFiles::commitThroughLog(const Utf16String& path, const uint8_t* data, int32_t size,
                                                        const std::vector<Utf16String>& removals) {
  if (unreadableLog_) return Placed::no;
  if (const OsError error = writer_->error()) checkpointFailed(error);
  if (mustCheckpoint_ && !checkpoint(false)) return Placed::no;
  // A resource put in place since the last flush of the folder (it is read back by name)
  // is there by name before a logged object names it.
  if (!flushEditFolder()) return Placed::no;
  CommitLog::Commit commit;
  commit.reserve(kept_.size() + 1 + removals.size() + deletions_.size());
  std::set<std::string> names;
  // A record released since it was kept (an edit of the pages left behind) is no one's.
  kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                             [&](const os::WholeFilePut& kept) {
                               return std::find(deletions_.begin(), deletions_.end(), kept.path) != deletions_.end();
                             }),
              kept_.end());
  for (os::WholeFilePut& kept : kept_) {
    commit.push_back(CommitLog::Entry{ansi(nameInEditFolder(kept.path)), std::move(kept.data)});
    names.insert(commit.back().name);
  }
  commit.push_back(CommitLog::Entry{ansi(nameInEditFolder(path)), std::vector<uint8_t>(data, data + std::max(size, 0))});
  names.insert(commit.back().name);
  const size_t written = commit.size();
  // What the files of the commit no longer list goes in the same frame: a replay after
  // a crash before the removals were carried out removes them.
  for (const std::vector<Utf16String>* paths : {static_cast<const std::vector<Utf16String>*>(&deletions_), &removals}) {
    for (const Utf16String& removed : *paths) {
      const std::string name = ansi(nameInEditFolder(removed));
      if (!CommitLog::isEntryName(name) || !names.insert(name).second) continue;
      commit.push_back(CommitLog::Entry{name, {}, true});
    }
  }
  if (const OsError error = log_->append(commit)) {
    logError(QX_HERE, "QX", "StorageFile: the commit log cannot be written (error %u)", static_cast<unsigned>(error));
    // Kept to be tried again.
    for (size_t i = 0; i < kept_.size(); ++i) kept_[i].data = std::move(commit[i].data);
    checkpointFailed(error);
    // Emptied, the log no longer holds the commit: it is not taken, and path is as before.
    return checkpoint(false) ? Placed::no : Placed::perhaps;
  }
  // On the disk by the log: the files are written in their places by the writer's thread
  // without waiting for the disk, and without a scratch file (whose placing Windows writes
  // through): one that a crash or a power cut leaves torn is written again from the log
  // by the next open, and one that does not get there by the checkpoint.
  for (size_t i = 0; i < written; ++i) {
    const Utf16String name = u16(commit[i].name);
    const Utf16String target = editFolder_ + name;
    deletions_.erase(std::remove(deletions_.begin(), deletions_.end(), target), deletions_.end());
    removedByLog_.erase(name);
    foreseen_.erase(target);
    InPlaceWriter::Content content = std::make_shared<const std::vector<uint8_t>>(std::move(commit[i].data));
    logged_[name] = content;
    writer_->write(target, std::move(content));
  }
  for (size_t i = written; i < commit.size(); ++i) {
    const Utf16String name = u16(commit[i].name);
    Foreseen removal;
    const auto at = logged_.find(name);
    if (at != logged_.end()) {
      removal = Foreseen{true, at->second};
      logged_.erase(at);
    }
    foreseen_[editFolder_ + name] = std::move(removal);
    removedByLog_.insert(name);
  }
  kept_.clear();
  return Placed::yes;
}

WorkspaceFiles::Placed WorkspaceFiles::settleThenWriteDurably(const Utf16String& path, const uint8_t* data,
                                                              int32_t size, const Bytes& previous,
                                                              const std::vector<Utf16String>& removals) {
  if (log_ && !previous.empty() && !nameInEditFolder(path).empty()) {
    return commitThroughLog(path, data, size, removals);
  }
  // Written durably, after every earlier commit of the log: a replay must not put an
  // older content in its place.
  if (!checkpoint(false)) return Placed::no;
  if (previous.empty()) {
    if (!settle(true)) return Placed::no;
    return writeDurably(path, data, size) ? Placed::yes : Placed::perhaps;
  }
  os::WholeFilePut scratch{path, std::vector<uint8_t>(data, data + std::max(size, 0)), 0, true};
  const bool recordsInPlace = putKept(false, &scratch);
  if (scratch.error) return Placed::no;
  if (!recordsInPlace) {
    files_.remove(path + os::kScratchSuffix);
    return Placed::no;
  }
  // Renames reach the disk in the order made: the file is never there without the
  // records it lists, and one flush of the folder puts all of them there.
  if (!written(path, os::placeScratch(files_, path))) return Placed::no;
  deletions_.erase(std::remove(deletions_.begin(), deletions_.end(), path), deletions_.end());
  unsettled_ = true;
  if (flushEditFolder()) return Placed::yes;
  // Not known to be on the disk: the caller takes it for not written, so the old
  // content goes back.
  return put(path, previous.data(), previous.size(), true) ? Placed::no : Placed::perhaps;
}

void WorkspaceFiles::remove(const Utf16String& path) {
  // After the writes of logged commits that wait: one of them could be of path.
  if (writer_) writer_->wait();
  forgetLogged(path);
  kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const os::WholeFilePut& kept) { return kept.path == path; }),
              kept_.end());
  files_.remove(path);
}

void WorkspaceFiles::deleteLater(Utf16String path) { deletions_.push_back(std::move(path)); }

void WorkspaceFiles::flushDeletions() {
  std::vector<Utf16String> paths;
  paths.swap(deletions_);
  // A file a logged commit wrote would come back with a replay of the log: a removal the
  // commit did not log is logged now. Not flushed: it survives a crash of the process at
  // once, and a power cut with the next commit's flush; one lost with the disk's cache
  // leaves the file where a new store keeps unlisted files aside.
  if (log_ && !unreadableLog_ && !logged_.empty()) {
    CommitLog::Commit removals;
    for (const Utf16String& path : paths) {
      const Utf16String name = nameInEditFolder(path);
      if (!foreseen_.count(path) && !name.empty() && logged_.count(name)) {
        removals.push_back(CommitLog::Entry{ansi(name), {}, true});
      }
    }
    if (!removals.empty()) {
      if (const OsError error = log_->append(removals, false)) {
        logError(QX_HERE, "QX", "StorageFile: the commit log cannot be written (error %u)",
                 static_cast<unsigned>(error));
        checkpointFailed(error);
      } else {
        for (const CommitLog::Entry& removal : removals) removedByLog_.insert(u16(removal.name));
      }
    }
  }
  for (const Utf16String& path : paths) {
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const os::WholeFilePut& kept) { return kept.path == path; }),
                kept_.end());
    // A file of a logged commit goes after its writes that wait.
    const auto foreseen = foreseen_.find(path);
    if (foreseen != foreseen_.end()) {
      const bool viaWriter = foreseen->second.logged;
      foreseen_.erase(foreseen);
      if (viaWriter) {
        writer_->remove(path);
        continue;
      }
    } else if (!logged_.empty() && logged_.erase(nameInEditFolder(path)) > 0) {
      writer_->remove(path);
      continue;
    }
    const OsError error = files_.remove(path);
    if (error && !os::isNotFound(error)) {
      logError(QX_HERE, "QX", "StorageFile: %s cannot be removed (error %u)", ansi(path).c_str(),
               static_cast<unsigned>(error));
    }
  }
  if (!foreseen_.empty()) logForeseenAgain();
  // The removals carried out are among what a checkpoint makes durable.
  if (log_ && !unreadableLog_ && log_->size() >= checkpointBytes_) checkpointBehind();
}

void WorkspaceFiles::logForeseenAgain() {
  CommitLog::Commit commit;
  for (const auto& [path, removal] : foreseen_) {
    const Utf16String name = nameInEditFolder(path);
    logError(QX_HERE, "QX", "StorageFile: %s, whose removal a commit logged, stays someone's; it is logged again",
             ansi(name).c_str());
    std::vector<uint8_t> bytes;
    if (removal.content) {
      bytes = *removal.content;
    } else {
      Bytes read;
      if (const OsError error = WorkspaceFiles::read(files_, path, read)) {
        logError(QX_HERE, "QX", "StorageFile: %s cannot be read (error %u)", ansi(path).c_str(),
                 static_cast<unsigned>(error));
        continue;
      }
      bytes.assign(read.data(), read.data() + read.size());
    }
    commit.push_back(CommitLog::Entry{ansi(name), std::move(bytes)});
  }
  foreseen_.clear();
  if (commit.empty()) return;
  if (const OsError error = log_->append(commit)) {
    logError(QX_HERE, "QX", "StorageFile: the commit log cannot be written (error %u)", static_cast<unsigned>(error));
    checkpointFailed(error);
    return;
  }
  for (CommitLog::Entry& entry : commit) {
    const Utf16String name = u16(entry.name);
    InPlaceWriter::Content content = std::make_shared<const std::vector<uint8_t>>(std::move(entry.data));
    removedByLog_.erase(name);
    logged_[name] = content;
    writer_->write(editFolder_ + name, std::move(content));
  }
}

}  // namespace dataspace
}  // namespace quillora
