// The scripted user's steps, by the part of the board they drive. Each returns whether
// the screen then shows what the user expects; BoardUser.cpp runs them in order.
#pragma once

#include "launchers/boarduser/ScriptedUser.h"
#include "main/view/barmenu/MainMenuMetrics.h"

namespace boarduser {

// StartSteps.cpp: the board's start and end, and the tray menu.
bool seeSplash(Run& run);
bool findBoard(Run& run);
bool findRestartedBoard(Run& run);
bool openTrayMenu(Run& run);
bool closeTrayMenu(Run& run);
bool sendExit(Run& run);

// SensorSteps.cpp: the commands the board sends the simulated touch sensor.
bool sensorAtStart(Run& run);
bool sensorForAnnotation(Run& run);
bool sensorAfterEscape(Run& run);
bool sensorForAnotherProcess(Run& run);
bool sensorReopened(Run& run);
// The calibration window from the touch-sensor page, left with Escape.
bool startCalibration(Run& run);
bool escapeCalibration(Run& run);

// AnnotationSteps.cpp: the annotation over the desktop.
bool openAnnotation(Run& run);
// The same with the chord pressed as pressChord presses it.
bool openAnnotationBy(Run& run, void (*pressChord)());
bool pickPen(Run& run);
bool drawStroke(Run& run);
bool closeAnnotation(Run& run);

// DocumentSteps.cpp: the full-screen page view on the note store.
bool openDocument(Run& run);
// The same with the chord pressed as pressChord presses it.
bool openDocumentBy(Run& run, void (*pressChord)());
bool drawPageStroke(Run& run);
bool addPage(Run& run);
bool turnPage(Run& run);
bool readBack(Run& run);
// Whether the screen shows the page stroke: in a picture, and now.
bool showsPageStroke(const platform_windows::ReadPixels& screen);
bool pageStrokeShown();

// BarSteps.cpp: the quick-launcher bars; the document bar's undo and redo, and the select
// tool's menu.
// Before the first start: the launchers' stored place on the primary monitor is its
// bottom edge (1.0).
bool storeLauncherPlaceAtTheBottom();
bool seeLaunchersInside(Run& run);
bool undoPageStroke(Run& run);
bool redoPageStroke(Run& run);
bool openSelectMenu(Run& run);
bool closeSelectMenu(Run& run);

// NoticeSteps.cpp: the advice window's popups: the splash giving way to the annotation
// (right after seeSplash, while the splash lasts), a notice and a question on the page view.
bool openAnnotationOverSplash(Run& run);
bool closeAnnotationAfterSplash(Run& run);
bool deletePage(Run& run);
bool askNewNote(Run& run);
bool answerNewNoteNo(Run& run);
// The No of the question the confirm box shows over its veil (over the idle desk, or
// over a mode's window); whether the veil went.
bool clickQuestionNo(bool overIdleDesk);

// RecordSteps.cpp: a recording from the hot keys. Before the start: the profile chooses
// the MP4 writer's software road (Wine has no hardware encoder; the window's test covers
// that refusal) and no sound.
bool recordMp4WithoutSound();
bool startRecording(Run& run);
bool pauseRecording(Run& run);
bool stopRecording(Run& run);
bool killRecorder(Run& run);
bool clickRetryNoticeAway(Run& run);

// RemoteSettingsSteps.cpp: the remote settings window from the logo menu, over the page
// view and over the windowed note, closed from its caption.
bool openRemoteSettings(Run& run);
bool closeRemoteSettings(Run& run);
bool windowedRemoteSettings(Run& run);
bool windowedRemoteSettingsClosed(Run& run);

// PrintSteps.cpp: the print window from the page view's logo menu, on top, closed from
// its caption; the export window, whose Export As writes the page through the save dialog.
bool openPrintWindow(Run& run);
bool closePrintWindow(Run& run);
bool openExportWindow(Run& run);
bool exportToFile(Run& run);

// ExportPagesSteps.cpp: in the page view a page added and written on; the note's colour
// yellow, the export window's preview and thumbnails on it, Select All Pages; Export As
// writes every page on the yellow paper; the page view back on the first stroke's page.
bool writeOnNewPage(Run& run);
bool openExportOfAllPages(Run& run);
bool exportAllPages(Run& run);
bool backToFirstStroke(Run& run);
// PageCounterSteps.cpp: the page view's page counter, its digits readable at the board's
// scale.
bool seePageCounter(Run& run);

// NoteDatabaseSteps.cpp: the note database window from the page view's logo menu: closed
// from its caption, and a backup through the system's save dialog.
bool openNoteDatabase(Run& run);
bool closeNoteDatabase(Run& run);
bool backupNotes(Run& run);
bool keepNotesAfterBackup(Run& run);

// CastLinkSteps.cpp: the remote server's process from the Remote page's server box, on
// and off again (on that page, whose window is closed after); the cast client's process as
// a shortcut starts it, connecting to the board's cast server by a typed address until
// the key is asked for, abandoned with Esc, and closed from its dialog's caption.
bool switchRemoteOn(Run& run);
bool switchRemoteOff(Run& run);
// Before the board starts: the profile starts the board's cast server with it.
bool serveCastsWithTheBoard();
// The cast server's process, started with the board, from the Remote page's cast server
// box: off and on again.
bool switchCastServerOn(Run& run);
bool switchCastServerOff(Run& run);
bool startCast(Run& run);
bool castAskedForKey(Run& run);
// The cast's pictures: a server started without a key in place of the board's, a client
// that connects to it, its picture over the display, and the server closed again.
bool serveCastsWithoutKey(Run& run);
bool castPictureShown(Run& run);
bool castPictureEnded(Run& run);
bool castKeyAbandoned(Run& run);
bool closeCast(Run& run);

// RemoteSteps.cpp: the phone app's transfer windows, driven as the host and the remote
// server would: a backup to its completion, a download cancelled.
bool openRemoteBackup(Run& run);
bool finishRemoteBackup(Run& run);
bool openRemoteDownload(Run& run);
bool cancelRemoteDownload(Run& run);
// NotePropertiesSteps.cpp: the note properties window from the page view's logo menu,
// above the band, closed from its caption with the band back on top.
bool openNoteProperties(Run& run);
bool closeNoteProperties(Run& run);

// StackingSteps.cpp: the bars stay above their group windows in every mode, through
// strokes, clicks, popups opened from a bar and a maximised frame.
bool offerSplitMode();
bool pageClick(Run& run);
bool pageColours(Run& run);
bool pageColoursClosed(Run& run);
bool pageClosed(Run& run);
bool openWindowed(Run& run);
bool windowedStroke(Run& run);
bool windowedClick(Run& run);
bool windowedMaximised(Run& run);
bool windowedMaximisedClick(Run& run);
bool windowedClosed(Run& run);
bool openSplit(Run& run);
bool splitStroke(Run& run);
bool splitClick(Run& run);
bool splitClosed(Run& run);
bool annotationClick(Run& run);
bool annotationColours(Run& run);
bool annotationColoursClosed(Run& run);

// LogoMenuSteps.cpp: the windowed note's maximised frame again, the logo menu's Close, the
// notices clicked away.
bool windowedMaximisedAgain(Run& run);
bool clickNoticesAway(Run& run);
bool windowedMenuClose(Run& run);

// NoticeStrokeSteps.cpp: the windowed note maximised with notices and another program's
// topmost window up, a stroke in its page, then the band's close button (which also
// takes the other window away).
bool windowedMaximisedUnderOthers(Run& run);
bool windowedStrokeUnderNotices(Run& run);
bool windowedClosedUnderNotices(Run& run);

// BarPopupSteps.cpp: in the windowed note, the colour picker opened and refused, and
// Make New Note's question answered No; in split mode the left pane's colour picker; the
// bars on top after each.
bool splitColours(Run& run);
bool splitColoursClosed(Run& run);
bool windowedColours(Run& run);
bool windowedColoursClosed(Run& run);
bool windowedAskNewNote(Run& run);
bool windowedAnswerNewNoteNo(Run& run);

// SplitExitSteps.cpp: split mode (open from the stacking steps) and the pages' hot key,
// then Esc.
bool splitPagesKey(Run& run);
bool splitEscape(Run& run);

// SettingsSteps.cpp: the settings window from the tray menu: on top, its tabs walked with
// the arrow keys, closed by its caption's close button.
bool openSettingsFromTray(Run& run);
bool nextSettingsTab(Run& run);
bool closeSettings(Run& run);
// The settings window the tray opened, null when none is open.
HWND openSettingsWindow();

// SensorReportSteps.cpp: the sensor report from the Touch Sensor page's link: it replaces
// the settings window on top, its button starts a run and cancels it, and its caption's
// close button closes it.
bool openSensorReport(Run& run);
bool startSensorReport(Run& run);
bool cancelSensorReport(Run& run);
bool closeSensorReport(Run& run);

// RemotePageSteps.cpp: the Remote page's code (or red cross) and the Properties page's
// versions and update state, each seen while its tab is shown.
bool seeRemotePage(Run& run);
bool seeTouchSensorPage(Run& run);
bool seePropertiesPage(Run& run);

// RecordPageSteps.cpp: the Record page's codec choice, lists and sound sources, seen while
// its tab is shown.
bool seeRecordPage(Run& run);

// CameraSteps.cpp: the Camera page seen while its tab is shown (no device under Wine);
// the camera's hot key in the idle board: the notice on top that says why no box opens,
// clicked away.
bool seeCameraPage(Run& run);
bool toggleCameraWithoutDevice(Run& run);
bool clickCameraNoticeAway(Run& run);

// HotkeySteps.cpp: on the Hotkeys page, a chord captured in the first row's key-name box,
// then that row's Reset.
bool captureHotkey(Run& run);
bool resetHotkey(Run& run);

// CropSaveSteps.cpp: in the annotation, the crop tool with its "Save to File" destination,
// a rectangle dragged and the system's save dialog: a name typed and Enter writes the PNG
// file; Escape writes nothing.
bool chooseCropTool(Run& run);
bool chooseSaveToFile(Run& run);
bool cropToSaveDialog(Run& run);
bool saveCropFile(Run& run);
bool cancelCropSave(Run& run);

// ToolPanelSteps.cpp: in the annotation, the chalk (the first pen) drawing a line of moves
// 60 ms apart, whole; the eraser, then the crop button: the crop's panel shows whole, as
// when the crop tool's hot key chooses it.
bool chalkSlowStroke(Run& run);
bool chooseEraser(Run& run);
bool cropAfterEraser(Run& run);

// XKeysSteps.cpp: the print window closed from its caption with no window of Wine's left
// to take the keyboard (Wine's own tray window hidden, as on a display whose tray holds
// the board's icon); then the board's chords pressed on the X server's keyboard, as a
// user's keyboard sends them: the page view and the annotation open; the tray window back.
bool closePrintWindowTakingTheKeyboard(Run& run);
bool documentByXKeys(Run& run);
bool annotationByXKeys(Run& run);
bool showWineTray(Run& run);

// NoticeLifeSteps.cpp: the deleted page's notice ends at its time; a notice over split mode
// stands below its menu bar, whose close buttons it leaves free.
bool deletedPageNoticeEnds(Run& run);
bool splitNoticeBelowTheMenuBar(Run& run);

// ReaderSteps.cpp: the PDF reader from the page view's logo menu, closed by its close
// button; a PDF from the phone opened in the reader, closed by Alt+F4. Each close ends
// the reader's process and leaves the board's launchers on top.
bool openReaderFromPage(Run& run);
bool closeReaderByButton(Run& run);
bool openReaderWithFile(Run& run);
bool closeReaderByKeys(Run& run);
// The reader's frame while one is shown; null otherwise.
HWND shownReaderFrame();
bool openReaderAnnotation(Run& run);
bool strokeInReader(Run& run);
bool closeReaderAnnotation(Run& run);
bool saveReaderAnnotation(Run& run);
// The reader's annotation bar over its frame's page view while it is shown; null otherwise.
HWND readerAnnotationBar(HWND frame);
// ReaderRoadSteps.cpp: the annotation bar above the frame after the stroke, a click on the
// page, the frame's menu and the bar's colour picker; a file of six pages read to page 4
// (the tool bar's page boxes say so), another file, then the first of the recent files:
// page 4 again.
bool readerBarAfterStroke(Run& run);
bool readerBarAfterClick(Run& run);
bool readerBarAfterMenu(Run& run);
bool readerBarColours(Run& run);
bool readerBarColoursClosed(Run& run);
bool readerLongFileOpened(Run& run);
bool readerOnPageFour(Run& run);
bool readerOtherFileOpened(Run& run);
bool readerReopenedFromRecents(Run& run);
// ReaderIndexSteps.cpp: the reader's index panel floating, docked by pinning, and closed.
bool openReaderIndexFloating(Run& run);
bool dockReaderIndex(Run& run);
bool closeReaderIndex(Run& run);

}  // namespace boarduser
