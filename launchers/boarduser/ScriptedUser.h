// What every step of the scripted user shares: the run's state, the screen as the user
// sees it, and the board's windows as the user finds them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform_windows/gdi/ReadPixels.h"

namespace boarduser {

// The band's pen buttons with the default tool list, and the one the user picks.
constexpr int kBandPens = 4;
constexpr int kPenSlot = 2;  // the yellow highlighter: shows on the dark desktop

struct Run {
  std::wstring folder;
  HWND board = nullptr;
  HWND group = nullptr;                   // the mode's view group while it is open
  platform_windows::ReadPixels desktop;  // the screen before the annotation
  int band = 0;                           // the annotation band's height
  int pens = 0;                           // pen buttons on the band
  platform_windows::ReadPixels page;      // the page view before the stroke
  int objects = 0;                        // object files in doc_edit before the stroke
  platform_windows::ReadPixels beforeMenu;  // the page view before the select menu opened
};

// One step: what the user does, then whether the screen shows what it should.
struct Step {
  const wchar_t* name;
  bool (*act)(Run&);
};

// The whole screen as the user sees it, as a PNG file.
bool saveScreen(const std::wstring& path);
// A pixel of a screen picture as 0xRRGGBB; 0 outside it.
uint32_t screenPixel(const platform_windows::ReadPixels& screen, int x, int y);
// The screen lies still: two looks at it a moment apart are the same.
bool screenSettled();

// The shown menu (class "#32768"), or null.
HWND shownMenu();
// Whether a popup of the advice window (a notice, the confirm box, a splash) is shown.
bool adviceBoxShown();
// The advice window's popups on the screen.
std::vector<HWND> shownAdviceBoxes();
// The board's visible topmost window over the whole screen: the mode's view group.
HWND shownGroup();

// Says why a step failed, on the run's output; false.
bool failed(const wchar_t* why);
// Whether the window (it or one of its children) is what the user sees at its middle.
bool onTop(HWND window);
// The system's file dialog (class "#32770") that owner owns and shows, or null.
HWND saveDialogOf(HWND owner);

// The text typed key by key, as the keyboard sends characters.
bool typeText(const std::wstring& text);
// A name typed into the system save dialog's name box in place of the proposed one, then
// Enter.
bool typeIntoSaveDialog(HWND dialog, const std::wstring& name);

// A left-button drag along a path, move by move (Wine merges the moves of one SendInput
// into one): from (left, y) to (right, y), each move 4 * (i % 10) lines below y.
void dragAcross(int left, int right, int y);

// The annotation band's height over the whole primary screen at 96 DPI, as the group
// sizes it.
int bandHeight(int height, int width);
// The page view's side buttons: squares of this side at the screen's edges.
int sideButton(int height, int width);

// The document bar's height: the dark band along the bottom of the page view.
int documentBand(const platform_windows::ReadPixels& screen);

// The note store's folder in this prefix's %APPDATA%, as the board opens it.
std::wstring storeFolder();
// The object record files the store has written to doc_edit.
int objectFiles();

}  // namespace boarduser
