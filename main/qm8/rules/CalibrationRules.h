// The calibration window's rules, apart from the window: reading the sensor's margin reply
// and its "CAL"/"TXT" messages into the window's state, and where a paint puts the margin
// lines, the target's cross and its progress ring. Times are the window's tick counts in
// ms (they wrap; only differences are used).
#pragma once

#include <cstdint>
#include <string>

namespace main::setting {

constexpr int32_t kSensorSpan = 32767;       // sensor units across the client area
constexpr uint32_t kBlinkMs = 500;           // the cross's phase, and a progress's life
constexpr int32_t kFinishedProgress = 200;   // a finished target's ring stays

struct CalibrationState {
  float margin = -1.0f;  // fraction of the client size; the initial lines fall outside
  int32_t targetX = -1000, targetY = -1000;
  int32_t progress = 0;
  uint32_t progressTick = 0;
  uint32_t blinkStart = 0;
};

// A signed integer as the sensor's texts write it: blanks skipped, automatic base (0x hex,
// leading 0 octal), read up to the first character that cannot continue it, no number 0;
// out of the 32-bit range it is clamped.
int32_t readSensorInteger(const char* text);

// The margin in a reply "calibration_screen_margin=<decimal>" (value / 100); false for any
// other reply.
bool readMarginReply(const std::string& text, float& margin);

// What a sensor message asks of the window.
enum class CalibrationAction { none, repaint, enterSelfMode, leave };

// Applies a message of the main part ("CAL" or "TXT", names compared whole); any other name
// changes nothing.
CalibrationAction applyMessage(CalibrationState& state, const std::string& name, const std::string& text,
                               uint32_t now);

// What one paint draws on a W x H client.
struct CalibrationFrame {
  int32_t lineLeft, lineRight, lineTop, lineBottom;  // margin lines: columns, rows
  int32_t x, y;                                      // the target in pixels
  int32_t radius, half;                              // R and T
  int32_t ring;        // 0 none, 100 the full circle, else the percent of the arc
  int32_t arcStartX, arcStartY;  // the arc's start, counter-clockwise to (x, y - R)
  bool crossShown;
};

// The frame at now; forgets a progress not refreshed within kBlinkMs (the finished value
// stays), as the paint does.
CalibrationFrame paintFrame(CalibrationState& state, int32_t width, int32_t height, uint32_t now);

}  // namespace main::setting
