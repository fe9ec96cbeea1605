/*
 * Lists the cameras and orientations, runs a live preview of the chosen camera and paints its
 * newest frame. refresh() rebuilds the lists and then calls OnDeviceChange(), the one place where
 * a preview starts. Frames land in buffers_, whose callback invalidates the preview area;
 * OnPaint() takes the frame, keeps a copy and draws it turned by orientation_. Row i of the device
 * list stands for paths_[i], so the two must be filled in step.
 */
#include "main/dialogs/settings/DSettingCamera.h"

#include <algorithm>

#include "classlib/wnd/CPaintDC.h"
#include "main/dialogs/settings/SettingsIds.h"
#include "platform/Log.h"
#include "platform/video/OrientationChoices.h"
#include "platform/video/PreviewLayout.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingCamera, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingCamera, DSettingPage)
  ON_CBN_SELCHANGE(IDC_CM_DEVICE, &DSettingCamera::OnDeviceChange)
  ON_CBN_SELCHANGE(IDC_CM_ORIENTATION, &DSettingCamera::OnOrientationChange)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kSection[] = L"Camera";

int selectionOf(HWND list) { return static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0)); }

}  // namespace

DSettingCamera::DSettingCamera(SettingsOwner* owner, CProfile* profile, platform_windows::CameraSeams seams)
    : DSettingPage(IDD_SETTING_CAMERA, 4, owner),
      profile_(profile),
      seams_(std::move(seams)),
      buffers_(store_, [this] {
        // The streaming thread only queues a repaint of the area.
        const RECT area = previewArea();
        // A frame may come while there is no window, hence the test. FALSE leaves the background
        // unerased, as the next picture covers it.
        if (HWND page = GetSafeHwnd()) ::InvalidateRect(page, &area, FALSE);
      }) {}

DSettingCamera::~DSettingCamera() {
  // The preview goes first, since its frames invalidate the window that the next call destroys.
  preview_.reset();
  DestroyWindow();
}

BOOL DSettingCamera::OnInitDialog() {
  DSettingPage::OnInitDialog();
  rightToLeft_ = false;
  return TRUE;
}

RECT DSettingCamera::previewArea() const {
  RECT area = {};
  HWND frame = item(IDC_CM_PREVIEW);
  if (!frame) return area;
  ::GetWindowRect(frame, &area);
  ::MapWindowPoints(HWND_DESKTOP, GetSafeHwnd(), reinterpret_cast<POINT*>(&area), 2);
  // Mapped as two points at once, a rectangle keeps left below right on a mirrored page too, so
  // its width stays positive.
  return area;
}

void DSettingCamera::fillOrientationList() {
  HWND list = item(IDC_CM_ORIENTATION);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const quillora::video::OrientationChoice& choice : quillora::video::kOrientationChoices) {
    const CString key(choice.textKey);
    const CString caption = platform_windows::GetText(L"CameraSetting", key);
    const LRESULT at =
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(caption.GetString())));
    // The value travels with the row because row and value differ: 90˚ is row 2 but stores 1. A
    // negative result means no row was added.
    if (at >= 0) ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(choice.value));
  }
}

