/*
 * Runs the main bar: it creates the buttons once, lays them out from the band height and window
 * width, draws them, and turns window messages into presses and commands. The tool list is the
 * shared state: reloadTools saves it through the listener, applies it and rebuilds the tool
 * buttons from it. Undo and redo states are asked of the listener whenever the document changes.
 * Buttons created here may be absent until buildButtons has run, so the state setters and the
 * drawing and hit loops check for null, while layoutButtons needs them in place.
 */
#include "main/view/CMainControlBar.h"

#include <algorithm>
#include <utility>

#include "classlib/CProfile.h"
#include "main/view/BarMouse.h"
#include "main/view/MainWndServices.h"
#include "platform/Log.h"
#include "platform_windows/layered/LayeredWindowServices.h"

namespace main {
namespace view {

namespace cb = quillora::view::controlbar;
using quillora::Bytes;
using quillora::view::ToolsInfo;

namespace {

constexpr int32_t kUndoPicture = 1004;
constexpr int32_t kRedoPicture = 1003;
constexpr int32_t kClosePicture = 1014;
constexpr int32_t kUndoAction = 101;
constexpr int32_t kRedoAction = 102;
constexpr int32_t kCloseAction = 12;
constexpr int32_t kPrintAction = 41;

}  // namespace

// Works from the shorter side m of the rectangle. Above 720 the factor shrinks so that m times the
// scale stays 1012.5, for example 0.9375 at 1080. At 720 the formula gives exactly 1.40625, so
// there is no jump where the fixed value takes over.
float CMainControlBar::barScale(const RECT& rect) {
  const int32_t m = std::min(rect.right - rect.left, rect.bottom - rect.top);
  return m > 720 ? static_cast<float>(1012.5 / static_cast<double>(m)) : 1.40625f;
}

CMainControlBar::CMainControlBar(Listener* listener, float heightRatio)
    : CMainControlBar(listener, heightRatio, nullptr) {}

// A null services argument selects the layered-window services, which receive this before the base
// classes are constructed; their constructor may keep the pointer but must not call into the bar.
CMainControlBar::CMainControlBar(Listener* listener, float heightRatio, std::unique_ptr<cb::BarServices> services)
    : ModeBarToolSlots(listener, heightRatio,
                       services ? std::move(services) : std::make_unique<platform_windows::LayeredWindowServices>(this),
                       ToolsInfo::kSelect) {
  setShowDelay(0);
}

CMainControlBar::~CMainControlBar() {
  // While this is still a bar: its WM_DESTROY tells the listener.
  if (m_hWnd) DestroyWindow();
  // Pen buttons may hold popups that call back into the bar: gone before the frame.
  dropToolButtons();
}

BOOL CMainControlBar::create(CWnd* owner) {
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, windowClass, L"",
                  WS_POPUP | WS_VISIBLE, CRect(0, 0, 1, 1), owner, 0);
}

// Can be called again: each button made here is created only while its pointer is empty, so
// existing ones keep their state and are merely laid out again.
void CMainControlBar::buildButtons() {
  const uint32_t now = this->now();
  if (!mainMenuButton_) {
    mainMenuButton_ = std::make_unique<QuilloraButton>(this, this);
    mainMenuButton_->setMenuHost(&menuHost_);
  }
  if (!recordButton_) {
    recordButton_ = std::make_unique<RecordButton>(this);
    // Without a main window the word last stored by setRecordState stays in use.
    if (MainWndServices* main = mainWnd()) recordingState_ = main->getRecordingState();
    recordButton_->setRecordingState(recordingHere_, now, recordingState_);
  }
  if (!undoLeft_) undoLeft_ = std::make_unique<cb::PushButton>(this, kUndoPicture, kUndoAction);
  if (!redoLeft_) redoLeft_ = std::make_unique<cb::PushButton>(this, kRedoPicture, kRedoAction);
  if (!undoRight_) undoRight_ = std::make_unique<cb::PushButton>(this, kUndoPicture, kUndoAction);
  if (!redoRight_) redoRight_ = std::make_unique<cb::PushButton>(this, kRedoPicture, kRedoAction);
  makeDefaultToolButtons();
  if (!touchModeButton_) {
    // A negative palmSizeUse_ means no override, so the profile decides, with 0 as its default.
    // Zero from either source leaves the button out.
    const int32_t use = palmSizeUse_ >= 0
                            ? palmSizeUse_
                            : static_cast<int32_t>(AfxGetProfile().GetProfileInt(CString(L"PalmSize"), CString(L"Use"), 0));
    if (use != 0) touchModeButton_ = std::make_unique<TouchModeButton>(0, this, this);
  }
  if (!closeButton_) closeButton_ = std::make_unique<cb::PushButton>(this, kClosePicture, kCloseAction);
  layoutButtons();
}

// Positions are button centres, b apart within a group. With W = 1920, b = 50 and four pens: c =
// 200, d = 660, g = 365. Left undo and redo sit at 415 and 465, the right pair at 1455 and 1505,
// and the pens run from 685 to 835.
void CMainControlBar::layoutButtons() {
  const int32_t b = barHeight();
  const int32_t W = width();
  const int32_t e = b / 2;
  const int32_t c = b * filledPenSlots();
  const int32_t d = (W - c - 8 * b) / 2;
  // The clamp keeps g at e when the window is too narrow: W = 800 with four pens gives -100, hence
  // g = 25.
  const int32_t g = std::max(0, W - 14 * b - c) / 3 + e;
  const auto at = [](int32_t x) { return static_cast<float>(x); };
  mainMenuButton_->layout(at(e), b);
  recordButton_->layout(at(b + e), b);
  undoLeft_->layout(at(g + b), b);
  redoLeft_->layout(at(g + 2 * b), b);
  undoRight_->layout(at(W - 2 * b - g), b);
  redoRight_->layout(at(W - b - g), b);
  if (touchModeButton_) touchModeButton_->layout(at(W - b - e), b);
  closeButton_->layout(at(W - e), b);
  // The panel begins at the eraser's right edge and ends at the select button's left edge: 910 to
  // 1210 in the example, between centres 885 and 1235.
  const float panelLeft = at(d + c + b);
  const float panelWidth = at(6 * b);
  int32_t x = d + e;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    // An empty slot takes no room. The eraser meets the panel only if the pens found here match
    // the filledPenSlots count used for c.
    if (!penSlot(i)) continue;
    penSlot(i)->layout(at(x), panelLeft, panelWidth, b);
    x += b;
  }
  eraserButton()->layout(at(x), panelLeft, panelWidth, b);
  selectButton()->layout(at(x + 7 * b), panelLeft, panelWidth, b);
}

