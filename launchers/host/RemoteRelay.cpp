/*
 * Carries requests from the remote server's process to the board's main window, and the board's
 * answers back to the remote window. relayRemoteRequest turns a request code into either a
 * kRemoteEventMessage command or a WM_COPYDATA record; the sendRemote functions go the other way
 * with records only. remoteRecord lays out the bytes of each record and sendRecord delivers them.
 * Nothing is kept between calls, so the windows are passed in each time.
 */
#include "launchers/host/RemoteRelay.h"

#include <cstring>
#include <cwchar>

#include "classlib/CString.h"
#include "launchers/host/BoundedSend.h"
#include "platform/Log.h"

namespace host {

namespace {

// The app's requests that the board's main window carries out by a 1529 sub-code.
struct Request {
  int32_t code;
  WPARAM command;
};
// Searched before the switch in relayRemoteRequest. The main window's result for these goes
// straight back as the remote result, so a code belongs here only if its command needs no
// arguments.
constexpr Request kRequests[] = {
    {6, 52390},   // clear all: "Eraser All"
    {15, 53178},  // undo
    {16, 53893},  // redo
    {17, 53987},  // leave the note
    {18, 51051},  // switch the note view
};

// True only when the window answered nonzero in time; a zero answer is a refusal and gives false
// without a log line. The bytes need to live only until the call returns.
bool sendRecord(HWND window, ULONG_PTR kind, const std::vector<uint8_t>& bytes, HWND from = nullptr) {
  if (!window || !IsWindow(window)) {
    quillora::logError(QX_HERE, "Host", "remote record %u not sent: no window", static_cast<unsigned>(kind));
    return false;
  }
  COPYDATASTRUCT copy = {kind, static_cast<DWORD>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&copy),
                           SMTO_ABORTIFHUNG, kSendPatienceMs,
                           &answer)) {
    quillora::logError(QX_HERE, "Host", "remote record %u not taken within %u ms", static_cast<unsigned>(kind),
                       kSendPatienceMs);
    return false;
  }
  return answer != 0;
}

// Cuts after the last separator of either kind: "C:\a/b.zip" gives "b.zip", and a path ending in a
// separator gives an empty name. The path must not be null.
std::wstring fileNameOf(const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* at = path; *at; ++at) {
    if (*at == L'\\' || *at == L'/') name = at + 1;
  }
  return name;
}

}  // namespace

// Values go low byte first, then the text as 16-bit units with its closing zero: {100} with L"a"
// gives 64 00 00 00 61 00 00 00. A null text adds nothing, while an empty one still adds two zero
// bytes.
std::vector<uint8_t> remoteRecord(const std::vector<uint32_t>& values, const wchar_t* text) {
  std::vector<uint8_t> out(values.size() * 4);
  for (size_t i = 0; i < values.size(); ++i) {
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(values[i] >> (8 * b));
  }
  if (text) {
    const size_t units = wcslen(text) + 1;
    for (size_t i = 0; i < units; ++i) {
      out.push_back(static_cast<uint8_t>(text[i] & 0xFF));
      out.push_back(static_cast<uint8_t>((text[i] >> 8) & 0xFF));
    }
  }
  return out;
}

// True means the code is known, not that the board carried it out. Code 4 reads three args; codes
// 9 and 19 read one, and only when text is null.
bool relayRemoteRequest(HWND main, HWND remote, int32_t code, const int32_t* args, const wchar_t* text) {
  for (const Request& request : kRequests) {
    if (request.code != code) continue;
    const LRESULT result = sendBounded(main, kRemoteEventMessage, request.command, 0);
    sendRemoteResult(remote, static_cast<int32_t>(result));
    return true;
  }
  switch (code) {
    case 4: {
      // The pen goes as the record the main window checks for its ranges; 1 when it took it.
      const bool taken = sendRecord(main, kBoardPenRecord,
                                    remoteRecord({static_cast<uint32_t>(args[0]), static_cast<uint32_t>(args[1]),
                                                  static_cast<uint32_t>(args[2])},
                                                 nullptr));
      sendRemoteResult(remote, taken ? 0 : -1);
      return true;
    }
    case 5:
      // The board reports its pen through its host (remote code 7), which answers.
      sendBounded(main, kRemoteEventMessage, 51294, 0);
      return true;
    case 8:
      // The board packs the notes and hands the archive to its host (remote code 10).
      sendBounded(main, kRemoteEventMessage, 58933, 0);
      return true;
    case 9:
    case 19: {
      // A received file (value 100) or the progress of one (no file).
      const ULONG_PTR kind = code == 9 ? kBoardNotesRecord : kBoardFileRecord;
      // Progress 40 without a file becomes 28 00 00 00 00 00: the empty text keeps the closing
      // zero, so a reader finds an empty path at offset 4.
      const uint32_t value = text ? 100u : static_cast<uint32_t>(args[0]);
      sendRecord(main, kind, remoteRecord({value}, text ? text : L""));
      return true;
    }
    default:
      return false;
  }
}

bool sendRemoteResult(HWND remote, int32_t code) {
  return sendRecord(remote, kRemoteResultRecord, remoteRecord({static_cast<uint32_t>(code)}, nullptr));
}

bool sendRemotePen(HWND remote, int32_t kind, int32_t colour, int32_t width) {
  return sendRecord(remote, kRemotePenRecord,
                    remoteRecord({static_cast<uint32_t>(kind), static_cast<uint32_t>(colour),
                                  static_cast<uint32_t>(width)},
                                 nullptr));
}

std::wstring remoteOutgoingFolder() {
  wchar_t temp[MAX_PATH + 1] = L"";
  GetTempPathW(MAX_PATH + 1, temp);
  // CreateDirectoryW makes one level at a time, so the parent comes first. Folders that already
  // exist make it fail, which is why its result is ignored.
  std::wstring folder = std::wstring(temp) + L"Quillora3";
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\remote-out";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\";
}

bool sendRemoteFile(HWND remote, const wchar_t* path, uint32_t progressWindow, HWND from) {
  if (!path || !*path || !remote) {
    quillora::logError(QX_HERE, "Host", "remote file not sent: %s", path ? "no remote window" : "no file");
    return false;
  }
  const std::wstring target = remoteOutgoingFolder() + fileNameOf(path);
  // A file already in the outgoing folder stays where it is. Any other is moved, replacing one of
  // the same name, and copied then deleted when the temporary folder is on another volume. After
  // this step the file is no longer at the caller's path, even if the send then returns false.
  if (_wcsicmp(target.c_str(), path) != 0 &&
      !MoveFileExW(path, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    quillora::logError(QX_HERE, "Host", "remote file not moved to the outgoing folder: %lu", GetLastError());
    return false;
  }
  return sendRecord(remote, kRemoteFileRecord, remoteRecord({progressWindow}, target.c_str()), from);
}

}  // namespace host
