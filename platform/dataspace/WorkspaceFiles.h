// The files of a disk store's workspace W: one record file per item in W\doc_edit, named
// by the item's id and kind ("42.page.bin"), a brief page per page in W\doc_brief, and
// W\doc_edit\history.bin; while a store is open, W\doc_edit\commit.log (CommitLog), which a
// checkpoint removes before a backup or when the store closes, and for a while
// W\doc_edit\commit.older.log, a full log set aside while its checkpoint runs on the writer's thread; record files no version lists that may still be someone's
// are kept aside in W\doc_unlisted, which no store reads. A file the log does not hold is written beside its place,
// flushed and then put in place, so a crash leaves the old file or the new one whole;
// such records of an edit are put in place together, their flushes overlapping,
// history.bin after them, and all reach the disk by name with one flush of their folder;
// the files of a logged commit are written in place by a thread of their own (InPlaceWriter)
// once the log holds them, made durable that way by the checkpoint, and after a crash
// written again from the log by the next open. Deletions wait until the history on the
// disk no longer lists the file; the removal of a file the log holds is logged, so that a
// replay does not bring it back.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "classlib/CString.h"
#include "os/FileSystem.h"
#include "os/Utf16.h"
#include "os/WholeFile.h"
#include "platform/Bytes.h"
#include "platform/dataspace/CommitLog.h"
#include "platform/dataspace/InPlaceWriter.h"

namespace quillora {
namespace dataspace {

class WorkspaceFiles {
 public:
  enum class Record { document, page, object, resource };

  // files: not owned; must outlive this.
  explicit WorkspaceFiles(os::FileSystem& files) : files_(files) {}

  // Takes W\doc_edit\ and W\doc_brief\ ('/' read as '\') as the folders and makes them
  // when missing; a folder that cannot be made is traced. W\doc_unlisted\ is made only
  // when a file is kept aside.
  void open(const CString& workspace);

  os::FileSystem& fileSystem() const { return files_; }
  // Both end with a backslash.
  const os::Utf16String& editFolder() const { return editFolder_; }
  const os::Utf16String& briefFolder() const { return briefFolder_; }
  const os::Utf16String& asideFolder() const { return asideFolder_; }
  os::Utf16String recordPath(int64_t id, Record kind) const;
  os::Utf16String briefPath(int64_t id) const;
  os::Utf16String historyPath() const;

  // Whether name is that of a file of kind as the store names it: the id's digits and
  // the kind's suffix, nothing more.
  static bool isRecordName(const os::Utf16String& name, Record kind);
  static bool isBriefName(const os::Utf16String& name);
  // Whether the store makes a file of that name: a record, a brief page, history.bin or
  // the scratch file of one of them. A listed name that is not one is never turned into
  // a path to open, move or delete: natively it could name a file elsewhere.
  static bool isStoreName(const os::Utf16String& name);
  // The id that opens a file name ("42.page.bin"); -1 when it does not open with one.
  static int64_t idOfName(const os::Utf16String& name);
  // Ids are handed out one after the other, and pages carry 47 bits of them: an id read
  // from a file that leaves less room than this above it, or one below 1, is damage.
  static bool isId(int64_t id);

