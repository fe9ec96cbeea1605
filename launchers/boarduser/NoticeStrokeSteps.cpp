// The windowed note maximised under the notices of its menu entries: a stroke in the page
// leaves the band on the screen and on top, and the band's close button closes the note.
#include <windows.h>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"

namespace boarduser {

bool windowedStrokeUnderNotices(Run& run) {
  if (shownAdviceBoxes().empty()) {
    note("no notice is up for the stroke under notices");
    return false;
  }
  const RECT page = pageOf(run.group);
  dragAcross(page.left + (page.right - page.left) / 4, page.left + (page.right - page.left) / 2,
             page.top + (page.bottom - page.top) / 2);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

}  // namespace boarduser
