// The input and paint road every drawing view shares (annotation view, page views, split
// panes): touch, pointer and mouse messages to the bar first and then to the input router
// or the live stroke, the three stroke workers, the stroke notifications composited
// through the page layers into the view's DIB, the tool changes and the archive's
// notifications. A view embeds one and forwards its messages; what differs between views
// (the bar, the background under the ink) comes through Owner.
//
// UI thread only; the workers reach it through the handler messages of its
// StrokeNotifyHandler part.
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/view/MouseMessage.h"
#include "main/view/PointerMessage.h"
#include "main/view/TouchMessage.h"
#include "main/view/input/InputRoad.h"
#include "platform/Bytes.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/EditIO.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/StrokeNotifyHandler.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform/stroke/engine/ToolInfo.h"
#include "platform/stroke/routing/InputDisposer.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/input/TouchEntryPoints.h"

namespace main {
namespace view {

class DrawingViewRoad : public quillora::stroke::StrokeNotifyHandler,
                        public quillora::document::QuilloraArchive::Notify,
                        public InputRoadSink,
                        public PointerSink,
                        public MouseSink {
 public:
  // What the view adds to the road.
  class Owner {
   public:
    // The bar offered every down and up first; null while the view has none.
    virtual quillora::view::controlbar::ControlBar* inputBar() = 0;
    // Under the ink, at least as large as the client area; null: white paper.
    virtual quillora::bitmap::wBitmap32* background() = 0;

   protected:
    ~Owner() = default;
  };

  // Told of each stroke update and of each paint it makes (the ink latency program); UI
  // thread.
  class PaintProbe {
   public:
    virtual void updateStarted() = 0;
    virtual void painted(const RECT& rect) = 0;

   protected:
    ~PaintProbe() = default;
  };

  // Tool kinds.
  enum ToolKind : int32_t { kNoTool = 0, kDrawingTool = 1, kEraserTool = 2, kCropTool = 4 };

  // owner: not owned, outlives the road. palmUse: the router's palm handling.
  DrawingViewRoad(Owner* owner, BOOL palmUse,
                  const platform_windows::TouchEntryPoints& entryPoints = platform_windows::touchEntryPoints());
  ~DrawingViewRoad() override;
  DrawingViewRoad(const DrawingViewRoad&) = delete;
  DrawingViewRoad& operator=(const DrawingViewRoad&) = delete;

  // WM_CREATE: the workers, the attachment to the archive (which starts its channel), the
  // default pen, touch registration. channel: the archive's, for the touch mode.
  void onCreate(HWND view, quillora::Ptr<quillora::document::QuilloraArchive> archive,
                quillora::Ptr<quillora::dataspace::EditIO> channel);
  // WM_DESTROY, after the view dropped its bar: a stroke still inside its release delay
  // is released and committed first, then the workers are detached and dropped and the
  // archive let go of its channel (the channel sends everything queued before it stops).
  void onDestroy();
  // WM_SIZE, before the default handling: the display's key and palm size.
  void onSize();
  // The client rectangle rect of the view's DIB onto dc.
  void paint(HDC dc, const RECT& rect);
  void paintWindow(const RECT& rect);

  LRESULT onTouch(WPARAM wParam, LPARAM lParam);
  LRESULT onPointer(UINT message, WPARAM wParam, LPARAM lParam);
  // The caller does the default handling afterwards.
  void onMouse(UINT message, LPARAM lParam);
  // WM_SETCURSOR: null hides the cursor.
  HCURSOR cursor() const { return cursor_; }

  // Tool changes.
  void setTool(const quillora::Bytes& toolId);
  void setToolInfo(quillora::Ptr<quillora::stroke::ToolInfo> info);
  void setLineInfo(const quillora::Bytes& lineInfo);

  // The listener operations every view answers alike.
  void setListenerBar(quillora::view::controlbar::ControlBar* bar);
  void undo();
  void redo();
  // An empty page in place of the current one, as a new version (so it can be undone).
  void clearPage();
  void setInputMode(int32_t mode, BOOL apply);
  void setScale(float palmSize);
  // 1 undo possible, 2 redo possible, 3 zoom x 1000; -1 for any other.
  int32_t query(int32_t what) const;

  // StrokeNotify.
  int Stroke_OnUpdate(quillora::stroke::Stroke* stroke, int level) override;
  void Stroke_OnStroke(quillora::stroke::Stroke* stroke, BOOL released) override;
  // QuilloraArchive::Notify; always 1.
  int onDocumentChanged(int change, const void* data) override;

  // probe: not owned, null to stop.
  void setPaintProbe(PaintProbe* probe) { probe_ = probe; }

  // What tests look at.
  quillora::document::QuilloraArchive* archive() const { return archive_.get(); }
  const platform_windows::CVkBitmap& dib() const { return dib_; }
  quillora::stroke::Stroke* liveStroke() const { return toolStroke_.get(); }
  quillora::stroke::StrokeWorker* penWorker() const { return penWorker_.get(); }
  int32_t toolKind() const { return toolKind_; }
  float palmSizeDefault() const { return palmSizeDefault_; }
  const quillora::stroke::InputDisposer& router() const { return disposer_; }
  const quillora::Matrix23& viewMatrix() const { return viewMatrix_; }

  // InputRoadSink, PointerSink, MouseSink.
  bool barDown(float x, float y) override;
  void barMove(float x, float y) override;
  bool barUp(float x, float y) override;
  void touchDown(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void touchMove(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void touchUp(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void prepareLiveStroke() override;
  bool hasLiveStroke() override { return toolStroke_ != nullptr; }
  void penDown(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void penMove(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void penUp(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void routerDown(uint32_t id, bool touch, float x, float y, float size, uint32_t tick) override;
  void routerMove(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void routerUp(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void strokeDown(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void strokeMove(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void strokeUp(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void hideCursor() override;
  void showCursor() override;

 private:
  void makeWorkers();
  // Fits the page into the client area and rebuilds the layers and the DIB.
  void layoutPage();
  void drawIncrementally();
  void useEraser();
  // Both layers from the page again.
  void redrawLayers();
  void redrawLayersIn(const quillora::IRect& box);
  void prepareToolInfos();
  void releaseLiveStroke(BOOL wait);

  Owner* const owner_;  // not owned
  const platform_windows::TouchEntryPoints& entryPoints_;
  HWND view_ = nullptr;
  TouchMessage touchMessage_;  // the contact buffers of one WM_TOUCH
  InputRoad inputRoad_;
  quillora::stroke::InputDisposer disposer_;
  float palmSizeDefault_ = 1048575.0f;
  HCURSOR cursor_ = nullptr;
  int32_t lastDrawnIndex_ = -1;

  quillora::Ptr<quillora::document::QuilloraArchive> archive_;  // counted
  quillora::Ptr<quillora::dataspace::EditIO> channel_;          // counted
  quillora::Ptr<quillora::stroke::StrokeWorker> penWorker_;     // counted; id 1
  quillora::Ptr<quillora::stroke::Stroke> toolStroke_;          // counted; the live stroke
  quillora::Ptr<quillora::stroke::StrokeWorker> eraserWorker_;  // counted; id 10
  quillora::Ptr<quillora::stroke::ToolInfo> eraserToolInfo_;    // counted; the palm eraser
  quillora::Ptr<quillora::stroke::StrokeWorker> selectWorker_;  // counted; id 20
  quillora::Ptr<quillora::stroke::ToolInfo> selectToolInfo_;    // counted
  quillora::Matrix23 viewMatrix_;                               // page mm to client pixels
  quillora::Ptr<quillora::stroke::ToolInfo> toolInfo_;          // counted
  quillora::Ptr<quillora::stroke::LineInfo> lineInfo_;          // counted
  int32_t toolKind_ = kNoTool;
  quillora::Ptr<quillora::bitmap::wBitmap32> pageLayer_;   // counted; every object (mask 0x80)
  quillora::Ptr<quillora::bitmap::wBitmap32> eraseLayer_;  // counted; objects of mask 1
  quillora::Ptr<quillora::bitmap::wBitmap32> composite_;   // counted; page layer and live strokes
  platform_windows::CVkBitmap dib_;                        // the screen output
  quillora::bitmap::DrawBitmapCache bitmapCache_;
  BOOL fullRedraw_ = FALSE;
  quillora::view::controlbar::ControlBar* listenerBar_ = nullptr;  // not owned
  PaintProbe* probe_ = nullptr;                                     // not owned
};

}  // namespace view
}  // namespace main
