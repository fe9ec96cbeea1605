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
#include "platform/bitmap/BackgroundSpans.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/EditIO.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/StrokeNotifyHandler.h"
#include "platform/stroke/engine/StrokePictureParam.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform/stroke/engine/ToolInfo.h"
#include "platform/stroke/routing/InputDisposer.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/input/TouchEntryPoints.h"

namespace main {
namespace view {

struct PagePlaceView {
  int32_t left, top, width, height;
};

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

    // Where the page lies in the client area: the page rectangle (x0, y0)-(x1, y1), which
    // may reach past the client, and its visible part (left, top, width, height).
    struct PagePlace {
      int32_t x0, y0, x1, y1;
      int32_t left, top, width, height;
    };
    enum class Fit { kWholeClient, kPlaced, kEmpty };
    // kWholeClient: the page fills the client area; kEmpty: no page to show (the road
    // lets its strokes, workers and layers go).
    virtual Fit placePage(int32_t clientW, int32_t clientH, float pageW, float pageH, PagePlace* place) {
      (void)clientW, (void)clientH, (void)pageW, (void)pageH, (void)place;
      return Fit::kWholeClient;
    }
    // Composes the screen bitmap from the page layer (desk, page, buttons...); false: the
    // road copies the page layer itself. *offset: the page's horizontal shift (a turn);
    // *again: an animation runs, so the next paint composes again.
    virtual bool composeScreen(quillora::bitmap::wBitmap32* screen, quillora::bitmap::wBitmap32* pageLayer,
                               int32_t* offset, bool* again) {
      (void)screen, (void)pageLayer, (void)offset, (void)again;
      return false;
    }
    // Side buttons that take a contact before it draws; the contact that went down on one
    // keeps going to it until it is up.
    virtual bool sideDown(float x, float y, uint32_t tick) { return (void)x, (void)y, (void)tick, false; }
    virtual void sideMove(float x, float y, uint32_t tick) { (void)x, (void)y, (void)tick; }
    virtual void sideUp(float x, float y, uint32_t tick) { (void)x, (void)y, (void)tick; }
    // The page and every record it awaited have arrived; the road then tells the bar
    // (change 2).
    virtual void pageComplete(quillora::view::controlbar::ControlBar* bar) { (void)bar; }
    // What shows through transparent screen pixels, 0xRRGGBB.
    virtual uint32_t paperColour() { return 0xFFFFFFu; }
    // A crop stroke cut a picture out of the screen with its annotation (after the bar
    // was told): the view takes it, and may be gone when this returns; the road makes no
    // new crop stroke then.
    virtual void cropped(quillora::Ptr<quillora::stroke::StrokePictureParam> result) { (void)result; }
    // A stroke of any worker was released and committed (the note holds unsaved ink).
    virtual void strokeReleased() {}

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
  enum ToolKind : int32_t { kNoTool = 0, kDrawingTool = 1, kEraserTool = 2, kSelectTool = 3, kCropTool = 4 };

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

  // The messages every drawing view answers alike: size, paint, erase, touch, pointer,
  // mouse and cursor. true: *result answers the message. false: the view handles it as
  // usual; a size or mouse message has been seen by the road first and still wants the
  // view's default handling.
  bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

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
  // The selection popup's codes 200 to 210 as the select stroke's commands (the stroke is
  // made when there is none); 0, not taken, unless the select tool is current.
  int32_t selectionOperation(int32_t code);
  // Bits 0 to 4: something selected, the pinned one selected, some protected, some
  // unprotected, a single selection; bit 8: the clipboard holds objects.
  int32_t selectionFlags();
  quillora::document::QuilloraPage* clipboard() const { return clipboard_.get(); }

  // StrokeNotify.
  int Stroke_OnUpdate(quillora::stroke::Stroke* stroke, int level) override;
  void Stroke_OnStroke(quillora::stroke::Stroke* stroke, BOOL released) override;
  // QuilloraArchive::Notify; always 1.
  int onDocumentChanged(int change, const void* data) override;

  // probe: not owned, null to stop.
  void setPaintProbe(PaintProbe* probe) { probe_ = probe; }

  // Fits the page again (a page arrived, the style changed).
  void relayout() { layoutPage(); }
  // The whole screen is composed again at the next paint.
  void requestRecompose();
  // The background's pixels changed in place: the next paint reads all of it again.
  void backgroundChanged() { backgroundSpans_.forget(); }
  // Ends the live stroke and the router's strokes at once (a press on a side button).
  void releaseStrokes();
  // A page turn takes the page layer as the leaving picture; the road goes on with cleared
  // layers of the same size. restorePageLayer puts it back (a turn that did not happen).
  quillora::Ptr<quillora::bitmap::wBitmap32> takePageLayer();
  void restorePageLayer(quillora::Ptr<quillora::bitmap::wBitmap32> layer);
  const PagePlaceView pagePlace() const { return {pageLeft_, pageTop_, pageLayer_ ? pageLayer_->width() : 0, pageLayer_ ? pageLayer_->height() : 0}; }
  quillora::bitmap::wBitmap32* pageLayer() const { return pageLayer_.get(); }
  quillora::bitmap::wBitmap32* eraseLayer() const { return eraseLayer_.get(); }
  // With the crop tool and no live stroke: a new crop stroke on the background waits for
  // the next drag (a crop whose picture nobody took).
  void renewCropStroke();
  quillora::bitmap::wBitmap32* screenLayer() const { return composite_.get(); }

