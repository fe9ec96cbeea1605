/*
 * Saves a report in steps: the data file, the viewer's files, the newest configuration log, then
 * one archive of the work folder on the desktop. saveReport runs them in this order, because the
 * archive holds only what is in the folder by then. Only a failure of the data file or the archive
 * makes the save fail; the copies in between may be missing.
 */
#include "main/qm8_report/ReportSave.h"

#include <cstdio>
#include <memory>

#include "main/qm8_report/ReportDataFile.h"
#include "os/WholeFile.h"
#include "platform/zip/ZipFolder.h"

namespace main::qm8_report {

namespace os = quillora::os;

namespace {

// Names both the viewer's folder beside the program and the start of the archive's name.
const char kReportName[] = "Qm8StateReport";

// The log is optional; without one the text is dropped.
void log(const SaveContext& context, const char* text) {
  if (context.appendLog) context.appendLog(CString(text));
}

// Copies from over to, replacing it; a file that cannot be read or written is left out.
void copyFile(os::FileSystem& files, const CString& from, const CString& to) {
  std::vector<uint8_t> bytes;
  if (os::readWholeFile(files, from.str(), bytes)) return;
  os::writeWholeFile(files, to.str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The part of path after its last backslash.
CString nameOf(const CString& path) {
  const os::Utf16String& text = path.str();
  const size_t slash = text.rfind('\\');
  return CString(slash == os::Utf16String::npos ? text : text.substr(slash + 1));
}

}  // namespace

void copyViewerFiles(const SaveContext& context, const CString& workFolder) {
  const CString source = context.programFolder + CString("\\") + CString(kReportName);
  std::vector<os::FolderEntry> entries;
  // Without the viewer's folder nothing is copied, and the save goes on.
  if (context.files->list(source.str(), entries)) return;
  for (const os::FolderEntry& entry : entries) {
    // Only files directly in the folder are copied, not its subfolders.
    if (!entry.isFile()) continue;
    const CString name(entry.name);
    copyFile(*context.files, source + CString("\\") + name, workFolder + CString("\\") + name);
  }
}

CString newestConfigLog(const SaveContext& context) {
  const CString folder = context.documentsFolder + CString("\\Parvisel\\Logs\\");
  CString newest;
  if (context.archivedTextFiles) {
    for (const CString& name : context.archivedTextFiles(folder)) {
      // The greatest name counts as the newest, which fits names that start with the date, year
      // first.
      if (name.str() > newest.str()) newest = name;
    }
  }
  // With no name found this is the folder alone, ending in a backslash. nameOf then gives an empty
  // text, by which saveReport knows there is nothing to copy.
  return folder + newest;
}

CString archivePath(const SaveContext& context) {
  char date[32];
  // 5 March 2024 gives "Qm8StateReport2024-03-05.zip", so a second save on that day has the same
  // path.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d.zip", context.today.year, context.today.month, context.today.day);
  return context.desktopFolder + CString("\\") + CString(kReportName) + CString(date);
}

bool zipReportFolder(const SaveContext& context, const CString& sourceFolder, const CString& archive) {
  return quillora::zip::zipFolderTree(*context.files, sourceFolder, archive) == 1;
}

// errorFlag is set to 1 on failure and otherwise left alone, so the caller sets its start value.
// No folder is created here: the data folder must exist before the call.
bool saveReport(const _CMSensorData& data, const SaveContext& context, int& errorFlag) {
  const CString dataFolder = context.workFolder + CString("\\data");
  std::unique_ptr<os::File> file;
  if (!openDataFile(*context.files, dataFolder + CString("\\Qm8.dat"), file) || !writeDataFile(data, *file)) {
    file.reset();
    log(context, "Save Data ... FAIL\r\n");
    errorFlag = 1;
    return false;
  }
  // The file is let go before the archive reads it.
  file.reset();

  copyViewerFiles(context, context.workFolder);
  const CString configLog = newestConfigLog(context);
  const CString logName = nameOf(configLog);
  if (!logName.IsEmpty()) copyFile(*context.files, configLog, dataFolder + CString("\\") + logName);

  // The archive replaces the day's older one only once it is whole.
  const CString archive = archivePath(context);
  const bool zipped = zipReportFolder(context, context.workFolder + CString("\\"), archive);
  log(context, zipped ? "Save ... OK\r\n" : "Save ... FAIL\r\n");
  if (zipped) {
    // The user is told where the files went: Explorer may not show them (not under Wine).
    if (context.appendLog) {
      // The archive last: the log shows its end.
      context.appendLog(CString("Files in ") + context.workFolder + CString("\r\nSaved as ") + archive +
                        CString("\r\n"));
    }
    // The switch makes Explorer open the archive's folder with the archive selected.
    if (context.shellExecute) context.shellExecute(CString("open"), CString("explorer"), CString("/select,") + archive);
  } else {
    // The files already written stay in the work folder.
    errorFlag = 1;
  }
  return zipped;
}

}  // namespace main::qm8_report
