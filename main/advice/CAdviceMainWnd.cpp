/*
 * Manages the advice popups on one thread: records arrive by WM_COPYDATA, are parsed and checked,
 * and then become a box, change a shown one or wait in a queue. A 50 ms timer drives tick, which
 * stacks and draws the popups, then takes in the records set aside during that walk and fills free
 * places from the queue. popups_ owns its boxes through raw pointers, and a box leaves the list
 * before it is deleted. setTarget moves the popups to another rectangle and parent window.
 */
#include "main/advice/CAdviceMainWnd.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "classlib/CProfile.h"

#include "main/advice/CAdviceBox.h"
#include "main/advice/CConfirmBox.h"
#include "main/advice/CSplashBox.h"
#include "main/advice/CVideoCamBox.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "main/process/InProcessSend.h"
#include "main/process/RunningBoard.h"
#include "platform/Log.h"
#include "platform_windows/base/OwnerChain.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/NoticeKeys.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

const wchar_t kAdviceClass[] = L"Quillora 3.0 : AdviceManager";
constexpr uint32_t kReShowQuickLauncher = 32874;


std::u16string fromCString(const CString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.GetString()), static_cast<size_t>(text.GetLength()));
}

// Goes on after the inserted text, so a replacement that itself contains what is not replaced
// again. what must not be empty: find would match at each position and the loop would not end.
void replaceAll(std::u16string& text, const std::u16string& what, const std::u16string& with) {
  for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

// The text of a named notice sent without one; empty (and the key dropped) for others.
std::u16string namedNoticeText(uint32_t& key) {
  const wchar_t* name = host::noticeKeyName(key);
  if (!name) {
    key = host::kNoticeNone;
    return std::u16string();
  }
  std::u16string text = fromCString(platform_windows::GetText(L"Advices", name));
  if (key == host::kNoticeDeprecated) {
    const std::u16string link = fromCString(queryHostString(CString(L""), host::kStringLatestVersion));
    // Braces in the text mark the part to be linked. Here they become an anchor around it, which
    // the box's render later takes out and keeps as the link; in other notices they are just
    // removed.
    replaceAll(text, u"{", u"<a href=\"" + link + u"\">");
    replaceAll(text, u"}", u"</a>");
  } else {
    replaceAll(text, u"{", u"");
    replaceAll(text, u"}", u"");
  }
  return text;
}

// The questions the board asks: the note database's restore (32854, No 32857) and reset
// (32855), a view's "make this note new" (32779), and the remote server's "allow this
// phone" (32880, No 32881). A confirm or notice record from any
// process may name only these, so that its Yes, its OK or its going away posts nothing to
// the main window that the board itself never offers.
constexpr int32_t kAskedCommands[] = {32779, 32854, 32855, 32880};
constexpr int32_t kAskedCloseCommands[] = {0, 32857, 32881, kNoCloseCommand};

bool oneOf(int32_t command, const int32_t* begin, const int32_t* end) { return std::find(begin, end, command) != end; }

// Runs before any box exists, because the key becomes the command of the Yes button. As a confirm,
// key 32854 with first 32857 passes, but key 32857 does not: it is a closing command and not one
// that Yes may post. Advice records pass, as their key names a notice and not a command.
bool askedByTheBoard(ULONG_PTR kind, const AdviceRecord& record) {
  const auto command = static_cast<int32_t>(record.key);
  if (kind == kAdviceRecordConfirm) {
    return oneOf(command, std::begin(kAskedCommands), std::end(kAskedCommands)) &&
           oneOf(record.first, std::begin(kAskedCloseCommands), std::end(kAskedCloseCommands));
  }
  if (kind == kAdviceRecordNotice) return command == 0 || oneOf(command, std::begin(kAskedCommands), std::end(kAskedCommands));
  return true;
}

int32_t defaultDuration(int32_t kind) {
  switch (kind) {
    case 1:
      return 7000;
    case 2:
      return 4000;
    default:
      return -1;
  }
}

}  // namespace

HWND makeAdviceWindow() {
  auto* advice = new CAdviceMainWnd(quillora::gui::AnimationClock::system(), runningMainWindow);
  if (!advice->createWindow()) {
    delete advice;
    return nullptr;
  }
  // Set only after the creation has succeeded: one that fails midway sends WM_NCDESTROY, which
  // would delete the object before the delete above does.
  advice->deleteWithWindow();
  return advice->window();
}

