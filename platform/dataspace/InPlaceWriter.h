// Writes the files of logged commits in their places on a thread of its own, in the order
// handed over, so that a commit waits only for the flush of its log: a file is written
// without a scratch file and without a flush (the log holds it, and the checkpoint makes
// it durable), and a removal of such a file goes the same way, after the writes before it;
// a task (the checkpoint of a log set aside) runs there too, in its turn.
// The thread is started by the first job and ends with the writer.
//
// Threads: write, remove, finish and the destructor from one thread (the store's), the
// jobs on the writer's own.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "os/FileSystem.h"
#include "os/Thread.h"
#include "os/ThreadAnnotations.h"
#include "os/Utf16.h"
#include "os/WaitableMutex.h"

namespace quillora {
namespace dataspace {

class InPlaceWriter {
 public:
  using Content = std::shared_ptr<const std::vector<uint8_t>>;
  // Runs on the writer's thread; false (traced by it) when it failed.
  using Task = std::function<bool()>;

  // files: not owned, must outlive this.
  explicit InPlaceWriter(os::FileSystem& files) : files_(files) {}
  // Does what waits, then ends the thread.
  ~InPlaceWriter();

  // path made anew with content, after every job handed over before.
  void write(os::Utf16String path, Content content);
  // path removed (a missing one is no failure), after every job handed over before.
  void remove(os::Utf16String path);
  // task run after every job handed over before; its number for isDone.
  uint64_t run(Task task);
  // Whether the job of that number is done, without waiting.
  bool isDone(uint64_t job);
  // Waits until every job handed over is done.
  void wait();
  // wait, then false (each traced) when a job failed since the last finish.
  bool finish();
  // Whether a job failed since the last finish, without waiting.
  bool failed() { return error() != 0; }
  // The error of the first job that failed since the last finish (a task's as
  // kErrorGeneral), without waiting; 0 when none did.
  os::OsError error();

 private:
  InPlaceWriter(const InPlaceWriter&) = delete;
  InPlaceWriter& operator=(const InPlaceWriter&) = delete;

  struct Job {
    os::Utf16String path;
    Content content;  // null and no task: a removal
    Task task;
  };
  // The job's number.
  uint64_t queue(Job job);
  // The jobs that wait, done on the calling thread (when the writer's could not start).
  void doHere();
  void loop();
  // The error (traced) when it failed.
  os::OsError perform(const Job& job);
  void noteFailure(os::OsError error) REQUIRES(mutex_) {
    if (!error_) error_ = error;
  }

  os::FileSystem& files_;  // not owned
  os::WaitableMutex mutex_;
  std::deque<Job> jobs_ GUARDED_BY(mutex_);
  bool busy_ GUARDED_BY(mutex_) = false;  // the thread works on a job taken from jobs_
  bool stop_ GUARDED_BY(mutex_) = false;
  os::OsError error_ GUARDED_BY(mutex_) = 0;  // of the first job that failed since the last finish
  uint64_t queued_ GUARDED_BY(mutex_) = 0;  // jobs handed over
  uint64_t done_ GUARDED_BY(mutex_) = 0;    // of them, done
  os::Thread thread_;  // started by the first job
};

}  // namespace dataspace
}  // namespace quillora
