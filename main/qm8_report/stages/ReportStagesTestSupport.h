// A scripted sensor for the report's procedure: replies are queued as the device would post
// them; the window's part (its timer, its run-stage message) is stepped by the caller, and
// time is the timer's periods added up. Used by the tests and the benchmark.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/qm8_report/stages/ReportRunner.h"
#include "main/qm8_report/stages/SensorNames.h"

namespace main::qm8_report::testsupport {

using Reply = std::function<void(qm8::IQm80Notify*)>;

// Indexed by unit number, so the order has to match unitPrefix: 2 is "1-1", 3 is "2-1", and
// kMainPart (4) has the empty suffix that gives a bare "VER" or "RSE".
inline const char* const kSuffix[] = {"1", "2", "1-1", "2-1", ""};

// The unit a command addresses by its prefix (4: none), and the rest of it.
inline int unitOf(const std::string& command, std::string& rest) {
  // Sub-cameras are tried first because "cam1/" is also the start of "cam1/sub/". Counting up
  // would read "cam1/sub/mode=detection" as unit 0 with "sub/mode=detection" left over.
  for (int u = 3; u >= 0; --u) {
    const std::string prefix = unitPrefix(u);
    if (command.compare(0, prefix.size(), prefix) == 0) {
      rest = command.substr(prefix.size());
      return u;
    }
  }
  rest = command;
  return kMainPart;
}

// The unit must be 0 to 4, as it indexes kSuffix directly: tagged("RSE", 3) is "RSE2-1" and
// tagged("VER", 4) is "VER".
inline std::string tagged(const char* tag, int unit) { return std::string(tag) + kSuffix[unit]; }

// A sensor that answers at once, as its script says.
struct Script {
  uint16_t model = 0x3200;
  bool absent[4] = {false, false, false, false};
  // With 2, part 0 (the main part) and part 1 (camera 1) answer and the rest stay silent.
  int versionParts = 5;  // the parts that answer: 0 .. versionParts - 1
  // A false flag means silence: the command is still recorded and still gets an id, but no reply
  // is queued.
  bool answersVersions = true, answersPictures = true, answersDetection = true, answersItems = true;
  // How many values come before the empty end reply; the admin ones are asked for as -1, -2, ...
  // and the ordinary ones as 0, 1, ...
  int adminItems = 1, items = 1;  // per unit; -1: never ends
  std::vector<uint8_t> ird = {0x01, 0xAB, 0xFF};
  std::vector<uint8_t> itd = {0x10};
  std::string adminSerial = "S1";
};

// Requests are recorded in wire and their replies wait in replies until the caller delivers them,
// so no callback runs inside a send.
class ScriptedDevice : public ReportDevice {
 public:
  Script script;
  std::vector<std::string> wire;
  std::deque<Reply> replies;
  qm8::IQm80Notify* sink = nullptr;
  bool commandReport = false, viewReport = false, deviceReport = true;
  int32_t nextId = 10;

  int32_t SendCommand(const char* text, bool, int32_t) override {
    const int32_t id = nextId++;
    wire.push_back(text);
    // The reply is queued before the id is returned. Delivering it here would reach the sender
    // before it knows which id to match.
    answer(text, id);
    return id;
  }
  int32_t QueryFirmwareVersion(int32_t part) override {
    wire.push_back("ver " + std::to_string(part));
    if (script.answersVersions && part < script.versionParts) {
      // Part 0 is the main part, and parts 1 to 4 are units 0 to 3.
      const int unit = part == 0 ? kMainPart : part - 1;
      const uint16_t model = part == 0 ? script.model : 0x0100;
      replies.push_back([unit, model](qm8::IQm80Notify* n) {
        qm8::Qm80VersionRecord record{};
        record.nvVersion = 3, record.major = 1, record.minor = 0x1f, record.modelNumber = model;
        // The lengths 11 and 8 are the texts without their terminators.
        memcpy(record.date, "Dec 01 2026", 11);
        memcpy(record.time, "12:00:00", 8);
        n->OnVER(nullptr, 0, tagged("VER", unit).c_str(), &record);
      });
    }
    // Success is returned even when the part stays silent, so the caller has to find out by
    // waiting.
    return 1;
  }
  bool GetReportCommand() override { return commandReport; }
  void SetReportCommand(bool on) override { commandReport = on; }
  bool GetReportView() override { return viewReport; }
  void SetReportView(bool on) override { viewReport = on; }
  bool GetReportDevice() override { return deviceReport; }
  void SetReportDevice(bool on) override { deviceReport = on; }
  qm8::IQm80Notify* head() override { return sink; }
  void setHead(qm8::IQm80Notify* s) override { sink = s; }

  // The end of a command shows twice, in the "RSE" name and in the end flag. The lambda copies its
  // strings, as it runs after this call has returned.
  void rsp(int unit, int32_t id, const std::string& text, bool end) {
    const std::string name = tagged(end ? "RSE" : "RSP", unit);
    replies.push_back([=](qm8::IQm80Notify* n) { n->OnRSP(nullptr, 0, name.c_str(), id, end, text.c_str()); });
  }

