/*
 * Parses and vets file names, request texts and the server setting of the update service, without
 * touching files or the network. The number readers share readNumber and answer 0 when a name
 * lacks the expected shape, so isVersionedInstallerName can combine the name check with a build
 * above 0. The checks only accept or refuse; readUpdateServer instead falls back to port 80 and
 * clears a host that isRequestText refuses.
 */
#include "platform/update/UpdateNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quillora::update {

namespace {

constexpr std::string_view kPatchPrefix = "Quillora.";
constexpr std::string_view kInstallerPrefix = "Quillora3_3.";

int32_t readNumber(std::string_view text) {
  // strtoll needs a terminated text; the names are short and bounded by the caller.
  const std::string copy(text.substr(0, 64));
  // Parsing stops at the first character that does not fit, so "345.zip" gives 345, and text
  // without a number gives 0. A minus sign is accepted, so callers that need a positive number
  // must test for it.
  const long long value = std::strtoll(copy.c_str(), nullptr, 0);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t patchNumberFromFileName(std::string_view name) {
  if (name.substr(0, kPatchPrefix.size()) != kPatchPrefix) return 0;
  return readNumber(name.substr(kPatchPrefix.size()));
}

int32_t buildNumberFromInstallerName(std::string_view name) {
  if (name.size() <= kInstallerPrefix.size() || name.substr(0, kInstallerPrefix.size()) != kInstallerPrefix) return 0;
  // In "Quillora3_3.1.2.345.exe" the prefix takes 12 characters, the dots are found at 13 and 15,
  // and "345.exe" is read as 345.
  const size_t first = name.find('.', kInstallerPrefix.size());
  if (first == std::string_view::npos) return 0;
  const size_t second = name.find('.', first + 1);
  // The whole name starts with a letter here, so this yields 0.
  if (second == std::string_view::npos) return readNumber(name);
  return readNumber(name.substr(second + 1));
}

bool isPatchFileName(std::string_view name) {
  if (name.substr(0, kPatchPrefix.size()) != kPatchPrefix || !endsWith(name, ".zip")) return false;
  // In "Quillora.zip" the prefix and the ending share the dot, so the length wraps to npos and
  // digits becomes "zip", which the digit test refuses.
  const std::string_view digits = name.substr(kPatchPrefix.size(), name.size() - kPatchPrefix.size() - 4);
  if (digits.empty() || digits.size() > 9) return false;
  for (const char c : digits) {
    if (!isDigit(c)) return false;
  }
  return true;
}

bool isRequestText(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

bool isInstallerFileName(std::string_view name) {
  if (name.size() > 200 || name.substr(0, 8) != "Quillora" || !isRequestText(name)) return false;
  if (!endsWith(name, ".zip") && !endsWith(name, ".exe") && !endsWith(name, ".msi")) return false;
  if (name.find_first_of("/\\:\"*?<>|") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

bool isVersionedInstallerName(std::string_view name) {
  return isInstallerFileName(name) && buildNumberFromInstallerName(name) > 0;
}

std::string_view entryBaseName(std::string_view stored) {
  // Without a separator the whole name is returned, after a trailing one an empty view. Either way
  // it points into the caller's text.
  const size_t slash = stored.find_last_of("/\\");
  return slash == std::string_view::npos ? stored : stored.substr(slash + 1);
}

bool sameHostName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void readUpdateServer(std::string_view value, std::string& host, uint16_t& port) {
  // value must not view the string passed as host, because host is overwritten before the port is
  // read from value.
  const size_t colon = value.rfind(':');
  host = std::string(value.substr(0, colon));
  port = 80;
  if (colon != std::string_view::npos) {
    const std::string digits(value.substr(colon + 1));  // strtol needs a terminated text
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    // Zero also stands for "no digits", so "host:" and "host:x" both keep port 80.
    if (number > 0 && number < 65536) port = static_cast<uint16_t>(number);
  }
  // A host that could split the request line reaches no server.
  if (!isRequestText(host)) host.clear();
}

}  // namespace quillora::update
