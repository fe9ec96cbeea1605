/*
 * Encodes a short and a longer text with qrcodegen and checks how a symbol's side length follows
 * from its version.
 */
#include <qrcodegen/qrcodegen.hpp>

#include <gtest/gtest.h>

namespace {

TEST(QrCode, ModuleCountMatchesTheVersion) {
  using qrcodegen::QrCode;
  const QrCode small = QrCode::encodeText("HELLO WORLD", QrCode::Ecc::QUARTILE);
  EXPECT_EQ(small.getVersion(), 1);
  EXPECT_EQ(small.getSize(), 21);
  const QrCode address = QrCode::encodeText("http://192.168.100.200:22000/quillora/remote?key=0123456789abcdef",
                                            QrCode::Ecc::MEDIUM);
  EXPECT_GT(address.getVersion(), 1);
  // Each version adds four modules per side: version 1 gives 4 + 17 = 21.
  EXPECT_EQ(address.getSize(), address.getVersion() * 4 + 17);
}

}  // namespace
