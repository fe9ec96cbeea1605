// What the first page number and the colour components accept from the keyboard.
#include "reader/dialogs/DialogInput.h"

#include <gtest/gtest.h>

#include <string>

namespace reader {
namespace {

// Covers both refusal paths and the limits: 2147483647 still fits 32 bits and becomes 4000, while
// 2147483648 is refused. -0 fails because it prints back as 0.
TEST(DialogInputTest, AFirstPageNumberIsAPlainDecimalLimitedToItsRange) {
  const std::wstring huge(10000, L'9');
  struct Case {
    std::wstring text;
    bool accepted;
    int number;
  } cases[] = {
      {L"-30", true, -30},   {L"4000", true, 4000},    {L" 12 ", true, 12},      {L"\t7\n", true, 7},
      {L"4001", true, 4000}, {L"-31", true, -30},      {L"0", true, 0},          {L"2147483647", true, 4000},
      {L"007", false, 0},    {L"+5", false, 0},        {L"0x10", false, 0},      {L"", false, 0},
      {L"   ", false, 0},    {L"12a", false, 0},       {L"1 2", false, 0},       {L"-0", false, 0},
      {huge, false, 0},      {L"2147483648", false, 0}, {L"-2147483649", false, 0},
  };
  for (const Case& c : cases) {
    // 99 is no case's expected number, so a write on refusal would show.
    int number = 99;
    // At most 20 characters go into the failure text, narrowed one by one.
    EXPECT_EQ(readFirstPageNumber(c.text.c_str(), &number) != FALSE, c.accepted) << std::string(c.text.begin(), c.text.begin() + (c.text.size() < 20 ? c.text.size() : 20));
    if (c.accepted) EXPECT_EQ(number, c.number);
    else EXPECT_EQ(number, 99) << "a refused text leaves the number alone";
  }
}

// Digits are read in base 10 up to the first other character, so 0x20 gives 0 and 010 gives 10.
// Ten thousand nines saturate to the largest long, whose low eight bits are 0xFF.
TEST(DialogInputTest, AColourComponentKeepsTheLowEightBitsOfItsLeadingDigits) {
  struct Case {
    std::wstring text;
    BYTE value;
  } cases[] = {
      {L"0", 0}, {L"255", 255}, {L"300", 44}, {L"256", 0}, {L"abc", 0}, {L"", 0}, {L"12abc", 12},
      {L"0x20", 0}, {L"010", 10}, {std::wstring(10000, L'9'), 0xFF},
  };
  for (const Case& c : cases) EXPECT_EQ(readColourComponent(c.text.c_str()), c.value) << c.text.size();
}

}  // namespace
}  // namespace reader