// Works only when the windows of both classes are gone, so it has to follow the destruction of the
// advice window.
void unregisterAdviceClasses() {
  UnregisterClassW(kAdviceClass, codeModule());
  UnregisterClassW(kAdviceBoxClass, codeModule());
}

CAdviceMainWnd::CAdviceMainWnd(quillora::gui::AnimationClock& clock, MainWindowFinder mainWindow)
    : clock_(clock), mainWindow_(mainWindow) {
  target_.right = GetSystemMetrics(SM_CXSCREEN);
  target_.bottom = GetSystemMetrics(SM_CYSCREEN);
}

CAdviceMainWnd::~CAdviceMainWnd() {
  if (window_) {
    // The destructor is already running, so WM_NCDESTROY must not delete the object a second time.
    deleteWithWindow_ = false;
    DestroyWindow(window_);
  }
  destroyPopups();
}

BOOL CAdviceMainWnd::createWindow() {
  WNDCLASSW windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = codeModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kAdviceClass;
  RegisterClassW(&windowClass);
  // Created without WS_VISIBLE: it serves to receive records and timer messages, and the popups
  // are windows of their own.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kAdviceClass, L"AdviceManager", WS_POPUP, 0, 0, 12, 12, nullptr,
                            nullptr, codeModule(), this);
  if (!window_) return FALSE;
  return TRUE;
}

LRESULT CALLBACK CAdviceMainWnd::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CAdviceMainWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<CAdviceMainWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    // The default handling runs before the delete, and afterwards only the local result is used.
    const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
    if (self->deleteWithWindow_) delete self;
    return result;
  }
  return self->onMessage(message, wParam, lParam);
}

LRESULT CAdviceMainWnd::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      onCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      break;
    case kAdviceSetTarget: {
      // wParam points into the sender: only a send of this process's own may have it read.
      if (!sentInProcess(window_, message, wParam, lParam)) {
        quillora::logError(QX_HERE, "Advice", "message %u refused: not sent by this process",
                           static_cast<unsigned>(message));
        return 0;
      }
      const auto* target = reinterpret_cast<const AdviceTarget*>(wParam);
      // A null target means that there is no place for popups; the 96 is then a mere filler, as
      // setTarget uses the dpi only together with a rectangle.
      setTarget(target ? target->rect : nullptr, target ? target->dpiY : 96, reinterpret_cast<HWND>(lParam));
      return 0;
    }
    case WM_TIMER:
      if (wParam == kAdviceTimer) tick();
      return 0;
    case WM_DESTROY:
      if (timer_) KillTimer(window_, timer_);
      timer_ = 0;
      destroyPopups();
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// Both checks come before the queueing, so records in pending_ and waiting_ need no second check.
// The sender's data is valid only during the message, which is why the record keeps its own copy.
void CAdviceMainWnd::onCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->dwData < kAdviceRecordAdvice || data->dwData > kAdviceRecordNotice) return;
  AdviceRecord record;
  const char* reason = "";
  if (!readAdviceRecord(static_cast<const uint8_t*>(data->lpData), data->cbData, record, reason)) {
    quillora::logError(QX_HERE, "Advice", "record %u of %u bytes refused: %s", static_cast<unsigned>(data->dwData),
                       static_cast<unsigned>(data->cbData), reason);
    return;
  }
  if (!askedByTheBoard(data->dwData, record)) {
    quillora::logError(QX_HERE, "Advice", "record %u refused: command %u, close %u not asked by the board",
                       static_cast<unsigned>(data->dwData), static_cast<unsigned>(record.key),
                       static_cast<unsigned>(record.first));
    return;
  }
  // A draw can let sent messages in, and handling a record at that point would change popups_
  // under tick's loop.
  if (ticking_) {
    pending_.emplace_back(data->dwData, std::move(record));
    return;
  }
  handle(data->dwData, std::move(record));
}

namespace {

// Whether the record makes a notice or a question (not the splash or the camera box).
bool takesAPlace(ULONG_PTR kind, const AdviceRecord& record) {
  return kind != kAdviceRecordAdvice || (record.first >= 1 && record.first <= 3);
}

}  // namespace

size_t CAdviceMainWnd::shownCount() const {
  return static_cast<size_t>(std::count_if(popups_.begin(), popups_.end(), [](const CAdviceBox* box) {
    return box->kind() >= 1 && box->kind() <= 3;
  }));
}

