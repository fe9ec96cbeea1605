/*
 * Builds and adjusts crop file paths as plain string work, then leaves the writing to
 * writeWholeFile once the input has passed its checks.
 */
#include "main/dialogs/cropsave/CropSaveRules.h"

#include <cstdio>

#include "os/WholeFile.h"

namespace main {
namespace dialogs {

CString defaultCropName(const LocalTime& now) {
  char text[80];
  // Dots part the time because Windows file names cannot hold colons; the zero padding makes names
  // sort by time.
  std::snprintf(text, sizeof text, "Crop %04d-%02d-%02d %02d.%02d.%02d.png", static_cast<int>(now.year),
                static_cast<int>(now.month), static_cast<int>(now.day), static_cast<int>(now.hour),
                static_cast<int>(now.minute), static_cast<int>(now.second));
  return CString(text);
}

CString proposedCropPath(const CString& folder, const LocalTime& now) { return folder + defaultCropName(now); }

CString cropFilter() { return CString("PNG (*.png)|*.png||"); }

namespace {

// Gives -1 when there is no separator, which lets withPngExtension accept a dot at index 0.
int lastSeparator(const CString& path) {
  int last = -1;
  for (int i = 0; i < path.GetLength(); ++i) {
    if (path[i] == u'\\' || path[i] == u'/') last = i;
  }
  return last;
}

}  // namespace

CString withPngExtension(const CString& path) {
  const int dot = path.ReverseFind(u'.');
  // In "C:\p.d\crop" the last dot is at 4 and the last separator at 6, so ".png" is added.
  if (dot > lastSeparator(path)) return path;
  return path + CString(".png");
}

CString folderOfChoice(const CString& path) {
  const int last = lastSeparator(path);
  return last > 0 ? path.Left(last + 1) : CString();
}

quillora::os::OsError saveCropFile(quillora::os::FileSystem& files, const CString& path,
                                   const std::vector<uint8_t>& picture) {
  if (picture.empty() || path.IsEmpty() || path.GetLength() > kMaxPathLength) return quillora::os::kErrorGeneral;
  return quillora::os::writeWholeFile(files, path.str(), picture.data(), static_cast<uint32_t>(picture.size()));
}

}  // namespace dialogs
}  // namespace main
