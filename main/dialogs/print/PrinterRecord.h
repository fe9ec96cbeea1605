// The chosen printer as the print window keeps it: names, status and a DEVMODE of its
// own (copies and paper), and the spooler calls that read what the printer offers.
// Spooler failures leave what the caller had: a printer deleted after the list was
// filled cannot be opened, and the record stays as it was. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "classlib/CString.h"
#include "main/dialogs/print/PrintGeometry.h"

namespace main {
namespace dialogs {

struct PrinterEntry {
  CString name;
  DWORD status = 0;
};

struct PaperEntry {
  CString name;
  int16_t number = 0;  // DMPAPER_*
};

class PrinterRecord {
 public:
  // The local and connected printers in the spooler's order (empty when none).
  static std::vector<PrinterEntry> enumerate();
  // The system's default printer, empty without one.
  static CString defaultPrinter();

  // Reads the printer's record; copies from the record before (1 without one) go into
  // the new DEVMODE. FALSE when the printer cannot be opened or read (nothing changes).
  BOOL load(const CString& name);
  void clear() { *this = PrinterRecord(); }
  bool valid() const { return !name_.IsEmpty() && devmode_.size() >= sizeof(DEVMODEW); }

  // DeviceCapabilities: the printer's papers (empty when it reports none or fails).
  std::vector<PaperEntry> papers() const;
  // The information context: paper size and printable rectangle in device units; FALSE
  // (zeros) when none can be made.
  BOOL geometry(int32_t* paperWidth, int32_t* paperHeight, IntRect* printable) const;

  int32_t copies() const;
  void setCopies(int32_t copies);
  int16_t paperSize() const;
  void setPaperSize(int16_t paper);

  const CString& name() const { return name_; }
  const CString& driver() const { return driver_; }
  const CString& port() const { return port_; }
  DWORD status() const { return status_; }
  DEVMODEW* devmode() { return valid() ? reinterpret_cast<DEVMODEW*>(devmode_.data()) : nullptr; }
  const DEVMODEW* devmode() const {
    return valid() ? reinterpret_cast<const DEVMODEW*>(devmode_.data()) : nullptr;
  }
  std::vector<uint8_t>& devmodeBytes() { return devmode_; }
  const std::vector<uint8_t>& devmodeBytes() const { return devmode_; }

 private:
  CString name_;
  CString driver_;
  CString port_;
  DWORD status_ = 0;
  std::vector<uint8_t> devmode_;  // DEVMODEW with its driver's private bytes
};

}  // namespace dialogs
}  // namespace main
