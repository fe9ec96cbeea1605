// What the board does for each request of the remote-control app, and how the answer
// goes back to the remote server's window. The remote server's host turns a remote code
// into a message to the board's main window (1529 with a sub-code, or a WM_COPYDATA
// record the main window reads) and answers the remote window with a WM_COPYDATA record:
// dwData 1 a result code, 2 the pen, 3 a file to send. The pen and the backup file come
// back through the board's own host (remote codes 7 and 10).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

constexpr UINT kRemoteEventMessage = WM_USER + 505;
constexpr ULONG_PTR kRemoteResultRecord = 1;
constexpr ULONG_PTR kRemotePenRecord = 2;
constexpr ULONG_PTR kRemoteFileRecord = 3;
// The board main window's records (WM_COPYDATA kinds).
constexpr ULONG_PTR kBoardPenRecord = 3;
constexpr ULONG_PTR kBoardNotesRecord = 4;
constexpr ULONG_PTR kBoardFileRecord = 5;
// The board's remote state refresh (1529), after the remote state changed.
constexpr WPARAM kRemoteStateChanged = 55153;

// The relay of one remote code from the remote server's host. main: the board's main
// window; remote: the remote server's window. args: the code's integer arguments, text
// its file (codes 9 and 19). True when the code is one of the app's requests.
bool relayRemoteRequest(HWND main, HWND remote, int32_t code, const int32_t* args, const wchar_t* text);

// A result code for the app (the board's failed backup: -1).
bool sendRemoteResult(HWND remote, int32_t code);

// The board's pen report (remote code 7) as the pen record to the remote window.
bool sendRemotePen(HWND remote, int32_t kind, int32_t colour, int32_t width);

// The board's backup file for the app (remote code 10): moved into the outgoing folder,
// the only one the remote server sends from, and handed to the remote window as a file
// record with the progress window. from: a window of the board's process, which the
// server takes files from (a record from no window is refused). False (the file left
// where it was) when it cannot be.
bool sendRemoteFile(HWND remote, const wchar_t* path, uint32_t progressWindow, HWND from);

// The outgoing folder: %TEMP%\Quillora3\remote-out\ (made when missing).
std::wstring remoteOutgoingFolder();

// A record of 32-bit values, then a text with its terminator when text is not null.
std::vector<uint8_t> remoteRecord(const std::vector<uint32_t>& values, const wchar_t* text);

}  // namespace host