void CAdviceMainWnd::handle(ULONG_PTR kind, AdviceRecord record) {
  if (takesAPlace(kind, record)) {
    // A notice whose key is on the screen only changes that one's text.
    const bool keyShown = kind == kAdviceRecordAdvice && record.key != 0 &&
                          std::any_of(popups_.begin(), popups_.end(), [&](const CAdviceBox* box) {
                            return box->kind() >= 1 && !dynamic_cast<const CConfirmBox*>(box) && box->key() == record.key;
                          });
    // The board's own question never waits behind notices: the presenter asked for it. One
    // question at a time may stand beyond the notices' places; a second waits its turn.
    const bool question = kind == kAdviceRecordConfirm &&
                          std::none_of(popups_.begin(), popups_.end(), [](const CAdviceBox* box) {
                            return dynamic_cast<const CConfirmBox*>(box) != nullptr;
                          });
    // A queue that is not empty makes a newcomer wait even when a place is free, so that notices
    // appear in their order of arrival. A key already on the screen and a first question pass it.
    if (!keyShown && !question && (!waiting_.empty() || shownCount() >= kAdviceMaxShown)) {
      wait(kind, std::move(record));
      return;
    }
  }
  show(kind, std::move(record));
}

void CAdviceMainWnd::wait(ULONG_PTR kind, AdviceRecord record) {
  for (auto& waiting : waiting_) {
    if (waiting.first != kind || waiting.second.key != record.key) continue;
    // A waiting notice of the same key takes the newer text; the same record again is a repeat.
    if (kind == kAdviceRecordAdvice && record.key != 0) {
      // Replaced where it stands, so the notice keeps its turn.
      waiting.second = std::move(record);
      return;
    }
    // A new question is never a repeat of an older one: each gets its box.
    if (waiting.second.text == record.text && waiting.second.first == record.first &&
        waiting.second.second == record.second && waiting.second.third == record.third) {
      return;
    }
  }
  // A full queue loses the newcomer, not the oldest record; the count is traced at 1, 100, 200 and
  // so on.
  if (waiting_.size() >= kAdviceMaxWaiting) {
    ++dropped_;
    // Traced at the first and then at every hundredth: the trace is no flood either.
    if (dropped_ == 1 || dropped_ % 100 == 0) {
      quillora::logError(QX_HERE, "Advice", "record %u dropped: %u shown, %u waiting, %u dropped so far",
                         static_cast<unsigned>(kind), static_cast<unsigned>(shownCount()),
                         static_cast<unsigned>(waiting_.size()), static_cast<unsigned>(dropped_));
    }
    return;
  }
  waiting_.emplace_back(kind, std::move(record));
}

void CAdviceMainWnd::showWaiting() {
  // Ends even when a box cannot be made, because each turn takes one record off the queue.
  while (!waiting_.empty() && shownCount() < kAdviceMaxShown) {
    std::pair<ULONG_PTR, AdviceRecord> next = std::move(waiting_.front());
    waiting_.pop_front();
    show(next.first, std::move(next.second));
  }
}

void CAdviceMainWnd::show(ULONG_PTR kind, AdviceRecord record) {
  switch (kind) {
    case kAdviceRecordAdvice:
      showAdvice(record.key, std::move(record.text), record.first, record.second, record.third);
      break;
    case kAdviceRecordConfirm:
      // A numbered question names its subject and number in the record's free fields.
      showConfirm(std::move(record.text), static_cast<int32_t>(record.key), record.first,
                  QuestionTag{static_cast<uint32_t>(record.second), static_cast<uint32_t>(record.third)});
      break;
    case kAdviceRecordNotice:
      showNotice(std::move(record.text), static_cast<int32_t>(record.key));
      break;
    default:
      break;
  }
}

void CAdviceMainWnd::showAdvice(uint32_t key, std::u16string text, int32_t kind, int32_t duration, int32_t delay) {
  if (kind == 0) {
    showSplash();
    return;
  }
  if (kind == 4) {
    toggleCameraBox(duration != 0, delay);
    return;
  }
  if (kind < 1 || kind > 3) return;
  // Only 0 asks for the default: kind 1 gets 7000 ms, kind 2 gets 4000 ms and kind 3 gets -1. A
  // sender's own -1 is kept.
  if (duration == 0) duration = defaultDuration(kind);
  if (text.empty()) text = namedNoticeText(key);
  // With a key, the first box that takes the text ends the search. With key 0, plain notices of
  // the same text start to fade and the search goes on, so a new box follows.
  for (size_t i = popups_.size(); i-- > 0;) {
    if (popups_[i]->setText(key, text)) return;
  }
  insert(std::make_unique<CAdviceBox>(*this, key, std::move(text), kind, duration, delay));
}

