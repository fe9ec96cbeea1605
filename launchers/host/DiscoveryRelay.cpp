/*
 * Delivers one record to a list of windows in turn, waiting for each before the next, and counts
 * the deliveries.
 */
#include "launchers/host/DiscoveryRelay.h"

#include "platform/Log.h"

namespace host {

int32_t sendDiscoveryRecord(const std::vector<HWND>& windows, const std::vector<uint8_t>& record) {
  if (record.empty()) return 0;
  int32_t taken = 0;
  for (HWND window : windows) {
    COPYDATASTRUCT copy = {kDiscoveryRecord, static_cast<DWORD>(record.size()),
                           const_cast<uint8_t*>(record.data())};
    DWORD_PTR answer = 0;
    // The bound holds per window, so three silent windows can take about 600 ms; the window's
    // answer does not affect the count.
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG,
                            kDiscoveryPatienceMs, &answer)) {
      ++taken;
    } else {
      quillora::logError(QX_HERE, "Host", "discovery event not taken by a cast window within %u ms",
                         kDiscoveryPatienceMs);
    }
  }
  return taken;
}

}  // namespace host
