/*
 * Builds the byte records that WM_COPYDATA carries, and sends them. Numbers and UTF-16 units are
 * written low byte first into a vector sized exactly beforehand; sendRecord then lends its bytes
 * to a COPYDATASTRUCT for the length of the call.
 */
#include "launchers/host/AdviceRecord.h"

#include <cstring>
#include <cwchar>

#include "launchers/host/BoundedSend.h"

namespace host {

namespace {

void put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The loop runs one past length to write the terminator; text is not read at that index, so it may
// be null when length is 0.
void putText(uint8_t* at, const wchar_t* text, size_t length) {
  for (size_t i = 0; i <= length; ++i) {
    const uint16_t unit = i < length ? static_cast<uint16_t>(text[i]) : 0;
    at[2 * i] = static_cast<uint8_t>(unit);
    at[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
  }
}

}  // namespace

std::vector<uint8_t> makeAdviceRecord(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth,
                                      const wchar_t* text) {
  const size_t length = text ? wcslen(text) : 0;
  // Four fields of 4 bytes and a 2-byte terminator make 18; "Hi" gives 22.
  std::vector<uint8_t> record(18 + 2 * length);
  put32(&record[0], first);
  put32(&record[4], second);
  put32(&record[8], third);
  put32(&record[12], fourth);
  putText(&record[16], text, length);
  return record;
}

std::vector<uint8_t> makeTextRecord(const wchar_t* text) {
  const size_t length = text ? wcslen(text) : 0;
  std::vector<uint8_t> record(2 + 2 * length);
  putText(record.data(), text, length);
  return record;
}

LRESULT sendRecord(HWND window, uint32_t kind, const std::vector<uint8_t>& record) {
  COPYDATASTRUCT data{};
  data.dwData = kind;
  data.cbData = static_cast<DWORD>(record.size());
  data.lpData = const_cast<uint8_t*>(record.data());
  return sendBounded(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

}  // namespace host
