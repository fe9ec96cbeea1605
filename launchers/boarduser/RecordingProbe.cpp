/*
 * Runs ffprobe and ffmpeg through a Linux shell and turns their printed text into a
 * RecordingProbe. Each command passes through runOnLinux, which translates the output path with
 * unixPath, starts the shell and polls for the finished file; valueOf then picks single fields out
 * of the ffprobe text. When ffprobe is not at its expected path, the probe comes back with its
 * defaults and nothing is started.
 */
#include "launchers/boarduser/RecordingProbe.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>

#include "os/AwaitTestSupport.h"

namespace boarduser {

namespace {

// The export exists only in Wine's kernel32, so it is looked up at run time and the result is
// empty elsewhere. The returned name lives on the process heap and is freed there once copied.
std::string unixPath(const std::wstring& path) {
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

// Wine cannot wait for a Unix process: the shell renames its output into place when the
// command is done, and this waits for that.
std::string runOnLinux(const std::string& command, const std::wstring& outFile) {
  // A file left by an earlier run would end the wait below at once with old text.
  DeleteFileW(outFile.c_str());
  const std::string out = unixPath(outFile);
  if (out.empty()) return {};
  // The semicolon lets the rename happen even when the command fails, so its error text still
  // arrives.
  const std::string script = command + " > '" + out + ".part' 2>&1; mv '" + out + ".part' '" + out + "'";
  std::wstring commandLine = L"/bin/sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    return {};
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  HANDLE handle = INVALID_HANDLE_VALUE;
  quillora::testsupport::awaitTrue(
      [&] {
        handle = CreateFileW(outFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        return handle != INVALID_HANDLE_VALUE;
      },
      std::chrono::seconds(60));
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[8192];
  DWORD read = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read != 0) text.append(buffer, read);
  CloseHandle(handle);
  DeleteFileW(outFile.c_str());
  return text;
}

// The value of "key=" on its own line of ffprobe's output, empty when none.
std::string valueOf(const std::string& text, const std::string& key) {
  // With "codec_name=h264" and "nb_streams=2" on two lines, the key nb_streams misses at 0, moves
  // on to 16 and yields "2".
  const std::string wanted = key + "=";
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, wanted.size(), wanted) == 0) return text.substr(at + wanted.size(), end - at - wanted.size());
    at = end + 1;
  }
  return {};
}

}  // namespace

RecordingProbe probeRecording(const std::wstring& file) {
  RecordingProbe probe;
  if (GetFileAttributesW(L"Z:\\usr\\bin\\ffprobe") == INVALID_FILE_ATTRIBUTES) return probe;
  probe.reachable = true;
  const std::string path = unixPath(file);
  // nw=1 drops the section wrappers, leaving the bare key=value lines that valueOf expects;
  // nb_read_packets is filled only because of -count_packets.
  const std::string text = runOnLinux(
      "ffprobe -v error -count_packets -select_streams v:0 -show_entries "
      "stream=codec_name,nb_read_packets:format=nb_streams,duration -of default=nw=1 '" + path + "'",
      file + L".probe.txt");
  // A missing field gives an empty string, which atoi and atof turn into 0.
  probe.streams = std::atoi(valueOf(text, "nb_streams").c_str());
  probe.videoCodec = valueOf(text, "codec_name");
  probe.videoPackets = std::atoi(valueOf(text, "nb_read_packets").c_str());
  probe.duration = std::atof(valueOf(text, "duration").c_str());
  probe.decodeErrors = runOnLinux("ffmpeg -nostdin -hide_banner -v error -i '" + path + "' -f null -", file + L".decode.txt");
  return probe;
}

}  // namespace boarduser