  // The whole file; the OS error, or kErrorGeneral for a file too large for a record.
  static os::OsError read(os::FileSystem& files, const os::Utf16String& path, Bytes& out);
  // As the store knows the file: a file of the commit log that is not yet made durable
  // in its place (it may be torn or missing there after a crash or on a full disk) as
  // last logged, and one whose removal the log holds as not found.
  os::OsError read(const os::Utf16String& path, Bytes& out) const;
  // Keeps the bytes of a record for path, in the edit folder, to be put in place by the
  // next settle with the other records of the edit; until then the file by that name is
  // what it was. A deletion of path still waiting is given up: the item came back.
  void write(const os::Utf16String& path, const uint8_t* data, int32_t size);
  // As write, the file in place at once (a record read back by name before the edit
  // ends): false (traced with the OS error) when it did not reach it. Its name reaches
  // the disk with the next settle: until then a power cut may take the file back.
  bool writeNow(const os::Utf16String& path, const uint8_t* data, int32_t size);
  // As write, with the name on the disk too when it returns true (history.bin).
  bool writeDurably(const os::Utf16String& path, const uint8_t* data, int32_t size);
  // As write, for a file the store makes again when it is missing or wrong (a brief
  // page): no flush of its folder, now or with the next settle.
  bool writeCache(const os::Utf16String& path, const uint8_t* data, int32_t size) {
    return put(path, data, size, false);
  }
  // Puts the records kept by write in place, their flushes overlapping (with inOrder one
  // after the other, as written), then makes the names of the records written since the
  // last settle reach the disk: one flush of the edit folder, none when nothing was
  // written. False (traced) when a record could not be put in place (it is kept and tried
  // again by the next settle) or the folder could not be flushed; a file that lists
  // those records must wait.
  bool settle(bool inOrder = false);
  // What became of a file written after the records it lists.
  enum class Placed { yes, no, perhaps };
  // settle, then writeDurably (history.bin, which lists the records): yes when both did;
  // no when path is left as previous (its content on the disk); perhaps when it may hold
  // the new content though writing failed (a flush failed once the file was in place,
  // and previous is unknown or could not go back). With no previous content the records
  // go in place one after the other, as written (a store without its history reads them
  // in that order). Otherwise the file's new content is written and flushed beside it
  // while the records go in place, put in place after them, and one flush of the folder
  // puts all on the disk: two flushes in a row.
  // With the log, removals (paths in the edit folder) and the deletions waiting are
  // logged in the same commit as the files that stop listing them, so that a crash
  // before they are carried out does not leave them behind; they are carried out by
  // flushDeletions.
  Placed settleThenWriteDurably(const os::Utf16String& path, const uint8_t* data, int32_t size,
                                const Bytes& previous, const std::vector<os::Utf16String>& removals = {});
  // Once history.bin is on the disk, settleThenWriteDurably takes the commit log's way:
  // the records kept by write and history.bin's new content are appended to the log as
  // one commit and flushed once (the one flush of a commit, all it waits for); the files
  // are written in place by the writer's thread, and made durable together by a checkpoint: when the
  // log reaches its size for that (kCheckpointBytes unless told), once the commit's
  // removals are carried out (flushDeletions), the log is set aside and
  // its checkpoint runs on the writer's thread, the commits after it going to a new log
  // (while one still runs the log grows on, up to kBehindLogs times the size);
  // before the next commit after a failure, and when the store closes or a backup or
  // restore asks for it, on the calling thread. An open replays what a previous run left
  // in the logs, the older first, before anything reads the workspace.
  static constexpr int64_t kCheckpointBytes = 4 << 20;
  // Puts the whole commits a previous run left in W\doc_edit\commit.older.log and commit.log in their files
  // (and removes the files they removed), makes them durable and removes the log; a
  // commit cut short at its end is ignored.
  // Call once, after open and before any read; the log is checkpointed when it reaches
  // checkpointBytes. False (traced) when the files could not be made durable (a full
  // disk, say): the log stays, reads see the files as the log left them, and the next
  // commit tries again first and is refused until the log's files are in place. A log
  // that cannot be read is left as it is and no commit is taken at all (heldBack).
  bool replayLog(int64_t checkpointBytes = kCheckpointBytes);
  // Why commits of the log are not yet durable in their files (the error of the last
  // checkpoint, which failed), or why the log cannot be read; 0 when neither. While it
  // is not 0 a new commit is first held back by the log's: it is refused until a
  // checkpoint puts them in place.
  os::OsError heldBack() const {
    if (unreadableLog_) return unreadableLog_;
    if (mustCheckpoint_) return checkpointError_;
    return writer_ ? writer_->error() : 0;
  }
  // The highest id of a file the log names (written or removed); 0 when none.
  int64_t highestLoggedId() const;
  // Every file put in place from the log since the last checkpoint made durable: where
  // the writer's thread wrote them, flushed together (FileSystem::flushFiles), after a
  // failure or a replay written in place again first (on a file layer that cannot flush
  // files together, each written beside its place, flushed and put there, history.bin
  // last); the files whose removal the log holds removed; their folder flushed; then a log
  // set aside removed and the log emptied; with removeLog the log removed, so that the
  // folder holds the files a store without a log knows. The log stands for whatever a
  // crash on the way leaves torn. False (traced) when it could not; the next commit tries
  // again before it is logged.
  bool checkpoint(bool removeLog);

  // The first half of settle: the records kept by write in place now, their names on the
  // disk with the next settle. False (traced) when one could not be put in place.
  bool putKept(bool inOrder) { return putKept(inOrder, nullptr); }
  // Removes the file at path now (after the writes of logged commits that wait), and the
  // record kept for it.
  void remove(const os::Utf16String& path);
  // Until the files of the logged commits are in their places (not yet durable): for a
  // reader of the folder that does not checkpoint.
  void waitForWrites() {
    if (writer_) writer_->wait();
  }
  // Deleted by the next flushDeletions.
  void deleteLater(os::Utf16String path);
  // Deletes what waits; call once the history on the disk no longer lists it. A removal
  // the last commit did not log (a file the log holds) is appended to the log first,
  // without a flush of its own; a removal the commit logged that is not among them (the
  // file stays someone's) is taken back by logging the file again, flushed.
  void flushDeletions();
  void forgetDeletions() { deletions_.clear(); }

 private:
  WorkspaceFiles(const WorkspaceFiles&) = delete;
  WorkspaceFiles& operator=(const WorkspaceFiles&) = delete;

