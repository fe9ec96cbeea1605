/*
 * Counts the entries of /proc/self/task, where Linux lists one directory per thread of the
 * process.
 */
#include "os/ThreadCount.h"

#include <dirent.h>

namespace quillora::os {

int32_t processThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int32_t count = 0;
  while (const dirent* entry = readdir(tasks)) {
    // Skips "." and "..".
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

}  // namespace quillora::os
