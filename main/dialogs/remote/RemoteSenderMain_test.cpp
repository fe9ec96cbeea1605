// The remote server's side in the tests: a process of its own that sends a window one
// message or one WM_COPYDATA record, as the host and the remote server do, and exits
// with the answer (-2 when the post failed, -3 on bad arguments).
//   remote_sender post <window> <message> <wParam>
//   remote_sender send <window> <message> <wParam>
//   remote_sender copydata <window> <dwData> <cbData> <hex bytes or ->
// cbData may differ from the bytes given: the record then claims a size it does not have
// (the bytes are padded with zeros up to it, so the read stays in the sender's memory).
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HWND windowOf(const char* text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 10)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && (std::strcmp(argv[1], "post") == 0 || std::strcmp(argv[1], "send") == 0)) {
    const HWND target = windowOf(argv[2]);
    const UINT message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 10));
    const WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 10));
    if (argv[1][0] == 'p') return PostMessageW(target, message, wParam, 0) ? 0 : -2;
    return static_cast<int>(SendMessageW(target, message, wParam, 0));
  }
  if (argc == 6 && std::strcmp(argv[1], "copydata") == 0) {
    const HWND target = windowOf(argv[2]);
    const auto kind = static_cast<ULONG_PTR>(std::strtoull(argv[3], nullptr, 10));
    const auto size = static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10));
    std::vector<uint8_t> bytes;
    const std::string hex = argv[5];
    for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    if (bytes.size() < size) bytes.resize(size, 0);
    COPYDATASTRUCT record = {kind, size, bytes.empty() ? nullptr : bytes.data()};
    return static_cast<int>(SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)));
  }
  return -3;
}
