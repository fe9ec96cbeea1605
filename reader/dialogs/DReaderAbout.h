// The reader's About box: product line, the host's version, the fixed updated version,
// the home page as a link and the product picture (the host's file, else the library's
// own). Content of a CQuilloraDialog. UI thread only; GDI+ must be running.
#pragma once

#include <functional>

#include "classlib/CString.h"
#include "classlib/wnd/CImage.h"
#include "platform_windows/gui/CChildDialog.h"
#include "platform_windows/gui/CwLinkButton.h"
#include "platform_windows/host/SharedInterface.h"
#include "reader/dialogs/ProportionalLayout.h"

namespace reader {

// What the box shows of the host.
struct AboutFacts {
  uint32_t hostVersion = 0;  // top byte major, next byte minor, low word build
  CString homepageLink;
  CString productImagePath;
  // Opens a web link; the shell's "open" by default. Only http and https links reach it.
  std::function<void(const CString&)> openLink;
};

// The host's answers (version, home page, product picture); nothing when host is null.
AboutFacts aboutFactsFromHost(SharedInterface* host);

// "3.<major>.<minor>.<build>" of a host version (0x0C050102 gives "3.12.5.258").
CString hostVersionText(uint32_t version);
// The link as shown: without a leading "http://".
CString shownHomepageLink(const CString& link);

class DReaderAbout : public platform_windows::CChildDialog {
 public:
  static const wchar_t kEdition[];        // "Quillora3 Reader"
  static const wchar_t kUpdatedVersion[];  // "3.12.5.4363"

  explicit DReaderAbout(AboutFacts facts);

  const CImage& picture() const { return picture_; }
  const ProportionalLayout& layout() const { return layout_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnHomepage();

  DECLARE_MESSAGE_MAP()

 private:
  AboutFacts facts_;
  CImage picture_;
  platform_windows::CwLinkButton homepageLink_;
  ProportionalLayout layout_;
};

}  // namespace reader
