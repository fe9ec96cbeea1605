// The computer's facts for the sensor report, asked of Windows: the program's version,
// the Windows version, the monitors, the Tablet Input Service and the sensor's HID
// collections. Each fact that cannot be read leaves its empty or default value.
#pragma once

#include <vector>

#include "main/qm8_report/HidScan.h"
#include "main/qm8_report/OsDescription.h"
#include "main/qm8_report/SensorData.h"

namespace main::qm8_report {

// Appends the host pairs in their fixed order; 0 only when data is null.
int collectSystemInfo(_CMSensorData* data);

VersionRecord readVersionRecord();
CString osDescription();

// "%d.%d.%d.%d" of the running program's file version; empty without a version resource.
CString programVersion();

// 1 when the service of that name (any case) runs, else 0.
int isServiceRunning(const CString& name);

// Appends the five HID pairs; nothing when hid.dll lacks one of the functions.
void scanHidDevices(std::vector<_PairRSP>& pairs);

// The facts of every present HID interface; false when hid.dll lacks a function.
bool listHidInterfaces(std::vector<HidInterfaceFacts>& out);

}  // namespace main::qm8_report
