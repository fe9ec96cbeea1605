// The report's data file: the collected data as a script that the report viewer runs
// ("var qm8data = {...};" then "qm8_start();"), in UTF-16 little-endian with a byte-order
// mark and CR LF line ends. Every key and value is outside input (sensor replies, monitor
// texts, notes), so each is escaped as a string of the script when it is written.
#pragma once

#include <memory>

#include "main/qm8_report/SensorData.h"
#include "os/FileSystem.h"

namespace main::qm8_report {

// text as the body of a double-quoted script string that also reads as JSON: "\" and
// '"' behind a backslash, control characters as \b \f \n \r \t or \u00XX, "<" as \u003c
// (no "</script>" ends the viewer's script), the line separators U+2028 and U+2029 and
// unpaired surrogates as \uXXXX.
quillora::os::Utf16String escapeScriptText(quillora::os::Utf16View text);

// The file's whole text, without the byte-order mark.
quillora::os::Utf16String dataFileText(const _CMSensorData& data);

// Creates or empties the file at path (".dat" added when the path has no "." after its
// first character) and writes the byte-order mark. False when it cannot be created or
// written.
bool openDataFile(quillora::os::FileSystem& files, const CString& path, std::unique_ptr<quillora::os::File>& file);

// Writes the data's text behind the mark; false when writing fails.
bool writeDataFile(const _CMSensorData& data, quillora::os::File& file);

}  // namespace main::qm8_report
