// The test build's port: simulated sensors named by QM8_SIM_DEVICES, a comma-separated
// list of "vid:pid:interface" in hex ("2200:3100:01,2200:3000:01"), each answering from
// the script in QM8_SIM_SCRIPT (if set) and logging to the file in QM8_SIM_LOG (if set); the
// events the script leaves to the run are asked for in the folder QM8_SIM_REQUESTS.
// The script's "monitor" lines, if any, stand for the display monitors.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devicelib/exports/LibraryPort.h"
#include "devicelib/sim/SimHidPort.h"
#include "devicelib/sim/SimScript.h"

namespace qm8_hid_library {

namespace {

std::string Environment(const char* name) {
  char value[2048] = {};
  DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
  if (length == 0 || length >= sizeof(value)) return std::string();
  return std::string(value, length);
}

// Microseconds of the performance counter, as a timing program reads them too.
uint16_t StampMicroseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<uint16_t>(now.QuadPart / frequency.QuadPart * 1000000 +
                               now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

// The script's monitors, as the system would list them.
class ScriptMonitors : public CMultimonSupport::IMonitorSource {
 public:
  explicit ScriptMonitors(std::vector<SimMonitor> monitors) : monitors_(std::move(monitors)) {}
  std::vector<HMONITOR> Monitors() override {
    std::vector<HMONITOR> list;
    for (size_t i = 0; i < monitors_.size(); ++i) list.push_back(reinterpret_cast<HMONITOR>(i + 1));
    return list;
  }
  bool Info(HMONITOR monitor, MONITORINFOEXW& info) override {
    const size_t i = reinterpret_cast<size_t>(monitor) - 1;
    if (i >= monitors_.size()) return false;
    const SimMonitor& m = monitors_[i];
    info.rcMonitor = RECT{m.left, m.top, m.right, m.bottom};
    info.rcWork = info.rcMonitor;
    info.dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    return true;
  }

 private:
  std::vector<SimMonitor> monitors_;
};

struct SimLibrary {
  SimHidPort port;
  std::unique_ptr<SimWireLog> log;
  std::unique_ptr<ScriptMonitors> monitors;

  SimLibrary() {
    // What the script leaves to the run ("unplug on request"): a file of the event's name
    // in the folder QM8_SIM_REQUESTS, put there when the run wants it to happen.
    const std::string requests = Environment("QM8_SIM_REQUESTS");
    if (!requests.empty()) {
      port.SetRequestCheck([requests](const std::string& event) {
        return GetFileAttributesA((requests + "\\" + event).c_str()) != INVALID_FILE_ATTRIBUTES;
      });
    }
    std::string logFile = Environment("QM8_SIM_LOG");
    log = logFile.empty() ? std::make_unique<SimWireLog>() : std::make_unique<SimWireLog>(logFile);
    SimScript script;
    std::string scriptFile = Environment("QM8_SIM_SCRIPT");
    std::string error;
    if (!scriptFile.empty() && !LoadSimScript(scriptFile, script, error)) log->Line("sim script refused: " + error);
    if (!script.monitors.empty()) monitors = std::make_unique<ScriptMonitors>(script.monitors);
    std::stringstream devices(Environment("QM8_SIM_DEVICES"));
    std::string item;
    int serial = 0;
    while (std::getline(devices, item, ',')) {
      unsigned vid = 0, pid = 0, interfaceNumber = 0;
      if (std::sscanf(item.c_str(), "%x:%x:%x", &vid, &pid, &interfaceNumber) != 3) continue;
      char path[160];
      std::snprintf(path, sizeof(path),
                    "\\\\?\\hid#vid_%04x&pid_%04x&mi_%02x#7&1&0&%04d#{4d1e55b2-f16f-11cf-88cb-001111000030}", vid,
                    pid, interfaceNumber, serial++);
      SimDeviceConfig config;
      config.path = path;
      config.vid = static_cast<uint16_t>(vid);
      config.pid = static_cast<uint16_t>(pid);
      auto sensor = std::make_unique<SimSensor>(script, log.get());
      sensor->SetStampClock(&StampMicroseconds);
      port.AddDevice(config, std::move(sensor));
    }
  }
};

SimLibrary& Library() {
  static SimLibrary library;
  return library;
}

}  // namespace

HidPort& LibraryPort() { return Library().port; }

CMultimonSupport::IMonitorSource& LibraryMonitors() {
  SimLibrary& library = Library();
  if (library.monitors) return *library.monitors;
  return CMultimonSupport::SystemMonitors();
}

}  // namespace qm8_hid_library
