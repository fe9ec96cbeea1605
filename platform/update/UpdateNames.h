// The names and texts of the update service that come from the update server: the patch
// and installer file names, the numbers read out of them, and the texts that go into a
// request line. Everything here is outside input; each check refuses rather than repairs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::update {

// The number after "Quillora." read as by strtol with base 0 (decimal, 0x hexadecimal,
// leading-zero octal; stops at the first non-digit); 0 when the name does not start so.
// Numbers beyond the int32 range are clamped to it.
int32_t patchNumberFromFileName(std::string_view name);

// For "Quillora3_3.a.b.NNN...": the number after the second dot at or after index 12,
// read as above; 0 when the name does not start so or has no such dots.
int32_t buildNumberFromInstallerName(std::string_view name);

// "Quillora.<decimal digits>.zip", nothing else.
bool isPatchFileName(std::string_view name);

// "Quillora*" ending in ".zip", ".exe" or ".msi", of printable ASCII without blanks,
// path separators, drive colons or "..": a plain name inside the download folder.
bool isInstallerFileName(std::string_view name);

// An installer file name that carries its build ("Quillora3_3.a.b.<build>...", the build
// above 0): the only names the service saves an installer under. No patch name is one.
bool isVersionedInstallerName(std::string_view name);

// Printable ASCII without blanks, CR or LF, and not empty: safe to put into a request
// line or a Host header as it stands.
bool isRequestText(std::string_view text);

// The part of a zip entry's name after its last '/' or '\\'.
std::string_view entryBaseName(std::string_view stored);

// The update server profile value "host[:port]": the host, empty when it could split a
// request line; the port when one in 1..65535 follows the last colon, else 80.
void readUpdateServer(std::string_view value, std::string& host, uint16_t& port);

// ASCII case-insensitive equality, for host names.
bool sameHostName(std::string_view a, std::string_view b);

}  // namespace quillora::update
