/*
 * Shows the menu as one fading panel and turns a down on it into an action code for the listener
 * or a call to the host. The constructor takes a snapshot of the host's state, then build fills
 * the row table and fixes the width from it; draw and down later read that same table and
 * snapshot. Whether a row is grey is instead asked anew at each draw and each tap. A down starts
 * the fade-out, and the draw that finds it complete sets finished_, which the owner has to check
 * before deleting the menu.
 */
#include "main/view/barmenu/MainMenuPopup.h"

#include <algorithm>

#include "platform/canvas/Canvas.h"
#include "platform/view/controlbar/BarTexts.h"

namespace main {
namespace view {
namespace controlbar {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::view::controlbar::barRightToLeft;
using quillora::view::controlbar::barText;
using quillora::view::controlbar::ControlBar;

namespace {

// Relies on kClose staying the last MenuRow; a row added after it would fall outside the table and
// the draw loop.
constexpr int32_t kRowCount = static_cast<int32_t>(MenuRow::kClose) + 1;
constexpr DWORD kBackground = 0x333333;
constexpr DWORD kFrame = 0x888888;
constexpr DWORD kText = 0xFFFFFF;
constexpr DWORD kGrey = 0x808080;

// The colour's top byte must be zero and alpha within 0..255: alpha 128 with 0x333333 gives
// 0x80333333.
DWORD withAlpha(DWORD colour, int32_t alpha) { return (static_cast<DWORD>(alpha) << 24) | colour; }

// Takes the text by value, so appending a suffix leaves the row's stored text unchanged.
quillora::os::Utf16String operator+(quillora::os::Utf16String text, const char* suffix) { return text.append(quillora::os::utf8ToUtf16(suffix)); }

}  // namespace

// What build prepares for one row. An empty altText on the Remote row means neither connected nor
// disconnected, and a null picture is skipped when drawing.
struct MainMenuPopup::Row {
  quillora::os::Utf16String text;     // as shown when idle (Record, Camera, Remote Settings ...)
  quillora::os::Utf16String altText;  // Stop Recording, Stop Camera, Remote (Dis)Connected
  Ptr<wBitmap32> picture;
};

MainMenuPopup::MainMenuPopup(ControlBar* bar, MenuHost* host, int32_t size, uint32_t now)
    : bar_(bar), host_(host), metrics_(size), rows_(new Row[kRowCount]) {
  // The fade-in starts at 1, not 0, because draw takes a resting value of 0 as the end of the
  // menu's life.
  fade_.restart(now, 255, kFadeMs, 1);
  if (host_) {
    const uint32_t word = host_->recordingState();
    // Without a state bit the whole word is dropped, so leftover seconds in its low bits cannot
    // count as a recording.
    recordState_ = (word & kRecordingBits) ? word : 0;
    remoteState_ = host_->remoteState();
    cameraShown_ = host_->cameraShown();
  }
  openedTick_ = now;
  // Must follow the snapshot above: build picks texts, pictures and width from the recording,
  // remote and camera state.
  build(size);
  bar_->invalidate(0);
}

// Defined here because Row is incomplete in the header, and the array's deleter needs the full
// type.
MainMenuPopup::~MainMenuPopup() = default;

void MainMenuPopup::build(int32_t size) {
  (void)size;
  const int32_t R = metrics_.rowHeight;
  // Has no bitmap: this canvas only measures, with the same font height and weight that draw sets.
  quillora::Canvas measure(nullptr, bar_->fonts());
  measure.setFont(static_cast<float>(metrics_.fontHeight), 400);
  // The floor for the width, which stays in force when no text can be measured.
  int32_t widest = 70;
  const auto measureText = [&](const quillora::os::Utf16String& text) {
    quillora::TextExtent extent{0, 0};
    // The five dashes are never drawn; they reserve a margin after the text.
    const quillora::os::Utf16String measured = text + "-----";
    if (measure.getTextExtent(measured.c_str(), &extent)) widest = std::max(widest, extent.cx);
  };
  auto* pictures = bar_->pictures();
  const auto set = [&](MenuRow row, quillora::os::Utf16String text, int32_t picture) {
    Row& entry = rows_[static_cast<int32_t>(row)];
    entry.text = std::move(text);
    // Rendered at R by R, the size draw places without scaling. Picture 0, as for Delete This
    // Page, leaves the row with text only.
    if (picture != 0 && pictures) entry.picture = pictures->render(picture, R, R);
  };
  const auto text = [&](const char* section, const char* key, const char* english) {
    return barText(bar_, section, key, english);
  };
  const char* button = "QuilloraButton";

  set(MenuRow::kClose, text(button, "Close", "Close"), 1014);
  set(MenuRow::kSettings, text("QuilloraSetting", "Settings", "Settings") + " ...", 1041);
  set(MenuRow::kBackup, text(button, "Backup and Restore", "Backup and Restore") + " ...", 1118);
  set(MenuRow::kPrint, text(button, "Print", "Print") + " ...", 1097);
  set(MenuRow::kExport, text(button, "Export As", "Export As") + " ...", 1103);
  for (MenuRow row : {MenuRow::kClose, MenuRow::kSettings, MenuRow::kBackup, MenuRow::kPrint, MenuRow::kExport}) {
    measureText(rows_[static_cast<int32_t>(row)].text);
  }

  // The reference stays valid through the set call, since the row array never grows.
  Row& remote = rows_[static_cast<int32_t>(MenuRow::kRemote)];
  set(MenuRow::kRemote, text(button, "Remote Settings", "Remote Settings"), remotePicture(remoteState_));
  const RemoteKind kind = remoteKind(remoteState_);
  if (kind == RemoteKind::kConnected) {
    remote.altText = text(button, "Remote Connected", "Remote Settings (Connected)");
  } else if (kind == RemoteKind::kDisconnected) {
    remote.altText = text(button, "Remote Disconnected", "Remote Settings (Disconnected)");
  }
  // Also measured when the state is neither: the disconnected text then still counts toward the
  // width although the row does not show it.
  measureText(kind == RemoteKind::kConnected ? text(button, "Remote Connected", "Remote Settings (Connected)")
                                             : text(button, "Remote Disconnected", "Remote Settings (Disconnected)"));
  // The row shows the key text and the state text together: the menu is as wide as that.
  if (!remote.altText.empty()) measureText(remote.text + " " + remote.altText);

  Row& camera = rows_[static_cast<int32_t>(MenuRow::kCamera)];
  set(MenuRow::kCamera, text(button, "Camera", "Turn on the camera (Ctrl+Alt+Shift+C)"), 1144);
  camera.altText = text(button, "Stop Camera", "Turn off the camera (Ctrl+Alt+Shift+C)");
  // Only the text in use is measured, as cameraShown_ does not change while this menu exists.
  measureText(cameraShown_ ? camera.altText : camera.text);

  Row& record = rows_[static_cast<int32_t>(MenuRow::kRecord)];
  const bool recording = (recordState_ & kRecordingBits) != 0;
  set(MenuRow::kRecord, text(button, "Record", "Record (Ctrl+Alt+Shift+R)"), recording ? 1017 : 1016);
  record.altText = text(button, "Stop Recording", "Stop Recording (Ctrl+Alt+Shift+R)");
  // The width is fixed once, so a sample time stands in for the running one: three minute digits
  // leave room up to 999:59.
  measureText(recording ? record.altText + " 111:00" : record.text);

  set(MenuRow::kReader, text(button, "Reader", "PDF Reader") + " ...", 1146);
  set(MenuRow::kNewNote, text(button, "Make New Note", "Make New Note"), 1055);
  set(MenuRow::kDeletePage, text(button, "Delete This Page", "Delete This Page"), 0);
  set(MenuRow::kNoteProperties, text(button, "Note Properties", "Note Properties") + " ...", 1106);
  for (MenuRow row : {MenuRow::kReader, MenuRow::kNewNote, MenuRow::kDeletePage, MenuRow::kNoteProperties}) {
    measureText(rows_[static_cast<int32_t>(row)].text);
  }
  // The text begins 3 * R / 2 from the edge, past the picture. With R 24 and a widest text of 252
  // the menu is 252 + 36 = 288 wide.
  right_ = widest + 3 * R / 2;
}

// Shared by draw and down, so a row's colour and its response to a tap follow one rule. Without a
// listener nobody can permit the deletion, and Delete This Page is grey.
bool MainMenuPopup::rowDisabled(MenuRow row) const {
  if (row == MenuRow::kDeletePage) {
    ControlBar::Listener* listener = bar_->barListener();
    return !listener || listener->query(kCanDeletePageQuery) == 0;
  }
  if (row == MenuRow::kNoteProperties) return bar_->windowOnBarSlot().get() != nullptr;
  return false;
}

// Chooses between a row's two texts by the snapshot; only the Record row depends on now. Its time
// text begins with a space, so none is added here.
quillora::os::Utf16String MainMenuPopup::shownText(MenuRow row, uint32_t now) const {
  const Row& entry = rows_[static_cast<int32_t>(row)];
  switch (row) {
    case MenuRow::kRemote:
      return entry.altText.empty() ? entry.text : entry.text + " " + entry.altText;
    case MenuRow::kCamera:
      return cameraShown_ ? entry.altText : entry.text;
    case MenuRow::kRecord:
      if (!(recordState_ & kRecordingBits)) return entry.text;
      return entry.altText + recordTimeText(recordSecondsAt(recordState_, openedTick_, now)).c_str();
    default:
      return entry.text;
  }
}

std::string MainMenuPopup::rowText(MenuRow row, uint32_t now) const {
  if (row == MenuRow::kNone) return {};
  return quillora::os::utf16ToUtf8(shownText(row, now));
}

bool MainMenuPopup::down(float x, float y, int32_t, int32_t, uint32_t now) {
  // All four edges count as inside. At y equal to top() rowAt gives kNone, so the down is taken
  // but has no effect.
  const bool inside = x >= 0 && x <= static_cast<float>(right_) && y >= static_cast<float>(top()) && y <= 0;
  if (inside) {
    ControlBar::Listener* listener = bar_->barListener();
    // Codes are dropped when the bar has no listener, and the menu still fades out.
    const auto act = [&](int32_t code) {
      if (listener) listener->action(code);
    };
    const MenuRow row = metrics_.rowAt(y);
    // A grey row is shown as unavailable: a tap on it does nothing.
    if (!rowDisabled(row)) {
      switch (row) {
        case MenuRow::kClose:
          act(kCloseAction);
          break;
        case MenuRow::kSettings:
          act(kSettingsAction);
          break;
        case MenuRow::kBackup:
          act(kBackupAction);
          break;
        case MenuRow::kPrint:
          act(kPrintAction);
          break;
        case MenuRow::kExport:
          act(kExportAction);
          break;
        case MenuRow::kRemote:
          // This row is not greyed while a window is on the bar, so the slot is checked here to
          // keep a second window from opening.
          if (host_ && !bar_->windowOnBarSlot().get()) host_->openRemoteSettings(bar_);
          break;
        case MenuRow::kCamera:
          if (host_) host_->toggleCamera();
          break;
        case MenuRow::kRecord:
          // A paused recording also has a state bit set, so the tap stops it instead of starting
          // another.
          bar_->action((recordState_ & kRecordingBits) ? kStopRecordAction : kRecordAction);
          break;
        case MenuRow::kReader:
          // The close action follows only a successful launch; otherwise the document stays as it
          // was.
          if (host_ && host_->launchReader()) act(kCloseAction);
          break;
        case MenuRow::kNoteProperties:
          if (host_) host_->openNoteProperties(bar_);
          break;
        case MenuRow::kDeletePage:
          act(kDeletePageAction);
          break;
        case MenuRow::kNewNote:
          act(kNewNoteAction);
          break;
        case MenuRow::kNone:
          break;
      }
    }
  }
  // Reached for inside and outside downs alike. It runs after the row's effect and still uses
  // fade_ and bar_, so no effect may delete this menu or the bar synchronously.
  fade_.restart(now, 0, kFadeMs);
  bar_->invalidate(0);
  return inside;
}

bool MainMenuPopup::draw(quillora::Canvas& canvas, uint32_t now) {
  int32_t a = 0;
  const bool fading = fade_.advance(now, &a);
  // Each frame of a fade requests the next one; without this the fade would stall at its current
  // alpha.
  if (fading) bar_->invalidate(0);
  // Both conditions are needed: a fully shown menu is also at rest, but at 255. Its draw returns
  // false too, so false alone does not mean the menu is done.
  if (a <= 0 && !fading) {
    finished_ = true;
    return false;
  }
  const MainMenuMetrics& m = metrics_;
  const int32_t R = m.rowHeight;
  const int32_t G = m.gap;
  const float left = 0, top = static_cast<float>(m.noteRowsTop), right = static_cast<float>(right_);
  canvas.setFont(static_cast<float>(m.fontHeight), 400);
  canvas.drawRect(left, top, right, 0, withAlpha(kBackground, a));
  canvas.drawRoundRect(left, top, right, 0, 1, withAlpha(kFrame, a), 1, nullptr);

  const bool rtl = barRightToLeft(bar_);
  // Right to left mirrors both positions at the right edge: with R 24 and width 288 the picture
  // starts at 258 and the text is anchored at 252.
  const int32_t pictureX = rtl ? right_ - R / 4 - R : R / 4;
  const int32_t textX = rtl ? right_ - 3 * R / 2 : 3 * R / 2;
  // Starts at 1 to skip kNone, whose table entry is never filled.
  for (int32_t i = 1; i < kRowCount; ++i) {
    const MenuRow row = static_cast<MenuRow>(i);
    const int32_t rowTop = m.rowTop(row);
    const DWORD colour = rowDisabled(row) ? kGrey : kText;
    const quillora::os::Utf16String text = shownText(row, now);
    canvas.drawText2(text.c_str(), static_cast<float>(textX), static_cast<float>(rowTop + m.textOffset),
                     withAlpha(colour, a), rtl ? TRUE : FALSE);
    if (const wBitmap32* picture = rows_[i].picture.get()) canvas.drawBitmapAt(picture, pictureX, rowTop + G / 2, a);
  }
  // Each line falls on the top of the next group down, where rowAt changes group: for size 48 the
  // lowest is at -96 + 48 + 12 = -36, the close row's top.
  for (int32_t y : {m.settingsRowsTop + 2 * R + G, m.exportRowsTop + 2 * R + G, m.remoteRowTop + R + G,
                    m.cameraRowTop + R + G, m.recordRowTop + R + G, m.readerRowTop + R + G, m.noteRowsTop + 3 * R + G}) {
    canvas.drawRect(left, static_cast<float>(y), right, static_cast<float>(y + 1), withAlpha(kFrame, a));
  }
  // The running time moves on each second while recording.
  if ((recordState_ & kRecordingBits) && !(recordState_ & kPausedBit)) bar_->invalidate(1000);
  return fading;
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
