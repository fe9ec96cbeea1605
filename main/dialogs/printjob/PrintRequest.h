// What the print and export window hands the job when its Print or Export As button is
// pressed: the ticked pages in strip order and the chosen output.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CString.h"
#include "main/dialogs/printjob/PrintJobRules.h"

namespace main {
namespace dialogs {

struct PrintRequest {
  bool print = false;            // true: one print job; false: one picture file per page
  std::vector<int64_t> pageIds;  // the ticked pages, in the strip's order

  // Print.
  CString printerName;
  std::vector<uint8_t> devMode;  // the printer's DEVMODEW with its driver part; empty: the printer's own
  int32_t copies = 1;            // put into the DEVMODE (the driver makes the copies)
  bool autoRotation = true;

  // Export.
  ExportFormat format = ExportFormat::kPng;
  int32_t width = 0;  // the picture's size in pixels
  int32_t height = 0;
  // Where the page goes in the picture, as the preview showed it; empty: from the note's
  // margins.
  PixelRect printable;
};

}  // namespace dialogs
}  // namespace main
