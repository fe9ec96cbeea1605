/*
 * Turns elapsed time into a length of path and erases the splash's cover along it. advance() takes
 * pairs from the current stroke's text until the budget is used up, and stores the overdraft by
 * moving lastStep_ ahead of now. Taking the last pair of the last stroke clears the whole cover,
 * so the reveal ends clean whatever the strokes left over.
 */
#include "main/advice/SplashReveal.h"

#include <cmath>
#include <cstdlib>

#include "os/TickCount.h"

namespace main {

namespace {

constexpr float kPercentPerMs = 0.07f;

// A decimal number that may end with its point; false for anything else.
bool readNumber(const std::string& text, float& value) {
  if (text.empty()) return false;
  // The sign is skipped but does not count as a digit, so "-" alone is refused, as are exponents
  // such as "1e3".
  size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  value = std::strtof(text.c_str(), nullptr);
  return true;
}

}  // namespace

// Own art: about 264 units of path (some 3.8 s) over the picture; the last stroke lies outside it and only
// spends time before the cover is cleared.
const SplashStroke kSplashStrokes[kSplashStrokeCount] = {
    {4.0f, "8,20 12,-6 12,6"},    {4.0f, "40,16 12,8 12,-8"}, {4.0f, "90,36 -14,6 -14,-4"},
    {4.0f, "50,44 -14,6 -14,-4"}, {4.0f, "8,58 14,4 14,-4"},  {7.0f, "48,60 12,6 12,-6"},
    {4.0f, "92,74 -14,6"},        {4.0f, "60,80 -14,4 -14,-4"}, {4.0f, "6,92 16,-4"},
    {3.0f, "40,90 14,-2"},        {4.0f, "60,94 8,0"},        {4.0f, "-100,50 10,0"},
};

SplashReveal::SplashReveal(quillora::bitmap::wBitmap32& cover, uint32_t now, const SplashStroke* strokes, int count)
    : cover_(cover), strokes_(strokes), count_(count), lastStep_(now), next_(count > 0 ? 0 : -1) {}

bool SplashReveal::advance(uint32_t now) {
  // Negative while an overdraft is still being paid off; the loop is then skipped and the debt
  // carried on.
  float budget = static_cast<float>(quillora::os::tickDifference(now, lastStep_)) * kPercentPerMs;
  bool erased = false;
  const float width = static_cast<float>(cover_.width());
  const float height = static_cast<float>(cover_.height());
  while (budget > 0) {
    if (rest_.empty()) {
      if (next_ < 0) break;
      width_ = strokes_[next_].width;
      rest_ = strokes_[next_].points;
      hasPrevious_ = false;
      next_ = next_ + 1 < count_ ? next_ + 1 : -1;
    }
    std::string pair;
    const size_t blank = rest_.find(' ');
    if (blank == std::string::npos) {
      pair.swap(rest_);
      // Reached only when no blank follows the pair: a last stroke that ended in a blank would
      // never clear the cover.
      if (next_ < 0) {
        clear();
        erased = true;
      }
    } else {
      pair = rest_.substr(0, blank);
      const size_t following = rest_.find_first_not_of(' ', blank);
      rest_ = following == std::string::npos ? std::string() : rest_.substr(following);
    }
    const size_t comma = pair.find(',');
    float x = 0;
    float y = 0;
    // The pair has already left rest_, so after a malformed one the next call goes on behind it.
    if (comma == std::string::npos || !readNumber(pair.substr(0, comma), x) || !readNumber(pair.substr(comma + 1), y)) {
      break;
    }
    if (hasPrevious_) {
      // Measured while x and y are still the step, in percent units; the sums below make them a
      // place.
      const float length = std::sqrt(x * x + y * y);
      x += previousX_;
      y += previousY_;
      cover_.EraseLineTo(previousX_ * width / 100, previousY_ * height / 100, width_, x * width / 100,
                         y * height / 100, width_, 0);
      budget -= length;
      erased = true;
    }
    previousX_ = x;
    previousY_ = y;
    hasPrevious_ = true;
  }
  // An overdraft of 3 units is -42.8 ms, cut to -42, so lastStep_ becomes now + 42.
  lastStep_ = now - static_cast<uint32_t>(static_cast<int32_t>(budget / kPercentPerMs));
  return erased;
}

// Zero is the cover value for which composeSplashPixel() shows the plain picture.
void SplashReveal::clear() { cover_.FillRect(0, 0, cover_.width(), cover_.height(), 0); }

}  // namespace main
