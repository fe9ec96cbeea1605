// The scripted user of `scripts/run --scripted`: drives the running board as a user would,
// step by step from a table, and saves what the screen shows after each step as
// "NN-step.png" in the folder it is given. Exit code 0 when every step passed. With the
// mode "restart" it drives the board's second start on the same note store instead: the
// page view shows the first run's stroke, read back from the disk.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "launchers/boarduser/PictureUndoSteps.h"
#include "launchers/boarduser/Steps.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace {

using namespace boarduser;

constexpr Step kSteps[] = {
    {L"splash", seeSplash},
    {L"splash-annotation", openAnnotationOverSplash},
    {L"splash-annotation-closed", closeAnnotationAfterSplash},
    {L"start", findBoard},
    {L"launchers-inside", seeLaunchersInside},
    // The touch sensor's instant mode on the simulated sensor's wire.
    {L"sensor-start", sensorAtStart},
    {L"sensor-annotation", sensorForAnnotation},
    {L"sensor-annotation-escaped", sensorAfterEscape},
    {L"sensor-another-process", sensorForAnotherProcess},
    {L"sensor-reopened", sensorReopened},
    {L"sensor-reopened-closed", closeAnnotation},
    {L"record-start", startRecording},
    {L"record-paused", pauseRecording},
    {L"record-stopped", stopRecording},
    {L"record-killed", killRecorder},
    {L"record-retry-away", clickRetryNoticeAway},
    {L"tray-menu", openTrayMenu},
    {L"menu-closed", closeTrayMenu},
    {L"settings-general", openSettingsFromTray},
    {L"settings-quick-launcher", nextSettingsTab},
    {L"settings-hotkeys", nextSettingsTab},
    {L"settings-record", nextSettingsTab},
    {L"settings-record-seen", seeRecordPage},
    {L"settings-camera", nextSettingsTab},
    {L"settings-camera-seen", seeCameraPage},
    {L"settings-remote", nextSettingsTab},
    {L"settings-remote-seen", seeRemotePage},
    {L"settings-touch-sensor", nextSettingsTab},
    {L"settings-touch-sensor-seen", seeTouchSensorPage},
    {L"settings-properties", nextSettingsTab},
    {L"settings-properties-seen", seePropertiesPage},
    {L"settings-closed", closeSettings},
    // The touch-sensor page's Start Calibration: the calibration window, left with Escape.
    {L"calibration-settings", openSettingsFromTray},
    {L"calibration-settings-quick-launcher", nextSettingsTab},
    {L"calibration-settings-hotkeys", nextSettingsTab},
    {L"calibration-settings-record", nextSettingsTab},
    {L"calibration-settings-camera", nextSettingsTab},
    {L"calibration-settings-remote", nextSettingsTab},
    {L"calibration-settings-touch-sensor", nextSettingsTab},
    {L"calibration-open", startCalibration},
    {L"calibration-escaped", escapeCalibration},
    {L"settings-again", openSettingsFromTray},
    {L"settings-again-quick-launcher", nextSettingsTab},
    {L"settings-again-hotkeys", nextSettingsTab},
    {L"settings-hotkey-captured", captureHotkey},
    {L"settings-hotkey-reset", resetHotkey},
    {L"settings-again-closed", closeSettings},
    // The sensor report from the Touch Sensor page, a run started and cancelled.
    {L"settings-for-report", openSettingsFromTray},
    {L"settings-for-report-quick-launcher", nextSettingsTab},
    {L"settings-for-report-hotkeys", nextSettingsTab},
    {L"settings-for-report-record", nextSettingsTab},
    {L"settings-for-report-camera", nextSettingsTab},
    {L"settings-for-report-remote", nextSettingsTab},
    {L"settings-for-report-touch-sensor", nextSettingsTab},
    {L"sensor-report", openSensorReport},
    {L"sensor-report-running", startSensorReport},
    {L"sensor-report-cancelled", cancelSensorReport},
    {L"sensor-report-closed", closeSensorReport},
    // The Remote page's server box starts the remote server's process and stops it.
    {L"settings-for-remote", openSettingsFromTray},
    {L"settings-for-remote-quick-launcher", nextSettingsTab},
    {L"settings-for-remote-hotkeys", nextSettingsTab},
    {L"settings-for-remote-record", nextSettingsTab},
    {L"settings-for-remote-camera", nextSettingsTab},
    {L"settings-for-remote-remote", nextSettingsTab},
    {L"remote-switch-on", switchRemoteOn},
    {L"remote-switch-off", switchRemoteOff},
    // Its cast server box stops the cast server the board started and starts it again,
    // for the cast client's steps.
    {L"cast-server-off", switchCastServerOff},
    {L"cast-server-on", switchCastServerOn},
    {L"settings-for-remote-closed", closeSettings},
    {L"cast-started", startCast},
    {L"cast-key-window", castAskedForKey},
    {L"cast-key-abandoned", castKeyAbandoned},
    {L"cast-closed", closeCast},
    {L"cast-server-keyless", serveCastsWithoutKey},
    {L"cast-picture", castPictureShown},
    {L"cast-picture-ended", castPictureEnded},
    {L"camera-notice", toggleCameraWithoutDevice},
    {L"camera-notice-gone", clickCameraNoticeAway},
    {L"annotation", openAnnotation},
    {L"pen", pickPen},
    {L"stroke", drawStroke},
    {L"annotation-closed", closeAnnotation},
    {L"document", openDocument},
    {L"page-stroke", drawPageStroke},
    {L"page-undone", undoPageStroke},
    {L"page-redone", redoPageStroke},
    {L"page-added", addPage},
    {L"page-turned", turnPage},
    {L"page-click", pageClick},
    {L"page-colours", pageColours},
    {L"page-colours-closed", pageColoursClosed},
    {L"page-closed", pageClosed},
    {L"note-properties-document", openDocument},
    {L"note-properties", openNoteProperties},
    {L"note-properties-closed", closeNoteProperties},
    {L"note-properties-page-closed", pageClosed},
    {L"windowed", openWindowed},
    {L"windowed-stroke", windowedStroke},
    {L"windowed-click", windowedClick},
    {L"windowed-maximised", windowedMaximised},
    {L"windowed-maximised-click", windowedMaximisedClick},
    {L"windowed-closed", windowedClosed},
    {L"split", openSplit},
    {L"split-stroke", splitStroke},
    {L"split-click", splitClick},
    {L"split-colours", splitColours},
    {L"split-colours-closed", splitColoursClosed},
    {L"split-pages-key", splitPagesKey},
    {L"split-escape", splitEscape},
    {L"split-again", openSplit},
    {L"split-notice", splitNoticeBelowTheMenuBar},
    {L"split-closed", splitClosed},
    {L"annotation-again", openAnnotation},
    {L"annotation-pen", pickPen},
    {L"annotation-stroke", drawStroke},
    {L"annotation-click", annotationClick},
    {L"annotation-colours", annotationColours},
    {L"annotation-colours-closed", annotationColoursClosed},
    {L"annotation-closed-again", closeAnnotation},
    // A slow mouse's chalk line, and the crop tool chosen after the eraser.
    {L"tools-annotation", openAnnotation},
    {L"chalk-slow-stroke", chalkSlowStroke},
    {L"eraser-chosen", chooseEraser},
    {L"crop-after-eraser", cropAfterEraser},
    {L"tools-annotation-closed", closeAnnotation},
    // The crop tool saving to a file: the crop ends the annotation, the save dialog follows.
    {L"crop-annotation", openAnnotation},
    {L"crop-tool", chooseCropTool},
    {L"crop-save-to-file", chooseSaveToFile},
    {L"crop-save-dialog", cropToSaveDialog},
    {L"crop-saved", saveCropFile},
    {L"crop-annotation-again", openAnnotation},
    {L"crop-tool-again", chooseCropTool},
    {L"crop-save-dialog-again", cropToSaveDialog},
    {L"crop-save-cancelled", cancelCropSave},
    // A cropped picture on a new page, deleted and brought back with undo.
    {L"picture-annotation", openAnnotation},
    {L"picture-crop-tool", chooseCropTool},
    {L"picture-new-page-chosen", choosePasteToNewPage},
    {L"picture-pasted", cropToNewPage},
    {L"picture-stroke", drawUnderPicture},
    {L"picture-selected", selectPicture},
    {L"picture-deleted", deletePicture},
    {L"picture-undone", undoPictureDelete},
    {L"picture-page-left", leavePicturePage},
    // The windowed note's logo menu, over its maximised frame; the notices stay a while.
    {L"windowed-again", openWindowed},
    {L"windowed-again-maximised", windowedMaximisedAgain},
    {L"windowed-remote", windowedRemoteSettings},
    {L"windowed-remote-closed", windowedRemoteSettingsClosed},
    {L"windowed-menu-close", windowedMenuClose},
    // Again with another program's topmost window up, and under the camera's notice: a
    // stroke, the colour picker, Make New Note's question answered No, then the band's
    // close button.
    {L"windowed-under-notices", openWindowed},
    {L"windowed-under-notices-maximised", windowedMaximisedUnderOthers},
    {L"windowed-camera-notice", toggleCameraWithoutDevice},
    {L"windowed-under-notices-stroke", windowedStrokeUnderNotices},
    {L"windowed-colours", windowedColours},
    {L"windowed-colours-closed", windowedColoursClosed},
    {L"windowed-new-note-question", windowedAskNewNote},
    {L"windowed-new-note-no", windowedAnswerNewNoteNo},
    {L"windowed-under-notices-closed", windowedClosedUnderNotices},
    // The notices fill their places and stay until clicked.
    {L"notices-clicked-away", clickNoticesAway},
    // The notices last a while: the steps that make them come after the other modes.
    {L"document-again", openDocument},
    {L"menu-remote", openRemoteSettings},
    {L"menu-remote-closed", closeRemoteSettings},
    // The reader closes the page view; the user opens it again after.
    {L"reader", openReaderFromPage},
    {L"reader-closed", closeReaderByButton},
    {L"reader-file", openReaderWithFile},
    {L"reader-annotation", openReaderAnnotation},
    {L"reader-annotation-stroke", strokeInReader},
    {L"reader-bar-after-stroke", readerBarAfterStroke},
    {L"reader-bar-after-click", readerBarAfterClick},
    {L"reader-bar-after-menu", readerBarAfterMenu},
    {L"reader-bar-colours", readerBarColours},
    {L"reader-bar-colours-closed", readerBarColoursClosed},
    {L"reader-annotation-closed", closeReaderAnnotation},
    {L"reader-saved", saveReaderAnnotation},
    {L"reader-index-floating", openReaderIndexFloating},
    {L"reader-index-docked", dockReaderIndex},
    {L"reader-index-closed", closeReaderIndex},
    {L"reader-long-file", readerLongFileOpened},
    {L"reader-page-four", readerOnPageFour},
    {L"reader-other-file", readerOtherFileOpened},
    {L"reader-recent-file", readerReopenedFromRecents},
    {L"reader-file-closed", closeReaderByKeys},
    {L"document-after-reader", openDocument},
    {L"page-deleted", deletePage},
    {L"page-deleted-notice-ends", deletedPageNoticeEnds},
    {L"new-note-question", askNewNote},
    {L"new-note-no", answerNewNoteNo},
    // The select tool stays chosen after its menu: last, so that the pens draw before it.
    {L"select-menu-open", openSelectMenu},
    {L"select-menu-closed", closeSelectMenu},
    // The print window closes the page view; the user opens it again.
    {L"print", openPrintWindow},
    {L"print-closed", closePrintWindow},
    {L"document-after-print", openDocument},
    // Again, and the print window takes the keyboard with it: the board's chords from the
    // keyboard still open the modes.
    {L"print-keyboard", openPrintWindow},
    {L"print-keyboard-gone", closePrintWindowTakingTheKeyboard},
    {L"print-keyboard-document", documentByXKeys},
    {L"print-keyboard-document-closed", pageClosed},
    {L"print-keyboard-annotation", annotationByXKeys},
    {L"print-keyboard-annotation-closed", closeAnnotation},
    {L"print-keyboard-tray-back", showWineTray},
    {L"document-after-print-keyboard", openDocument},
    {L"export", openExportWindow},
    {L"export-saved", exportToFile},
    {L"document-after-export", openDocument},
    // Every page of a yellow note exported, each on its paper.
    {L"pages-written", writeOnNewPage},
    {L"page-counter", seePageCounter},
    {L"pages-export", openExportOfAllPages},
    {L"pages-exported", exportAllPages},
    {L"pages-first-stroke", backToFirstStroke},
    // The note database window closes the page view: after every step that needs it.
    {L"database", openNoteDatabase},
    {L"database-closed", closeNoteDatabase},
    {L"document-for-backup", openDocument},
    {L"database-again", openNoteDatabase},
    {L"database-backup", backupNotes},
    {L"database-notes-kept", keepNotesAfterBackup},
    {L"remote-backup", openRemoteBackup},
    {L"remote-backup-done", finishRemoteBackup},
    {L"remote-download", openRemoteDownload},
    {L"remote-download-cancelled", cancelRemoteDownload},
    {L"exit", sendExit},
};

