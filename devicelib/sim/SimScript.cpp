/*
 * Reads a line-based script into a SimScript and builds the binary packets a simulated sensor
 * sends. ParseSimScript hands each line to ParseLine, which takes it apart with LineReader and
 * stores what it says or tells why it is wrong. Messages, touches, gestures and picture data
 * become packets while parsing; an answer rule keeps its text, which SimAnswerPacket wraps once a
 * packet id is given. Packets hold 16-bit words low byte first, use bytes 2 and 3 for the tick,
 * and end with a CRC over all before it, which SimSetTick renews when it changes the tick.
 */
#include "devicelib/sim/SimScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qm8_hid_library {

namespace {

// Reads words and quoted texts ("..." with \" and \\) off one line.
class LineReader {
 public:
  explicit LineReader(const std::string& line) : line_(line) {}

  bool AtEnd() {
    SkipSpace();
    return at_ >= line_.size();
  }
  bool Word(std::string& word) {
    SkipSpace();
    size_t start = at_;
    while (at_ < line_.size() && line_[at_] != ' ' && line_[at_] != '\t') ++at_;
    word = line_.substr(start, at_ - start);
    // A word that starts with a quote is refused, so a text standing where a keyword or number
    // belongs is noticed.
    return !word.empty() && word[0] != '"';
  }
  bool Quoted(std::string& text) {
    SkipSpace();
    if (at_ >= line_.size() || line_[at_] != '"') return false;
    text.clear();
    for (++at_; at_ < line_.size(); ++at_) {
      char c = line_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // Inside the quotes a backslash must be followed by a quote or another backslash; anything
      // else, such as \n, fails the read.
      if (c == '\\') {
        if (++at_ >= line_.size()) return false;
        c = line_[at_];
        if (c != '"' && c != '\\') return false;
      }
      text += c;
    }
    return false;  // no closing quote
  }
  bool Number(uint64_t& value, uint64_t max) {
    std::string word;
    // Eighteen characters cannot overflow 64 bits: 0x with 16 hex digits just reaches the maximum,
    // and 18 decimal digits stay below it.
    if (!Word(word) || word.size() > 18) return false;
    char* end = nullptr;
    // Base 0 takes 16, 0x10 and 020 alike for sixteen. The first character must be a digit,
    // because strtoull would accept -1 and wrap it to a huge value; the test of *end refuses
    // leftovers, as in 12ab. value may have changed even when the result is false.
    value = std::strtoull(word.c_str(), &end, 0);
    return *end == '\0' && std::isdigit(static_cast<unsigned char>(word[0])) && value <= max;
  }

 private:
  void SkipSpace() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\r')) ++at_;
  }
  // A reference, so the line must outlive the reader. A read that fails may still have moved at_
  // on, so the callers give the line up and do not try another form from the same place.
  const std::string& line_;
  size_t at_ = 0;
};

// The code goes into the top four bits of a packet's first word: main gives 0x1000, cam1-1 gives
// 0xA000.
bool PartCode(const std::string& name, uint16_t& code) {
  static const struct {
    const char* name;
    uint16_t code;
  } kParts[] = {{"main", 0x1}, {"cam1", 0x2}, {"cam2", 0x4}, {"cam1-1", 0xA}, {"cam2-1", 0xC}};
  for (const auto& p : kParts)
    if (name == p.name) {
      code = p.code;
      return true;
    }
  return false;
}

bool AnswerType(const std::string& name, uint16_t& type) {
  if (name == "rsp")
    type = kSimRsp;
  else if (name == "rsc")
    type = kSimRsc;
  else if (name == "rse")
    type = kSimRse;
  else
    return false;
  return true;
}

