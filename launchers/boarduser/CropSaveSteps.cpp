// The crop tool's "Save to File" in the annotation: the crop tool chosen on the band, its
// destination list's "Save to File" row, a rectangle dragged, then the system's save dialog
// on top (the crop ends the annotation). Once a file name is typed into it with the
// keyboard and Enter pressed: the PNG file is written; once Escape is pressed: nothing is
// written. Either way the dialog goes and the board is back on the idle desk.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::pressKeys;

namespace {

// The file the user types into the dialog, without its extension: the dialog adds it.
constexpr wchar_t kTypedName[] = L"board-crop";

// The folder the crops are saved in: inside the run's own Wine prefix, made empty.
std::wstring cropFolder() {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"quillora-board-crops";
}

std::vector<std::wstring> filesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The band's crop button (after the pens, the eraser and the panel's six cells) and the
// destination cell that the active crop tool shows in the panel, as the annotation bar
// lays them out.
struct CropBand {
  int b, width, height;
  int d() const { return (width - kBandPens * b - 8 * b) / 2; }
  float unit() const { return 6.0f * static_cast<float>(b) / 7.0f; }
  float panelLeft() const { return static_cast<float>(d() + kBandPens * b + b); }
  POINT cropButton() const { return {d() + b / 2 + kBandPens * b + 7 * b, height - b / 2}; }
  POINT destinationCell() const {
    return {static_cast<int>(panelLeft() + 4.5f * unit()), height - b / 2};
  }
  // The destination list rises from the band's top edge, one row of the cell's width per
  // option: "Save to File" is the last of four (the Base64 row is not offered).
  POINT saveRow() const {
    const int row = static_cast<int>(unit());
    return {static_cast<int>(panelLeft() + 4.0f * unit()) + row / 2, height - b - row / 2};
  }
};

CropBand cropBand(const Run& run) {
  return {run.band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Whether the pixels around a point changed between two pictures of the screen.
bool changedAround(const platform_windows::ReadPixels& before, const platform_windows::ReadPixels& after, POINT at,
                   int reach) {
  for (int dy = -reach; dy <= reach; dy += 2) {
    for (int dx = -reach; dx <= reach; dx += 2) {
      if (screenPixel(before, at.x + dx, at.y + dy) != screenPixel(after, at.x + dx, at.y + dy)) return true;
    }
  }
  return false;
}

// The system's save dialog the crop saver shows, owned by its anchor window, or null.
BOOL CALLBACK findCropDialog(HWND window, LPARAM param) {
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  const HWND owner = GetWindow(window, GW_OWNER);
  wchar_t ownerName[40] = L"";
  if (owner) GetClassNameW(owner, ownerName, 40);
  if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) && wcscmp(ownerName, L"Quillora3CropSaveAnchor") == 0) {
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
  }
  return TRUE;
}
HWND cropDialog() {
  HWND found = nullptr;
  EnumWindows(findCropDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A left-button drag from one corner of a rectangle to the other, move by move.
void dragRectangle(POINT from, POINT to) {
  auto send = [](INPUT input, DWORD waitMs) {
    SendInput(1, &input, sizeof(INPUT));
    Sleep(waitMs);
  };
  send(mouseAt(from.x, from.y, 0), 50);
  send(mouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN), 20);
  for (int i = 1; i <= 20; ++i) {
    send(mouseAt(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20, 0), 15);
  }
  send(mouseAt(to.x, to.y, MOUSEEVENTF_LEFTUP), 0);
}

// The board back on the idle desk the annotation opened over: the crop ended the
// annotation, and the launchers' bands at the screen's sides show as they did before it.
bool backOnTheDesk(const Run& run) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int side = sideButton(height, width) * 2;
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    if (shownGroup() || !platform_windows::readScreenPixels(screen)) return false;
    for (int y = height / 2; y < height; y += 3) {
      for (int x = 0; x < side; x += 3) {
        if (screenPixel(screen, x, y) != screenPixel(run.desktop, x, y) ||
            screenPixel(screen, width - 1 - x, y) != screenPixel(run.desktop, width - 1 - x, y)) {
          return false;
        }
      }
    }
    return true;
  });
}

