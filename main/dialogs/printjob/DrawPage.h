// Draws one page of a note into a device context: a printer's page or an exported
// picture. The page keeps its ratio inside the rectangle and is centred; turned, it lies
// a quarter turn clockwise. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/dialogs/printjob/PrintJobRules.h"
#include "platform/document/QuilloraPage.h"

namespace main {
namespace dialogs {

// Draws page (its objects over paper, the board's page colour 0xRRGGBB) into area of dc.
// False, drawing nothing, when the page has no usable size or its pictures cannot be made.
bool drawPage(HDC dc, uint32_t paper, quillora::document::QuilloraPage& page, bool turn, const PixelRect& area);

}  // namespace dialogs
}  // namespace main
