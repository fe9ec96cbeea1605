/*
 * Fetches branding texts from the host on each call, keeping no copy, and opens the home page only
 * if its text passes the web link check.
 */
#include "main/dialogs/settings/HostBranding.h"

#include "main/host/HostCalls.h"
#include "main/setting/PropertiesRules.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"

namespace main::setting {

CString getHomepageLink() { return queryHostString(CString(), host::kStringHomePage); }

CString getLatestVersionLink() { return queryHostString(CString(), host::kStringLatestVersion); }

CString getProductImagePath() { return queryHostString(CString(), host::kStringProductImage); }

BOOL openHomepageLink(const OpenLink& open) {
  const CString link = getHomepageLink();
  if (!isWebLink(link)) {
    // An empty text just means no home page, so only a non-empty refusal is logged.
    if (!link.IsEmpty()) quillora::logError(QX_HERE, "PropertiesSetting", "home page not opened: not a web link");
    return FALSE;
  }
  if (open) open(link);
  return TRUE;
}

}  // namespace main::setting
