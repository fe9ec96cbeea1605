/*
 * Turns the sensor's texts into a calibration state, and that state into pixel positions for one
 * paint. applyMessage stores the target, the progress and their ticks, and returns what the caller
 * has to do next. paintFrame reads the same state with a later tick and also writes to it,
 * clearing a progress that has expired. Both need ticks from the same clock, as only their
 * differences count.
 */
#include "main/qm8/rules/CalibrationRules.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace main::setting {

namespace {

constexpr char kMarginReply[] = "calibration_screen_margin=";
constexpr char kCoord[] = "CAL_AXIS_COORD:";
constexpr char kProgress[] = "CAL_AXIS_PROGRESS:";
constexpr char kOk[] = "CAL_AXIS_OK:";

// With position 0 rfind can match only at the very start, so a prefix further inside the text does
// not count.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The text after the first comma at or after from, or null.
const char* afterComma(const std::string& text, size_t from) {
  const size_t comma = text.find(',', from);
  // Points into text itself, so it is valid only while that string lives unchanged.
  return comma == std::string::npos ? nullptr : text.c_str() + comma + 1;
}

}  // namespace

int32_t readSensorInteger(const char* text) {
  if (!text) return 0;
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 0);
  // strtoll already stops at the 64-bit limits; the clamp then narrows to 32 bits, so a
  // twenty-digit number ends as INT32_MAX instead of wrapping.
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool readMarginReply(const std::string& text, float& margin) {
  if (!startsWith(text, kMarginReply)) return false;
  const double value = std::strtod(text.c_str() + std::strlen(kMarginReply), nullptr);
  // Beyond a whole client the lines are off-screen anyway; kept there, the pixel
  // arithmetic stays in range whatever the sensor sends.
  margin = static_cast<float>(std::isfinite(value) ? std::clamp(value / 100.0, -1.0, 1.0) : 0.0);
  return true;
}

CalibrationAction applyMessage(CalibrationState& state, const std::string& name, const std::string& text,
                               uint32_t now) {
  if (name == "CAL") {
    if (startsWith(text, kCoord)) {
      const size_t from = std::strlen(kCoord);
      state.targetX = readSensorInteger(text.c_str() + from);
      // x is stored before the comma is looked for: "CAL_AXIS_COORD:700" sets targetX to 700 but
      // leaves targetY, progress and both ticks alone.
      const char* y = afterComma(text, from);
      if (!y) return CalibrationAction::none;
      state.targetY = readSensorInteger(y);
      state.blinkStart = state.progressTick = now;
      state.progress = 0;
      return CalibrationAction::repaint;
    }
    if (startsWith(text, kProgress)) {
      const char* value = afterComma(text, std::strlen(kProgress));
      if (!value) return CalibrationAction::none;
      state.progress = readSensorInteger(value);
      state.progressTick = now;
      return CalibrationAction::repaint;
    }
    if (startsWith(text, kOk)) {
      // Above 100, so paintFrame does not expire it and progressTick can stay as it is.
      state.progress = kFinishedProgress;
      return CalibrationAction::repaint;
    }
    return CalibrationAction::none;
  }
  if (name == "TXT") {
    if (text == "enter calibration self mode") {
      state.blinkStart = now;
      return CalibrationAction::enterSelfMode;
    }
    if (text == "leave calibration self mode" || text == "leave calibration self mode with error") {
      return CalibrationAction::leave;
    }
  }
  return CalibrationAction::none;
}

CalibrationFrame paintFrame(CalibrationState& state, int32_t width, int32_t height, uint32_t now) {
  CalibrationFrame frame = {};
  const int32_t mx = static_cast<int32_t>(static_cast<float>(width) * state.margin);
  const int32_t my = static_cast<int32_t>(static_cast<float>(height) * state.margin);
  frame.lineLeft = mx - 1;
  frame.lineRight = width - mx - 1;
  frame.lineTop = my - 1;
  frame.lineBottom = height - my - 1;
  // 64-bit products: a clamped target times the width would overflow 32 bits.
  frame.x = static_cast<int32_t>(int64_t{width} * state.targetX / kSensorSpan);
  frame.y = static_cast<int32_t>(int64_t{height} * state.targetY / kSensorSpan);
  frame.radius = std::min(width, height) / 30;
  frame.half = frame.radius / 20;
  // Unsigned subtraction keeps the age right when the tick count wraps.
  if (now - state.progressTick >= kBlinkMs && state.progress <= 100) state.progress = 0;
  const int32_t p = std::min(state.progress, 100);
  frame.ring = p > 0 ? p : 0;
  if (p > 0 && p < 100) {
    // Clockwise from 12 o'clock: p = 25 gives 1.57, a start at 3 o'clock.
    const double angle = p * 6.28 / 100;
    frame.arcStartX = frame.x + static_cast<int32_t>(frame.radius * std::sin(angle));
    frame.arcStartY = frame.y - static_cast<int32_t>(frame.radius * std::cos(angle));
  }
  frame.crossShown = ((now - state.blinkStart) / kBlinkMs) % 2 == 1;
  return frame;
}

}  // namespace main::setting
