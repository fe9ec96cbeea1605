// The Windows description from version facts, one case per branch that names a version
// or an edition differently.
#include "main/qm8_report/OsDescription.h"

#include <gtest/gtest.h>

namespace main::qm8_report {
namespace {

// Fills a record that counts as read. The platform and serverR2 keep their defaults (NT and 0), so
// a case that needs other values changes the record afterwards.
VersionRecord version(uint32_t major, uint32_t minor, uint32_t build, uint8_t type, uint16_t suite, uint16_t arch,
                      uint32_t product, const char* servicePack = "") {
  VersionRecord v;
  v.read = true;
  v.major = major;
  v.minor = minor;
  v.build = build;
  v.productType = type;
  v.suiteMask = suite;
  v.architecture = arch;
  v.product = product;
  v.servicePack = CString(servicePack);
  return v;
}

// Whole texts are compared, so the spaces and commas between the parts are checked as well.
TEST(OsDescription, NamesTheVersionEditionServicePackBuildAndBitness) {
  struct Case {
    VersionRecord v;
    const char* text;
  };
  VersionRecord r2 = version(5, 2, 3790, 3, 0, 0, 0);
  r2.serverR2 = 1;
  VersionRecord nt4 = version(4, 0, 1381, 1, 0, 0, 0);
  // Version 5.0 would pass the test of the major number, so only the platform can reject this
  // record.
  VersionRecord win9x = version(5, 0, 1, 1, 0, 0, 0);
  win9x.platformId = 1;
  // The numbers in a row are major, minor, build, product type, suite mask, architecture and
  // product. Type 1 is a workstation and 3 takes the server branches. Rows with two suite bits fix
  // which one wins: 0x80 | 0x2 must give Datacenter, not Advanced Server. Version 6.4 lies past
  // the name tables, and its architecture 6 adds no bitness. The last row is a default record,
  // which was never read.
  const Case kCases[] = {
      {version(10, 0, 19045, 1, 0, 9, 48), "Microsoft Window 10 Professional (build 19045), 64-bit"},
      {version(10, 0, 20348, 3, 0, 9, 8), "Microsoft Window 10 Server 2016 Datacenter Edition (build 20348), 64-bit"},
      // What Wine 8 tells: its product type 28 is in no row of the edition table.
      {version(6, 1, 7601, 1, 0, 9, 28, "Service Pack 1"),
       "Microsoft Windows 7 28 Service Pack 1 (build 7601), 64-bit"},
      {version(6, 3, 9600, 3, 0, 0, 7), "Microsoft windows Server 2012 R2 Standard Edition (build 9600), 32-bit"},
      {version(6, 4, 1, 1, 0, 6, 1), "Microsoft Ultimate Edition (build 1)"},
      {version(5, 1, 2600, 1, 0x200, 0, 0, "Service Pack 3"),
       "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
      {version(5, 1, 2600, 1, 0, 0, 0), "Microsoft Windows XP Professional (build 2600)"},
      {version(5, 0, 2195, 3, 0x80 | 0x2, 0, 0), "Microsoft Windows 2000 Datacenter Server (build 2195)"},
      {version(5, 0, 2195, 3, 0x2, 0, 0), "Microsoft Windows 2000 Advanced Server (build 2195)"},
      {r2, "Microsoft Windows Server 2003 R2, Standard Edition (build 3790)"},
      {version(5, 2, 3790, 1, 0, 9, 0), "Microsoft Windows XP Professional x64 Edition (build 3790)"},
      {version(5, 2, 3790, 3, 0x2, 6, 0),
       "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)"},
      {version(5, 2, 3790, 3, 0x4000 | 0x80, 0, 0),
       "Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)"},
      {version(5, 2, 3790, 3, 0x8000, 0, 0), "Microsoft Windows Home ServerStandard Edition (build 3790)"},
      {nt4, "Not support this version of Windows."},
      {win9x, "Not support this version of Windows."},
      {VersionRecord{}, ""},
  };
  // No label is needed, since a failure prints both texts and these name the version.
  for (const Case& c : kCases) EXPECT_EQ(osDescription(c.v).toUtf8(), c.text);
}

}  // namespace
}  // namespace main::qm8_report