  // What tests look at.
  quillora::document::QuilloraArchive* archive() const { return archive_.get(); }
  const platform_windows::CVkBitmap& dib() const { return dib_; }
  quillora::stroke::Stroke* liveStroke() const { return toolStroke_.get(); }
  quillora::stroke::StrokeWorker* penWorker() const { return penWorker_.get(); }
  quillora::stroke::StrokeWorker* eraserWorker() const { return eraserWorker_.get(); }
  quillora::stroke::StrokeWorker* selectWorker() const { return selectWorker_.get(); }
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
  // A contact holding a side button counts: the button dropped the live stroke, and its
  // moves and up must still arrive.
  bool hasLiveStroke() override { return toolStroke_ != nullptr || sideHeld_; }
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
  // The erase layer alone from the page again (it lent its pixels to a crop).
  void redrawEraseLayer();
  // Crop tool: the screen with the annotation handed to the stroke, the erase layer drawn
  // again after; null when the stroke cut nothing.
  quillora::Ptr<quillora::stroke::StrokePictureParam> cropPicture(quillora::stroke::Stroke* stroke);
  void redrawLayersIn(const quillora::IRect& box);
  void prepareToolInfos();
  // The live stroke asked to end (wait: until it has); its tail is hidden at once.
  void releaseLiveStroke(BOOL wait);
  // The live stroke released with wait, committed to the page shown, freed and dropped.
  void dropLiveStroke();
  // The committed stroke's ink drawn into the page's layers and shown.
  void showCommittedInk(quillora::stroke::Stroke* stroke);
  // No page: strokes, workers, layers and tools go.
  void releasePage();
  // Where a contact goes unless a side button holds it: the input router (kTouch makes
  // the live stroke at its down) or the live stroke (kPen, kMouse).
  enum class Target { kTouch, kRouter, kPen, kMouse };
  enum class Phase { kDown, kMove, kUp };
  // Every down, move and up of the sinks: to the side buttons first, else to target.
  // touch: a router down from a touch contact.
  void forward(Target target, Phase phase, uint32_t id, bool touch, float x, float y, float size, uint32_t tick);
  // A down a side button takes, or a move or up of the contact holding one: true when
  // it went there.
  bool toSide(Phase phase, uint32_t contact, float x, float y, uint32_t tick);

  // The provisional tail (ProvisionalTail.h, DrawingViewRoadTail.cpp): drawn for the pen
  // contact tailId_ at each of its moves and again at each update; tailBox_ is where it
  // shows (page layer pixels, empty for nowhere).
  void showTail(uint32_t id, float x, float y);
  // The screen in the tail's box from the layers and live strokes again, and the tail
  // drawn anew while its contact is down; the box that changed.
  quillora::IRect redrawTail();
  void hideTail();
  // The screen layer in box (page layer pixels) from the page layer and the live strokes.
  void recomposeIn(const quillora::IRect& box);

  Owner* const owner_;  // not owned
  const platform_windows::TouchEntryPoints& entryPoints_;
  HWND view_ = nullptr;
  TouchMessage touchMessage_;  // the contact buffers of one WM_TOUCH
  InputRoad inputRoad_;
  quillora::stroke::InputDisposer disposer_;
  float palmSizeDefault_ = 1048575.0f;
  HCURSOR cursor_ = nullptr;
  int32_t lastDrawnIndex_ = -1;
  int32_t pageLeft_ = 0, pageTop_ = 0;  // the page layer's place in the client area
  bool sideHeld_ = false;               // a contact holds a side button
  uint32_t sideContact_ = 0;            // its id (0 for the mouse)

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
  quillora::Ptr<quillora::document::QuilloraPage> clipboard_;  // counted; copy and cut fill it
  quillora::Ptr<quillora::bitmap::wBitmap32> pageLayer_;   // counted; every object (mask 0x80)
  quillora::Ptr<quillora::bitmap::wBitmap32> eraseLayer_;  // counted; objects of mask 1
  quillora::Ptr<quillora::bitmap::wBitmap32> composite_;   // counted; page layer and live strokes
  platform_windows::CVkBitmap dib_;                        // the screen output
  // Where dib_ holds the background untouched, so a clear layer there is not read again.
  quillora::bitmap::BackgroundSpans backgroundSpans_;
  quillora::bitmap::DrawBitmapCache bitmapCache_;
  BOOL fullRedraw_ = FALSE;
  quillora::view::controlbar::ControlBar* listenerBar_ = nullptr;  // not owned
  PaintProbe* probe_ = nullptr;                                     // not owned
  bool tailLive_ = false;
  uint32_t tailId_ = 0;
  float tailX_ = 0.0f, tailY_ = 0.0f;  // the newest input of the tail's contact
  quillora::IRect tailBox_;
};

// The views' pen cursor (resource 1054 of the program), else the arrow.
HCURSOR penCursor();

}  // namespace view
}  // namespace main
