// The logo button's menu, drawn into the bar's picture above the band from the bar's left
// edge: the note rows, the reader, recording, camera, remote, export and print, backup
// and settings, close. Rebuilt each time it opens so that its texts and pictures show
// that moment's state; only the recording time runs on while it is open. It fades in,
// and fades out after the first down that reaches it; its owner deletes it once draw
// reports it has faded out. UI thread of the bar.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "main/view/barmenu/MainMenuMetrics.h"
#include "main/view/barmenu/MenuHost.h"
#include "os/Utf16.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace main {
namespace view {
namespace controlbar {

class MainMenuPopup : public quillora::view::controlbar::ControlBar::Touchable {
 public:
  static constexpr int32_t kFadeMs = 300;
  static constexpr int32_t kCloseAction = 12;
  static constexpr int32_t kSettingsAction = 18;
  static constexpr int32_t kRecordAction = 24;
  static constexpr int32_t kStopRecordAction = 26;
  static constexpr int32_t kNewNoteAction = 32;
  static constexpr int32_t kDeletePageAction = 40;
  static constexpr int32_t kPrintAction = 41;
  static constexpr int32_t kExportAction = 42;
  static constexpr int32_t kBackupAction = 43;
  // The listener's query: whether the page may be deleted.
  static constexpr int32_t kCanDeletePageQuery = 40;

  // size: the logo button's size. bar, host: not owned; host may be null (the rows that
  // need it do nothing).
  MainMenuPopup(quillora::view::controlbar::ControlBar* bar, MenuHost* host, int32_t size, uint32_t now);
  ~MainMenuPopup() override;

  // Inside the menu: the row's effect, true. Outside: false. Either way it fades out.
  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float, float, uint32_t) override {}
  bool up(float, float, uint32_t) override { return false; }
  // true while fading; false once faded out (finished() then tells the owner to delete it).
  bool draw(quillora::Canvas& canvas, uint32_t now) override;

  bool finished() const { return finished_; }
  const MainMenuMetrics& metrics() const { return metrics_; }
  int32_t left() const { return 0; }
  int32_t top() const { return metrics_.noteRowsTop; }
  int32_t right() const { return right_; }
  int32_t bottom() const { return 0; }
  uint32_t recordState() const { return recordState_; }
  uint32_t remoteState() const { return remoteState_; }
  int32_t fadeAt(uint32_t now) const { return fade_.value(now); }
  // The text a row shows at now (UTF-8), as draw writes it.
  std::string rowText(MenuRow row, uint32_t now) const;
  // Whether a row is drawn grey (and does nothing when tapped).
  bool rowDisabled(MenuRow row) const;

 private:
  struct Row;
  void build(int32_t size);
  quillora::os::Utf16String shownText(MenuRow row, uint32_t now) const;

  quillora::view::controlbar::ControlBar* bar_;  // not owned
  MenuHost* host_;                               // not owned
  MainMenuMetrics metrics_;
  quillora::view::controlbar::LinearAnimation<int32_t> fade_;
  int32_t right_ = 0;
  uint32_t recordState_ = 0;
  uint32_t remoteState_ = 0;
  uint32_t openedTick_ = 0;
  bool cameraShown_ = false;
  bool finished_ = false;
  std::unique_ptr<Row[]> rows_;  // one per MenuRow, kNone unused
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
