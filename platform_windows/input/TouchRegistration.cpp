/*
 * Registers a window for touch, then turns off the system's own reactions by one of two ways
 * depending on the Windows version, and blocks gestures last. Results are not checked, so a step
 * that fails does not stop the next.
 */
#include "platform_windows/input/TouchRegistration.h"

namespace platform_windows {
namespace {

constexpr wchar_t kPenServiceProperty[] = L"MicrosoftTabletPenServiceProperty";
// No press-and-hold, no pen tap and barrel feedback, no flicks, no smooth scrolling, no
// flick fall-back keys.
constexpr ULONG_PTR kPenServiceOff = 0x00190019;

}  // namespace

void registerForTouch(const TouchEntryPoints& entryPoints, HWND view, DWORD major, DWORD minor) {
  entryPoints.registerTouchWindow(view, TWF_FINETOUCH | TWF_WANTPALM);
  // The minor number counts only when major is 6: 6.1 and 5.9 take this branch, 6.2 and 10.0 the
  // other.
  if (major < 6 || (major == 6 && minor < 2)) {
    const ATOM atom = GlobalAddAtomW(kPenServiceProperty);
    SetPropW(view, kPenServiceProperty, reinterpret_cast<HANDLE>(kPenServiceOff));
    // Drops only the reference taken above.
    GlobalDeleteAtom(atom);
  } else {
    static const FEEDBACK_TYPE kOff[] = {FEEDBACK_TOUCH_CONTACTVISUALIZATION, FEEDBACK_TOUCH_TAP,
                                         FEEDBACK_TOUCH_DOUBLETAP,            FEEDBACK_TOUCH_PRESSANDHOLD,
                                         FEEDBACK_TOUCH_RIGHTTAP,             FEEDBACK_GESTURE_PRESSANDTAP};
    const BOOL off = FALSE;
    for (FEEDBACK_TYPE type : kOff) entryPoints.setWindowFeedbackSetting(view, type, 0, sizeof off, &off);
  }
  // Id 0, nothing wanted, and GC_ALLGESTURES in the block field: one entry covers all gestures.
  GESTURECONFIG config = {0, 0, GC_ALLGESTURES};
  entryPoints.setGestureConfig(view, 0, 1, &config, sizeof config);
}

}  // namespace platform_windows
