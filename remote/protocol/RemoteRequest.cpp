#include "remote/protocol/RemoteRequest.h"

#include <limits>

namespace quillora::remote {

namespace {

struct PenName {
  const char* name;
  int32_t code;
  bool inReplies;
};

constexpr PenName kPens[] = {
    {"Eraser", 0, false},       {"Indicator", 7, true},    {"NoAction", 8, true},
    {"Normal", 9, false},       {"Chalk", 10, true},       {"Marker", 11, true},
    {"Highlighter", 12, true},  {"Crayon", 13, true},      {"Airbrush", 14, true},
    {"WritingBrush", 15, true}, {"Outline pen", 16, true}, {"Watercolor brush", 17, true},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// From the opening quote at text[i]: the index past the closing one, or npos.
size_t skipString(std::string_view text, size_t i) {
  for (++i; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// From text[i], the end of one value: a string, a nested object or array, or a token.
size_t skipValue(std::string_view text, size_t i) {
  if (i >= text.size()) return std::string_view::npos;
  if (text[i] == '"') return skipString(text, i);
  if (text[i] == '{' || text[i] == '[') {
    int depth = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '"') {
        i = skipString(text, i);
        if (i == std::string_view::npos) return i;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return std::string_view::npos;
  }
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isBlank(text[i])) ++i;
  return i;
}

// The value of a hexadecimal digit, or -1.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

size_t skipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && isBlank(text[i])) ++i;
  return i;
}

// A hexadecimal text as an unsigned 32-bit number, saturated as the C library's reading
// of an unsigned long is on the board's system; digits stop at the first other character.
uint32_t readHex(std::string_view text) {
  size_t i = skipBlanks(text, 0);
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = digitValue(text[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

// A number with its base told by its start (0x hexadecimal, a leading 0 octal), with an
// optional sign, clamped to 32 bits; anything else reads as 0 from where it stops.
int32_t readNumberWithBase(std::string_view text) {
  size_t i = skipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '0') {
    base = 8;
    if (i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
  }
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = digitValue(text[i]);
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
    if (value > int64_t{1} << 32) break;  // far past either end: the clamp below decides
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool memberIs(std::string_view object, std::string_view name, std::string_view expected) {
  const std::optional<JsonValue> value = findJsonMember(object, name);
  return value && value->text == expected;
}

}  // namespace

std::optional<JsonValue> findJsonMember(std::string_view object, std::string_view name) {
  size_t i = skipBlanks(object, 0);
  if (i >= object.size() || object[i] != '{') return std::nullopt;
  ++i;
  for (;;) {
    i = skipBlanks(object, i);
    if (i >= object.size() || object[i] != '"') return std::nullopt;
    const size_t nameEnd = skipString(object, i);
    if (nameEnd == std::string_view::npos) return std::nullopt;
    const std::string_view memberName = object.substr(i + 1, nameEnd - i - 2);
    i = skipBlanks(object, nameEnd);
    if (i >= object.size() || object[i] != ':') return std::nullopt;
    i = skipBlanks(object, i + 1);
    const size_t valueEnd = skipValue(object, i);
    if (valueEnd == std::string_view::npos) return std::nullopt;
    if (memberName == name) {
      JsonValue value;
      value.quoted = object[i] == '"';
      value.text = value.quoted ? object.substr(i + 1, valueEnd - i - 2) : object.substr(i, valueEnd - i);
      return value;
    }
    i = skipBlanks(object, valueEnd);
    if (i >= object.size() || object[i] != ',') return std::nullopt;
    ++i;
  }
}

int32_t penCodeForName(std::string_view name) {
  for (const PenName& pen : kPens) {
    if (name == pen.name) return pen.code;
  }
  return -1;
}

const char* penNameForReply(int32_t code) {
  for (const PenName& pen : kPens) {
    if (pen.code == code) return pen.inReplies ? pen.name : nullptr;
  }
  return nullptr;
}

std::optional<RemoteAction> readRemoteRequest(std::string_view text) {
  // One whole object, nothing after it.
  const size_t start = skipBlanks(text, 0);
  if (start >= text.size() || text[start] != '{') return std::nullopt;
  const size_t end = skipValue(text, start);
  if (end == std::string_view::npos || skipBlanks(text, end) != text.size()) return std::nullopt;
  if (!memberIs(text, "type", "request")) return std::nullopt;
  const std::optional<JsonValue> cmd = findJsonMember(text, "cmd");
  if (!cmd) return std::nullopt;
  struct Plain {
    const char* cmd;
    int32_t code;
  };
  static constexpr Plain kPlain[] = {{"getPenInfo", kRemoteGetPen}, {"getBackup", kRemoteGetBackup},
                                     {"undo", kRemoteUndo},         {"redo", kRemoteRedo},
                                     {"exitNote", kRemoteExitNote}, {"toggleNote", kRemoteToggleNote}};
  for (const Plain& plain : kPlain) {
    if (cmd->text == plain.cmd) {
      RemoteAction action;
      action.code = plain.code;
      return action;
    }
  }
  if (cmd->text != "setPenInfo") return std::nullopt;
  const std::optional<JsonValue> data = findJsonMember(text, "data");
  // Only an object with members says anything: "", {} and other values are ignored.
  if (!data || data->quoted || data->text.empty() || data->text.front() != '{') return std::nullopt;
  const std::string_view inner = data->text.substr(1);
  if (skipBlanks(inner, 0) < inner.size() && inner[skipBlanks(inner, 0)] == '}') return std::nullopt;
  RemoteAction action;
  if (memberIs(data->text, "AllClear", "Y")) {
    action.code = kRemoteClearAll;
    return action;
  }
  action.code = kRemoteSetPen;
  if (const std::optional<JsonValue> pen = findJsonMember(data->text, "type")) action.pen = penCodeForName(pen->text);
  if (const std::optional<JsonValue> colour = findJsonMember(data->text, "colorRGB")) {
    if (!colour->text.empty()) action.colour = readHex(colour->text) | 0xFF000000u;
  }
  if (const std::optional<JsonValue> level = findJsonMember(data->text, "ClearLevel")) {
    // A number only: a quoted level reads from its quote, as 0.
    if (!level->quoted) action.clearLevel = readNumberWithBase(level->text);
  }
  return action;
}

}  // namespace quillora::remote
