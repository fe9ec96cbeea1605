// What the print window hands the job when the user presses Print or Export As: the
// ticked pages in strip order and the output the user chose. The job answers through
// the window (its archive, its request queue and its close); until a job is given, the
// board shows that printing is not available.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "classlib/CString.h"
#include "main/dialogs/print/PrintGeometry.h"

namespace main {
namespace dialogs {

class DNotePrint;

struct PrintChoice {
  bool print = true;
  std::vector<int64_t> pages;  // ticked, in strip order
  // Print: the printer and its DEVMODE (copies and paper inside).
  CString printerName;
  CString driverName;
  CString portName;
  std::vector<uint8_t> devmode;
  // Export: 0 PNG, 1 JPEG.
  int32_t format = 0;
  // The paper in device units (print) or the picture in pixels (export), and the part of
  // it the page is drawn in.
  int32_t paperWidth = 0;
  int32_t paperHeight = 0;
  IntRect printable;
  int32_t copies = 1;
  bool autoRotation = true;
};

using PrintStarter = std::function<void(DNotePrint& window, const PrintChoice& choice)>;

}  // namespace dialogs
}  // namespace main
