// The sensor report's dialog (template 1121): the title, the log and the one button that
// starts or cancels a run. It hosts the report's procedure: timer 401 for its waits,
// message 1425 for its next stage, the documents folder for its files. UI thread only.
#pragma once

#include <functional>
#include <memory>

#include "classlib/wnd/CDialog.h"
#include "main/qm8/CQm80DeviceCtrlDll.h"
#include "main/qm8_report/stages/ReportRunner.h"
#include "main/qm8_report/window/ReportDeviceDll.h"
#include "main/qm8_report/window/ReportPicturesPng.h"

namespace main::qm8_report {

class CQm8ReportWnd : public CDialog, private ReportRunner::Host {
  DECLARE_DYNAMIC(CQm8ReportWnd)

 public:
  static constexpr UINT_PTR kStatusTimer = 401;
  static constexpr UINT kRunStageMessage = WM_USER + 401;  // 1425

  CQm8ReportWnd();
  ~CQm8ReportWnd() override;

  BOOL createIn(CWnd* parent);
  void setDevice(qm8::CQm80DeviceCtrlDll* device);
  void updateTexts();
  // Ends a run as a cancel would, the device given back (before the window goes).
  void cleanUp();

  // The save stage; the Windows one (desktop archive, Explorer) unless replaced (tests).
  std::function<bool(const _CMSensorData& data, const CString& workFolder,
                     std::function<void(const CString&)> appendLog, int& errorFlag)>
      saveStage;

  int contentHeight = 0;
  int lineHeight = 13;
  ReportRunner* runner() { return runner_.get(); }
  bool running() const { return runner_ && runner_->running(); }

 protected:
  BOOL OnInitDialog() override;
  void OnSetFont(HFONT font, BOOL redraw);
  void OnSaveSensorState();
  void OnTimer(UINT_PTR id);
  LRESULT OnRunStage(WPARAM, LPARAM);
  LRESULT OnPrint(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  // ReportRunner::Host
  void showLog(const CString& text) override;
  void showRunning() override;
  void showIdle() override;
  void startTimer(int ms) override;
  void killTimer() override;
  void postRunStage() override;
  CString prepareWorkFolder() override;
  void deleteDataFiles(const CString& dataFolder) override;
  void collectSystemInfo(_CMSensorData& data) override;
  bool save(const _CMSensorData& data, const CString& workFolder, int& errorFlag) override;

  std::unique_ptr<ReportDeviceDll> device_;
  ReportPicturesPng pictures_;
  std::unique_ptr<ReportRunner> runner_;
  bool rightToLeft_ = false;
};

}  // namespace main::qm8_report