bool CMainControlBar::drawContent(quillora::Canvas& canvas, uint32_t now) {
  bool animating = false;
  const auto drawIt = [&](cb::ControlBar::Touchable* item) {
    // draw stands before the || on purpose: the other way round, one animating item would stop the
    // later ones from being drawn.
    if (item) animating = item->draw(canvas, now) || animating;
  };
  drawIt(mainMenuButton_.get());
  if (recordingShown()) drawIt(recordButton_.get());
  drawIt(undoLeft_.get());
  drawIt(redoLeft_.get());
  drawIt(undoRight_.get());
  drawIt(redoRight_.get());
  drawIt(touchModeButton_.get());
  drawIt(closeButton_.get());
  forEachToolButton(drawIt);
  return animating;
}

// down is both the test and the press: the first item that accepts it wins and later ones are not
// asked, so the array order matters. The item that is already active is passed over, and a hidden
// record button is entered as null so that it cannot be hit.
cb::ControlBar::Touchable* CMainControlBar::hitTest(float x, float y, uint32_t now) {
  cb::ControlBar::Touchable* items[] = {mainMenuButton_.get(),
                                        recordingShown() ? recordButton_.get() : nullptr,
                                        undoLeft_.get(),
                                        redoLeft_.get(),
                                        undoRight_.get(),
                                        redoRight_.get(),
                                        touchModeButton_.get(),
                                        closeButton_.get(),
                                        penSlot(0),
                                        penSlot(1),
                                        penSlot(2),
                                        penSlot(3),
                                        eraserButton(),
                                        selectButton()};
  for (cb::ControlBar::Touchable* item : items) {
    if (item && item != active() && item->down(x, y, 0, 0, now)) return item;
  }
  return nullptr;
}

std::unique_ptr<cb::ToolButton> CMainControlBar::makeThirdTool(int32_t index, ToolsInfo::ToolItem* entry) {
  (void)entry;  // the select tool has no settings
  return std::make_unique<cb::SelectToolButton>(this, index);
}