void CAdviceMainWnd::showConfirm(std::u16string text, int32_t yesCommand, int32_t closeCommand, QuestionTag tag) {
  insert(std::make_unique<CConfirmBox>(yesCommand, *this, std::move(text), closeCommand, tag));
}

void CAdviceMainWnd::showNotice(std::u16string text, int32_t command) {
  insert(std::make_unique<CConfirmBox>(command, *this, std::move(text), kNoCloseCommand));
}

void CAdviceMainWnd::showSplash() {
  requestMouseHookReinstall();
  if (const HWND main = mainWindow()) PostMessageW(main, WM_COMMAND, kReShowQuickLauncher, 0);
  if (parent_) return;  // a mode is open: the splash would cover it
  auto splash = std::make_unique<CSplashBox>(*this);
  if (!splash->createWindow(parent_)) return;
  popups_.push_back(splash.release());
  const CString userSplash = getUserSplashFile();
  if (!userSplash.IsEmpty()) {
    auto user = std::make_unique<CUserSplashBox>(*this, userSplash);
    // Ownership passes to popups_ only once the window exists; until then the unique_ptr frees a
    // box that failed.
    if (user->createWindow(parent_)) popups_.push_back(user.release());
  }
  startTimer();
}

void CAdviceMainWnd::toggleCameraBox(bool show, int32_t move) {
  quillora::logInfo(QX_HERE, "VC", "show:%d move:%d", show ? 1 : 0, static_cast<int>(move));
  if (move != 0) return;
  // An open camera box is closed whatever show says, so a second request to show it works as a
  // toggle.
  for (size_t i = popups_.size(); i-- > 0;) {
    if (popups_[i]->kind() == 4) {
      removeBox(popups_[i]);
      return;
    }
  }
  if (!show) return;
  const HWND main = mainWindow();
  int failure;
  // A non-zero answer refuses the camera, despite the message's name. The call waits until the
  // main window has answered.
  if (main && SendMessageW(main, kAskCameraAllowed, 0, 0) != 0) {
    failure = 11;
  } else {
    CameraBoxFailure why = CameraBoxFailure::None;
    std::unique_ptr<CVideoCamBox> box = CVideoCamBox::open(*this, cameras_, cameraProfile_ ? *cameraProfile_ : AfxGetProfile(), &why);
    if (box && box->createOn(parent_)) {
      popups_.push_back(box.release());
      startTimer();
      return;
    }
    // A box that was opened but got no window is failure 9; without a box, the code comes from
    // open.
    failure = box ? 9 : static_cast<int>(why);
  }
  struct Failure {
    int code;
    const wchar_t* key;
    const char* trace;
  };
  static const Failure kFailures[] = {{1, L"ErTN", "no sel cam in settings. no cam"},
                                      {2, L"ErSN", "there is no cam be selected"},
                                      {11, L"CtOC", "The camera cannot be opened during setup"},
                                      {9, nullptr, "ERROR Cam"},
                                      {0, L"ErCr", "Can't find video-device"}};
  // A code that the table does not list falls back to the last entry.
  const Failure* shown = &kFailures[4];
  for (const Failure& entry : kFailures) {
    if (entry.code == failure) shown = &entry;
  }
  quillora::logError(QX_HERE, "VC", "%s", shown->trace);
  const std::u16string text =
      shown->key ? fromCString(platform_windows::GetText(L"Camera", shown->key)) : std::u16string(u"Error CamWindow");
  // Goes straight to showAdvice and not through handle, so the message is shown even when the
  // notices' places are full.
  showAdvice(host::kNoticeNone, text, 2, 4000, 0);
}

void CAdviceMainWnd::insert(std::unique_ptr<CAdviceBox> box) {
  if (!box->createWindow(parent_)) return;
  std::vector<int32_t> kinds;
  for (CAdviceBox* popup : popups_) kinds.push_back(popup->kind());
  // insertionIndex picks the place from the kinds alone. The list order is also the stacking
  // order, as tick walks it from the end.
  popups_.insert(popups_.begin() + static_cast<ptrdiff_t>(insertionIndex(kinds)), box.release());
  startTimer();
}

