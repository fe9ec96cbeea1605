/*
 * Turns version facts into one line of text, built from left to right: system name, edition,
 * service pack, build and bitness. Versions 5.x take their edition from the suite bits and the
 * product type, while versions from 6 on take it from the product number through editionName.
 * Nothing here asks Windows itself and no state is kept, so the same record gives the same text
 * each time.
 */
#include "main/qm8_report/OsDescription.h"

#include <string>

namespace main::qm8_report {

namespace {

constexpr uint32_t kPlatformNt = 2;
constexpr uint8_t kWorkstation = 1;
constexpr uint16_t kItanium = 6;
constexpr uint16_t kX64 = 9;
constexpr uint16_t kX86 = 0;

// Bits of the suite mask. A mask can carry several at once, so the order in which they are tested
// decides the name.
constexpr uint16_t kSuiteEnterprise = 0x2;
constexpr uint16_t kSuiteDatacenter = 0x80;
constexpr uint16_t kSuitePersonal = 0x200;
constexpr uint16_t kSuiteBlade = 0x400;
constexpr uint16_t kSuiteStorageServer = 0x2000;
constexpr uint16_t kSuiteComputeServer = 0x4000;
constexpr uint16_t kSuiteHomeServer = 0x8000;

// The server editions of Windows Server 2003 by suite, the first bit set deciding.
const char* server2003Edition(uint16_t suite, uint16_t architecture) {
  // Itanium has names for two suites only; with any other mask the caller's text stays as it is.
  if (architecture == kItanium) {
    if (suite & kSuiteDatacenter) return "Datacenter Edition for Itanium-based Systems";
    if (suite & kSuiteEnterprise) return "Enterprise Edition for Itanium-based Systems";
    return "";
  }
  if (architecture == kX64) {
    if (suite & kSuiteDatacenter) return "Datacenter x64 Edition";
    if (suite & kSuiteEnterprise) return "Enterprise x64 Edition";
    return "Standard x64 Edition";
  }
  // Reached for every architecture except Itanium and x64. A mask of 0x4000 | 0x80 gives "Compute
  // Cluster Edition", because that bit is tested before Datacenter.
  if (suite & kSuiteComputeServer) return "Compute Cluster Edition";
  if (suite & kSuiteDatacenter) return "Datacenter Edition";
  if (suite & kSuiteEnterprise) return "Enterprise Edition";
  if (suite & kSuiteBlade) return "Web Edition";
  return "Standard Edition";
}

}  // namespace

CString editionName(uint32_t product) {
  switch (product) {
    case 1:
      return CString("Ultimate Edition");
    case 2:
      return CString("Home Basic Edition");
    case 3:
      return CString("Home Premium Edition");
    case 4:
    case 10:
      return CString("Enterprise Edition");
    case 6:
      return CString("Business Edition");
    case 7:
      return CString("Standard Edition");
    case 8:
      return CString("Datacenter Edition");
    case 9:
      return CString("Small Business Server");
    case 11:
      return CString("Starter Edition");
    case 12:
      return CString("Datacenter Edition (core installation)");
    case 13:
      return CString("Standard Edition (core installation)");
    case 14:
      return CString("Enterprise Edition (core installation)");
    case 15:
      return CString("Enterprise Edition for Itanium-based Systems");
    case 17:
      return CString("Web Server Edition");
    case 18:
      return CString("Cluster Server Edition");
    case 25:
      return CString("Small Business Server Premium Edition");
    case 48:
      return CString("Professional");
    default:
      // A number without a row still shows up in the report: 28 gives "28".
      return CString(std::to_string(product).c_str());
  }
}

CString osDescription(const VersionRecord& v) {
  // This has to come first: an unread record has major 0 and would otherwise get the "Not support"
  // text.
  if (!v.read) return CString();
  if (v.platformId != kPlatformNt || v.major < 5) return CString("Not support this version of Windows.");
  const bool workstation = v.productType == kWorkstation;
  std::string text = "Microsoft ";
  // Set by the branches for major 6 and up, whose edition comes from the product number.
  bool edition = false;
  if (v.major == 5 && v.minor == 2) {
    // The first match wins: R2 hides the suite bits, and these hide the x64 workstation.
    if (v.serverR2) {
      text += "Windows Server 2003 R2, ";
    } else if (v.suiteMask & kSuiteStorageServer) {
      text += "Windows Storage Server 2003";
    } else if (v.suiteMask & kSuiteHomeServer) {
      text += "Windows Home Server";
    } else if (workstation && v.architecture == kX64) {
      text += "Windows XP Professional x64 Edition";
    } else {
      text += "Windows Server 2003, ";
    }
    // Only servers get an edition here; the workstation name above is already complete.
    if (!workstation) text += server2003Edition(v.suiteMask, v.architecture);
  } else if (v.major == 5 && v.minor == 1) {
    text += "Windows XP ";
    text += (v.suiteMask & kSuitePersonal) ? "Home Edition" : "Professional";
  } else if (v.major == 5 && v.minor == 0) {
    text += "Windows 2000 ";
    if (workstation) {
      text += "Professional";
    } else if (v.suiteMask & kSuiteDatacenter) {
      text += "Datacenter Server";
    } else if (v.suiteMask & kSuiteEnterprise) {
      text += "Advanced Server";
    } else {
      text += "Server";
    }
  } else if (v.major == 6) {
    // Both tables are indexed by the minor version, so their order must stay 0 to 3.
    static const char* const kWorkstations[] = {"Windows Vista ", "Windows 7 ", "Windows 8 ", "Windows 8.1 "};
    // The lower-case "windows" is how the report has always named it.
    static const char* const kServers[] = {"Windows Server 2008 ", "Windows Server 2008 R2 ", "Windows Server 2012 ",
                                           "windows Server 2012 R2 "};
    // The check keeps the index inside the tables. Version 6.4 gets no system name, only
    // "Microsoft " and the edition.
    if (v.minor <= 3) text += workstation ? kWorkstations[v.minor] : kServers[v.minor];
    edition = true;
  } else if (v.major >= 7) {
    if (v.minor == 0) text += workstation ? "Window 10 " : "Window 10 Server 2016 ";
    edition = true;
  }
  CString out(text.c_str());
  if (edition) out += editionName(v.product);
  // The space comes with the service pack, so a record without one gets no double space.
  if (!v.servicePack.IsEmpty()) {
    out += CString(" ");
    out += v.servicePack;
  }
  out += CString((" (build " + std::to_string(v.build) + ")").c_str());
  // Versions 5.x never show the bitness, and an Itanium record matches neither test.
  if (v.major > 5) {
    if (v.architecture == kX64) out += CString(", 64-bit");
    if (v.architecture == kX86) out += CString(", 32-bit");
  }
  return out;
}

}  // namespace main::qm8_report
