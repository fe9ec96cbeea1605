/*
 * Checks the order in which records reach the installed readers and what happens when slots are
 * empty or out of range. Each reader made from the template appends its letter to the shared
 * gAsked before it looks at the head, so the log shows the refusals as well as the acceptance. The
 * table under test belongs to the process, which is why the fixture clears both the log and the
 * slots.
 */
#include "platform/document/PenRecordReaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/document/PageTestSupport.h"

namespace quillora {
namespace document {
namespace {

using testsupport::FakeObject;

std::vector<std::string> gAsked;

// A reader per pen that takes only the head it is made for and logs every offer.
template <uint16_t kHead, char kName>
Ptr<QuilloraObject> readerFor(uint16_t head, const Bytes&) {
  gAsked.push_back(std::string(1, kName));
  if (head != kHead) return nullptr;
  return FakeObject::make(std::string(1, kName));
}

class PenRecordReadersTest : public ::testing::Test {
 protected:
  void SetUp() override { gAsked.clear(); }
  // A reader left in its slot would still answer in the next test of this process, so each slot is
  // emptied, that of the unrecognised stroke included.
  void TearDown() override {
    for (int pen = 0; pen < PenRecordReaders::kSlotCount; ++pen) {
      PenRecordReaders::install(static_cast<PenRecordReaders::Pen>(pen), nullptr);
    }
  }
};

TEST_F(PenRecordReadersTest, OffersARecordToThePensInOrderUntilOneTakesIt) {
  // Installed out of order: the offers still follow the pens' order.
  PenRecordReaders::install(PenRecordReaders::kMarker, readerFor<0x2030, 'm'>);
  PenRecordReaders::install(PenRecordReaders::kNormal, readerFor<0x2010, 'n'>);
  PenRecordReaders::install(PenRecordReaders::kWatercolour, readerFor<0x2090, 'w'>);
  PenRecordReaders::install(PenRecordReaders::kUnknownStroke, readerFor<0x2040, 'u'>);

  Ptr<QuilloraObject> o = PenRecordReaders::read(0x2030, Bytes(20));
  ASSERT_TRUE(o);
  EXPECT_EQ(static_cast<FakeObject*>(o.get())->name(), "m");
  // The empty chalk slot is skipped, and the walk ends at the marker, so the watercolour reader is
  // not logged.
  EXPECT_EQ(gAsked, (std::vector<std::string>{"n", "m"}));

  gAsked.clear();
  // The reader installed for 0x2040 sits in the unrecognised stroke's slot, which read does not
  // reach.
  EXPECT_FALSE(PenRecordReaders::read(0x2040, Bytes(20))) << "no pen takes it";
  EXPECT_EQ(gAsked, (std::vector<std::string>{"n", "m", "w"})) << "the pens only";

  // The unrecognised stroke is asked on its own, after the pens and the caller's trace.
  gAsked.clear();
  o = PenRecordReaders::readUnknownStroke(0x2040, Bytes(20));
  ASSERT_TRUE(o);
  EXPECT_EQ(static_cast<FakeObject*>(o.get())->name(), "u");
  EXPECT_EQ(gAsked, (std::vector<std::string>{"u"}));
}

TEST_F(PenRecordReadersTest, ARemovedOrMissingPenReadsNothing) {
  EXPECT_FALSE(PenRecordReaders::read(0x2010, Bytes(20))) << "nothing installed";
  PenRecordReaders::install(PenRecordReaders::kNormal, readerFor<0x2010, 'n'>);
  EXPECT_TRUE(PenRecordReaders::read(0x2010, Bytes(20)));
  PenRecordReaders::install(PenRecordReaders::kNormal, nullptr);
  EXPECT_FALSE(PenRecordReaders::read(0x2010, Bytes(20)));
  EXPECT_FALSE(PenRecordReaders::readUnknownStroke(0x2040, Bytes(20))) << "nothing installed";
  // kSlotCount is 8, one past the last slot, so install returns without storing anything.
  PenRecordReaders::install(static_cast<PenRecordReaders::Pen>(PenRecordReaders::kSlotCount), readerFor<0x2010, 'x'>);
  EXPECT_FALSE(PenRecordReaders::read(0x2010, Bytes(20))) << "an unknown slot is refused";
  EXPECT_FALSE(PenRecordReaders::readUnknownStroke(0x2010, Bytes(20)));
}

}  // namespace
}  // namespace document
}  // namespace quillora
