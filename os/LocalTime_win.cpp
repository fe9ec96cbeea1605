/*
 * Copies the fields of GetLocalTime as they are, since its year and month need no offset.
 */
#include "os/LocalTime.h"

#include <windows.h>

namespace quillora::os {

LocalTime localTimeNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace quillora::os
