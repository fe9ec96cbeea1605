// What one run of the sensor report collects: the sensor's main part and camera units as
// the sensor answered, the computer's facts, and the notes of the run. Values are kept as
// they came; the data file escapes them when it writes them.
#pragma once

#include <memory>
#include <vector>

#include "classlib/CString.h"

namespace main::qm8_report {

// One key and its value.
struct _PairRSP {
  CString key;
  CString value;
};

// One camera unit.
struct _CMSensorDataGroup {
  int index = 0;  // its place in the run's units: 0 cam 1, 1 cam 2, 2 cam 1-1, 3 cam 2-1
  CString nv, version, model, datetime;
  std::vector<_PairRSP> settings;
  std::vector<_PairRSP> factory;
  CString detection;
  CString threshold;
  int absent = 0;  // the camera answered "no cam"
};

struct _CMSensorData {
  CString nv, version, model, datetime;  // of the main part
  std::vector<_PairRSP> settings;
  std::vector<_PairRSP> factory;
  std::vector<std::unique_ptr<_CMSensorDataGroup>> units;  // up to 4, in index order
  std::vector<_PairRSP> host;
  std::vector<CString> notes;
};

}  // namespace main::qm8_report
