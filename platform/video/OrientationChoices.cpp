/*
 * Finds a stored value's index in kOrientationChoices; an unlisted value gets index 0.
 */
#include "platform/video/OrientationChoices.h"

namespace quillora::video {

size_t orientationChoiceFor(int64_t storedValue) {
  for (size_t i = 0; i < kOrientationChoiceCount; ++i) {
    if (kOrientationChoices[i].value == storedValue) return i;
  }
  return 0;
}

}  // namespace quillora::video
