/*
 * Runs a colour dialog around one current colour, which swatch clicks, a picked screen pixel or
 * the typed numbers can set. Handlers change that state first and then call refresh(), which
 * brings the preview, the swatches and "REG" into line with it. Picking is a mode entered by
 * OnPick and held together by the mouse capture, so whatever takes the capture away also ends the
 * mode. The fixed and user swatches share one array, the user ones starting at kFixedCount.
 */
#include "reader/dialogs/CReaderColorPicker.h"

#include <cstring>
#include <vector>

#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CWinApp.h"
#include "reader/dialogs/DialogInput.h"
#include "reader/dialogs/ReaderDialogIds.h"

namespace reader {

// COLORREF keeps red in the low byte, so 0x000064 is red 100 and 0x640000 is blue 100.
const COLORREF CReaderColorPicker::kFixedColours[kFixedCount] = {
    0x000000, 0x000064, 0x006400, 0x640000, 0x006464, 0x646400, 0x640064, 0xFFFFFF, 0x323232, 0x969696};

namespace {

constexpr int kCursorSize = 64;

// The cursor stored as the bytes of a .cur file (resource type "CUR"): its first image,
// with its hot spot, at size x size. Null when missing or malformed.
HCURSOR loadCursorFile(HMODULE module, UINT id, int size) {
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"CUR");
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  const DWORD length = found ? SizeofResource(module, found) : 0;
  // ICONDIR (6 bytes), then the first entry (16): hot spot at 4, size at 8, offset at 12.
  if (!bytes || length < 22) return nullptr;
  WORD type = 0, count = 0, hotX = 0, hotY = 0;
  DWORD imageSize = 0, imageOffset = 0;
  memcpy(&type, bytes + 2, 2);
  memcpy(&count, bytes + 4, 2);
  memcpy(&hotX, bytes + 10, 2);
  memcpy(&hotY, bytes + 12, 2);
  memcpy(&imageSize, bytes + 14, 4);
  memcpy(&imageOffset, bytes + 18, 4);
  // The offset is checked first so that length - imageOffset cannot wrap below zero. With length
  // 100 and offset 90, an image size above 10 is refused.
  if (type != 2 || count == 0 || imageOffset > length || imageSize > length - imageOffset) return nullptr;
  // A cursor resource is the hot spot followed by the image.
  std::vector<BYTE> resource(4 + imageSize);
  memcpy(resource.data(), &hotX, 2);
  memcpy(resource.data() + 2, &hotY, 2);
  memcpy(resource.data() + 4, bytes + imageOffset, imageSize);
  // FALSE asks for a cursor rather than an icon, which is why the hot spot has to lead the data.
  // The handle is not shared, so its holder must destroy it.
  return reinterpret_cast<HCURSOR>(CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), FALSE,
                                                            0x00030000, size, size, LR_DEFAULTCOLOR));
}

// The control's screen rectangle is mapped into the dialog's client area because clicks arrive in
// client coordinates. The right and bottom edges count as outside.
bool contains(HWND dialog, HWND control, POINT client) {
  RECT r;
  if (!control || !::GetWindowRect(control, &r)) return false;
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return PtInRect(&r, client) != FALSE;
}

void setNumber(CEdit& edit, int n) {
  wchar_t text[16];
  wsprintfW(text, L"%d", n);
  edit.SetWindowText(text);
}

}  // namespace

BEGIN_MESSAGE_MAP(CReaderColorPicker, platform_windows::CChildDialog)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_CAPTURECHANGED()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_PICKER_PICK, &CReaderColorPicker::OnPick)
  ON_BN_CLICKED(IDC_PICKER_REG, &CReaderColorPicker::OnReg)
END_MESSAGE_MAP()

CReaderColorPicker::CReaderColorPicker(const wchar_t* userColourKey)
    : CChildDialog(IDD_READER_COLOR_PICKER), store_(userColourKey) {
  for (COLORREF& c : userColours) c = UserColourStore::kEmpty;
}

// The cursor is loaded at most once per dialog and kept over later picks, so it is released here
// and not when picking ends.
CReaderColorPicker::~CReaderColorPicker() {
  if (pickCursor_) DestroyCursor(pickCursor_);
}

// One loop binds all fifteen swatches, so their control ids must run on without a gap: the ten
// fixed ones, then the five user ones.
void CReaderColorPicker::DoDataExchange(CDataExchange* dx) {
  for (int i = 0; i < kFixedCount + kUserCount; ++i) DDX_Control(dx, IDC_PICKER_FIXED_FIRST + i, swatches_[i]);
  DDX_Control(dx, IDC_PICKER_PREVIEW, preview_);
  DDX_Control(dx, IDC_PICKER_PICK, pickButton_);
  DDX_Control(dx, IDC_PICKER_REG, regButton_);
  DDX_Control(dx, IDOK, okButton_);
  DDX_Control(dx, IDCANCEL, cancelButton_);
  DDX_Control(dx, IDC_PICKER_RED, red_);
  DDX_Control(dx, IDC_PICKER_GREEN, green_);
  DDX_Control(dx, IDC_PICKER_BLUE, blue_);
}

BOOL CReaderColorPicker::OnInitDialog() {
  CChildDialog::OnInitDialog();
  // Replaces whatever the caller put into currentColour before the dialog opened.
  currentColour = kInitialColour;
  regButton_.EnableWindow(FALSE);

  std::vector<int> ids;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ids.push_back(::GetDlgCtrlID(child));
  // The children's places are recorded here as the basis for OnSize, before the dialog is resized
  // by the user.
  layout_.record(m_hWnd, ids.data(), ids.size());

  store_.read(userColours);
  for (int i = 0; i < kFixedCount; ++i) swatches_[i].setColour(kFixedColours[i]);
  for (int i = 0; i < kUserCount; ++i) swatches_[kFixedCount + i].setColour(userColours[i]);
  showColour(currentColour);
  refresh();
  return TRUE;
}

