// Helpers of the document bar tests: services on a hand-set dispatcher clock with memory
// surfaces and the resource pictures, and a listener that answers undo and redo. Test
// code only.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/HandlerTestSupport.h"
#include "platform/view/controlbar/BarServices.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform/view/controlbar/MemoryLayeredSurface.h"
#include "platform_windows/layered/GdiplusBarPictures.h"

namespace main {
namespace view {
namespace testsupport {

namespace cb = quillora::view::controlbar;
using cb::testsupport::RecordingListener;

// The bar's services: the dispatcher's tick, a memory surface the test can read, the
// resource pictures.
class TestServices : public cb::BarServices {
 public:
  TestServices(quillora::testsupport::UiDispatcher& dispatcher, cb::MemoryLayeredSurface** made)
      : dispatcher_(dispatcher), made_(made), pictures_(GetModuleHandleW(nullptr)) {}
  uint32_t now() override { return dispatcher_.now.load(); }
  std::unique_ptr<cb::LayeredSurface> createSurface() override {
    auto surface = std::make_unique<cb::MemoryLayeredSurface>();
    *made_ = surface.get();
    return surface;
  }
  quillora::CanvasFontFactory* fonts() override { return nullptr; }
  cb::BarPictures* pictures() override { return &pictures_; }

 private:
  quillora::testsupport::UiDispatcher& dispatcher_;
  cb::MemoryLayeredSurface** made_;
  platform_windows::GdiplusBarPictures pictures_;
};

// Answers whether undo and redo are possible.
class UndoListener : public RecordingListener {
 public:
  int32_t canUndo = 0, canRedo = 0;
  int32_t query(int32_t what) override { return what == 1 ? canUndo : what == 2 ? canRedo : 0; }
};

}  // namespace testsupport
}  // namespace view
}  // namespace main
