// PictureUndoSteps.cpp: a picture cropped onto a new note page, a stroke under it, the
// picture deleted with the select tool and the deletion undone from the document bar;
// after the restart, the picture's page read back. Run from the idle desk, in order,
// after an annotation was opened and its crop tool chosen (openAnnotation, chooseCropTool).
#pragma once

#include "launchers/boarduser/ScriptedUser.h"

namespace boarduser {

bool choosePasteToNewPage(Run& run);
bool cropToNewPage(Run& run);
bool drawUnderPicture(Run& run);
bool selectPicture(Run& run);
bool deletePicture(Run& run);
bool undoPictureDelete(Run& run);
bool leavePicturePage(Run& run);
// After the restart, on the page view open at the first page.
bool readBackPicturePage(Run& run);

}  // namespace boarduser