// The board's second start on the same note store.
constexpr Step kRestartSteps[] = {
    {L"restart", findRestartedBoard},
    {L"restart-document", openDocument},
    {L"read-back", readBack},
    {L"picture-read-back", readBackPicturePage},
    {L"restart-exit", sendExit},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool restart = argc == 3 && wcscmp(argv[2], L"restart") == 0;
  if (argc != 2 && !restart) {
    fwprintf(stderr, L"usage: BoardUser.exe <folder for the pictures> [restart]\n");
    return 2;
  }
  platform_windows::GdiplusSession gdiplus;
  Run run;
  run.folder = argv[1];
  if (!restart) {
    // The first start begins on an empty note store: the stroke read back is this run's.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(storeFolder()), ignored);
    // The launchers start at the screen's bottom edge, where a bar hung below it.
    if (!storeLauncherPlaceAtTheBottom()) fwprintf(stderr, L"the launchers' place not stored\n");
    // The launcher offers split mode, which the stacking steps open.
    if (!offerSplitMode()) fwprintf(stderr, L"could not offer split mode on the launcher\n");
    // The recording steps record an MP4 without sound.
    if (!recordMp4WithoutSound()) fwprintf(stderr, L"could not choose the recording's writer\n");
    // The board's cast server runs, which the cast steps connect to.
    if (!serveCastsWithTheBoard()) fwprintf(stderr, L"could not start the cast server with the board\n");
  }
  // Tells scripts/run that the board may start now.
  const std::wstring ready = run.folder + L"\\ready";
  CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The restart's pictures follow the first start's.
  int number = restart ? static_cast<int>(sizeof kSteps / sizeof kSteps[0]) + 1 : 1;
  const Step* steps = restart ? kRestartSteps : kSteps;
  const size_t count = restart ? sizeof kRestartSteps / sizeof kRestartSteps[0] : sizeof kSteps / sizeof kSteps[0];
  for (size_t i = 0; i < count; ++i) {
    const Step& step = steps[i];
    const bool passed = step.act(run);
    wchar_t name[48];
    swprintf(name, 48, L"%02d-%ls.png", number++, step.name);
    const bool saved = saveScreen(run.folder + L"\\" + name);
    fwprintf(stdout, L"%ls: %ls%ls\n", step.name, passed ? L"passed" : L"FAILED",
             saved ? L"" : L" (no picture saved)");
    fflush(stdout);
    if (!passed) return 1;
  }
  return 0;
}
