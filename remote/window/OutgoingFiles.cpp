/*
 * Keeps the short queue of files that wait to go to the phone and decides what may enter it. An
 * offer first has its sender's process compared with this one and the board's, then its path
 * checked against the outgoing folder, then the limit. A file stays at the front while it is sent
 * and leaves only through finished(). The queue holds no lock of its own.
 */
#include "remote/window/OutgoingFiles.h"

#include <cstring>
#include <vector>

namespace remotesvr {

namespace {

// The board's main window in the state memory the host of a session makes.
const wchar_t kStateMemory[] = L"Quillora::3::state";
constexpr size_t kMainWindowOffset = 2712;

std::wstring fullPath(const std::wstring& path) {
  // With no buffer the call returns the size needed including the ending null; the second call
  // returns the length without it. A second result that fills the buffer means the path grew in
  // between, and counts as failure.
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::wstring();
  std::vector<wchar_t> buffer(needed + 1);
  const DWORD got = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (got == 0 || got >= buffer.size()) return std::wstring();
  return std::wstring(buffer.data(), got);
}

bool sameText(const wchar_t* a, const wchar_t* b, int length) {
  return CompareStringOrdinal(a, length, b, length, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring outgoingFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  std::wstring folder(temp, length);
  if (folder.back() != L'\\') folder += L'\\';
  folder += L"Quillora3\\";
  // CreateDirectoryW makes one level only, so the parent comes first. Its result is not read
  // because an existing folder also makes it fail.
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"remote-out\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

bool insideFolder(const std::wstring& path, const std::wstring& folder) {
  if (path.empty() || folder.empty()) return false;
  const std::wstring full = fullPath(path);
  std::wstring base = fullPath(folder);
  if (full.empty() || base.empty()) return false;
  // The closing backslash makes the comparison end at a whole name: without it C:\out would also
  // match C:\out2\a.txt.
  if (base.back() != L'\\') base += L'\\';
  if (full.size() <= base.size() || !sameText(full.c_str(), base.c_str(), static_cast<int>(base.size()))) return false;
  // Directly in the folder: a sub-folder could be a junction out of it.
  if (full.find(L'\\', base.size()) != std::wstring::npos) return false;
  const DWORD attributes = GetFileAttributesW(full.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

DWORD boardProcess() {
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kStateMemory);
  if (!mapping) return 0;
  DWORD process = 0;
  // Maps just far enough to read the four bytes at the offset, 2716 bytes in all. Window handles
  // have 32 significant bits, so the stored value can be widened to an HWND.
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kMainWindowOffset + 4)) {
    uint32_t window = 0;
    memcpy(&window, static_cast<const uint8_t*>(view) + kMainWindowOffset, sizeof window);
    UnmapViewOfFile(view);
    if (window) GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), &process);
  }
  CloseHandle(mapping);
  return process;
}

OutgoingQueue::OutgoingQueue(std::wstring folder, DWORD ownProcess) : folder_(std::move(folder)), ownProcess_(ownProcess) {}

OutgoingQueue::Offer OutgoingQueue::offer(const std::wstring& path, HWND progressWindow, HWND sender,
                                          DWORD boardProcess) {
  DWORD from = 0;
  if (!sender || !GetWindowThreadProcessId(sender, &from) || (from != ownProcess_ && from != boardProcess)) {
    return Offer::kStranger;
  }
  if (!insideFolder(path, folder_)) return Offer::kOutside;
  if (files_.size() >= kLimit) return Offer::kFull;
  files_.push_back(OutgoingFile{path, progressWindow});
  return Offer::kQueued;
}

bool OutgoingQueue::front(OutgoingFile& out) const {
  if (files_.empty()) return false;
  out = files_.front();
  return true;
}

void OutgoingQueue::finished() {
  if (!files_.empty()) files_.pop_front();
}

}  // namespace remotesvr
