// The WM_COPYDATA records the host sends: to the advice window (dwData 1 advice, 2 confirm,
// 3 single-button notice) and to the board's main window (dwData 1, a note-database path).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace host {

enum AdviceKind : uint32_t { kAdviceRecord = 1, kConfirmRecord = 2, kNoticeRecord = 3 };
constexpr uint32_t kDatabasePathRecord = 1;

// Four 32-bit fields, then the text and its terminator: exactly 18 + 2 x length bytes,
// each of them written. A null text is sent as an empty one.
std::vector<uint8_t> makeAdviceRecord(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth,
                                      const wchar_t* text);
// The text and its terminator.
std::vector<uint8_t> makeTextRecord(const wchar_t* text);

// Sends the record with sendBounded: the window's answer, or 0.
LRESULT sendRecord(HWND window, uint32_t kind, const std::vector<uint8_t>& record);

}  // namespace host