void DSettingCamera::applyTexts() {
  applyReadingOrder(true);
  SetDlgItemText(IDC_CM_DEVICE_LABEL, platform_windows::GetText(L"CameraSetting", L"VD").GetString());
  SetDlgItemText(IDC_CM_PREVIEW_LABEL, platform_windows::GetText(L"CameraSetting", L"PV").GetString());
  SetDlgItemText(IDC_CM_ORIENTATION_LABEL, platform_windows::GetText(L"CameraSetting", L"DO").GetString());
  fillOrientationList();
  const int64_t stored = profile_ ? profile_->GetProfileInt(CString(kSection), CString(L"Orientation"), 0) : 0;
  // Turns the stored value into a row: 1 gives row 2, while 9, which no entry stores, gives row 0.
  // The profile is not rewritten here.
  const size_t at = quillora::video::orientationChoiceFor(stored);
  ::SendMessageW(item(IDC_CM_ORIENTATION), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  // Set by hand, as CB_SETCURSEL sends no CBN_SELCHANGE.
  orientation_ = quillora::video::kOrientationChoices[at].value;
}

void DSettingCamera::refresh() {
  applyTexts();
  HWND list = item(IDC_CM_DEVICE);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  paths_.clear();
  const std::vector<platform_windows::CameraDevice> devices =
      seams_.list ? seams_.list() : std::vector<platform_windows::CameraDevice>();
  for (const platform_windows::CameraDevice& device : devices) {
    // A device without a path cannot be found again: not offered.
    if (device.path.empty()) continue;
    std::wstring caption = device.name;
    if (!device.description.empty()) caption += L" - " + device.description;
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    // Added together with its row, so skipped devices leave no gap: if the second of three has no
    // path, the third becomes row 1 and paths_[1].
    paths_.push_back(device.path);
  }
  const CString stored = profile_ ? profile_->GetProfileString(CString(kSection), CString(L"Device")) : CString();
  const std::wstring wanted(reinterpret_cast<const wchar_t*>(stored.GetString()));
  // Stays -1 when the stored device is absent. That clears the selection, and OnDeviceChange()
  // then returns before writing, so the stored choice survives until the camera is back.
  int selected = -1;
  // Runs from the last path to the first, so the last of equal paths wins. With two paths i is 1,
  // then 0; an empty stored path skips the search.
  for (size_t i = paths_.size(); !wanted.empty() && i-- > 0;) {
    if (paths_[i] == wanted) {
      selected = static_cast<int>(i);
      break;
    }
  }
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  showNoCamera(paths_.empty());
  OnDeviceChange();
}

// Without a camera the empty list would say nothing: the preview's place says why.
void DSettingCamera::showNoCamera(bool none) {
  HWND frame = item(IDC_CM_PREVIEW);
  if (!frame) return;
  // The type bits hold one static style at a time, so they are cleared before SS_CENTER goes in. A
  // hidden control still has a rectangle, which previewArea() goes on using.
  const LONG style = ::GetWindowLongW(frame, GWL_STYLE);
  ::SetWindowLongW(frame, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_CENTER | SS_CENTERIMAGE);
  ::SetWindowTextW(frame, none ? platform_windows::GetText(L"Camera", L"ErTN").GetString() : L"");
  ::ShowWindow(frame, none ? SW_SHOWNA : SW_HIDE);
}

void DSettingCamera::stopPreview() {
  // Must come before the clean-up below: a preview still running could queue another frame after
  // the buffer was emptied.
  preview_.reset();
  lastFrame_.clear();
  lastWidth_ = lastHeight_ = 0;
  // A frame written before the stop and not shown is dropped with the preview.
  if (const quillora::video::VideoFrame* left = buffers_.takeReady()) buffers_.releaseShown(left);
  if (GetSafeHwnd()) {
    // Erases as well, because OnPaint() draws nothing once lastFrame_ is empty and the old picture
    // would stay.
    const RECT area = previewArea();
    ::InvalidateRect(GetSafeHwnd(), &area, TRUE);
  }
}

void DSettingCamera::OnDeviceChange() {
  const int at = selectionOf(item(IDC_CM_DEVICE));
  if (at < 0 || static_cast<size_t>(at) >= paths_.size()) return;
  stopPreview();
  const std::wstring chosen = paths_[static_cast<size_t>(at)];
  // Asked again: the device may have gone since the list was made.
  const std::vector<platform_windows::CameraDevice> devices =
      seams_.list ? seams_.list() : std::vector<platform_windows::CameraDevice>();
  const bool present = std::any_of(devices.begin(), devices.end(),
                                   [&chosen](const platform_windows::CameraDevice& d) { return d.path == chosen; });
  // The earlier preview is already stopped, and the profile keeps the earlier choice.
  if (!present) {
    quillora::logError(QX_HERE, "St", "camera gone before its preview");
    return;
  }
  if (seams_.start) preview_ = seams_.start(chosen, buffers_);
  // A failed start is only logged; the device is still stored as the choice.
  if (!preview_) quillora::logError(QX_HERE, "St", "camera preview not started");
  if (profile_) profile_->WriteProfileString(CString(kSection), CString(L"Device"), CString(chosen.c_str()));
}

void DSettingCamera::OnOrientationChange() {
  HWND list = item(IDC_CM_ORIENTATION);
  const int at = selectionOf(list);
  if (at < 0) return;
  orientation_ = static_cast<int32_t>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (profile_) profile_->WriteProfileInt(CString(kSection), CString(L"Orientation"), orientation_);
  const RECT area = previewArea();
  ::InvalidateRect(GetSafeHwnd(), &area, FALSE);
}

void DSettingCamera::OnPaint() {
  // Comes before the frame is taken: a frame arriving later invalidates the area anew and gets its
  // own paint. It also validates the window on the early returns.
  CPaintDC dc(this);
  if (const quillora::video::VideoFrame* ready = buffers_.takeReady()) {
    // Copied out so that the buffer is the writer's again at once and a later repaint
    // still has the picture.
    lastWidth_ = ready->width;
    lastHeight_ = ready->height;
    // Widened before multiplying, so the product is not computed in 32-bit int. A 640 x 480 frame
    // needs 307200 pixels.
    lastFrame_.resize(static_cast<size_t>(lastWidth_) * static_cast<size_t>(lastHeight_));
    std::copy(ready->bits, ready->bits + lastFrame_.size(), lastFrame_.begin());
    buffers_.releaseShown(ready);
  }
  if (lastFrame_.empty()) return;
  const RECT area = previewArea();
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  const quillora::video::VideoFrame frame{lastFrame_.data(), lastWidth_, lastHeight_};
  if (!picture_.draw(frame, orientation_, width, height)) return;
  HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
  // The bitmap stays picture_'s, so the old object is selected back before the context is deleted.
  HGDIOBJ old = ::SelectObject(memory, picture_.bitmap());
  // The picture is never mirrored with a right-to-left page.
  ::BitBlt(dc.GetSafeHdc(), area.left, area.top, width, height, memory, 0, 0, SRCCOPY | NOMIRRORBITMAP);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

void DSettingCamera::OnDestroy() {
  // The child controls still exist during WM_DESTROY, so the preview area can still be found.
  stopPreview();
  DSettingPage::OnDestroy();
}

// Places three rows and returns the height used. With b = 20 and clientWidth = 440, q is 100 and
// listRow 35: the device list starts at y 25, the preview spans 120 to 420 across and 75 to 375
// down, and the result is 450.
int32_t DSettingCamera::layOut(int32_t b, int32_t clientWidth) {
  const int32_t left = b;
  const int32_t right = clientWidth - b;
  const int32_t q = (right - left) / 4;
  const int32_t listRow = 7 * b / 4;
  int32_t y = 3 * b / 2;
  placeControl(IDC_CM_DEVICE_LABEL, left, y, left + q, y + b);
  // A combo box's height includes its dropped list, hence three rows although y advances by one.
  placeControl(IDC_CM_DEVICE, left + q, y - b / 4, right, y - b / 4 + 3 * listRow);
  y += listRow + b / 2;
  // Makes the preview square, and never negative on a very narrow page.
  const int32_t side = std::max(right - left - q, 0);
  placeControl(IDC_CM_PREVIEW_LABEL, left, y, left + q, y + b);
  placeControl(IDC_CM_PREVIEW, left + q, y, right, y + side);
  y += side + b / 2;
  placeControl(IDC_CM_ORIENTATION_LABEL, left, y, left + q, y + b);
  placeControl(IDC_CM_ORIENTATION, left + q, y - b / 4, right, y - b / 4 + 3 * listRow);
  return y + listRow + 3 * b / 2;
}

}  // namespace main::setting