void CAdviceMainWnd::startTimer() {
  // The timer runs only while there is work: adding a popup starts it, and removeBox stops it.
  if (timer_ == 0 && window_) timer_ = SetTimer(window_, kAdviceTimer, 50, nullptr);
}

void CAdviceMainWnd::removeBox(CAdviceBox* box) {
  const auto found = std::find(popups_.begin(), popups_.end(), box);
  // A box no longer in the list is ignored, which keeps it from being deleted twice.
  if (found == popups_.end()) return;
  // Off the list first: destroying the window runs message handlers, and they must not find a
  // half-removed box there.
  popups_.erase(found);
  box->destroyWindow();
  delete box;
  // The waiting come in at the next tick, never in the middle of a walk over the list.
  if (popups_.empty() && waiting_.empty() && timer_) {
    if (window_) KillTimer(window_, timer_);
    timer_ = 0;
  }
}

void CAdviceMainWnd::dropSplashes() {
  // Runs backwards, so removing a box does not shift those still to be looked at.
  for (size_t i = popups_.size(); i-- > 0;) {
    if (i < popups_.size() && popups_[i]->kind() == 0) removeBox(popups_[i]);
  }
}

void CAdviceMainWnd::setTarget(const RECT* rect, UINT dpiY, HWND parent) {
  // No target, or a mode's window as the parent: the user opened a mode, which the
  // splash must not cover, now or when the mode closes.
  if (!rect || parent) dropSplashes();
  if (rect) {
    target_ = AdviceRect{rect->left, rect->top, rect->right, rect->bottom};
    parent_ = parent;
    scale_ = adviceScale(target_, dpiY);
    quillora::logInfo(QX_HERE, "Advice", "SetTarget %d %d %d %d %x", static_cast<int>(rect->left),
                      static_cast<int>(rect->top), static_cast<int>(rect->right), static_cast<int>(rect->bottom),
                      static_cast<unsigned>(reinterpret_cast<UINT_PTR>(parent)));
    for (size_t i = popups_.size(); i-- > 0;) {
      CAdviceBox* popup = popups_[i];
      if (!popup->createOn(parent_)) removeBox(popup);
    }
  } else {
    // Only the windows go. The boxes stay in the list, and the next setTarget with a rectangle
    // gives them new windows through createOn.
    for (CAdviceBox* popup : popups_) popup->destroyWindow();
    parent_ = nullptr;
  }
  // Draws at once instead of leaving the popups unplaced until the next timer message.
  tick();
}

std::vector<AdviceRect> CAdviceMainWnd::parentBars() const {
  std::vector<AdviceRect> bars;
  if (!parent_) return bars;
  for (HWND window : platform_windows::shownWindowsOwnedBy(parent_)) {
    // The popups are owned by parent_ too; without this test their own rectangles would be passed
    // to noticesTop as bars.
    const bool own = std::any_of(popups_.begin(), popups_.end(), [&](CAdviceBox* p) { return p->window() == window; });
    RECT rect;
    if (!own && GetWindowRect(window, &rect)) bars.push_back({rect.left, rect.top, rect.right, rect.bottom});
  }
  return bars;
}

void CAdviceMainWnd::tick() {
  AdviceLayout layout = makeAdviceLayout(target_, scale_, parent_);
  layout.nextTop = noticesTop(layout, parentBars());
  const uint32_t now = clock_.now();
  ticking_ = true;
  for (size_t i = popups_.size(); i-- > 0;) {
    if (i >= popups_.size()) continue;  // popups after this one went during the draw
    const int height = popups_[i]->draw(now, layout);
    // With nextTop 100, lineGap 4 and a height of 60, the next popup starts at 164. A height of 0,
    // from a popup that is gone or still delayed, uses neither room nor gap.
    layout.nextTop += height;
    if (height != 0) layout.nextTop += layout.lineGap;
  }
  ticking_ = false;
  std::vector<std::pair<ULONG_PTR, AdviceRecord>> pending;
  pending.swap(pending_);
  // Runs before showWaiting, so a set-aside record that finds the places full joins the queue
  // behind the older ones.
  for (auto& record : pending) handle(record.first, std::move(record.second));
  showWaiting();
}

void CAdviceMainWnd::destroyPopups() {
  while (!popups_.empty()) {
    CAdviceBox* popup = popups_.back();
    popups_.pop_back();
    popup->destroyWindow();
    delete popup;
  }
}

}  // namespace main
