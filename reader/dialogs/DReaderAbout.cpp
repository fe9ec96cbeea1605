/*
 * Gathers the host's version, home page and picture path into an AboutFacts, from which the dialog
 * is built. The constructor settles the picture and the link opener before there is a window;
 * OnInitDialog then writes the texts and records the layout that OnSize applies. OnPaint draws the
 * picture over the area of one control, and a click on the link passes on the stored link, not the
 * shortened text on show.
 */
#include "reader/dialogs/DReaderAbout.h"

#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CPaintDC.h"
#include "classlib/wnd/CWinApp.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/dialogs/FrameCaption.h"
#include "reader/dialogs/ReaderDialogIds.h"

namespace reader {

namespace {

// A product picture larger than this is not a picture we would show.
constexpr LONGLONG kMaxPictureBytes = 32LL << 20;

bool loadPictureFile(const CString& path, CImage& picture) {
  if (path.IsEmpty()) return false;
  const HANDLE file = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  std::vector<unsigned char> bytes;
  DWORD read = 0;
  // The order matters: the size is checked before the buffer is allocated, and its upper limit
  // keeps the cast to DWORD lossless. An empty file or a short read counts as failure.
  const bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxPictureBytes &&
                  (bytes.resize(static_cast<size_t>(size.QuadPart)), true) &&
                  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                  read == bytes.size();
  CloseHandle(file);
  return ok && SUCCEEDED(picture.Load(bytes.data(), bytes.size()));
}

// The text stays empty when there is no host or the host writes nothing into it.
CString hostString(SharedInterface* host, int32_t subCode) {
  CString text;
  if (host) host->query(host::kQueryHostString, subCode, &text);
  return text;
}

bool isWebLink(const CString& link) {
  return link.Left(7).CompareNoCase(CString(L"http://")) == 0 || link.Left(8).CompareNoCase(CString(L"https://")) == 0;
}

void shellOpen(const CString& link) { ShellExecuteW(nullptr, L"open", link.GetString(), nullptr, nullptr, SW_SHOW); }

const int kLaidOut[] = {IDC_ABOUT_EDITION,       IDC_ABOUT_PRODUCT_LABEL,  IDC_ABOUT_PRODUCT_VERSION,
                        IDC_ABOUT_UPDATED_LABEL, IDC_ABOUT_UPDATED_VERSION, IDC_ABOUT_HOMEPAGE_LABEL,
                        IDC_ABOUT_HOMEPAGE,      IDC_ABOUT_PICTURE,         IDOK};

}  // namespace

// openLink is left empty here; the dialog's constructor fills it in.
AboutFacts aboutFactsFromHost(SharedInterface* host) {
  AboutFacts facts;
  if (!host) return facts;
  facts.hostVersion = static_cast<uint32_t>(host->query(host::kQueryVersion));
  facts.homepageLink = hostString(host, host::kStringHomePage);
  facts.productImagePath = hostString(host, host::kStringProductImage);
  return facts;
}

CString hostVersionText(uint32_t version) {
  CString text;
  // For 0x0C050102 the parts are 0x0C = 12, 0x05 = 5 and 0x0102 = 258; the leading 3 is fixed.
  text.Format(L"%d.%d.%d.%d", 3, static_cast<int>(version >> 24), static_cast<int>((version >> 16) & 0xFF),
              static_cast<int>(version & 0xFFFF));
  return text;
}

CString shownHomepageLink(const CString& link) {
  return link.Left(7).CompareNoCase(CString(L"http://")) == 0 ? link.Mid(7) : link;
}

const wchar_t DReaderAbout::kEdition[] = L"Quillora3 Reader";
const wchar_t DReaderAbout::kUpdatedVersion[] = L"3.12.5.4363";

BEGIN_MESSAGE_MAP(DReaderAbout, platform_windows::CChildDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_ABOUT_HOMEPAGE, &DReaderAbout::OnHomepage)
END_MESSAGE_MAP()

DReaderAbout::DReaderAbout(AboutFacts facts) : CChildDialog(IDD_READER_ABOUT), facts_(std::move(facts)) {
  // With a default in place, OnHomepage can call openLink without testing it.
  if (!facts_.openLink) facts_.openLink = shellOpen;
  if (!loadPictureFile(facts_.productImagePath, picture_) &&
      FAILED(picture_.LoadFromResource(AfxGetResourceHandle(), IDB_READER_PRODUCT)))
    quillora::logError(QX_HERE, "Reader", "no product picture");
}

void DReaderAbout::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_ABOUT_HOMEPAGE, homepageLink_); }

BOOL DReaderAbout::OnInitDialog() {
  CChildDialog::OnInitDialog();
  CString caption = platform_windows::GetText(L"ReaderMenu", L"About QuilloraReader ...");
  // The caption reuses the menu item's text, so the item's trailing dots are taken off.
  caption.Replace(CString(L" ..."), CString());
  setFrameCaption(m_hWnd, caption);
  SetDlgItemText(IDC_ABOUT_EDITION, kEdition);
  SetDlgItemText(IDC_ABOUT_PRODUCT_VERSION, hostVersionText(facts_.hostVersion).GetString());
  SetDlgItemText(IDC_ABOUT_UPDATED_VERSION, kUpdatedVersion);
  SetDlgItemText(IDC_ABOUT_HOMEPAGE, shownHomepageLink(facts_.homepageLink).GetString());
  layout_.record(m_hWnd, kLaidOut, sizeof kLaidOut / sizeof kLaidOut[0]);
  return TRUE;
}

void DReaderAbout::OnPaint() {
  // Constructed before the early return, because it validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  const HWND area = GetDlgItem(IDC_ABOUT_PICTURE);
  RECT r;
  if (picture_.IsNull() || !area || !::GetWindowRect(area, &r)) return;
  // From screen to client coordinates; the RECT is passed as its two corner points.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  const int side = r.bottom - r.top;
  // An area from x 100 to 300 that is 80 high gives a square from x 220 to 300.
  const RECT square = {r.right - side, r.top, r.right, r.bottom};
  picture_.Draw(dc.GetSafeHdc(), square);
}

void DReaderAbout::OnSize(UINT, int cx, int cy) {
  layout_.apply(m_hWnd, cx, cy);
  Invalidate();
}

void DReaderAbout::OnHomepage() {
  // The host's text goes to the shell only when it is a web link.
  if (isWebLink(facts_.homepageLink)) facts_.openLink(facts_.homepageLink);
}

}  // namespace reader