bool HexReport(LineReader& in, std::vector<uint8_t>& report, std::string& why) {
  std::string word;
  while (!in.AtEnd()) {
    // Exactly two digits make a byte: 05 is taken, 5 and 0x05 are refused.
    if (!in.Word(word) || word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
        !std::isxdigit(static_cast<unsigned char>(word[1]))) {
      why = "a raw report is hex bytes";
      return false;
    }
    report.push_back(static_cast<uint8_t>(std::strtoul(word.c_str(), nullptr, 16)));
  }
  if (report.empty() || report.size() > 64) {
    why = "a raw report has 1 to 64 bytes";
    return false;
  }
  return true;
}

// True also for a blank line or one whose first word starts with #, which change nothing. On
// false, why is set and script is as it was, since a rule is stored only after its whole line has
// been checked.
bool ParseLine(const std::string& line, SimScript& script, std::string& why) {
  LineReader in(line);
  std::string keyword;
  if (in.AtEnd()) return true;
  if (!in.Word(keyword)) {
    why = "a rule starts with a keyword";
    return false;
  }
  if (keyword[0] == '#') return true;
  if (keyword == "on") {
    std::string command, type, part, text;
    SimAnswer answer{};
    if (!in.Quoted(command) || !in.Word(type)) {
      why = "expected: on \"command\" rsp|rsc|rse part \"answer\"";
      return false;
    }
    if (type == "ird" || type == "itd" || type == "prv") {
      // ird|itd part line offset length: one chunk, data bytes (offset + i) & 0xFF;
      // prv part height width grey: every row of a picture of one grey value.
      uint16_t code = 0;
      uint64_t a = 0, b = 0, c = 0;
      // For prv, a is the height, b the width and c the grey value; for ird and itd they are line,
      // offset and length. Height 0 is refused because a - 1 below would wrap round, and the limit
      // of 4000 keeps the row positions within int16_t, from 1999 down to -2000.
      if (command.size() > kSimTextMax || !in.Word(part) || !PartCode(part, code) || !in.Number(a, 0xFFFF) ||
          !in.Number(b, type == "prv" ? 4000 : 0xFFFF) || !in.Number(c, type == "prv" ? 255 : 4000) || !in.AtEnd() ||
          (type == "prv" && (a == 0 || a > 4000))) {
        why = type == "prv" ? "expected: on \"command\" prv part height width grey"
                            : "expected: on \"command\" ird|itd part line offset length";
        return false;
      }
      auto rule = std::find_if(script.rules.begin(), script.rules.end(),
                               [&](const SimRule& r) { return r.command == command; });
      // There is one rule per command: a further line with the same command adds to the rule
      // already there, in script order. push_back can move the vector's storage, so the iterator
      // is taken again after it.
      if (rule == script.rules.end()) {
        script.rules.push_back(SimRule{command, {}, {}});
        rule = script.rules.end() - 1;
      }
      if (type == "prv") {
        // Row positions count from the middle row: (height - 1) / 2 at the top, down.
        const int32_t top = static_cast<int32_t>((a - 1) / 2);
        // Height 4 gives top 1 and the rows 1, 0, -1, -2; height 5 gives 2 down to -2. Each row
        // becomes a packet of its own.
        for (int32_t row = top; row > top - static_cast<int32_t>(a); --row) {
          SimTimedReport sent{};
          sent.longPacket = true;
          sent.packet =
              SimPictureRowHead(code, static_cast<uint16_t>(b), static_cast<uint16_t>(a), static_cast<int16_t>(row));
          sent.data.assign(b, static_cast<uint8_t>(c));
          rule->data.push_back(std::move(sent));
        }
      } else {
        SimTimedReport sent{};
        sent.longPacket = true;
        sent.packet = SimLineHead(code, static_cast<uint16_t>(c), static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                                  type == "itd");
        // Offset 254 and length 4 give the bytes FE FF 00 01.
        for (uint64_t i = 0; i < c; ++i) sent.data.push_back(static_cast<uint8_t>((b + i) & 0xFF));
        rule->data.push_back(std::move(sent));
      }
      return true;
    }
    if (!AnswerType(type, answer.type) || !in.Word(part) || !PartCode(part, answer.partCode) || !in.Quoted(text) ||
        !in.AtEnd()) {
      why = "expected: on \"command\" rsp|rsc|rse part \"answer\"";
      return false;
    }
    if (command.size() > kSimTextMax || text.size() > kSimTextMax) {
      why = "texts have at most 499 bytes";
      return false;
    }
    answer.text = text;
    auto rule =
        std::find_if(script.rules.begin(), script.rules.end(), [&](const SimRule& r) { return r.command == command; });
    if (rule == script.rules.end()) {
      script.rules.push_back(SimRule{command, {}, {}});
      rule = script.rules.end() - 1;
    }
    rule->answers.push_back(answer);
    return true;
  }
  if (keyword == "at" || keyword == "raw") {
    SimTimedReport timed{};
    // A line that starts with raw carries no time: it skips the number, goes straight to the raw
    // branch and keeps the time a new SimTimedReport has.
    std::string kind = keyword;
    if (keyword == "at" && (!in.Number(timed.atMs, 86400000) || !in.Word(kind))) {
      why = "expected: at ms msg|tpt|raw ...";
      return false;
    }
    if (kind == "raw") {
      if (!HexReport(in, timed.report, why)) return false;
    } else if (kind == "msg") {
      std::string part, tag, text;
      uint16_t code = 0;
      // A tag may be shorter than four bytes; SimMessagePacket fills the field up with zeros.
      if (!in.Word(part) || !PartCode(part, code) || !in.Word(tag) || tag.size() > 4 || !in.Quoted(text) ||
          !in.AtEnd()) {
        why = "expected: at ms msg part TAG \"text\"";
        return false;
      }
      if (text.size() > kSimTextMax) {
        why = "texts have at most 499 bytes";
        return false;
      }
      timed.packet = SimMessagePacket(code, tag, text);
    } else if (kind == "tpt") {
      uint64_t guess = 0;
      std::vector<SimTouchPoint> points;
      if (!in.Number(guess, 0xFFFF)) {
        why = "expected: at ms tpt guess x,y,width,height,status ...";
        return false;
      }
      std::string word;
      while (!in.AtEnd()) {
        unsigned v[5];
        char tail = 0;
        // Five numbers and nothing after them: %c catches a leftover character, so 1,2,3,4,5x
        // counts 6 and 1,2,3,4 counts 4, both refused. The limit is tested before the casts below,
        // which would cut larger values to 16 bits without notice. A line with no points at all is
        // accepted.
        if (!in.Word(word) ||
            std::sscanf(word.c_str(), "%u,%u,%u,%u,%u%c", &v[0], &v[1], &v[2], &v[3], &v[4], &tail) != 5 ||
            *std::max_element(v, v + 5) > 0xFFFF) {
          why = "expected: at ms tpt guess x,y,width,height,status ...";
          return false;
        }
        points.push_back(SimTouchPoint{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]),
                                       static_cast<uint16_t>(v[2]), static_cast<uint16_t>(v[3]),
                                       static_cast<uint16_t>(v[4])});
      }
      if (points.size() > kSimTouchPointsMax) {
        why = "at most 50 touch points";
        return false;
      }
      timed.packet = SimTouchPacket(static_cast<uint16_t>(guess), points);
    } else if (kind == "ird" || kind == "itd" || kind == "prv") {
      // ird part line offset length: data bytes (offset + i) & 0xFF;
      // prv part height row width grey: a row of one grey value.
      std::string part, rowText;
      uint16_t code = 0;
      uint64_t a = 0, b = 0, c = 0, grey = 0;
      long row = 0;
      char* end = nullptr;
      bool ok = in.Word(part) && PartCode(part, code) && in.Number(a, 0xFFFF);
      if (ok && kind == "prv") {
        // Here prv is a single row, unlike the whole picture of an on rule. Its position may be
        // negative, which Number refuses, so it is read as a word and converted by strtol in base
        // 10.
        ok = in.Word(rowText) && (row = std::strtol(rowText.c_str(), &end, 10), *end == '\0') && row >= -32768 &&
             row <= 32767 && in.Number(c, 4000) && in.Number(grey, 255) && in.AtEnd();
      } else if (ok) {
        ok = in.Number(b, 0xFFFF) && in.Number(c, 4000) && in.AtEnd();
      }
      if (!ok) {
        why = kind != "prv" ? "expected: at ms " + kind + " part line offset length"
                            : "expected: at ms prv part height row width grey";
        return false;
      }
      timed.longPacket = true;
      if (kind != "prv") {
        timed.packet = SimLineHead(code, static_cast<uint16_t>(c), static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                                   kind == "itd");
        for (uint64_t i = 0; i < c; ++i) timed.data.push_back(static_cast<uint8_t>((b + i) & 0xFF));
      } else {
        timed.packet = SimPictureRowHead(code, static_cast<uint16_t>(c), static_cast<uint16_t>(a), static_cast<int16_t>(row));
        timed.data.assign(c, static_cast<uint8_t>(grey));
      }
    } else if (kind == "gst") {
      // gst group type mask x y width height zoom "message"
      uint64_t v[7];
      std::string zoomText, message;
      bool ok = true;
      // After the first number that fails, ok stops further reads and also the range checks below,
      // so no value left unset is looked at.
      for (uint64_t& value : v) ok = ok && in.Number(value, 0xFFFF);
      char* end = nullptr;
      SimGesture g{};
      ok = ok && v[0] <= 255 && v[1] <= 255 && in.Word(zoomText) &&
           (g.zoom = std::strtof(zoomText.c_str(), &end), *end == '\0') && in.Quoted(message) && in.AtEnd() &&
           message.size() <= 241;
      if (!ok) {
        why = "expected: at ms gst group type mask x y width height zoom \"message\"";
        return false;
      }
      g.groupId = static_cast<uint8_t>(v[0]);
      g.type = static_cast<uint8_t>(v[1]);
      g.feasibleGestureMask = static_cast<uint16_t>(v[2]);
      g.x = static_cast<uint16_t>(v[3]);
      g.y = static_cast<uint16_t>(v[4]);
      g.width = static_cast<uint16_t>(v[5]);
      g.height = static_cast<uint16_t>(v[6]);
      g.message = message;
      timed.packet = SimGesturePacket(g);
    } else {
      why = "expected msg, tpt, gst, ird, itd, prv or raw after the time";
      return false;
    }
    // The list stays sorted by time, and upper_bound puts a new report behind those with the same
    // time. With 100, 200 and 300 present, a second 200 goes between 200 and 300, so equal times
    // keep the order of the script.
    auto at = std::upper_bound(script.timed.begin(), script.timed.end(), timed.atMs,
                               [](uint64_t ms, const SimTimedReport& t) { return ms < t.atMs; });
    script.timed.insert(at, timed);
    return true;
  }
  std::string word;
  uint64_t value = 0;
  if (keyword == "stream") {
    SimStream stream{};
    if (!in.Word(word) || word != "every" || !in.Number(stream.everyMs, 86400000) || stream.everyMs == 0 ||
        !in.Word(word)) {
      why = "expected: stream every ms tpt|msg ...";
      return false;
    }
    if (word != "tpt" && word != "msg") {
      why = "expected: stream every ms tpt|msg ...";
      return false;
    }
    // The same forms as the timed rules, so they are read by them.
    SimScript once;
    // For stream every 50 msg main TAG "hi", the search starts behind every, rest becomes msg main
    // TAG "hi", and the call below reads it as a timed rule at 0.
    std::string rest = line.substr(line.find(word, line.find("every") + 5));
    if (!ParseLine("at 0 " + rest, once, why)) return false;
    stream.maskBit = word == "tpt" ? 0x20 : 0x01;
    // A timed line read with success has put exactly one entry into once, so index 0 exists. Only
    // its packet is taken; the time 0 is dropped with once.
    stream.packet = once.timed[0].packet;
    script.streams.push_back(stream);
    return true;
  }
  if (keyword == "unplug" || keyword == "replug") {
    // unplug at ms | replug after ms | unplug on request | replug on request
    const bool unplug = keyword == "unplug";
    const char* timed = unplug ? "at" : "after";
    const bool read = in.Word(word);
    // Both forms may stand in one script; RunClock and ReplugIfDue then go by the request and
    // ignore the time.
    if (read && word == "on" && in.Word(word) && word == "request" && in.AtEnd()) {
      (unplug ? script.unplugOnRequest : script.replugOnRequest) = true;
      return true;
    }
    if (!read || word != timed || !in.Number(value, 86400000) || !in.AtEnd()) {
      why = "expected: " + keyword + " " + timed + " ms, or " + keyword + " on request";
      return false;
    }
    (unplug ? script.unplugAtMs : script.replugAfterMs) = static_cast<int64_t>(value);
    return true;
  }
  if (keyword == "stall") {
    if (!in.Word(word) || word != "writes" || !in.AtEnd()) {
      why = "expected: stall writes";
      return false;
    }
    script.stallWrites = true;
    return true;
  }
  if (keyword == "fail") {
    // Error 0 is refused because SimHidPort takes 0 to mean that reads or writes do not fail.
    if (!in.Word(word) || (word != "writes" && word != "reads") || !in.Number(value, 0xFFFFFFFFu) || value == 0 ||
        !in.AtEnd()) {
      why = "expected: fail writes|reads error";
      return false;
    }
    (word == "writes" ? script.failWrites : script.failReads) = static_cast<uint32_t>(value);
    return true;
  }
  // SimQueryAnswer sends the model in two places: as the answer to type 0x105 and as the last
  // number of the version answer.
  if (keyword == "firmware_kind" || keyword == "model") {
    if (!in.Number(value, 0xFFFF) || !in.AtEnd()) {
      why = "expected: " + keyword + " number";
      return false;
    }
    (keyword == "model" ? script.model : script.firmwareKind) = static_cast<uint16_t>(value);
    return true;
  }
  if (keyword == "version") {
    uint64_t nv = 0, minor = 0, major = 0;
    std::string date, time;
    // The limits of 11 and 8 bytes are the widths of the two text fields in SimQueryAnswer, which
    // would drop what goes beyond them.
    if (!in.Number(nv, 0xFFFF) || !in.Number(minor, 0xFFFF) || !in.Number(major, 0xFFFF) || !in.Quoted(date) ||
        date.size() > 11 || !in.Quoted(time) || time.size() > 8 || !in.AtEnd()) {
      why = "expected: version nv minor major \"date\" \"time\"";
      return false;
    }
    script.nvVersion = static_cast<uint16_t>(nv);
    script.minor = static_cast<uint16_t>(minor);
    script.major = static_cast<uint16_t>(major);
    script.date = date;
    script.time = time;
    return true;
  }
  if (keyword == "stamp_ticks") {
    if (!in.AtEnd()) {
      why = "expected: stamp_ticks";
      return false;
    }
    script.stampTicks = true;
    return true;
  }
  if (keyword == "monitor") {
    SimMonitor monitor{};
    char tail = 0;
    // The four edges form one word without spaces, such as -1920,0,0,1080. Negative edges are
    // accepted as long as right exceeds left and bottom exceeds top; %c again refuses leftovers.
    if (!in.Word(word) || std::sscanf(word.c_str(), "%d,%d,%d,%d%c", &monitor.left, &monitor.top, &monitor.right,
                                      &monitor.bottom, &tail) != 4 ||
        monitor.right <= monitor.left || monitor.bottom <= monitor.top) {
      why = "expected: monitor left,top,right,bottom [primary]";
      return false;
    }
    if (!in.AtEnd()) {
      if (!in.Word(word) || word != "primary" || !in.AtEnd()) {
        why = "expected: monitor left,top,right,bottom [primary]";
        return false;
      }
      monitor.primary = true;
    }
    script.monitors.push_back(monitor);
    return true;
  }
  if (keyword == "feature10") {
    if (!in.Number(value, 255) || !in.AtEnd()) {
      why = "expected: feature10 byte";
      return false;
    }
    // AddDevice copies this byte into the device, where GetFeature reads it.
    script.feature10 = static_cast<uint8_t>(value);
    return true;
  }
  // An unknown keyword fails the whole script, so a misspelt rule does not go unnoticed.
  why = "unknown rule \"" + keyword + "\"";
  return false;
}

}  // namespace

