// The files the board hands the phone app: only from the outgoing folder, only from this
// process or the board's, and at most four waiting at once. Anything else is refused
// and left where it is: a record any local process can send must not make this server
// send or delete a file of its choice.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>

namespace remotesvr {

// "%TEMP%\Quillora3\remote-out\", made when missing.
std::wstring outgoingFolder();

// Whether path, made full, lies inside folder (compared without case) and is a plain file,
// not a link or junction to somewhere else.
bool insideFolder(const std::wstring& path, const std::wstring& folder);

// The process that owns the board's main window, read from the session's state memory;
// 0 when there is none.
DWORD boardProcess();

struct OutgoingFile {
  std::wstring path;
  HWND progressWindow = nullptr;
};

class OutgoingQueue {
 public:
  static constexpr size_t kLimit = 4;

  enum class Offer { kQueued, kOutside, kStranger, kFull };

  // folder: where queued files must lie; ownProcess may always queue, so may the board.
  OutgoingQueue(std::wstring folder, DWORD ownProcess);

  // A record from sender's window; the board's process is asked for each time, as the
  // board may start after this server.
  Offer offer(const std::wstring& path, HWND progressWindow, HWND sender, DWORD boardProcess);
  // The first file still to send, left in the queue until finished() so that it counts
  // against the limit while it is sent.
  bool front(OutgoingFile& out) const;
  void finished();
  const std::wstring& folder() const { return folder_; }

 private:
  const std::wstring folder_;
  const DWORD ownProcess_;
  std::deque<OutgoingFile> files_;
};

}  // namespace remotesvr
