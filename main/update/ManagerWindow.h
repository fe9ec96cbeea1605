// The hidden manager window "Quillora 3.0 : Manager": it runs the update service on its
// timers and the host's requests (message 1525), and watches the recorder of a running
// screen recording (timer 303). The service and its seams do the work; the window only
// forwards its messages.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/CProfile.h"
#include "main/update/UpdateHostSeams.h"
#include "platform/update/UpdateService.h"

namespace main {

// Message 1525 of the host: wParam 25145 check now, 70543 install.
constexpr UINT kManagerHostCommand = WM_USER + 501;
constexpr UINT_PTR kRecorderTimer = 303;

// The per-user data folder and Downloads folder, the OS text, the language and the
// update server of the profile's "Update"/"Server" setting ("host" or "host:port").
quillora::update::UpdateConfig defaultUpdateConfig(CProfile& profile);

class ManagerWindow : private quillora::update::UpdateTimers {
 public:
  ManagerWindow(quillora::update::UpdateConfig config, quillora::update::UpdateFetch& fetch,
                HostUpdateSeams& seams, quillora::os::FileSystem& files);
  ~ManagerWindow();
  ManagerWindow(const ManagerWindow&) = delete;
  ManagerWindow& operator=(const ManagerWindow&) = delete;

  // The hidden window on the calling thread; null when it could not be made.
  HWND create();
  HWND window() const { return window_; }
  quillora::update::UpdateService& service() { return service_; }

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void set(uint32_t id, uint32_t milliseconds) override;
  void kill(uint32_t id) override;
  void checkRecorderWindow();

  HWND window_ = nullptr;
  quillora::update::UpdateService service_;
};

}  // namespace main