bool ParseSimScript(const std::string& text, SimScript& script, std::string& error) {
  SimScript read;
  std::istringstream lines(text);
  std::string line, why;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!ParseLine(line, read, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  script = read;
  return true;
}

bool LoadSimScript(const std::string& file, SimScript& script, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  std::ostringstream text;
  // For an empty file this inserts nothing and puts text into a failed state, but str() still
  // gives an empty string, which parses as a script without rules.
  text << in.rdbuf();
  return ParseSimScript(text.str(), script, error);
}

// CRC-16/X-25 bit by bit (the codec uses a table; the two check each other).
uint16_t SimCrc(const uint8_t* bytes, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    // Bytes go in low bit first: each is mixed into the low end and crc shifts right, which is why
    // the polynomial stands in reversed bit order. For length 0 the start value and the last XOR
    // cancel out and the result is 0.
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
  }
  return static_cast<uint16_t>(crc ^ 0xFFFF);
}

namespace {
// Low byte first: 0x1300 becomes 00 13.
void Put16(std::vector<uint8_t>& p, uint16_t v) {
  p.push_back(static_cast<uint8_t>(v & 0xFF));
  p.push_back(static_cast<uint8_t>(v >> 8));
}
// Has to be the last step of a builder, since it covers just what is in p by then.
void AppendCrc(std::vector<uint8_t>& p) { Put16(p, SimCrc(p.data(), p.size())); }
}  // namespace

