/*
 * Builds the report's script as UTF-16 text in memory and writes it to a file as little-endian
 * bytes. dataFileText drives a Writer, which adds indents, quotes, commas and line ends, and every
 * key and value goes through escapeScriptText on the way. The caller first uses openDataFile,
 * which writes the byte-order mark, and then passes the same file to writeDataFile. The Writer
 * does not look ahead: its callers say which member is the last one of an object and so gets no
 * comma.
 */
#include "main/qm8_report/ReportDataFile.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace main::qm8_report {

namespace os = quillora::os;

namespace {

using Text = os::Utf16String;

// Each byte becomes one UTF-16 unit, so the text must be ASCII. The cast to unsigned char keeps a
// byte above 0x7F from being sign-extended.
void append(Text& out, const char* ascii) {
  for (; *ascii; ++ascii) out += static_cast<os::Utf16Char>(static_cast<unsigned char>(*ascii));
}

void appendHex4(Text& out, uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  append(out, "\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<os::Utf16Char>(kDigits[(value >> shift) & 0xF]);
}

// The two halves of a surrogate pair, which stands for one character beyond U+FFFF.
bool isHigh(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes one member line after another, each indented by its depth in tabs.
class Writer {
 public:
  void line(const char* ascii) {
    append(text_, ascii);
    append(text_, "\r\n");
  }
  void objectStart(int depth, const Text& name) {
    indent(depth);
    quoted(name);
    append(text_, ":{\r\n");
  }
  void objectStart(int depth, const char* name) { objectStart(depth, ascii(name)); }
  void objectEnd(int depth, bool last) {
    indent(depth);
    append(text_, last ? "}\r\n" : "},\r\n");
  }
  // The key loses every "=": the sensor's keys come with it ("sensor_gain=").
  void value(int depth, const Text& key, const Text& value, bool last) {
    Text bare;
    for (os::Utf16Char c : key) {
      if (c != '=') bare += c;
    }
    indent(depth);
    quoted(bare);
    text_ += ':';
    quoted(value);
    append(text_, last ? "\r\n" : ",\r\n");
  }
  void value(int depth, const char* key, const CString& v, bool last) { value(depth, ascii(key), v.str(), last); }
  // lastIsLast tells whether the list closes its object. If it does, its last pair gets no comma;
  // if other members follow, every pair gets one. An empty list writes nothing.
  void pairs(int depth, const std::vector<_PairRSP>& list, bool lastIsLast) {
    for (size_t i = 0; i < list.size(); ++i) {
      value(depth, list[i].key.str(), list[i].value.str(), lastIsLast && i + 1 == list.size());
    }
  }
  void emptyValues(int depth, const char* const* keys, size_t count, bool lastIsLast) {
    for (size_t i = 0; i < count; ++i) value(depth, ascii(keys[i]), Text(), lastIsLast && i + 1 == count);
  }
  // Ends with a comma, so another member has to follow.
  void versionInfo(int depth, const CString& nv, const CString& version, const CString& model,
                   const CString& datetime) {
    objectStart(depth, "version_info");
    value(depth + 1, "nv", nv, false);
    value(depth + 1, "version", version, false);
    value(depth + 1, "model", model, false);
    value(depth + 1, "datetime", datetime, true);
    objectEnd(depth, false);
  }
  // Moves the text out, so it is the last call on a Writer.
  Text take() { return std::move(text_); }

 private:
  static Text ascii(const char* text) {
    Text out;
    append(out, text);
    return out;
  }
  void indent(int depth) { text_.append(static_cast<size_t>(depth), os::Utf16Char('\t')); }
  // The one place where keys, names and values get their quotes, so none can skip the escaping.
  void quoted(const Text& text) {
    text_ += '"';
    text_ += escapeScriptText(text);
    text_ += '"';
  }
  Text text_;
};

// The keys of an absent camera, as the sensor names them.
const char* const kAbsentFactoryKeys[] = {"sensor_gain=",          "ambient_light=",          "f31=",
                                          "admin_detection_line=", "admin_detection_center=", "admin_detection_barrel=",
                                          "admin_setting_time=",   "admin_serial=",           "detection_line=",
                                          "detection_threshold=",  "detection_range=",        "detection_coef1=",
                                          "detection_coef2=",      "detection_coef3="};
// Each of these keys is in the factory list as well. The "=" at the end is dropped by
// Writer::value.
const char* const kAbsentSettingKeys[] = {
    "sensor_gain=",     "ambient_light=",   "detection_line=",  "detection_threshold=",
    "detection_range=", "detection_coef1=", "detection_coef2=", "detection_coef3="};

// cm1, cm2 for the cameras, cm1-1, cm2-1 for their sub-cameras.
Text unitName(size_t position) {
  // Positions 0 to 3 give cm1, cm2, cm1-1 and cm2-1. For 3, the remainder 1 gives "cm2" and the
  // quotient 1 gives "-1". Only these four positions have names of their own.
  Text name;
  append(name, "cm");
  name += static_cast<os::Utf16Char>('0' + position % 2 + 1);
  if (position == 2 || position == 3) {
    name += '-';
    name += static_cast<os::Utf16Char>('0' + position / 2);
  }
  return name;
}

// The factory pairs get an object of their own, while the settings stand directly in the unit,
// before detection and threshold.
void writeUnit(Writer& w, size_t position, const _CMSensorDataGroup& unit) {
  w.objectStart(0, unitName(position));
  w.versionInfo(1, unit.nv, unit.version, unit.model, unit.datetime);
  w.objectStart(1, "factory");
  // For an absent unit the fixed keys are written with empty values, and its own lists are not
  // read.
  if (unit.absent) {
    w.emptyValues(2, kAbsentFactoryKeys, std::size(kAbsentFactoryKeys), true);
  } else {
    w.pairs(2, unit.factory, true);
  }
  w.objectEnd(1, false);
  if (unit.absent) {
    w.emptyValues(1, kAbsentSettingKeys, std::size(kAbsentSettingKeys), false);
  } else {
    w.pairs(1, unit.settings, false);
  }
  w.value(1, "detection", unit.detection, false);
  w.value(1, "threshold", unit.threshold, true);
  // The comma is right even for the last unit, because the main version_info follows.
  w.objectEnd(0, false);
}

}  // namespace

os::Utf16String escapeScriptText(os::Utf16View text) {
  Text out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast to 16 bits keeps the range checks below valid whatever the sign or width of the
    // character type.
    const uint32_t c = static_cast<uint16_t>(text[i]);
    switch (c) {
      case '"':
        append(out, "\\\"");
        // Goes on with the next character, past the checks behind the switch.
        continue;
      case '\\':
        append(out, "\\\\");
        continue;
      case '\b':
        append(out, "\\b");
        continue;
      case '\f':
        append(out, "\\f");
        continue;
      case '\n':
        append(out, "\\n");
        continue;
      case '\r':
        append(out, "\\r");
        continue;
      case '\t':
        append(out, "\\t");
        continue;
      default:
        break;
    }
    // Control characters that have a short form were handled above, so only the others get here.
    if (c < 0x20 || c == '<' || c == 0x2028 || c == 0x2029) {
      appendHex4(out, c);
    } else if (isHigh(c) && i + 1 < text.size() && isLow(static_cast<uint16_t>(text[i + 1]))) {
      out += text[i];
      // Takes the low half along, so the loop does not meet it again as an unpaired one.
      out += text[++i];
    } else if (isHigh(c) || isLow(c)) {
      appendHex4(out, c);
    } else {
      out += text[i];
    }
  }
  return out;
}

os::Utf16String dataFileText(const _CMSensorData& data) {
  Writer w;
  w.line("/*");
  w.line("\tQuillora 3 touch sensor report data");
  w.line("\tWritten by Quillora 3 for the report viewer");
  w.line("*/");
  w.line("");
  w.line("var qm8data = {");
  for (size_t p = 0; p < data.units.size(); ++p) {
    // An empty place is skipped but still counts: with the first unit missing, the second is still
    // cm2.
    if (data.units[p]) writeUnit(w, p, *data.units[p]);
  }
  w.versionInfo(0, data.nv, data.version, data.model, data.datetime);
  w.objectStart(0, "factory");
  w.pairs(1, data.factory, true);
  w.objectEnd(0, false);
  w.pairs(0, data.settings, false);
  w.objectStart(0, "host");
  w.pairs(1, data.host, true);
  w.objectEnd(0, false);
  w.objectStart(0, "rse");
  // The notes are keyed by their index, "0", "1" and so on, in the order of the list.
  for (size_t i = 0; i < data.notes.size(); ++i) {
    Text key;
    for (char c : std::to_string(i)) key += static_cast<os::Utf16Char>(c);
    w.value(1, key, data.notes[i].str(), i + 1 == data.notes.size());
  }
  // The last member of the whole object, hence no comma.
  w.objectEnd(0, true);
  w.line("};");
  // The call must stand after the assignment, since the script runs from top to bottom.
  w.line("qm8_start();");
  return w.take();
}

bool openDataFile(os::FileSystem& files, const CString& path, std::unique_ptr<os::File>& file) {
  Text target = path.str();
  // The search starts at the second character, so a leading dot does not count, but a dot in a
  // folder name does. "D\Qm8" becomes "D\Qm8.dat".
  if (target.size() < 2 || target.find('.', 1) == Text::npos) append(target, ".dat");
  if (files.open(target, os::FileSystem::OpenMode::create, file)) return false;
  const uint8_t mark[] = {0xFF, 0xFE};
  if (file->write(mark, sizeof mark)) {
    // On failure the caller is left without a file to write to.
    file.reset();
    return false;
  }
  return true;
}

bool writeDataFile(const _CMSensorData& data, os::File& file) {
  const Text text = dataFileText(data);
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (os::Utf16Char c : text) {
    // Splitting by hand puts the low byte first on every machine: "A" (0x0041) becomes 41 00,
    // which matches the mark FF FE.
    const uint16_t unit = static_cast<uint16_t>(c);
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  // The data counts as written only when the flush succeeds too.
  return bytes.empty() || (file.write(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0 && file.flush() == 0);
}

}  // namespace main::qm8_report
