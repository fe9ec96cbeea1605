/*
 * Talks to the Windows spooler for a list of printers and keeps one printer's names, status and
 * DEVMODE bytes. load gathers its data in locals and assigns the members only after the last point
 * of failure. papers and geometry then hand the stored names and DEVMODE back to the driver, so a
 * paper chosen with setPaperSize shapes the geometry read afterwards. Until a load has succeeded
 * devmode() is null: the setters do nothing and the getters give their fallback values.
 */
#include "main/dialogs/print/PrinterRecord.h"

#include <winspool.h>

#include "platform/Log.h"

namespace main {
namespace dialogs {

namespace {

// Ties the spooler handle to a scope, so that each early return in load closes it.
struct PrinterHandle {
  HANDLE handle = nullptr;
  explicit PrinterHandle(const CString& name) {
    if (!OpenPrinterW(const_cast<wchar_t*>(name.GetString()), &handle, nullptr)) handle = nullptr;
  }
  ~PrinterHandle() {
    if (handle) ClosePrinter(handle);
  }
};

}  // namespace

std::vector<PrinterEntry> PrinterRecord::enumerate() {
  std::vector<PrinterEntry> out;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, count = 0;
  // With no buffer this call only reports the bytes needed; its own failure is expected. If the
  // list grows before the second call, that one fails and the result is empty.
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return out;
  std::vector<uint8_t> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return out;
  // The names the records point at lie inside buffer too, so it must outlive the loop.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (!info[i].pPrinterName) continue;
    out.push_back({CString(info[i].pPrinterName), info[i].Status});
  }
  return out;
}

CString PrinterRecord::defaultPrinter() {
  wchar_t name[512] = {};
  DWORD size = 512;
  return GetDefaultPrinterW(name, &size) ? CString(name) : CString();
}

BOOL PrinterRecord::load(const CString& name) {
  PrinterHandle printer(name);
  if (!printer.handle) {
    quillora::logInfo(QX_HERE, "PRT", "the printer cannot be opened");
    return FALSE;
  }
  DWORD needed = 0;
  GetPrinterW(printer.handle, 2, nullptr, 0, &needed);
  if (needed == 0) return FALSE;
  std::vector<uint8_t> buffer(needed, 0);
  if (!GetPrinterW(printer.handle, 2, buffer.data(), needed, &needed)) return FALSE;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  std::vector<uint8_t> devmode;
  // A DEVMODE up to eight DWORDs shorter than this build's is accepted: with a DEVMODEW of 220
  // bytes, 188 is enough.
  if (info->pDevMode && info->pDevMode->dmSize >= sizeof(DEVMODEW) - sizeof(DWORD) * 8) {
    // The driver's private bytes follow the public part directly and have to travel with it.
    const size_t size = static_cast<size_t>(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra;
    devmode.assign(reinterpret_cast<const uint8_t*>(info->pDevMode),
                   reinterpret_cast<const uint8_t*>(info->pDevMode) + size);
  } else {
    // No DEVMODE in the record: the driver's own.
    const LONG size = DocumentPropertiesW(nullptr, printer.handle, const_cast<wchar_t*>(name.GetString()), nullptr,
                                          nullptr, 0);
    // Mode 0 returned the size the driver needs, negative on failure; DM_OUT_BUFFER then fills a
    // buffer of that size.
    if (size > 0) {
      devmode.assign(static_cast<size_t>(size), 0);
      if (DocumentPropertiesW(nullptr, printer.handle, const_cast<wchar_t*>(name.GetString()),
                              reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, DM_OUT_BUFFER) != IDOK) {
        devmode.clear();
      }
    }
  }
  // valid() demands a whole DEVMODEW, so a shorter one is filled up with zeros.
  if (devmode.size() < sizeof(DEVMODEW)) devmode.resize(sizeof(DEVMODEW), 0);
  // Read before the members change, because copies() looks into the old DEVMODE.
  const int32_t keptCopies = valid() ? copies() : 1;
  name_ = info->pPrinterName ? CString(info->pPrinterName) : name;
  driver_ = info->pDriverName ? CString(info->pDriverName) : CString();
  port_ = info->pPortName ? CString(info->pPortName) : CString();
  status_ = info->Status;
  devmode_ = std::move(devmode);
  // Has to follow the assignments above: setCopies writes through devmode(), which needs the new
  // name and bytes.
  setCopies(keptCopies);
  return TRUE;
}

std::vector<PaperEntry> PrinterRecord::papers() const {
  std::vector<PaperEntry> out;
  if (!valid()) return out;
  const DWORD count = static_cast<DWORD>(
      DeviceCapabilitiesW(name_.GetString(), port_.GetString(), DC_PAPERS, nullptr, devmode()));
  // -1 (failure) reads as a huge count here: any count past a sane limit is none.
  if (count == 0 || count > 4096) return out;
  std::vector<WORD> numbers(count, 0);
  // DC_PAPERNAMES writes fixed slots of 64 characters, so the third name starts at 128.
  std::vector<wchar_t> names(static_cast<size_t>(count) * 64, L'\0');
  if (DeviceCapabilitiesW(name_.GetString(), port_.GetString(), DC_PAPERS, reinterpret_cast<wchar_t*>(numbers.data()),
                          devmode()) != static_cast<int>(count) ||
      DeviceCapabilitiesW(name_.GetString(), port_.GetString(), DC_PAPERNAMES, names.data(), devmode()) !=
          static_cast<int>(count)) {
    return out;
  }
  for (DWORD i = 0; i < count; ++i) {
    PaperEntry entry;
    // A name that fills its slot has no terminator, hence the bounded length.
    entry.name = CString(names.data() + i * 64, static_cast<int>(wcsnlen(names.data() + i * 64, 64)));
    entry.number = static_cast<int16_t>(numbers[i]);
    out.push_back(entry);
  }
  return out;
}

BOOL PrinterRecord::geometry(int32_t* paperWidth, int32_t* paperHeight, IntRect* printable) const {
  *paperWidth = *paperHeight = 0;
  *printable = IntRect();
  if (!valid()) return FALSE;
  HDC ic = CreateICW(driver_.GetString(), name_.GetString(), port_.GetString(), devmode());
  if (!ic) return FALSE;
  // The offsets run from the paper's edge to the printable area, which puts the rectangle in paper
  // coordinates: offset 100 and HORZRES 4760 give 100 to 4860.
  const int x = GetDeviceCaps(ic, PHYSICALOFFSETX);
  const int y = GetDeviceCaps(ic, PHYSICALOFFSETY);
  printable->left = x;
  printable->top = y;
  printable->right = x + GetDeviceCaps(ic, HORZRES);
  printable->bottom = y + GetDeviceCaps(ic, VERTRES);
  *paperWidth = GetDeviceCaps(ic, PHYSICALWIDTH);
  *paperHeight = GetDeviceCaps(ic, PHYSICALHEIGHT);
  DeleteDC(ic);
  return TRUE;
}

int32_t PrinterRecord::copies() const {
  const DEVMODEW* mode = devmode();
  return mode && mode->dmCopies > 0 ? mode->dmCopies : 1;
}

void PrinterRecord::setCopies(int32_t copies) {
  if (DEVMODEW* mode = devmode()) {
    mode->dmCopies = static_cast<short>(copies);
    // dmFields tells the driver which members count; without this bit the number may be ignored.
    mode->dmFields |= DM_COPIES;
  }
}

int16_t PrinterRecord::paperSize() const {
  const DEVMODEW* mode = devmode();
  return mode ? mode->dmPaperSize : 0;
}

void PrinterRecord::setPaperSize(int16_t paper) {
  if (DEVMODEW* mode = devmode()) {
    mode->dmPaperSize = paper;
    mode->dmFields |= DM_PAPERSIZE;
  }
}

}  // namespace dialogs
}  // namespace main
