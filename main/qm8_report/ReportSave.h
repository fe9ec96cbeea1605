// The report's last stage: the data file, the viewer's files and the newest log of the
// sensor configuration tool in the work folder, packed into a zip file on the desktop,
// which Explorer then shows. The places and the outside calls are given, so the whole
// stage runs on any file layer.
#pragma once

#include <functional>
#include <vector>

#include "main/qm8_report/SensorData.h"
#include "os/FileSystem.h"
#include "os/LocalTime.h"

namespace main::qm8_report {

struct SaveContext {
  quillora::os::FileSystem* files = nullptr;  // not owned
  CString workFolder;                         // documents\Qm8StateReport, without a trailing backslash
  CString programFolder;                      // the folder of the running program, without one
  CString documentsFolder;                    // without one
  CString desktopFolder;                      // without one
  quillora::os::LocalTime today{};
  // The names of the "*.txt" files directly inside folder that carry the archive
  // attribute (which the file layer does not tell).
  std::function<std::vector<CString>(const CString& folder)> archivedTextFiles;
  // Starts program with the verb and parameters, shown (ShellExecuteW).
  std::function<void(const CString& verb, const CString& program, const CString& parameters)> shellExecute;
  std::function<void(const CString& text)> appendLog;
};

// Writes workFolder\data\Qm8.dat, copies the viewer's files and the tool's log, packs
// workFolder into the day's archive on the desktop (replacing one of that day, which
// stays as it was when the new one cannot be made whole) and shows it in Explorer.
// Logs "Save Data ... FAIL" or "Save ... OK"/"Save ... FAIL"; on failure errorFlag = 1.
// True when the archive was made.
bool saveReport(const _CMSensorData& data, const SaveContext& context, int& errorFlag);

// The files (not folders) of programFolder\Qm8StateReport copied into workFolder,
// replacing older ones; nothing when that folder is missing.
void copyViewerFiles(const SaveContext& context, const CString& workFolder);

// documents\Parvisel\Logs\ + the greatest name (in UTF-16 code-unit order) of its
// archived "*.txt" files; the folder alone when there is none.
CString newestConfigLog(const SaveContext& context);

// desktop\Qm8StateReport<yyyy>-<mm>-<dd>.zip
CString archivePath(const SaveContext& context);

// Packs the source folder and its folders into the archive, entries named with "/".
bool zipReportFolder(const SaveContext& context, const CString& sourceFolder, const CString& archive);

}  // namespace main::qm8_report