// Leaves the preview alone; callers follow with refresh() to repaint it.
void CReaderColorPicker::showColour(COLORREF colour) {
  setNumber(red_, GetRValue(colour));
  setNumber(green_, GetGValue(colour));
  setNumber(blue_, GetBValue(colour));
  currentColour = colour;
}

// Shows the hover colour during picking and the current colour otherwise, so picking_ must be up
// to date before the call.
void CReaderColorPicker::refresh() {
  preview_.setColour(picking_ ? hoverColour : currentColour);
  bool userSelected = false;
  for (int i = 0; i < kUserCount; ++i) userSelected = userSelected || swatches_[kFixedCount + i].selected;
  regButton_.EnableWindow(userSelected ? TRUE : FALSE);
  for (CStaticEx& s : swatches_) s.Invalidate(FALSE);
}

COLORREF CReaderColorPicker::screenPixel(POINT screen) {
  const HWND desktop = GetDesktopWindow();
  const HDC dc = GetDC(desktop);
  const COLORREF c = dc ? GetPixel(dc, screen.x, screen.y) : CLR_INVALID;
  if (dc) ReleaseDC(desktop, dc);
  // A pixel that cannot be read, for instance off the screen, counts as black.
  return c == CLR_INVALID ? 0 : c;
}

void CReaderColorPicker::OnLButtonDown(UINT, CPoint point) {
  if (picking_) {
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    showColour(screenPixel(screen));
    // The capture message is handled inside this call, so the new colour has to be set before it:
    // OnCaptureChanged already redraws the preview from currentColour.
    ReleaseCapture();  // ends picking (OnCaptureChanged)
    refresh();
    return;
  }
  // The clicked swatch alone ends up selected; its colour is the swatch's own, also on
  // its frame.
  for (int i = 0; i < kFixedCount; ++i) {
    CStaticEx& s = swatches_[i];
    const bool hit = contains(m_hWnd, s.GetSafeHwnd(), point);
    if (hit) showColour(s.colour);
    if (hit) s.selected = 1; else s.deselect();
  }
  for (int i = 0; i < kUserCount; ++i) {
    CStaticEx& s = swatches_[kFixedCount + i];
    const bool hit = contains(m_hWnd, s.GetSafeHwnd(), point);
    // An empty user swatch is chosen as the place for "REG"; the colour stays.
    if (hit && userColours[i] != UserColourStore::kEmpty) showColour(userColours[i]);
    // Every swatch in both loops is visited, so a click on none of them clears the selection and
    // refresh() then disables "REG".
    if (hit) s.selected = 1; else s.deselect();
  }
  refresh();
}

void CReaderColorPicker::OnPick() {
  if (!pickCursor_) pickCursor_ = loadCursorFile(AfxGetResourceHandle(), IDC_READER_EYEDROPPER, kCursorSize);
  // The preview keeps the current colour until the first mouse move supplies a pixel.
  hoverColour = currentColour;
  picking_ = true;
  ::SetCapture(m_hWnd);
  if (pickCursor_) ::SetCursor(pickCursor_);
  refresh();
}

void CReaderColorPicker::OnMouseMove(UINT, CPoint point) {
  if (!picking_) return;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  hoverColour = screenPixel(screen);
  // Windows sends no WM_SETCURSOR while the mouse is captured, so the eyedropper is set again on
  // each move.
  if (pickCursor_) ::SetCursor(pickCursor_);
  preview_.setColour(hoverColour);
}

BOOL CReaderColorPicker::OnSetCursor(HWND wnd, UINT hitTest, UINT message) {
  if (picking_ && pickCursor_) {
    ::SetCursor(pickCursor_);
    return TRUE;
  }
  return static_cast<BOOL>(Default());
}

// The common end of picking. Without a click hoverColour is dropped, and the preview returns to
// the unchanged currentColour.
void CReaderColorPicker::OnCaptureChanged(HWND) {
  if (!picking_) return;
  picking_ = false;
  ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  refresh();
}

void CReaderColorPicker::OnDestroy() {
  // Ended while picking (Escape, the frame closed): the capture goes with the dialog.
  if (picking_) {
    // Cleared before the release so that OnCaptureChanged returns at once instead of refreshing
    // controls during destruction.
    picking_ = false;
    if (::GetCapture() == m_hWnd) ReleaseCapture();
  }
  Default();
}

// Typed numbers take effect here and not while they are being typed. They become the current
// colour even when no user swatch is selected.
void CReaderColorPicker::OnReg() {
  const COLORREF colour = RGB(readColourComponent(red_.GetWindowText().GetString()),
                              readColourComponent(green_.GetWindowText().GetString()),
                              readColourComponent(blue_.GetWindowText().GetString()));
  // Index of the selected user swatch, or -1 for none. Clicks leave at most one selected, so a
  // single write is enough.
  int last = -1;
  for (int i = 0; i < kUserCount; ++i) {
    CStaticEx& s = swatches_[kFixedCount + i];
    if (!s.selected) continue;
    userColours[i] = colour;
    s.setColour(colour);
    last = i;
  }
  currentColour = colour;
  refresh();
  // Without a user swatch chosen there is no place to store it.
  if (last >= 0) store_.write(last, colour);
}

void CReaderColorPicker::OnSize(UINT, int cx, int cy) { layout_.apply(m_hWnd, cx, cy); }

}  // namespace reader