std::vector<uint8_t> SimAnswerPacket(const SimAnswer& answer, uint8_t packetId) {
  std::vector<uint8_t> p;
  // The part code takes the top four bits, so type has to stay within the lower twelve. The packet
  // is 10 bytes longer than its text: an answer of two letters makes 12 bytes.
  Put16(p, static_cast<uint16_t>(answer.partCode << 12 | answer.type));
  Put16(p, 0);  // tick
  p.push_back(0);
  p.push_back(packetId);
  Put16(p, static_cast<uint16_t>(answer.text.size()));
  p.insert(p.end(), answer.text.begin(), answer.text.end());
  AppendCrc(p);
  return p;
}

std::vector<uint8_t> SimMessagePacket(uint16_t partCode, const std::string& tag, const std::string& text) {
  std::vector<uint8_t> p;
  Put16(p, static_cast<uint16_t>(partCode << 12 | 0x006));
  Put16(p, 0);
  // The tag field is four bytes wide whatever the tag: ABC becomes 41 42 43 00.
  for (size_t i = 0; i < 4; ++i) p.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0);
  Put16(p, static_cast<uint16_t>(text.size()));
  p.insert(p.end(), text.begin(), text.end());
  AppendCrc(p);
  return p;
}

std::vector<uint8_t> SimTouchPacket(uint16_t guessObjects, const std::vector<SimTouchPoint>& points) {
  std::vector<uint8_t> p;
  // The top four bits hold 1, the code PartCode gives for main. With 10 bytes around the points
  // and 10 for each, 50 points make 510 bytes.
  Put16(p, 0x1300);
  Put16(p, 0);
  Put16(p, static_cast<uint16_t>(points.size()));
  Put16(p, guessObjects);
  for (const SimTouchPoint& t : points)
    for (uint16_t v : {t.x, t.y, t.width, t.height, t.status}) Put16(p, v);
  AppendCrc(p);
  return p;
}

