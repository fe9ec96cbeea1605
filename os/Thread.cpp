#include "os/Thread.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdio>
#include <exception>

namespace quillora::os {
namespace {

void reportToStandardError(const char* what) { std::fprintf(stderr, "thread ended by an exception: %s\n", what); }

std::atomic<Thread::FailureReport> gReport{reportToStandardError};

}  // namespace

void Thread::setFailureReport(FailureReport report) {
  gReport.store(report ? report : reportToStandardError);
}

void Thread::run() {
  // Nothing may leave a thread's entry: the runtime would end the whole process.
  try {
    body_();
  } catch (abi::__forced_unwind&) {
    throw;  // the unwinding of a cancelled thread must go on
  } catch (const std::exception& error) {
    gReport.load()(error.what());
  } catch (...) {
    gReport.load()("unknown exception");
  }
}

}  // namespace quillora::os