// The destination cell opens its list above the band and a press on a row chooses it; the
// list then fades out. The screen once it has (null picture: none saved).
bool chooseDestination(const CropBand& band, int row, const wchar_t* listPicture, const Run& run,
                       platform_windows::ReadPixels& chosen) {
  platform_windows::ReadPixels before, listed;
  if (!platform_windows::readScreenPixels(before)) return false;
  const POINT cell = band.destinationCell(), saveRow = band.saveRow();
  const POINT at = {saveRow.x, saveRow.y - (3 - row) * static_cast<int>(band.unit())};
  clickAt(cell.x, cell.y);
  if (!quillora::testsupport::awaitTrue([&] {
        return platform_windows::readScreenPixels(listed) && changedAround(before, listed, at, 4);
      })) {
    return failed(L"the destination list did not open");
  }
  if (!screenSettled()) return false;
  if (listPicture) saveScreen(run.folder + L"\\" + listPicture);
  clickAt(at.x, at.y);
  const bool gone = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(chosen) && !changedAround(before, chosen, at, 4);
  });
  if (!gone) return failed(L"the destination list stayed");
  return screenSettled() && platform_windows::readScreenPixels(chosen);
}

}  // namespace

// The crop tool's button on the band: it rises and shows its option cells beside it.
bool chooseCropTool(Run& run) {
  const CropBand band = cropBand(run);
  platform_windows::ReadPixels before, after;
  if (!platform_windows::readScreenPixels(before)) return false;
  const POINT button = band.cropButton();
  clickAt(button.x, button.y);
  const bool cells = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(after) && changedAround(before, after, band.destinationCell(), 6);
  });
  if (!cells) return failed(L"the crop tool's option cells did not show");
  return screenSettled();
}

// "Save to File" from the destination list (its last row), chosen after "Copy to
// Clipboard" so that the cell's icon must change, whatever an earlier run left chosen.
bool chooseSaveToFile(Run& run) {
  const CropBand band = cropBand(run);
  platform_windows::ReadPixels clipboard, save;
  if (!chooseDestination(band, 2, nullptr, run, clipboard)) return false;
  if (!chooseDestination(band, 3, L"crop-destination-list.png", run, save)) return false;
  if (!changedAround(clipboard, save, band.destinationCell(), 6)) {
    return failed(L"the destination cell still shows the clipboard");
  }
  return IsWindow(run.group) != FALSE;
}

// A rectangle dragged over the desktop: the crop ends the annotation and the save dialog
// shows on top.
bool cropToSaveDialog(Run& run) {
  CreateDirectoryW(cropFolder().c_str(), nullptr);
  for (const std::wstring& name : filesIn(cropFolder())) DeleteFileW((cropFolder() + L"\\" + name).c_str());
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  dragRectangle({width / 3, height / 4}, {width / 2, height / 2});
  HWND dialog = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (dialog = cropDialog()) != nullptr; })) {
    return failed(L"no save dialog after the crop");
  }
  if (!quillora::testsupport::awaitTrue([&] { return onTop(dialog); })) return failed(L"the save dialog is not on top");
  run.group = nullptr;
  return screenSettled();
}

// The file's name typed into the dialog's name box and Enter: the picture is written as
// a PNG file under the name with the dialog's extension, and the dialog goes.
bool saveCropFile(Run& run) {
  const HWND dialog = cropDialog();
  if (!dialog) return failed(L"no save dialog");
  if (!typeIntoSaveDialog(dialog, cropFolder() + L"\\" + kTypedName)) return failed(L"no name could be typed");
  const std::wstring path = cropFolder() + L"\\" + kTypedName + L".png";
  std::vector<uint8_t> bytes;
  const bool written = quillora::testsupport::awaitTrue([&] {
    if (IsWindow(dialog) && IsWindowVisible(dialog)) return false;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.assign(64 * 1024, 0);
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return got > 0;
  });
  if (!written) return failed(L"no file written, or the dialog stayed");
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() <= sizeof kSignature || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
    return failed(L"the file is no PNG");
  }
  if (!backOnTheDesk(run)) return failed(L"the board is not back on the desk with its launchers");
  return screenSettled();
}

// Escape in the dialog: it goes, nothing is written, and the board is back on the desk.
bool cancelCropSave(Run& run) {
  const HWND dialog = cropDialog();
  if (!dialog) return failed(L"no save dialog");
  pressKeys({VK_ESCAPE});
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); })) {
    return failed(L"the dialog stayed after Escape");
  }
  if (!backOnTheDesk(run)) return failed(L"the board is not back on the desk with its launchers");
  if (!filesIn(cropFolder()).empty()) return failed(L"a file was written on Cancel");
  return screenSettled();
}

}  // namespace boarduser
