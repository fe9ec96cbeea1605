/*
 * Holds the one shared BoardThreads, created at the first call.
 */
#include "main/process/BoardThreads.h"

namespace main {

BoardThreads& boardThreads() {
  static BoardThreads threads;
  return threads;
}

}  // namespace main
