// The WM_COPYDATA records every process of the system sends the board's advice window:
// four little-endian 32-bit fields and a UTF-16 text that ends with a zero unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace main {

enum AdviceRecordKind : uint32_t { kAdviceRecordAdvice = 1, kAdviceRecordConfirm = 2, kAdviceRecordNotice = 3 };

struct AdviceRecord {
  int32_t first = 0;   // advice: kind; confirm: close command
  int32_t second = 0;  // advice: duration in ms; confirm: a numbered question's subject
  int32_t third = 0;   // advice: delay in ms (kind 4: the move flag); confirm: the question's number, or 0
  uint32_t key = 0;    // advice: key; confirm and notice: the Yes command
  std::u16string text;
};

// What a numbered question asks about (a confirm record's second and third fields);
// number 0: a plain question.
struct QuestionTag {
  uint32_t subject = 0;
  uint32_t number = 0;
};

// Reads the record from the size bytes the sender declared. False, with a reason for the
// trace, when they are fewer than the fields or hold no zero unit after the fields: a
// record that trusted its text to end would read past the sender's buffer.
bool readAdviceRecord(const uint8_t* data, size_t size, AdviceRecord& record, const char*& reason);

}  // namespace main
