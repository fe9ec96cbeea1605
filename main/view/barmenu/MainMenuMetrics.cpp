/*
 * Derives the menu's geometry from one button size and maps a point back to a row, so drawing and
 * hit testing share the same numbers. The constructor stacks the row groups upward from the band
 * at y 0, and rowAt and rowTop read the tops it stored. The free functions fit the size to the
 * room and decode the packed recording and remote words, keeping no state.
 */
#include "main/view/barmenu/MainMenuMetrics.h"

#include <cstdio>

namespace main {
namespace view {
namespace controlbar {

MainMenuMetrics::MainMenuMetrics(int32_t size) {
  const int32_t R = size / 2;
  const int32_t G = size / 4;
  rowHeight = R;
  gap = G;
  fontHeight = 2 * size / 7;
  textOffset = R + 3 * (fontHeight - R) / 5 + G / 2;
  closeRowTop = -(R + G);
  settingsRowsTop = -(3 * R + 2 * G);
  exportRowsTop = -(5 * R + 3 * G);
  remoteRowTop = -(6 * R + 4 * G);
  cameraRowTop = -(7 * R + 5 * G);
  recordRowTop = -(8 * R + 6 * G);
  readerRowTop = -(9 * R + 7 * G);
  // Twelve rows and eight gaps: size 48 gives R 24, G 12 and a top at -384.
  noteRowsTop = -(12 * R + 8 * G);
}

// Truncated divisions make the height fall in jumps, so sizes are tried one by one: 48 in room 350
// passes heights 364 and 352 and stops at 43 with 332.
int32_t fittedMenuSize(int32_t size, int32_t room) {
  if (room <= 0) return size;
  int32_t fitted = size;
  while (fitted > 1 && MainMenuMetrics(fitted).height() > room) --fitted;
  return fitted;
}

MenuRow MainMenuMetrics::rowAt(float y) const {
  const int32_t R = rowHeight;
  // Pictures sit half a gap below their row's top, so the border inside a group moves down as
  // much: for size 48, -96 + 24 + 6 = -66.
  const int32_t h = gap / 2;
  if (y > closeRowTop) return MenuRow::kClose;
  if (y > settingsRowsTop) return y > settingsRowsTop + R + h ? MenuRow::kSettings : MenuRow::kBackup;
  if (y > exportRowsTop) return y > exportRowsTop + R + h ? MenuRow::kPrint : MenuRow::kExport;
  if (y > remoteRowTop) return MenuRow::kRemote;
  if (y > cameraRowTop) return MenuRow::kCamera;
  if (y > recordRowTop) return MenuRow::kRecord;
  if (y > readerRowTop) return MenuRow::kReader;
  if (y > noteRowsTop) {
    if (y > noteRowsTop + 2 * R + h) return MenuRow::kNoteProperties;
    if (y > noteRowsTop + R + h) return MenuRow::kDeletePage;
    return MenuRow::kNewNote;
  }
  return MenuRow::kNone;
}

int32_t MainMenuMetrics::rowTop(MenuRow row) const {
  const int32_t R = rowHeight;
  switch (row) {
    case MenuRow::kNewNote:
      return noteRowsTop;
    case MenuRow::kDeletePage:
      return noteRowsTop + R;
    case MenuRow::kNoteProperties:
      return noteRowsTop + 2 * R;
    case MenuRow::kReader:
      return readerRowTop;
    case MenuRow::kRecord:
      return recordRowTop;
    case MenuRow::kCamera:
      return cameraRowTop;
    case MenuRow::kRemote:
      return remoteRowTop;
    case MenuRow::kExport:
      return exportRowsTop;
    case MenuRow::kPrint:
      return exportRowsTop + R;
    case MenuRow::kBackup:
      return settingsRowsTop;
    case MenuRow::kSettings:
      return settingsRowsTop + R;
    case MenuRow::kClose:
      return closeRowTop;
    case MenuRow::kNone:
      break;
  }
  return 0;
}

int32_t recordSecondsAt(uint32_t recordState, uint32_t openedTick, uint32_t now) {
  const int32_t stored = static_cast<int32_t>(recordState & 0x00FFFFFFu);
  if (recordState & kPausedBit) return stored;
  // Unsigned subtraction survives the tick counter's wrap: opened at 0xFFFFFF00, now 0x2E8 gives
  // 1000 ms. A now before the opening turns negative and adds nothing.
  const int32_t elapsed = static_cast<int32_t>(now - openedTick);
  return stored + (elapsed > 0 ? elapsed / 1000 : 0);
}

std::string recordTimeText(int32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, " %3d:%02d", seconds / 60, seconds % 60);
  return text;
}

RemoteKind remoteKind(uint32_t remoteState) {
  switch (remoteState >> 30) {
    case 1:
      return RemoteKind::kConnected;
    case 2:
      return RemoteKind::kDisconnected;
    default:
      return RemoteKind::kNeither;
  }
}

int32_t remotePicture(uint32_t remoteState) {
  switch (remoteKind(remoteState)) {
    case RemoteKind::kConnected:
      return 1148;
    case RemoteKind::kDisconnected:
      return 1149;
    default:
      return 1150;
  }
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
