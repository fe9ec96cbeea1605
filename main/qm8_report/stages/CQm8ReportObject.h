// The base of the report's sensor stages: one command awaited at a time, its wait on the
// report window's timer, and a re-send budget of two for the stage object's whole life.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/CString.h"
#include "main/qm8/Qm80Notify.h"
#include "main/qm8_report/SensorData.h"
#include "main/qm8_report/stages/ReportDevice.h"

namespace main::qm8_report {

class CQm8ReportObject : public qm8::IQm80Notify {
 public:
  // The report window's services to its stages.
  class INotify {
   public:
    virtual void appendLog(const CString& text) = 0;
    // The stage of that number is done; the window starts the next one.
    virtual void nextStage(int finished) = 0;
    // (Re)starts the wait: onTimer after ms, and every ms after that.
    virtual void startWait(int ms) = 0;
    virtual void stopWait() = 0;

   protected:
    ~INotify() = default;
  };

  CQm8ReportObject(INotify* notify, ReportDevice* device, _CMSensorData* data)
      : notify(notify), device(device), data(data) {}
  CQm8ReportObject(const CQm8ReportObject&) = delete;
  CQm8ReportObject& operator=(const CQm8ReportObject&) = delete;
  ~CQm8ReportObject() override = default;

  // 1 when the stage began, 0 when it did not.
  virtual int start() = 0;
  // The wait ended without the awaited reply, re-sends spent.
  virtual void onWaitOver() = 0;
  // Each expiry of the window's wait while this stage runs.
  void onTimer();

  int32_t pendingIdForTest() const { return pendingId; }

 protected:
  // pendingCommand = text, pendingId = its packet id, then a wait of ms.
  void send(const std::string& text, int ms);
  // Sends without awaiting a reply.
  void sendOnly(const char* text);
  void endWait();
  // The unit record of index i, appending records (each with its index) until it exists.
  _CMSensorDataGroup& unitRecord(int i);

  INotify* notify;       // not owned
  ReportDevice* device;  // not owned
  _CMSensorData* data;   // not owned
  int started = 0;
  int32_t pendingId = -1;
  std::string pendingCommand;
  int retries = 0;
};

}  // namespace main::qm8_report
