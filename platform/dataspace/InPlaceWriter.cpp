/*
 * Performs file writes, removals and tasks one after another on a background thread, fed by a
 * queue guarded by mutex_. A caller appends a job and gets its number; the loop takes jobs from
 * the front, performs them with the lock released and counts them in done_. If the thread does not
 * start, the queue is worked off on the caller's thread instead. The first error stays in error_
 * until finish reads and clears it.
 */
#include "platform/dataspace/InPlaceWriter.h"

#include <utility>

#include "os/AnsiText.h"
#include "platform/Log.h"

namespace quillora {
namespace dataspace {

using os::OsError;

InPlaceWriter::~InPlaceWriter() {
  {
    os::WaitableMutexLock held(mutex_);
    stop_ = true;
  }
  mutex_.notifyAll();
  thread_.join();
}

void InPlaceWriter::write(os::Utf16String path, Content content) { queue(Job{std::move(path), std::move(content)}); }

void InPlaceWriter::remove(os::Utf16String path) { queue(Job{std::move(path), nullptr}); }

uint64_t InPlaceWriter::run(Task task) { return queue(Job{os::Utf16String(), nullptr, std::move(task)}); }

bool InPlaceWriter::isDone(uint64_t job) {
  os::WaitableMutexLock held(mutex_);
  // Numbers start at 1 and jobs end in order, so after three jobs 3 answers true and 4 false.
  return done_ >= job;
}

uint64_t InPlaceWriter::queue(Job job) {
  uint64_t number = 0;
  {
    os::WaitableMutexLock held(mutex_);
    jobs_.push_back(std::move(job));
    number = ++queued_;
  }
  mutex_.notifyAll();
  if (thread_.running()) return number;
  // Without a thread of its own the job is done here and now.
  if (!thread_.start([this] { loop(); })) doHere();
  return number;
}

void InPlaceWriter::doHere() {
  for (;;) {
    Job job;
    {
      os::WaitableMutexLock held(mutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    const OsError error = perform(job);
    os::WaitableMutexLock held(mutex_);
    if (error) noteFailure(error);
    ++done_;
  }
}

void InPlaceWriter::wait() {
  if (!thread_.running()) doHere();
  os::WaitableMutexLock held(mutex_);
  while (!jobs_.empty() || busy_) mutex_.wait();
}

bool InPlaceWriter::finish() {
  wait();
  os::WaitableMutexLock held(mutex_);
  const bool failed = error_ != 0;
  error_ = 0;
  return !failed;
}

OsError InPlaceWriter::error() {
  os::WaitableMutexLock held(mutex_);
  return error_;
}

void InPlaceWriter::loop() {
  for (;;) {
    Job job;
    {
      os::WaitableMutexLock held(mutex_);
      // The previous round's job is counted in the same locked step that clears busy_, after its
      // error was noted, so wait cannot return while either is outstanding.
      if (busy_) ++done_;
      busy_ = false;
      mutex_.notifyAll();
      while (jobs_.empty() && !stop_) mutex_.wait();
      // The loop ends on an empty queue and not on stop_ alone, so waiting jobs are still done
      // before the destructor's join returns.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
    }
    if (const OsError error = perform(job)) {
      os::WaitableMutexLock held(mutex_);
      noteFailure(error);
    }
  }
}

OsError InPlaceWriter::perform(const Job& job) {
  if (job.task) return job.task() ? 0 : os::kErrorGeneral;
  OsError error = 0;
  if (job.content) {
    std::unique_ptr<os::File> file;
    error = files_.open(job.path, os::FileSystem::OpenMode::create, file);
    if (!error) error = file->write(job.content->data(), static_cast<uint32_t>(job.content->size()));
  } else {
    error = files_.remove(job.path);
    if (os::isNotFound(error)) error = 0;
  }
  if (error) {
    logError(QX_HERE, "QX", "StorageFile: %s not %s (error %u)", os::utf16ToAnsi(job.path).c_str(),
             job.content ? "written" : "removed", static_cast<unsigned>(error));
  }
  return error;
}

}  // namespace dataspace
}  // namespace quillora
