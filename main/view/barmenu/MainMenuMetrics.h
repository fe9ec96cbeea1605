// The document bar's main menu laid out from the logo button's size: row height, gap,
// font, text offset, the group tops (bar coordinates, negative above the band) and the
// row under a point. Every division truncates toward zero. Portable, any thread.
#pragma once

#include <cstdint>
#include <string>

namespace main {
namespace view {
namespace controlbar {

enum class MenuRow : int32_t {
  kNone,
  kNewNote,
  kDeletePage,
  kNoteProperties,
  kReader,
  kRecord,
  kCamera,
  kRemote,
  kExport,
  kPrint,
  kBackup,
  kSettings,
  kClose,
};

struct MainMenuMetrics {
  explicit MainMenuMetrics(int32_t size);

  int32_t rowHeight;  // R
  int32_t gap;        // G
  int32_t fontHeight;
  int32_t textOffset;  // from a row's top to its text's base line
  int32_t noteRowsTop, readerRowTop, recordRowTop, cameraRowTop, remoteRowTop, exportRowsTop, settingsRowsTop,
      closeRowTop;

  int32_t height() const { return -noteRowsTop; }
  // The row at y (bottom up, strict comparisons); kNone below the close row's gap.
  MenuRow rowAt(float y) const;
  // The top of a row (kNone: 0).
  int32_t rowTop(MenuRow row) const;
};

// The size the menu is laid out from: the logo button's size, or the largest below it
// whose menu fits into room above the band (a windowed note's short frame); size itself
// when room is not positive.
int32_t fittedMenuSize(int32_t size, int32_t room);

// The logo's cross-fade: the coloured logo's share (0..256) at the press ripple's alpha v
// (0..128); the plain logo has the rest. Full at 64, where a press settles and the open
// menu holds it.
constexpr int32_t logoCrossFade(int32_t v) { return (v <= 64 ? v : 128 - v) * 256 / 64; }

// The recording word's top bits: 00 none, bit 30 recording, bit 31 paused.
constexpr uint32_t kRecordingBits = 0xC0000000u;
constexpr uint32_t kPausedBit = 0x80000000u;

// The seconds the Record row shows: the stored seconds when paused, else those plus the
// whole seconds since the menu opened.
int32_t recordSecondsAt(uint32_t recordState, uint32_t openedTick, uint32_t now);
// " %3d:%02d" of minutes and seconds.
std::string recordTimeText(int32_t seconds);

// The remote word's top bits: 01 connected, 10 disconnected, else neither.
enum class RemoteKind : int32_t { kNeither, kConnected, kDisconnected };
RemoteKind remoteKind(uint32_t remoteState);
// The Remote row's picture for that word.
int32_t remotePicture(uint32_t remoteState);

}  // namespace controlbar
}  // namespace view
}  // namespace main