std::vector<uint8_t> SimGesturePacket(const SimGesture& g) {
  std::vector<uint8_t> p;
  Put16(p, 0x1301);
  Put16(p, 0);
  p.push_back(g.groupId);
  p.push_back(g.type);
  for (uint16_t v : {g.feasibleGestureMask, g.x, g.y, g.width, g.height}) Put16(p, v);
  Put16(p, 0);  // four bytes not used
  Put16(p, 0);
  uint8_t zoom[4];
  // The bytes are copied as they lie in memory, which on a little-endian machine matches the low
  // byte first order of the other fields.
  std::memcpy(zoom, &g.zoom, 4);
  p.insert(p.end(), zoom, zoom + 4);
  Put16(p, static_cast<uint16_t>(g.message.size()));
  p.insert(p.end(), g.message.begin(), g.message.end());
  AppendCrc(p);
  return p;
}

// Builds the head only, 22 bytes with the CRC. ParseLine keeps the line's data beside it in
// SimTimedReport::data, so this CRC does not cover the data.
std::vector<uint8_t> SimLineHead(uint16_t partCode, uint16_t dataLength, uint16_t lineLength, uint16_t offset,
                                 bool thresholdLine) {
  std::vector<uint8_t> p;
  Put16(p, static_cast<uint16_t>(partCode << 12 | (thresholdLine ? 0x802 : 0x801)));
  Put16(p, 0);
  for (uint16_t v : {dataLength, lineLength, offset}) Put16(p, v);
  Put16(p, 0);  // no ranges
  for (int i = 0; i < 4; ++i) Put16(p, 0);  // the object range: two floats 0
  AppendCrc(p);
  return p;
}

