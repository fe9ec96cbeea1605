// A bar window's services on Windows: the system tick (GetTickCount), surfaces presented
// to that window, GDI fonts for the canvas, the "PNG" resources of the module as the
// buttons' pictures and the language pack's texts. UI thread of the window.
#pragma once

#include <memory>

#include "classlib/wnd/CWnd.h"
#include "platform/gui/AnimationClock.h"
#include "platform/view/controlbar/BarServices.h"
#include "platform_windows/gdi/GdiCanvasFonts.h"
#include "platform_windows/layered/GdiplusBarPictures.h"
#include "platform_windows/layered/LanguagePackBarTexts.h"

namespace platform_windows {

class LayeredWindowServices : public quillora::view::controlbar::BarServices {
 public:
  // window: the bar's layered window, not owned; it may get its HWND later, before the
  // first present. clock: not owned, outlives the services.
  explicit LayeredWindowServices(const CWnd* window,
                                 quillora::gui::AnimationClock& clock = quillora::gui::AnimationClock::system())
      : window_(window), clock_(clock) {}

  uint32_t now() override { return clock_.now(); }
  // A LayeredWindowSurface of the window.
  std::unique_ptr<quillora::view::controlbar::LayeredSurface> createSurface() override;
  quillora::CanvasFontFactory* fonts() override { return &fonts_; }
  quillora::view::controlbar::BarPictures* pictures() override { return &pictures_; }
  quillora::view::controlbar::BarTexts* texts() override { return &texts_; }

 private:
  const CWnd* window_;                     // not owned
  quillora::gui::AnimationClock& clock_;  // not owned
  GdiCanvasFonts fonts_;
  GdiplusBarPictures pictures_;
  LanguagePackBarTexts texts_;
};

}  // namespace platform_windows
