// The codes of the host interface's operations and the arguments each takes after its
// code, as the library sends them. Integers are 32-bit; texts zero-terminated UTF-16.
#pragma once

#include <cstdint>

namespace host {

// The mode codes the host hands Quillora3, and the arguments of each.
enum Mode : int32_t {
  kModeBoard = 36198592,         // int32 flag; flag 1: const wchar_t* note database
  kModeReader = 35431334,        // const wchar_t* command line
  kModeRecorder = 43394334,      // int32 left, top, width, height, const wchar_t* path
  kModeCast = 353125,            // nothing
  kModeCastServer = 35312524,    // int32 display index
  kModeRemoteServer = 58927592,  // int32 handed to the server window
  kModeCommand = 3977163,        // int32 caller's mode code, const wchar_t* command line
};

// What a mode's entry answers when the library does not have that mode yet (after telling
// the user so); a launcher then ends with kExitModeNotBuilt instead of 0.
constexpr int32_t kModeNotBuilt = 0x4E6F7442;  // "NotB"
constexpr int kExitModeNotBuilt = 3;

// The WM_COMMAND identifier that ends the board, sent to its main window.
constexpr uint16_t kExitCommand = 57665;

enum Query : int32_t {
  kQueryVersion = 1,          // -> the host version: top byte 0x0C, or 0
  kQueryStateMemory = 4,      // -> the state memory's address, or 0
  kQuerySetNumber = 10,       // const wchar_t* name, int32 value
  kQuerySetText = 11,         // const wchar_t* name, const wchar_t* text
  kQueryRefused = 14,         // the library does not fit this host
  kQueryUpdateProgress = 15,  // int32 state (0-255), int32 percent (-128-127)
  kQueryApplyUpdate = 17,     // int32 restart
  kQueryStartUpgrade = 18,
  kQueryCheckUpdates = 19,
  kQueryUpdateState = 20,
  kQueryPatchFile = 21,       // CString* out
  kQueryUpdateCheckTime = 22,
  kQueryRetryCount = 24,
  kQueryCrashText = 29,       // const wchar_t* text
  kQueryBaseAddress = 30,     // int32 0 -> an address inside the host
  kQueryLanguageChanged = 31, // int32 1
  kQueryHostString = 41,      // int32 subCode, CString* in/out -> 1 when handled
  kQueryAppIcon = 51,         // int32 0, HICON* out
};

// Sub-codes of kQueryHostString.
enum HostString : int32_t {
  kStringHomePage = 0,
  kStringLatestVersion = 1,
  kStringUserSplash = 2,
  kStringSplash = 3,
  kStringProductImage = 4,
  kStringTrayIcon = 5,
  kStringLogoImage = 6,
  kStringAlias = 100,
};

enum Box : int32_t {
  kBoxAdvice = 1,   // uint32 key (NoticeKeys.h) or 0, const wchar_t* text or null,
                    // int32 kind, int32 duration, int32 delay
  kBoxConfirm = 2,  // const wchar_t* text, int32 yesCommand, int32 closeCommand
  kBoxNotice = 3,   // const wchar_t* text, int32 command
  kBoxQuestion = 4, // const wchar_t* text, int32 yesCommand, int32 closeCommand, uint32 subject,
                    // uint32 question (not 0): a confirm whose answers name the question
                    // (QuestionAnswer.h)
};

enum Recorder : int32_t {
  kRecorderStart = 1,      // int32 left, top, width, height, const wchar_t* path -> id
  kRecorderArguments = 2,  // int32 id, int32* left, top, width, height, CString* path
  kRecorderControl = 3,    // int32 id, int32 command
  kRecorderSetState = 5,   // int32 id, int32 state
  kRecorderState = 6,      // int32 id -> state word
  kRecorderProcess = 7,    // int32 id, HANDLE* out
  kRecorderFailed = 8,     // int32 id
};

enum Remote : int32_t {
  kRemoteRun = 1,          // int32 run -> non-zero when done
  kRemoteOwnsWindow = 2,   // HWND -> non-zero when the host owns that server window
  kRemoteState = 12,       // -> the remote state word (bit 30, bit 31)
};

enum Cast : int32_t {
  kCastClientReport = 5,  // int32 pid, int32 state, int32 count, const POINT* centres,
                          // const sockaddr_in* server, const char* session (null until the token came)
  kCastPoints = 6,        // int32 value, int32* count (in: room), POINT* points -> cast state word
  kCastAt = 7,            // int32 x, y, click
  kCastServerRun = 8,     // int32 run: start (1) or close (0) the cast server now -> non-zero when done
  kCastPeerAccepted = 9,  // const sockaddr_in* peer, const char* session: the server accepted a client
  kCastPeerLeft = 10,     // const sockaddr_in* peer: that client is gone
};

enum Notify : int32_t {
  kNotifyKeepDiscovery = 12,  // -> non-zero when the host keeps LAN discovery running
  kNotifyDiscovery = 13,      // const void* payload, const sockaddr_in* from (both may be null)
};

}  // namespace host
