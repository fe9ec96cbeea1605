// What the Remote, Properties and Record pages ask of the system, so that a test can answer in
// its place: the board's IPv4 addresses, the shell that opens a web link, and the
// compressors and sound endpoints (RecordSeams.h), and the Camera page's capture devices.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/CString.h"
#include "main/dialogs/settings/RecordSeams.h"
#include "platform_windows/video/CameraSeams.h"

namespace main::setting {

// The dotted IPv4 texts of this computer's host entry, in the entry's order; empty when
// the computer has no name or the name no address.
using AddressList = std::function<std::vector<std::string>()>;
// gethostname, then gethostbyname on that name, each address as inet_ntoa gives it.
std::vector<std::string> systemAddresses();

// Hands a link to the shell's "open" (shown); callers give only web links.
using OpenLink = std::function<void(const CString& link)>;
void shellOpenLink(const CString& link);

struct PageSeams {
  AddressList addresses = systemAddresses;
  OpenLink openLink = shellOpenLink;
  RecordSeams record;
  platform_windows::CameraSeams camera;
};

}  // namespace main::setting