void CMainControlBar::reloadTools() {
  // The full-screen bar traces each step for the remote app's diagnosis.
  const auto step = [this](const char* text) {
    if (!windowed_) quillora::logDebug(QX_HERE, "Remote", "%s", text);
  };
  step("toolsinfo serialize");
  // Serialized up front, so the listener and the bar get the same bytes, and the list is not read
  // while it is being replaced.
  const Bytes blob = tools().serialize();
  if (listener()) listener()->saveToolsInfo(blob);
  step("controlbar savetoolsinfo");
  // The qualified name calls the base version directly and bypasses any override; the rebuild
  // follows as its own step.
  ControlBar::applyToolsInfo(blob);
  step("controlbar applytoolsinfo");
  step("toolsinfo2Object");
  rebuildToolButtons();
  step("documentchange_clientside");
  // Must come after the rebuild, so that the new tool buttons get the change too and undo and redo
  // are queried afresh.
  onDocumentChanged(1);
  step("delayshow controlbar");
  delayShow(0);
}

void CMainControlBar::setTouchMode(uint8_t mode) {
  if (touchModeButton_) touchModeButton_->setTouchMode(mode);
}

void CMainControlBar::setTouchSizes(float palmSize, float defaultPalmSize) {
  if (touchModeButton_) touchModeButton_->setTouchSizes(palmSize, defaultPalmSize);
}

// Change 0 greys undo and redo without asking the listener and does not reach the tool buttons.
// Other values query it, and with no listener both stay grey. An unknown value such as 3 is
// logged, then handled like 1 or 2 and passed on unchanged.
void CMainControlBar::onDocumentChanged(int32_t change) {
  cb::PushButton* undoRedo[] = {undoLeft_.get(), undoRight_.get(), redoLeft_.get(), redoRight_.get()};
  if (change == 0) {
    for (cb::PushButton* button : undoRedo) {
      if (button) button->setEnabled(false);
    }
    invalidate(0);
    return;
  }
  if (change < 1 || change > 2) {
    quillora::logError(QX_HERE, "QX", "InstantModeControlBar::onDocumentChanged Unknown changed %d", change);
  }
  const bool canUndo = listener() && listener()->query(1) != 0;
  const bool canRedo = listener() && listener()->query(2) != 0;
  for (int32_t i = 0; i < 4; ++i) {
    // Relies on the array order above: entries 0 and 1 are undo, 2 and 3 are redo.
    if (undoRedo[i]) undoRedo[i]->setEnabled(i < 2 ? canUndo : canRedo);
  }
  invalidate(0);
  forEachToolButton([&](ToolButton* button) { button->onChanged(change); });
}

// The values are stored even before the record button exists; buildButtons hands recordingHere_ to
// it later. An open main menu popup is closed.
void CMainControlBar::setRecordState(int32_t stateWord, int32_t tick, int32_t recordingHere) {
  recordingState_ = static_cast<uint32_t>(stateWord);
  recordingHere_ = recordingHere;
  invalidate(0);
  if (mainMenuButton_ && mainMenuButton_->popupOpen()) mainMenuButton_->closePopup(static_cast<uint32_t>(tick));
  if (recordButton_) recordButton_->setRecordingState(recordingHere, static_cast<uint32_t>(tick), recordingState_);
}

BOOL CMainControlBar::handleCommand(uint32_t id) {
  // Print counts as handled even when a window on the bar slot or a missing listener suppresses
  // the action.
  if (id == kPrint) {
    if (!windowOnBarSlot().get() && listener()) listener()->action(kPrintAction);
    return TRUE;
  }
  return handleToolCommand(id, kCloseAction);
}

LRESULT CMainControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The listener drops its pointer to the bar before the band is hidden; the message then
      // still goes to CWnd.
      if (listener()) listener()->setControlBar(nullptr);
      hideBand();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      toBarMouse(
          *this, message, lParam, [this](float x, float y) { onDown(x, y); }, [this](float x, float y) { onUp(x, y); },
          [this](float x, float y) { onMove(x, y); });
      break;
    case WM_COMMAND:
      // A zero high word is what menu items send. A handled command ends here, others continue to
      // CWnd.
      if (HIWORD(wParam) == 0 && handleCommand(LOWORD(wParam))) return 0;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace view
}  // namespace main
