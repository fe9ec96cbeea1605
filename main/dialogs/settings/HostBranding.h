// The host's branding texts for the settings and the reader's About box, and the home
// page's link. Each asks the host's string query (code 41) with its sub-code on an empty
// text; empty when the host gives none.
#pragma once

#include "classlib/CString.h"
#include "main/dialogs/settings/PageSeams.h"

namespace main::setting {

// The home page (sub-code 0).
CString getHomepageLink();
// The page of the latest version (sub-code 1), for the "DEPRECATED" notice.
CString getLatestVersionLink();
// The product picture file (sub-code 4).
CString getProductImagePath();

// Opens the home page through open when it is a web link (http or https); any other
// host text is not handed to the shell. TRUE when it was opened.
BOOL openHomepageLink(const OpenLink& open = shellOpenLink);

}  // namespace main::setting
