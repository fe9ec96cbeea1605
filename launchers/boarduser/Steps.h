// The scripted user's steps, by the part of the board they drive. Each returns whether
// the screen then shows what the user expects; BoardUser.cpp runs them in order.
#pragma once

#include "launchers/boarduser/ScriptedUser.h"

namespace boarduser {

// StartSteps.cpp: the board's start and end, and the tray menu.
bool seeSplash(Run& run);
bool findBoard(Run& run);
bool findRestartedBoard(Run& run);
bool openTrayMenu(Run& run);
bool closeTrayMenu(Run& run);
bool sendExit(Run& run);

// AnnotationSteps.cpp: the annotation over the desktop.
bool openAnnotation(Run& run);
bool pickPen(Run& run);
bool drawStroke(Run& run);
bool closeAnnotation(Run& run);

// DocumentSteps.cpp: the full-screen page view on the note store.
bool openDocument(Run& run);
bool drawPageStroke(Run& run);
bool addPage(Run& run);
bool turnPage(Run& run);
bool readBack(Run& run);

// MenuSteps.cpp: the document bar's logo menu in the page view.
bool choosePrint(Run& run);
bool chooseRemoteSettings(Run& run);

}  // namespace boarduser
