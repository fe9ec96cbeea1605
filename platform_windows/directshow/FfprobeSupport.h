// ffprobe and ffmpeg, Linux programs, run from a Wine test on a file the test wrote: the
// "key=value" lines of one stream, and what a decode of the whole file prints.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform_windows/directshow/ComTestSupport.h"

namespace quillora::directshow::fake {

constexpr const char* kProbeEntries =
    "stream=codec_name,width,height,pix_fmt,nb_read_frames,sample_rate,channels:format=nb_streams,size";

inline std::string unixPath(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return {};
  char* name = toUnix(path.c_str());
  if (name == nullptr) return {};
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Runs command in a Linux shell that Wine starts, its output into outFile (a Windows path),
// and returns that output. Wine cannot wait for a Unix process, so the shell renames the
// output into place when the command is done and the test waits for that.
inline std::string runOnLinux(const std::string& command, const std::wstring& outFile) {
  DeleteFileW(outFile.c_str());
  const std::string out = unixPath(outFile);
  const std::string script = command + " > '" + out + ".part' 2>&1; mv '" + out + ".part' '" + out + "'";
  std::wstring commandLine = L"/bin/sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "cannot start the shell: " << GetLastError();
    return {};
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  HANDLE handle = INVALID_HANDLE_VALUE;
  waitUntil([&] {
    handle = CreateFileW(outFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  }, 60000);
  if (handle == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no answer from the shell (scripts/setup installs ffmpeg)";
    return {};
  }
  std::string text;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read != 0) text.append(buffer, read);
  CloseHandle(handle);
  DeleteFileW(outFile.c_str());
  return text;
}

// ffprobe's "key=value" lines for one stream of the file ("v" or "a").
inline std::map<std::string, std::string> probe(const std::wstring& file, const char* stream,
                                                const char* entries = kProbeEntries) {
  std::map<std::string, std::string> values;
  const std::string command = std::string("ffprobe -v error -count_frames -select_streams ") + stream +
                              " -show_entries " + entries + " -of default=nw=1 '" + unixPath(file) + "'";
  const std::string text = runOnLinux(command, file + L".probe.txt");
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) {
      values[line.substr(0, eq)] = line.substr(eq + 1);
    } else if (!line.empty()) {
      ADD_FAILURE() << "ffprobe: " << line;
    }
    at = end + 1;
  }
  return values;
}

// What ffmpeg prints while it decodes every stream of the file to nothing, at its error
// level: empty for a file that tools take as it is (monotonic times, whole frames).
inline std::string decodeErrors(const std::wstring& file) {
  const std::string command = "ffmpeg -nostdin -hide_banner -v error -i '" + unixPath(file) + "' -f null -";
  return runOnLinux(command, file + L".decode.txt");
}

}  // namespace quillora::directshow::fake
