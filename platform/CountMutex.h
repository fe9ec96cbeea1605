// The process-wide lock that serialises every reference-count change of JObject.
// The board and reader modes create it before their first window and close it when
// they end; other modes never create it, and counts then change by atomic operations
// alone. It is the innermost lock of the engine: nothing else is taken while it is
// held, except by the destructors that a release at zero runs.
#pragma once

#include "os/Mutex.h"

namespace quillora {

// Creates the count mutex; does nothing when it is present already.
// REQUIRES: no other thread changes counts yet (call it at mode start).
void createCountMutex();

// Detaches the count mutex (later count changes take no lock); does nothing when absent.
// REQUIRES: called at mode end or on a start-up failure path.
void closeCountMutex();

bool hasCountMutex();

// The current count mutex, or null. Read it once per count change and unlock that same
// object: another thread may close it meanwhile.
os::Mutex* currentCountMutex();

// Creates the count mutex for the life of a mode entry and closes it on every way out.
class CountMutexScope {
 public:
  CountMutexScope() { createCountMutex(); }
  ~CountMutexScope() { closeCountMutex(); }
  CountMutexScope(const CountMutexScope&) = delete;
  CountMutexScope& operator=(const CountMutexScope&) = delete;
};

}  // namespace quillora
