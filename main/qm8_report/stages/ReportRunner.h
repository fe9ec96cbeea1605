// The sensor report's procedure, apart from its window: the firmware-version phase, then
// the stages 0 to 4 in order, chained through the window's timer and its run-stage message
// so that no handler waits. The window (or a test) is the host.
#pragma once

#include <functional>
#include <memory>

#include "main/qm8_report/stages/CQm8ReportObject.h"

namespace main::qm8_report {

class ReportRunner : public qm8::IQm80Notify, public CQm8ReportObject::INotify {
 public:
  // What the window does for the runner.
  class Host {
   public:
    virtual void showLog(const CString& text) = 0;  // control 2142, scrolled to its end
    virtual void showRunning() = 0;                 // the button reads "Cancel"
    virtual void showIdle() = 0;                    // the notice and "Save Sensor State"
    virtual void startTimer(int ms) = 0;            // timer 401
    virtual void killTimer() = 0;
    virtual void postRunStage() = 0;  // message 1425, which calls runStage
    // documents\Qm8StateReport made, its data folder made or emptied of files.
    virtual CString prepareWorkFolder() = 0;
    virtual void deleteDataFiles(const CString& dataFolder) = 0;
    virtual void collectSystemInfo(_CMSensorData& data) = 0;
    // The save stage; true when the archive was made.
    virtual bool save(const _CMSensorData& data, const CString& workFolder, int& errorFlag) = 0;

   protected:
    ~Host() = default;
  };

  ReportRunner(Host* host, ReportDevice* device, ReportPictures* pictures)
      : host(host), device(device), pictures(pictures), data(std::make_unique<_CMSensorData>()) {}
  ReportRunner(const ReportRunner&) = delete;
  ReportRunner& operator=(const ReportRunner&) = delete;
  // The host runs cleanUp before it lets the runner go (it is still whole then).
  ~ReportRunner() override;

  // Button 2141: starts a run when idle, otherwise ends (cancels) it.
  void OnSaveSensorState();
  // Timer 401.
  void OnTimer();
  // Message 1425.
  void runStage();
  void cleanUp();

  void OnVER(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name,
             const qm8::Qm80VersionRecord* version) override;

  void appendLog(const CString& text) override;
  void nextStage(int finished) override;
  void startWait(int ms) override;
  void stopWait() override;

  bool running() const { return stage != -1 || versionPhase != 0; }
  const _CMSensorData& collected() const { return *data; }
  const CString& log() const { return logText; }
  int stageForTest() const { return stage; }
  CQm8ReportObject* currentForTest() const { return current.get(); }

 private:
  void start();
  void endRun();
  void resetData();
  void ensureCommandReport();
  void endVersionPhase();

  Host* host;                // not owned
  ReportDevice* device;      // not owned
  ReportPictures* pictures;  // not owned
  std::unique_ptr<_CMSensorData> data;
  CString workFolder;
  int stage = -1;
  int versionPhase = 0;
  int versionPart = 0;
  int ticks = 0;
  bool waiting = false;
  int errorFlag = 0;
  CString logText;
  std::unique_ptr<CQm8ReportObject> current;
  bool headSaved = false;
  qm8::IQm80Notify* savedNotify = nullptr;
};

}  // namespace main::qm8_report
