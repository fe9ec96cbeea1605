/*
 * Plays the device's side of the wire. Output reports enter through OnOutputReport, which joins
 * their data in incoming_ until the last-fragment flag, then OnPacket checks the CRC and answers
 * queries and text commands from the script. Due gives the packets that depend on time: the
 * script's timed entries and the streams that instant mode has switched on. Both return whole
 * input reports cut by Fragment, and both expect elapsedMs on the same clock, counted from the
 * opening of the device. The class takes no lock and starts no thread of its own.
 */
#include "devicelib/sim/SimSensor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qm8_hid_library {

namespace {
// A 64-byte report less its three leading bytes: report id, fragment flag and data length.
constexpr size_t kFragmentData = 61;
// Bounds incoming_, which would otherwise grow as long as the host sends no last fragment.
constexpr size_t kPacketMax = 4096;

// Puts a backslash before quotes and backslashes, the same escapes the script's quoted texts use.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace

// The nap ends up as the shortest stream period, but at least 1 ms and at most the default 10:
// periods 20 and 50 leave 10, a period of 1 gives 1.
SimSensor::SimSensor(SimScript script, SimWireLog* log) : script_(std::move(script)), log_(log) {
  for (const SimStream& stream : script_.streams)
    napMs_ = std::min<uint32_t>(napMs_, static_cast<uint32_t>(std::max<uint64_t>(stream.everyMs, 1)));
}

// 150 bytes become three reports with 61, 61 and 28 bytes of data and flags 0, 0, 1. Unused bytes
// stay zero, and an empty packet gives no report at all.
std::vector<SimReport> SimSensor::Fragment(const std::vector<uint8_t>& packet, bool longPacket) {
  std::vector<SimReport> reports;
  for (size_t at = 0; at < packet.size(); at += kFragmentData) {
    size_t n = std::min(kFragmentData, packet.size() - at);
    SimReport r(kReportBytes, 0);
    r[0] = 1;
    r[1] = static_cast<uint8_t>((at + n == packet.size() ? 1 : 0) | (longPacket ? 0x80 : 0));
    r[2] = static_cast<uint8_t>(n);
    std::copy(packet.begin() + at, packet.begin() + at + n, r.begin() + 3);
    reports.push_back(r);
  }
  return reports;
}

std::vector<SimReport> SimSensor::Send(const std::vector<uint8_t>& packet, bool longPacket) {
  std::vector<SimReport> reports = Fragment(packet, longPacket);
  if (log_)
    for (const SimReport& r : reports) log_->Report("in", r.data(), r.size());
  return reports;
}

std::vector<SimReport> SimSensor::OnOutputReport(const uint8_t* report, size_t length, uint64_t elapsedMs) {
  std::vector<SimReport> out;
  if (log_) log_->Report("out", report, length);
  // Bytes 1 and 2 are read only if the report has them; a shorter one gets values that the check
  // below refuses.
  uint8_t flag = length >= 3 ? report[1] : 0xFF;
  uint8_t n = length >= 3 ? report[2] : 0;
  // The last condition keeps the insert below inside the caller's buffer when the stated length
  // exceeds the report. A refused report also drops the fragments gathered before it, so the next
  // one starts a new packet.
  if (length < 3 || report[0] != 1 || flag > 1 || n < 1 || n > kFragmentData || 3u + n > length) {
    if (log_) log_->Line("host bad report");
    incoming_.clear();
    return out;
  }
  if (incoming_.size() + n > kPacketMax) {
    if (log_) log_->Line("host packet too long");
    incoming_.clear();
    return out;
  }
  incoming_.insert(incoming_.end(), report + 3, report + 3 + n);
  if (flag == 1) {
    OnPacket(out, elapsedMs);
    incoming_.clear();
  }
  return out;
}

// "instant_mode=<letters>[,<time>[,<extra>]]": the letters M C V - O T G D S X name the
// mask bits 0..9; without a time the mode lasts 5000 ms.
void SimSensor::OnInstantMode(const std::string& settings, uint64_t elapsedMs) {
  // A letter's position is its mask bit, so T at position 5 gives 0x20. The dash holds the place
  // of bit 3, which no letter sets.
  static const char kLetters[] = "MCV-OTGDSX";
  uint32_t mask = 0;
  size_t comma = settings.find(',');
  for (size_t i = 0; i < std::min(comma, settings.size()); ++i) {
    // strchr also finds the terminating NUL, hence the test of *at below; unknown letters are
    // passed over.
    const char* at = std::strchr(kLetters, std::toupper(static_cast<unsigned char>(settings[i])));
    if (at && *at && *at != '-') mask |= 1u << (at - kLetters);
  }
  uint64_t time = 5000;
  // strtoull stops at the next comma, which leaves any extra value unread. Text that is no number
  // gives 0, and the next Due then ends the mode.
  if (comma != std::string::npos) time = std::strtoull(settings.c_str() + comma + 1, nullptr, 0);
  // The new mask replaces the old one, so a renewal has to name all its letters again.
  instantMask_ = mask;
  instantUntilMs_ = elapsedMs + time;
  // Restarts every stream at the present time: the first packet leaves with the next Due, and a
  // renewal shifts the rhythm.
  nextStreamMs_.assign(script_.streams.size(), elapsedMs);
  char line[64];
  std::snprintf(line, sizeof line, "sensor instant mode 0x%03x for %llu ms", mask,
                static_cast<unsigned long long>(time));
  if (log_) log_->Line(line);
}

void SimSensor::OnPacket(std::vector<SimReport>& out, uint64_t elapsedMs) {
  const std::vector<uint8_t>& p = incoming_;
  char line[96];
  // The CRC covers all but the last two bytes, which hold it low byte first. The size test comes
  // first, so that the subtraction cannot wrap.
  if (p.size() < 6 || SimCrc(p.data(), p.size() - 2) != (p[p.size() - 2] | p[p.size() - 1] << 8)) {
    if (log_) log_->Line("host bad crc");
    return;
  }
  const uint16_t word = static_cast<uint16_t>(p[0] | p[1] << 8);
  const uint16_t type = word & 0x0FFF;
  if (type == 0x104 || type == 0x105 || type == 0x000) {
    static const char* const kQueries[] = {"VER", "firmware kind", "short version"};
    const char* name = kQueries[type == 0x000 ? 0 : type == 0x104 ? 1 : 2];
    std::snprintf(line, sizeof line, "host %s query, part 0x%x", name, word >> 12);
    if (log_) log_->Line(line);
    for (SimReport& r : Send(SimQueryAnswer(script_, type, static_cast<uint16_t>(word >> 12))))
      out.push_back(std::move(r));
    return;
  }
  if (type != 0x007) {
    std::snprintf(line, sizeof line, "host packet 0x%04x, %u bytes", word, static_cast<unsigned>(p.size()));
    if (log_) log_->Line(line);
    return;
  }
  // CMD: +4 byte 0, +5 id, +6 text length, +8 text, NUL, CRC.
  const size_t textLength = p.size() >= 8 ? static_cast<size_t>(p[6] | p[7] << 8) : 0;
  // The size must match exactly: 27 characters of text need 8 + 27 + 1 + 2 = 38 bytes. This also
  // proves that the text lies inside the packet before it is copied.
  if (p.size() < 8 || 8 + textLength + 1 + 2 != p.size() || p[8 + textLength] != 0) {
    if (log_) log_->Line("host bad CMD");
    return;
  }
  const uint8_t id = p[5];
  const std::string text(p.begin() + 8, p.begin() + 8 + static_cast<std::ptrdiff_t>(textLength));
  std::snprintf(line, sizeof line, "host CMD id=%u ", id);
  if (log_) log_->Line(line + Quote(text));
  const std::string kInstant = "instant_mode=";
  // The "?" form only asks, so it leaves the mode alone. Either form goes on to the rule lookup,
  // and a mode command without a rule takes effect yet gets the error answer.
  if (text.compare(0, kInstant.size(), kInstant) == 0 && text != kInstant + "?")
    OnInstantMode(text.substr(kInstant.size()), elapsedMs);
  auto rule =
      std::find_if(script_.rules.begin(), script_.rules.end(), [&](const SimRule& r) { return r.command == text; });
  // A command the script does not know gets an error answer without text.
  std::vector<SimAnswer> answers =
      rule != script_.rules.end() ? rule->answers : std::vector<SimAnswer>{SimAnswer{kSimRse, 0x1, ""}};
  for (const SimAnswer& answer : answers) {
    static const char* const kNames[] = {"RSP", "RSC", "RSE"};
    // The index relies on the three answer types being consecutive, 0x008 to 0x00A.
    std::snprintf(line, sizeof line, "sensor %s id=%u ", kNames[answer.type - kSimRsp], id);
    if (log_) log_->Line(line + Quote(answer.text));
    for (SimReport& r : Send(SimAnswerPacket(answer, id))) out.push_back(std::move(r));
  }
  if (rule == script_.rules.end()) return;
  // The data the command asks for (pictures, detection lines): the head with its CRC, then
  // the data block as a run of its own.
  for (const SimTimedReport& data : rule->data) {
    for (SimReport& r : Send(data.packet, true)) out.push_back(std::move(r));
    for (SimReport& r : Send(data.data, true)) out.push_back(std::move(r));
  }
}

std::vector<SimReport> SimSensor::Due(uint64_t elapsedMs) {
  std::vector<SimReport> out;
  // Relies on the script's entries being sorted by time; nextTimed_ only moves forward, so an
  // entry is sent once.
  for (; nextTimed_ < script_.timed.size() && script_.timed[nextTimed_].atMs <= elapsedMs; ++nextTimed_) {
    const SimTimedReport& t = script_.timed[nextTimed_];
    if (!t.report.empty()) {
      SimReport r(t.report);
      // Scripted raw bytes may be fewer than a report holds; zeros fill the rest.
      r.resize(kReportBytes, 0);
      if (log_) log_->Report("in", r.data(), r.size());
      out.push_back(r);
    } else if (t.longPacket) {
      // The head with its CRC, then the data block as a run of its own.
      for (SimReport& r : Send(t.packet, true)) out.push_back(std::move(r));
      for (SimReport& r : Send(t.data, true)) out.push_back(std::move(r));
    } else {
      for (SimReport& r : Send(t.packet)) out.push_back(std::move(r));
    }
  }
  if (elapsedMs >= instantUntilMs_) instantMask_ = 0;  // not renewed in time
  // nextStreamMs_ is empty until the first instant mode, and the second bound covers that.
  for (size_t i = 0; i < script_.streams.size() && i < nextStreamMs_.size(); ++i) {
    const SimStream& stream = script_.streams[i];
    if (!(instantMask_ & stream.maskBit)) continue;
    // Every period that has passed sends its packet, so a late look loses none.
    for (; nextStreamMs_[i] <= elapsedMs; nextStreamMs_[i] += stream.everyMs) {
      // A copy takes the stamp, so the script's packet stays as parsed. With a period of 1 ms, a
      // start at 0 and a look at 4 ms, this runs for 0, 1, 2, 3 and 4.
      std::vector<uint8_t> packet = stream.packet;
      if (script_.stampTicks && stampClock_) SimSetTick(packet, stampClock_());
      for (SimReport& r : Send(packet)) out.push_back(std::move(r));
    }
  }
  return out;
}

}  // namespace qm8_hid_library
