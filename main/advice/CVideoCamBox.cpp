/*
 * Turns camera frames into a small popup picture with a click-driven overlay on top. open picks a
 * device, starts its preview into buffers_ and reads the stored corner and turn; createOn and
 * attach then make the window on the right screen. Each draw takes a ready frame if there is one,
 * renders it into picture_ with the edge mask applied, and has compose copy that to shown_ and
 * paint the overlay over it. onClick draws nothing itself: it changes position_, the pin and
 * overlayFrame_, and the next draw acts on them.
 */
#include "main/advice/CVideoCamBox.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "classlib/CProfile.h"
#include "main/advice/CAdviceMainWnd.h"
#include "main/process/InProcessSend.h"
#include "platform/Log.h"
#include "platform/video/CameraBoxShape.h"
#include "platform/video/PreviewLayout.h"

namespace main {

namespace {

constexpr wchar_t kSection[] = L"Camera";

// Raised in the constructor and lowered in the destructor, so a box whose preview fails to start
// is counted until open drops it.
std::atomic<int> openBoxes{0};

CString profileText(CProfile& profile, const wchar_t* key) {
  return profile.GetProfileString(CString(kSection), CString(key));
}

// The cast relies on both character types being 16 bits wide, as wchar_t is on Windows.
std::wstring wideOf(const CString& text) { return std::wstring(reinterpret_cast<const wchar_t*>(text.GetString())); }

// The overlay's tiles: the pin unpinned and pinned, the arrows clockwise from up, and
// the cross that closes the box.
enum Tile : int32_t {
  // The arrows must stay consecutive from kUp: coverage takes the angle from tile - kUp, so kRight
  // gives 2 steps, 90 degrees.
  kPin = 0, kPinned = 1, kUp = 2, kUpRight, kRight, kDownRight, kDown, kDownLeft, kLeft, kUpLeft, kClose
};

// The tiles of the corners (top left, top right, bottom right, bottom left) for each
// place of the box: the box's own corner has the pin, the others the arrow towards them.
constexpr int32_t kCornerTiles[4][4] = {
    {kLeft, kPin, kDown, kDownLeft},
    {kUpLeft, kUp, kPin, kLeft},
    {kUp, kUpRight, kRight, kPin},
    {kPin, kRight, kDownRight, kDown},
};
// The place each corner stands for, in the same order.
constexpr int32_t kCornerPlaces[4] = {3, 0, 1, 2};

// How much of a tile's symbol covers (u, v) in [-1, 1]: 0 background, 1 symbol, -1 off
// the tile's disc.
int coverage(int32_t tile, double u, double v) {
  // Tested first, so that the symbols below need not care about the tile's corners.
  if (u * u + v * v > 0.92 * 0.92) return -1;
  if (tile == kPin || tile == kPinned) {
    const double r = std::sqrt(u * u + v * v);
    return tile == kPinned ? r < 0.45 : (r < 0.45 && r > 0.3);
  }
  if (tile == kClose) {
    // a and b are the distances from the two diagonals; the bars of the cross are the points close
    // to either one, cut off at radius 0.55.
    const double a = std::fabs(u - v) / std::sqrt(2.0), b = std::fabs(u + v) / std::sqrt(2.0);
    return (a < 0.12 || b < 0.12) && u * u + v * v < 0.55 * 0.55;
  }
  // An arrow pointing up, turned clockwise by 45 degrees a step.
  const double angle = (tile - kUp) * 3.14159265358979 / 4;
  // Rotates the point back into the upright arrow instead of rotating the arrow. For kRight, (0.6,
  // 0) becomes x = 0, y = -0.6, which lies in the head just below its tip; v grows downwards, so
  // the tip has negative y.
  const double x = u * std::cos(angle) + v * std::sin(angle);
  const double y = -u * std::sin(angle) + v * std::cos(angle);
  const bool head = y >= -0.65 && y <= -0.1 && std::fabs(x) <= 0.45 * (y + 0.65) / 0.55;
  const bool shaft = std::fabs(x) <= 0.12 && y >= -0.1 && y <= 0.6;
  return head || shaft;
}

}  // namespace

bool CVideoCamBox::anyOpen() { return openBoxes.load() > 0; }

// buffers_ is built on store_, so store_ has to stay declared before it in the class.
CVideoCamBox::CVideoCamBox(CAdviceMainWnd& owner, CProfile& profile)
    : CAdviceBox(owner, 0, std::u16string(), kBoxKind, -1, 0), profile_(profile), buffers_(store_) {
  quillora::logInfo(QX_HERE, "VC", "create");
  ++openBoxes;
}

CVideoCamBox::~CVideoCamBox() {
  // The preview goes before the window and the buffers it was given.
  preview_.reset();
  destroyWindow();
  --openBoxes;
}

std::unique_ptr<CVideoCamBox> CVideoCamBox::open(CAdviceMainWnd& owner, const platform_windows::CameraSeams& seams,
                                                 CProfile& profile, CameraBoxFailure* failure) {
  *failure = CameraBoxFailure::None;
  const std::wstring wanted = wideOf(profileText(profile, L"Device"));
  const std::vector<platform_windows::CameraDevice> devices =
      seams.list ? seams.list() : std::vector<platform_windows::CameraDevice>();
  const platform_windows::CameraDevice* chosen = nullptr;
  for (const platform_windows::CameraDevice& device : devices) {
    // A device without a path cannot be started, so it does not count as a camera; a list of
    // nothing else ends in NoCamera.
    if (device.path.empty()) continue;
    // With no stored choice the first usable device wins; a stored one has to match exactly, and
    // no other device stands in for it.
    if (wanted.empty() || device.path == wanted) {
      chosen = &device;
      break;
    }
  }
  if (!chosen) {
    *failure = wanted.empty() ? CameraBoxFailure::NoCamera : CameraBoxFailure::ChosenMissing;
    return nullptr;
  }
  std::unique_ptr<CVideoCamBox> box(new CVideoCamBox(owner, profile));
  // Without a start seam preview_ stays null and the box fails like one whose graph did not run.
  // Returning null then destroys the half-built box, which also takes it out of the count.
  if (seams.start) box->preview_ = seams.start(chosen->path, box->buffers_);
  if (!box->preview_) {
    *failure = CameraBoxFailure::GraphFailed;
    return nullptr;
  }
  const CString section(kSection);
  box->orientation_ = quillora::video::validOrientation(profile.GetProfileInt(section, CString(L"Orientation"), 0));
  const int32_t position = static_cast<int32_t>(profile.GetProfileInt(section, CString(L"Position"), 1));
  // position_ indexes kCornerTiles, so it must stay within 0 to 3. A missing entry gives 1, while
  // a stored 7 gives 0.
  box->position_ = position >= 0 && position <= 3 ? position : 0;
  return box;
}

bool CVideoCamBox::askScreen(const std::wstring& name, CameraBoxScreen* out) const {
  const HWND main = owner_.mainWindow();
  if (name.empty() || !main) return false;
  // name and out travel as plain pointers, which mean something only inside this process. A
  // nonzero answer means that out was filled in.
  return sendInProcess(main, kCameraBoxScreen, reinterpret_cast<WPARAM>(name.c_str()), reinterpret_cast<LPARAM>(out)) != 0;
}

BOOL CVideoCamBox::attach(HWND parent) {
  screenName_ = wideOf(profileText(profile_, L"Screen"));
  CameraBoxScreen screen = {};
  // The answer also replaces the owner window. If there is none, the pin is dropped here but its
  // profile entry stays, so a later attach can find the screen again.
  if (askScreen(screenName_, &screen)) {
    screenRect_ = screen.rect;
    parent = screen.window;
  } else {
    screenName_.clear();
    screenRect_ = RECT{};
  }
  // At 100 the overlay has alpha 0: the first picture is composed without it and the counter moves
  // on to hidden.
  overlayFrame_ = 100;
  // A new window shows nothing until it is given the picture again.
  reshow_ = true;
  return createWindow(parent);
}

BOOL CVideoCamBox::createOn(HWND parent) {
  CameraBoxScreen screen = {};
  const std::wstring name = wideOf(profileText(profile_, L"Screen"));
  if (askScreen(name, &screen)) parent = screen.window;
  // A window that already has the wanted owner is kept; otherwise it is destroyed and made anew
  // under the other owner.
  if (window_ && GetWindow(window_, GW_OWNER) == parent) return TRUE;
  destroyWindow();
  return attach(parent);
}

// Returns how far the box pushes down what is stacked below it, or 0 when it takes no room there.
int CVideoCamBox::draw(uint32_t now, const AdviceLayout& layout) {
  ++draws_;
  if (!window_ || layout.fontHeight == 0) return 0;
  const RECT target = {layout.left, layout.top, layout.right, layout.bottom};
  // A pinned screen the main window gave no rectangle for stays on the layout's.
  const bool ownScreen = screenName_.empty() || IsRectEmpty(&screenRect_) || EqualRect(&screenRect_, &target);
  const RECT area = ownScreen ? target : screenRect_;
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  const bool bottom = position_ == 1 || position_ == 2;
  const bool left = position_ == 2 || position_ == 3;
  // anchorTop is the box's lower edge in the bottom corners and its upper edge in the top ones;
  // anchorX is likewise the edge nearest the screen's side. On 1280 by 800 they are 760 or 12, and
  // 12 or 1268.
  const int32_t anchorTop = bottom ? area.bottom - h * 50 / 1000 : area.top + h * 15 / 1000;
  const int32_t anchorX = left ? area.left + w / 100 : area.right - w / 100;

  if (fade_.waiting(now)) return 0;
  const PopupFade::Step step = fade_.tick(now, 50);
  if (step == PopupFade::kGone) {
    quillora::logInfo(QX_HERE, "Advice", "DestroyAdviceBox");
    // The owner lets go of the box here, so no member may be touched after the call.
    owner_.removeBox(this);
    return 0;
  }
  bool changed = step == PopupFade::kChanged || reshow_;
  reshow_ = false;
  // Every frame taken is handed back by releaseShown below, also when it could not be drawn.
  if (const quillora::video::VideoFrame* frame = buffers_.takeReady()) {
    const quillora::video::BoxSize size = quillora::video::cameraBoxSize(frame->width, frame->height, orientation_);
    if (size.width > 0 && picture_.draw(*frame, orientation_, size.width, size.height)) {
      // The mask depends on the size alone, so it is kept until the size changes.
      if (size.width != maskWidth_ || size.height != maskHeight_) {
        mask_ = quillora::video::cameraBoxEdgeMask(size.width, size.height);
        maskWidth_ = size.width;
        maskHeight_ = size.height;
      }
      quillora::video::VideoFrame& pixels = picture_.pixels();
      for (int32_t y = 0; y < size.height; ++y) {
        uint32_t* row = pixels.at(0, y);
        const uint8_t* m = &mask_[static_cast<size_t>(y) * static_cast<size_t>(size.width)];
        for (int32_t x = 0; x < size.width; ++x) {
          // With a mask value of 128, a channel of 200 becomes 200 * 128 / 255 = 100.
          const uint32_t p = row[x], a = m[x];
          // Premultiplied by a / 255, so that the opaque middle keeps the frame's colours.
          row[x] = a << 24 | (((p >> 16) & 0xFF) * a / 255) << 16 | (((p >> 8) & 0xFF) * a / 255) << 8 |
                   ((p & 0xFF) * a / 255);
        }
      }
      changed = true;
    }
    buffers_.releaseShown(frame);
  }
  const int32_t boxW = picture_.pixels().width, boxH = picture_.pixels().height;
  // Before the first picture there is nothing to place, and the overlay's counter stands still.
  if (boxW <= 0) return 0;

  const bool overlay = overlayFrame_ <= 100;
  // While the overlay runs, its alpha can differ from tick to tick, so the picture is composed
  // again even without a new frame.
  if (changed || overlay) {
    const int32_t f = overlayFrame_;
    // Alpha rises over frames 0 to 9, stays at 255 up to 90 and falls to 0 at 100: frame 4 and
    // frame 96 both give 102.
    compose(!overlay ? 0 : f < 10 ? f * 255 / 10 : f > 90 ? (100 - f) * 255 / 10 : 255);
    const int32_t x = left ? anchorX : anchorX - boxW;
    const int32_t y = bottom ? anchorTop - boxH : anchorTop;
    placed_ = RECT{x, y, x + boxW, y + boxH};
    showPicture(shown_, x, y, 255, true);
  }
  if (overlayFrame_ < kOverlayHidden) ++overlayFrame_;
  // Only an unpinned or same-screen box at the top right takes room from the layout. With its top
  // at 12, a height of 240 and nextTop 0 it returns 252.
  if (ownScreen && position_ == 0) return anchorTop + boxH - layout.nextTop;
  return 0;
}

// Copies the whole picture each time, which wipes the overlay of the previous tick; picture_
// itself stays free of it.
void CVideoCamBox::compose(int32_t overlayAlpha) {
  const quillora::video::VideoFrame& pixels = picture_.pixels();
  if (shown_.width() != pixels.width || shown_.height() != pixels.height) {
    if (!shown_.create(32, pixels.width, pixels.height)) return;
  }
  for (int32_t y = 0; y < pixels.height; ++y) {
    std::copy(pixels.at(0, y), pixels.at(0, y) + pixels.width, reinterpret_cast<uint32_t*>(shown_.row(y)));
  }
  if (overlayAlpha <= 0) return;
  // A 320 by 240 picture gets tiles of 60 pixels. If the shorter side is under 16 the tiles would
  // be under 4, and none are drawn.
  const int32_t side = std::min(pixels.width, pixels.height) / 4;
  if (side < 4) return;
  const int32_t* tiles = kCornerTiles[position_];
  drawTile(tiles[0] == kPin && !screenName_.empty() ? kPinned : tiles[0], 0, 0, side, overlayAlpha);
  drawTile(tiles[1] == kPin && !screenName_.empty() ? kPinned : tiles[1], pixels.width - side, 0, side, overlayAlpha);
  drawTile(tiles[2] == kPin && !screenName_.empty() ? kPinned : tiles[2], pixels.width - side,
           pixels.height - side, side, overlayAlpha);
  drawTile(tiles[3] == kPin && !screenName_.empty() ? kPinned : tiles[3], 0, pixels.height - side, side, overlayAlpha);
  drawTile(kClose, (pixels.width - side) / 2, (pixels.height - side) / 2, side, overlayAlpha);
}

void CVideoCamBox::drawTile(int32_t tile, int32_t left, int32_t top, int32_t side, int32_t alpha) {
  for (int32_t y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(shown_.row(top + y)) + left;
    for (int32_t x = 0; x < side; ++x) {
      // Takes the pixel's centre: with a side of 60, x = 0 gives -0.983 and x = 59 gives 0.983, so
      // the tile is symmetrical.
      const double u = (2.0 * x + 1) / side - 1, v = (2.0 * y + 1) / side - 1;
      const int cover = coverage(tile, u, v);
      if (cover < 0) continue;
      // A dark disc at two thirds, the symbol white and opaque, both faded by alpha.
      const uint32_t a = static_cast<uint32_t>(cover ? alpha : alpha * 2 / 3);
      // The colour is premultiplied like the picture: at full alpha the disc has a = 170 and c =
      // 32 * 170 / 255 = 21.
      const uint32_t c = cover ? a : 0x20 * a / 255;
      const uint32_t p = row[x];
      // Source over destination for premultiplied values; as src is at most a, the sum stays
      // within 255 and cannot spill into the next channel.
      auto mix = [a](uint32_t src, uint32_t dst) { return src + dst * (255 - a) / 255; };
      row[x] = mix(a, p >> 24) << 24 | mix(c, (p >> 16) & 0xFF) << 16 | mix(c, (p >> 8) & 0xFF) << 8 |
               mix(c, p & 0xFF);
    }
  }
}

void CVideoCamBox::onClick(POINT point) {
  quillora::logInfo(QX_HERE, "VideoCamBox", "LDown");
  const int32_t width = shown_.width(), height = shown_.height();
  // The tiles react only while the overlay runs; at 100 or 101 a click merely starts it, further
  // down.
  if (overlayFrame_ < 100 && width > 0) {
    // The same quarter as the tile side in compose, so the click zones match the tiles.
    const int32_t c = std::min(width, height) / 4;
    const bool leftSide = point.x < c, rightSide = point.x > width - c;
    const bool topSide = point.y < c, bottomSide = point.y > height - c;
    int32_t corner = -1;
    if (topSide && leftSide) corner = 0;
    if (topSide && rightSide) corner = 1;
    if (bottomSide && rightSide) corner = 2;
    if (bottomSide && leftSide) corner = 3;
    // An arrow was hit. In a 320 by 240 box (10, 230) is corner 3, which stands for place 2, the
    // bottom left.
    if (corner >= 0 && kCornerPlaces[corner] != position_) {
      position_ = kCornerPlaces[corner];
      profile_.WriteProfileInt(CString(kSection), CString(L"Position"), position_);
      overlayFrame_ = 100;
      return;
    }
    // The box's own corner toggles the pin, then falls through to the fade-out below.
    if (corner >= 0) {
      if (!screenName_.empty()) {
        screenName_.clear();
        profile_.WriteProfileString(CString(kSection), CString(L"Screen"), nullptr);
      } else {
        POINT onScreen = point;
        ClientToScreen(window_, &onScreen);
        MONITORINFOEXW monitor = {};
        monitor.cbSize = sizeof monitor;
        // The pin is set and stored only if the monitor can be named. Its rectangle is emptied
        // before asking, so that without an answer draw stays on the layout's screen.
        if (GetMonitorInfoW(MonitorFromPoint(onScreen, MONITOR_DEFAULTTONEAREST), &monitor)) {
          screenName_ = monitor.szDevice;
          profile_.WriteProfileString(CString(kSection), CString(L"Screen"), CString(screenName_.c_str()));
          CameraBoxScreen screen = {};
          screenRect_ = RECT{};
          if (askScreen(screenName_, &screen)) screenRect_ = screen.rect;
        }
      }
    } else if (std::abs(2 * point.x - width) < c && std::abs(2 * point.y - height) < c) {
      // The cross: the box goes with the next tick.
      overlayFrame_ = kOverlayHidden;
      closeFast(255);
      return;
    }
  }
  // A click during the overlay jumps to 90, the last full frame, from where it fades. From 91 to
  // 99 it is fading already and is left alone; from 100 on it starts again at 0.
  if (overlayFrame_ < 91) {
    overlayFrame_ = 90;
  } else if (overlayFrame_ >= 100) {
    overlayFrame_ = 0;
  }
}

}  // namespace main