 private:
  void answer(const std::string& command, int32_t id) {
    std::string rest;
    const int unit = unitOf(command, rest);
    // The main part is unit 4 and has no entry in absent, so the range test must come first.
    const bool absent = unit < 4 && script.absent[unit];
    if (rest == "mode=sideview" && script.answersPictures) {
      if (absent) return rsp(unit, id, "no cam", true);
      replies.push_back([unit](qm8::IQm80Notify* n) {
        const uint32_t pixels[12] = {};
        n->OnPRV(nullptr, 0, tagged("PRV", unit).c_str(), 4, 3, 32, pixels);
      });
    } else if (rest == "mode=detection" && script.answersDetection && !absent && unit < 4) {
      // An absent camera is silent here, while pictures and items get "no cam". The blocks are
      // copied so that a later change to the script leaves a queued reply as it was.
      const auto ird = script.ird, itd = script.itd;
      replies.push_back([=](qm8::IQm80Notify* n) {
        n->OnIRD(nullptr, 0, tagged("IRD", unit).c_str(), unit, static_cast<int16_t>(ird.size()), ird.data());
        n->OnITD(nullptr, 0, tagged("ITD", unit).c_str(), unit, static_cast<int16_t>(itd.size()), itd.data());
      });
    } else if (rest.compare(0, 7, "get_nv=") == 0 && script.answersItems) {
      if (absent) return rsp(unit, id, "no cam", true);
      const int n = std::stoi(rest.substr(7));
      const int count = n < 0 ? script.adminItems : script.items;
      // Turns both numberings into a count from zero: -1 becomes 0, -2 becomes 1, and 0 stays 0.
      const int item = n < 0 ? -n - 1 : n;
      // With adminItems at 1, "get_nv=-1" is item 0 and gets a value, while "get_nv=-2" is item 1
      // and gets the empty end reply. A count of -1 skips this test, so the list has no end.
      if (count >= 0 && item >= count) return rsp(unit, id, "", true);
      const std::string pair = n == -1 ? "admin_serial=" + script.adminSerial : "k" + std::to_string(n) + "=v";
      rsp(unit, id, pair, false);
    }
  }
};

struct Picture {
  std::string path;
  int32_t width, height;
  std::vector<uint32_t> pixels;
};

class Pictures : public ReportPictures {
 public:
  std::vector<Picture> saved;
  std::vector<std::string> noImage;
  void savePicture(const CString& path, int32_t width, int32_t height, const uint32_t* bottomUp) override {
    // Keeps its own copy of width * height pixels, so that a later picture drawn into the same
    // buffer does not change this one.
    saved.push_back({path.toUtf8(), width, height, std::vector<uint32_t>(bottomUp, bottomUp + width * height)});
  }
  void saveNoImage(const CString& path) override { noImage.push_back(path.toUtf8()); }
};

// The window's part, stepped by the test.
class Host : public ReportRunner::Host {
 public:
  std::string logShown;
  bool runningShown = false;
  int timerMs = 0;  // 0: not running
  // A flag and not a count: two posts before the next step run the stage once.
  bool posted = false;
  std::vector<std::string> deleted;
  int prepared = 0, saved = 0;
  bool saveWorks = true;
  void showLog(const CString& text) override { logShown = text.toUtf8(); }
  void showRunning() override { runningShown = true; }
  void showIdle() override { runningShown = false; }
  void startTimer(int ms) override { timerMs = ms; }
  void killTimer() override { timerMs = 0; }
  void postRunStage() override { posted = true; }
  CString prepareWorkFolder() override {
    ++prepared;
    // A fixed path, so that tests can compare picture and folder names in full.
    return CString(L"C:\\Docs\\Qm8StateReport");
  }
  void deleteDataFiles(const CString& folder) override { deleted.push_back(folder.toUtf8()); }
  void collectSystemInfo(_CMSensorData& data) override { data.host.push_back({CString(L"os"), CString(L"test")}); }
  bool save(const _CMSensorData&, const CString&, int&) override {
    ++saved;
    return saveWorks;
  }
};

// Steps a run until nothing is left to happen; the time its waits took, in ms.
inline int64_t runToEnd(ReportRunner& runner, ScriptedDevice& device, Host& host, int limit = 1000000) {
  // Replies go first, then the posted stage, then the timer. Time therefore passes only when
  // nothing else is pending, and a sensor that answers at once costs just the fixed waits. The
  // limit stops a run that would never settle.
  int64_t clockMs = 0;
  for (int i = 0; i < limit; ++i) {
    if (!device.replies.empty()) {
      // Taken off the queue before it is called, since handling it may send a command that queues
      // another reply.
      Reply reply = device.replies.front();
      device.replies.pop_front();
      if (device.sink) reply(device.sink);  // no head: nobody hears it
    } else if (host.posted) {
      host.posted = false;
      runner.runStage();
    } else if (host.timerMs > 0) {
      clockMs += host.timerMs;
      runner.OnTimer();
    } else {
      break;
    }
  }
  return clockMs;
}

}  // namespace main::qm8_report::testsupport