std::vector<uint8_t> SimPictureRowHead(uint16_t partCode, uint16_t width, uint16_t height, int16_t row) {
  std::vector<uint8_t> p;
  Put16(p, static_cast<uint16_t>(partCode << 12 | 0x805));
  Put16(p, 0);
  Put16(p, width);
  Put16(p, height);
  // The cast keeps the bits of a negative row: -2 is 0xFFFE and is sent as FE FF.
  Put16(p, static_cast<uint16_t>(row));
  AppendCrc(p);
  return p;
}

void SimSetTick(std::vector<uint8_t>& packet, uint16_t tick) {
  // First word, tick and CRC alone take 6 bytes; anything shorter is left as it is.
  if (packet.size() < 6) return;
  packet[2] = static_cast<uint8_t>(tick & 0xFF);
  packet[3] = static_cast<uint8_t>(tick >> 8);
  // The old CRC has to go first, or the new one would be computed over it too, so the packet must
  // end with a CRC. In an answer to query 0x104 or 0x105 a new tick would overwrite the answer,
  // which sits in the same two bytes.
  packet.resize(packet.size() - 2);
  AppendCrc(packet);
}

std::vector<uint8_t> SimQueryAnswer(const SimScript& script, uint16_t type, uint16_t partCode) {
  std::vector<uint8_t> p;
  const uint16_t word = static_cast<uint16_t>(partCode << 12 | type);
  if (type == 0x104 || type == 0x105) {
    Put16(p, word);
    Put16(p, type == 0x104 ? script.firmwareKind : script.model);  // the answer rides in the tick
    Put16(p, 0);
  } else if (type == 0x000) {
    Put16(p, word);
    Put16(p, 0);
    for (uint16_t v : {script.nvVersion, script.minor, script.major, script.model}) Put16(p, v);
    // Both texts fill their fields without a terminator, as the firmware sends them.
    for (size_t i = 0; i < 11; ++i) p.push_back(i < script.date.size() ? static_cast<uint8_t>(script.date[i]) : 0);
    for (size_t i = 0; i < 8; ++i) p.push_back(i < script.time.size() ? static_cast<uint8_t>(script.time[i]) : 0);
  } else {
    // Another type gives an empty vector, without even a CRC, so a caller has to test for it
    // before using the result as a packet.
    return p;
  }
  AppendCrc(p);
  return p;
}

}  // namespace qm8_hid_library
