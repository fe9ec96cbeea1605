/*
 * Matches a picture row's name to the chosen camera, and reads the same camera numbering out of a
 * side-view command text.
 */
#include "devicelib/exports/rules/PreviewCamera.h"

#include <cstring>

namespace qm8_hid_library {

bool PreviewRowMatches(const char* name, int camera) {
  if (!name || camera < 0 || camera >= kPreviewCameras || std::strncmp(name, "PRV", 3) != 0) return false;
  // A bare "PRV" fails here on its terminator, so nothing beyond it is read below.
  if (name[3] != static_cast<char>('1' + camera % 2)) return false;
  const bool sub = std::strcmp(name + 4, "-1") == 0;
  return camera >= 2 ? sub : name[4] == '\0';
}

int SideViewCamera(const char* text) {
  if (!text || std::strlen(text) < 4 || (text[3] != '1' && text[3] != '2')) return -1;
  return text[3] - '1' + (std::strstr(text, "/sub/") ? 2 : 0);
}

}  // namespace qm8_hid_library