  using Logged = std::map<os::Utf16String, InPlaceWriter::Content>;
  // The files of logged by name in editFolder written beside their places, flushed and put
  // in place (history.bin after the records), the files of removed removed, and their
  // folder flushed: the first error (each traced) when not all reached the disk. Any thread.
  static os::OsError putDurably(os::FileSystem& files, const os::Utf16String& editFolder, const Logged& logged,
                                const std::set<os::Utf16String>& removed);
  // The same with the files flushed together (FileSystem::flushFiles), written in place
  // first unless inPlace says they are there as logged; the log, kept until it is done,
  // stands for any that a crash on the way leaves torn. putDurably's way on a file layer
  // that cannot flush files together. Any thread.
  static os::OsError makeDurable(os::FileSystem& files, const os::Utf16String& editFolder, const Logged& logged,
                                 const std::set<os::Utf16String>& removed, bool inPlace);
  // Once the log reached the size for a checkpoint: the log set aside and its files made
  // durable on the writer's thread, or, when that cannot be, the checkpoint here.
  void checkpointBehind();
  // What the checkpoint of a log set aside did, once done (with wait, once it has waited
  // for it): its files no longer wait for a checkpoint, or, when it failed, the next
  // commit checkpoints first.
  void collectCheckpointBehind(bool wait);
  // Removes a log set aside whose files are durable; false (traced) when it is still there.
  bool removeOlderLog();
  // Puts the file in place (its name on the disk too when durable), giving up a deletion
  // of path still waiting; false (traced) on failure.
  bool put(const os::Utf16String& path, const uint8_t* data, int32_t size, bool durable);
  // putKept, with alongside (a scratchOnly put, not kept on failure) written at the
  // same time; its error in it.
  bool putKept(bool inOrder, os::WholeFilePut* alongside);
  // The second half of settle: the edit folder flushed when a record went in place since
  // its last flush.
  bool flushEditFolder();
  // settleThenWriteDurably by the log.
  Placed commitThroughLog(const os::Utf16String& path, const uint8_t* data, int32_t size,
                          const std::vector<os::Utf16String>& removals);
  // A checkpoint failed with error: the next commit checkpoints first.
  void checkpointFailed(os::OsError error) {
    mustCheckpoint_ = true;
    checkpointError_ = error ? error : os::kErrorGeneral;
  }
  // The name of path in the edit folder; empty when it is not in it.
  os::Utf16String nameInEditFolder(const os::Utf16String& path) const;
  // A file of the log is no longer to be made durable: it was removed.
  void forgetLogged(const os::Utf16String& path);
  // The removals of foreseen_ that did not come: each file logged again (flushed).
  void logForeseenAgain();

  os::FileSystem& files_;         // not owned
  os::Utf16String editFolder_;    // W\doc_edit\ with its backslash
  os::Utf16String briefFolder_;   // W\doc_brief\ with its backslash
  os::Utf16String asideFolder_;   // W\doc_unlisted\ with its backslash
  std::vector<os::WholeFilePut> kept_;  // records for the next settle, one per path
  std::vector<os::Utf16String> deletions_;
  // Threads that put the records of one settle in place: flushes of different files
  // overlap on the disk, and more than a few gain nothing.
  static constexpr int kPutThreads = 8;
  bool unsettled_ = false;  // a record was put in place since the last flush of the edit folder
  std::unique_ptr<CommitLog> log_;  // made by replayLog
  // The files put in place from the log since the last checkpoint, by name in the edit
  // folder, as last logged.
  Logged logged_;
  // The checkpoint of a log set aside, on the writer's thread: its job, the files it makes
  // durable, and whether it did (set by the writer's thread before the job is done).
  struct Behind {
    uint64_t job = 0;
    Logged files;
    std::set<os::Utf16String> removed;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::unique_ptr<Behind> behind_;
  // A log this many times the size for a checkpoint waits for the checkpoint still running.
  static constexpr int64_t kBehindLogs = 4;
  os::Utf16String olderLogPath_;  // W\doc_edit\commit.older.log
  std::unique_ptr<InPlaceWriter> writer_;  // made by replayLog: the files of logged commits in place
  // The files whose removal the log holds, by name in the edit folder (a replayed log's,
  // and those logged since): the checkpoint removes them (again), before its folder flush.
  std::set<os::Utf16String> removedByLog_;
  // A removal a commit logged before its items were released, until flushDeletions
  // carries it out: whether the file was one of the log's, and then its content.
  struct Foreseen {
    bool logged = false;
    InPlaceWriter::Content content;
  };
  std::map<os::Utf16String, Foreseen> foreseen_;
  int64_t checkpointBytes_ = kCheckpointBytes;
  bool mustCheckpoint_ = false;  // a file of the log may not be in place, or the log is not usable
  // Every file of logged_ was written in its place as last logged, by the writer, with no
  // failure since: a checkpoint only flushes them.
  bool inPlace_ = true;
  os::OsError checkpointError_ = 0;  // why the last checkpoint failed
  os::OsError unreadableLog_ = 0;    // the error that kept a log from being read: it is never written
};

}  // namespace dataspace
}  // namespace quillora
