// The names the device library gives the sensor's records ("VER", "PRV1", "RSE2-1", ...)
// read as the report's unit indexes, and the command prefix of each unit.
#pragma once

#include <string>

namespace main::qm8_report {

constexpr int kMainPart = 4;  // the unit number of the sensor's main part
constexpr int kUnitCount = 4;

// 0 camera 1, 1 camera 2, 2 sub-camera 1-1, 3 sub-camera 2-1; -1 when the name carries no
// camera (the main part, or a name of another shape).
int unitIndexOfName(const char* name);

// "cam1/", "cam2/", "cam1/sub/", "cam2/sub/"; "" for the main part.
std::string unitPrefix(int unit);

// "cam1", "cam2", "cam1-1", "cam2-1": the stem of a camera's picture file.
std::string cameraStem(int unit);

// True when the record's name holds tag (an end reply is "RSE...").
bool nameHolds(const char* name, const char* tag);

bool startsWith(const char* text, const char* prefix);

}  // namespace main::qm8_report
