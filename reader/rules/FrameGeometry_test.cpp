/*
 * Checks the frame geometry against fixed monitor layouts and expected rectangles. The DPI cases
 * join two functions: nearestMonitor serves as the predicate that dpiChangedRect asks, so a change
 * in either can fail them. The other tests call nearestMonitor and minimumTrackingWidth directly.
 */
#include "reader/rules/FrameGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace reader {

// Found by the assertions' printing (same namespace as the type).
inline std::ostream& operator<<(std::ostream& out, const FrameRect& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

struct DpiCase {
  const char* what;
  std::vector<FrameRect> monitors;
  // Index into monitors; it picks the rectangle passed as the window's monitor and is also the
  // answer the predicate looks for.
  int windowMonitor;
  FrameRect normal;
  FramePoint cursor;
  double scale;
  FrameRect expected;
};

TEST(FrameGeometry, ADpiChangeScalesAroundTheCursorOrTheMonitorEdgeThatCutsTheWindow) {
  const FrameRect left = {0, 0, 1920, 1080};
  const FrameRect right = {1920, 0, 3840, 1080};
  const FrameRect below = {0, 1080, 1920, 2160};
  const FrameRect belowRight = {1920, 1080, 3840, 2160};
  // In the corner case the cursor gives (1410, 710), mostly on the upper left monitor. The
  // vertical edge alone gives (1680, 710), mostly upper right, and the horizontal edge alone
  // (1410, 920), mostly lower left. Only both together, (1680, 920), land on monitor 3.
  const DpiCase cases[] = {
      {"twice the DPI around the cursor", {left, right}, 1, {2000, 100, 2400, 400}, {2100, 150}, 2.0,
       {1900, 50, 2700, 650}},
      // Around the cursor most of the window would be on the left monitor.
      {"the right monitor's left edge cuts it", {left, right}, 1, {1800, 100, 2200, 400}, {2190, 390}, 2.0,
       {1680, -190, 2480, 410}},
      {"the lower monitor's top edge cuts it", {left, below}, 1, {100, 1000, 500, 1300}, {490, 1290}, 2.0,
       {-290, 920, 510, 1520}},
      // Both edges of the corner cut it; only scaling around both keeps it on its monitor.
      {"a corner cuts it", {left, right, below, belowRight}, 3, {1800, 1000, 2200, 1300}, {2190, 1290}, 2.0,
       {1680, 920, 2480, 1520}},
      // Half the DPI: sizes and offsets are truncated toward zero (-51 / 2 is -25).
      {"half the DPI", {left, right}, 1, {2049, 100, 2849, 701}, {2100, 150}, 0.5, {2075, 125, 2475, 425}},
      {"the same DPI", {left, right}, 1, {2000, 100, 2400, 400}, {0, 0}, 1.0, {2000, 100, 2400, 400}},
  };
  for (const DpiCase& c : cases) {
    const auto onWindowMonitor = [&](const FrameRect& rect) {
      return nearestMonitor(rect, c.monitors.data(), static_cast<int>(c.monitors.size())) == c.windowMonitor;
    };
    EXPECT_EQ(dpiChangedRect(c.normal, c.cursor, c.scale, c.scale, c.monitors[c.windowMonitor], onWindowMonitor),
              c.expected)
        << c.what;
  }
}

TEST(FrameGeometry, TheNearestMonitorIsTheLargestOverlapElseTheClosest) {
  const FrameRect monitors[] = {{0, 0, 100, 100}, {100, 0, 200, 100}};
  // 10 columns lie on the first monitor and 20 on the second.
  EXPECT_EQ(nearestMonitor({90, 0, 120, 10}, monitors, 2), 1);
  EXPECT_EQ(nearestMonitor({80, 0, 110, 10}, monitors, 2), 0);
  EXPECT_EQ(nearestMonitor({250, 0, 260, 10}, monitors, 2), 1);
  // No overlap: the squared distances are 40² + 40² = 3200 and 140² + 40² = 21200.
  EXPECT_EQ(nearestMonitor({-50, -50, -40, -40}, monitors, 2), 0);
  EXPECT_EQ(nearestMonitor({0, 0, 1, 1}, monitors, 0), -1);
}

TEST(FrameGeometry, TheWindowIsNeverNarrowerThanAThirdOfTheScreenOrItsBars) {
  struct Case {
    int32_t toolBar, screen, annotationBar, expected;
  };
  // 0.33 * 1280 is 422.4, truncated to 422; 500 and 600 show each bar winning over it.
  const Case cases[] = {{300, 1280, 0, 422}, {300, 1000, 0, 330}, {500, 1280, 0, 500}, {300, 1280, 600, 600},
                        {300, 1280, 422, 422}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(minimumTrackingWidth(c.toolBar, c.screen, c.annotationBar), c.expected)
        << c.toolBar << " " << c.screen << " " << c.annotationBar;
  }
}

}  // namespace
}  // namespace reader
