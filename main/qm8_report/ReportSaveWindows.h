// The save stage on this machine: the desktop and the program's folder from Windows, the
// archive attribute from FindFirstFileW, Explorer started with ShellExecuteW.
#pragma once

#include "main/qm8_report/ReportSave.h"

namespace main::qm8_report {

// The context for workFolder on this machine's files, dated today (local time).
SaveContext windowsSaveContext(const CString& workFolder, std::function<void(const CString& text)> appendLog);

// The names of the "*.txt" files directly inside folder (ending in a backslash) that carry
// the archive attribute.
std::vector<CString> archivedTextFiles(const CString& folder);

// The report window's save stage.
bool saveReport(const _CMSensorData& data, const CString& workFolder,
                std::function<void(const CString& text)> appendLog, int& errorFlag);

}  // namespace main::qm8_report
