// The wall-clock time of the local time zone, to the second.
#pragma once

namespace quillora::os {

struct LocalTime {
  int year;    // e.g. 2024
  int month;   // 1-12
  int day;     // 1-31
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-59 (60 in a leap second natively)
};

LocalTime localTimeNow();

}  // namespace quillora::os
