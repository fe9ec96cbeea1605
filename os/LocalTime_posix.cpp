/*
 * Converts the system clock to local calendar fields through localtime_r, which fills a struct on
 * the caller's stack.
 */
#include "os/LocalTime.h"

#include <ctime>

namespace quillora::os {

LocalTime localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 give January 2024.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace quillora::os
