/*
 * Runs a logo button as a small state machine whose release opens a menu. A press sets kPressed,
 * leaving the button turns that into kMovedOff, and a release while still kPressed builds the
 * popup and sets kLocked. In kLocked the next down or up goes to the popup first, then the state
 * returns to kIdle. The ripple alpha restarted at these steps also drives the cross-fade between
 * the two logos, which layout renders for the current size.
 */
#include "main/view/controlbar/QuilloraButton.h"

#include "main/view/controlbar/BrandingPicture.h"
#include "main/view/controlbar/ButtonPopup.h"
#include "main/view/controlbar/HostQueries.h"

namespace main {
namespace view {
namespace controlbar {

using quillora::view::controlbar::ControlBar;
using quillora::view::controlbar::PushButton;

namespace {

// Null means no host is set or it gave an empty path; layout and plainBitmap then use the bar's
// own pictures.
std::unique_ptr<BrandingPicture> brandingFile(int32_t subCode) {
  HostQueries* host = hostQueries();
  if (!host) return nullptr;
  const CString path = host->queryHostString(CString(), subCode);
  if (path.IsEmpty()) return nullptr;
  return std::make_unique<BrandingPicture>(static_cast<const wchar_t*>(path));
}

}  // namespace

QuilloraButton::QuilloraButton(ControlBar* bar, CWnd* ownerWindow)
    : PushButton(bar, kLogoPicture, 0),
      ownerWindow_(ownerWindow),
      plainFile_(brandingFile(HostQueries::kPlainLogoFile)),
      colouredFile_(brandingFile(HostQueries::kColouredLogoFile)) {}

QuilloraButton::~QuilloraButton() = default;

// Tests plainFile_, not plain_: a host file that gave no bitmap yields null, and drawImage then
// skips the plain logo.
const quillora::bitmap::wBitmap32* QuilloraButton::plainBitmap() const {
  return plainFile_ ? plain_.get() : scaled();
}

void QuilloraButton::layout(float centreX, int32_t size) {
  PushButton::layout(centreX, size);
  const float s = static_cast<float>(size);
  // Seven eighths of size, cut to whole pixels: 64 gives (32 - 4) * 2 = 56, 50 gives 43.75 and so
  // 43.
  const int32_t side = static_cast<int32_t>((s * 0.5f - s * 0.0625f) * 2.0f);
  if (colouredFile_) {
    logo_ = colouredFile_->render(side, side);
  } else {
    auto* pictures = bar()->pictures();
    logo_ = pictures ? pictures->render(kColouredLogoPicture, side, side) : nullptr;
  }
  plain_ = plainFile_ ? plainFile_->render(side, side) : nullptr;
}

void QuilloraButton::drawImage(quillora::Canvas& canvas, int32_t alpha, uint32_t now) {
  const int32_t d = logoCrossFade(rippleAlpha().value(now));
  if (const quillora::bitmap::wBitmap32* plain = plainBitmap()) {
    // The two weights add up to 256: with alpha 200 and d 64 the plain logo gets 150 and the
    // coloured one 50.
    canvas.drawBitmap(plain, 0, 0, bounds(), ((256 - d) * alpha) >> 8);
  }
  if (logo_) canvas.drawBitmap(logo_.get(), 0, 0, bounds(), (d * alpha) >> 8);
}

bool QuilloraButton::down(float x, float y, int32_t outside, int32_t taken, uint32_t now) {
  if (pressState() == kLocked) {
    if (popup_) popup_->down(x, y, outside, taken, now);
    setPressState(kIdle);
    ripple().restart(now, size(), 200);
    rippleAlpha().restart(now, 0, 200);
    bar()->invalidate(0);
    return false;
  }
  if (outside != 0) return rippleAlpha().runsAt(now);
  const quillora::RectF& box = bounds();
  if (x < box.left || x > box.right || y < 0) return false;
  setPressState(kPressed);
  ripple().restart(now, size(), 1000, 0);
  rippleAlpha().restart(now, 64, 1000, 128);
  bar()->invalidate(0);
  return true;
}

void QuilloraButton::move(float x, float y, uint32_t now) {
  if (popup_) popup_->move(x, y, now);
  const quillora::RectF& box = bounds();
  // Moving back does not restore kPressed, so a release after leaving opens nothing.
  if ((box.left < x && x < box.right && y > 0) || pressState() != kPressed) return;
  setPressState(kMovedOff);
  ripple().restart(now, 0, 100);
  rippleAlpha().restart(now, 0, 1000);
  bar()->invalidate(0);
}

bool QuilloraButton::up(float x, float y, uint32_t now) {
  const int32_t was = pressState();
  if (was == kLocked) {
    const bool result = popup_ ? popup_->up(x, y, now) : false;
    setPressState(kIdle);
    ripple().restart(now, size(), 200);
    rippleAlpha().restart(now, 0, 200);
    bar()->invalidate(0);
    return result;
  }
  if (was != kPressed) {
    setPressState(kIdle);
    return false;
  }
  setPressState(kLocked);
  // Destroys the old menu before the new one is constructed; assignment alone would do it
  // afterwards.
  popup_.reset();
  // Laid out to fit the bar's window: rows above its top could not be reached.
  const int32_t menuSize = fittedMenuSize(size(), bar()->height() - bar()->barHeight());
  popup_ = std::make_unique<MainMenuPopup>(bar(), host_, menuSize, now);
  ripple().restart(now, size(), 200);
  rippleAlpha().restart(now, 64, 200);
  bar()->invalidate(0);
  return true;
}

bool QuilloraButton::draw(quillora::Canvas& canvas, uint32_t now) {
  const bool animating = PushButton::draw(canvas, now);
  // The popup call stands first so that || cannot skip it while the button animates.
  return drawButtonPopup(popup_, canvas, now) || animating;
}

void QuilloraButton::closePopup(uint32_t now) {
  popup_.reset();
  ripple().restart(now, size(), 200);
  rippleAlpha().restart(now, 0, 200);
  bar()->invalidate(0);
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
