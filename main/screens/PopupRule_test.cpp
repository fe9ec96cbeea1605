/*
 * Checks the popup decision as a table, since the function keeps no state and each pair stands
 * alone. The kinds that share the default rule are crossed with four open states in a loop;
 * settings and the sensor report, which have rules of their own, are listed pair by pair.
 */
#include "main/screens/PopupRule.h"

#include <gtest/gtest.h>

namespace main::screens {
namespace {

// Each requested kind against no popup and an open settings window, sensor report and
// print window.
TEST(PopupRule, OnePopupAtATime) {
  const int32_t others[] = {kCalibrationPopup, kPrintPopup, kCropSavePopup, kBackupPopup, kRemoteBackupPopup,
                            kRemoteDownloadPopup};
  for (const int32_t requested : others) {
    // The print window is also among the requested kinds, so the loop covers a popup requested
    // over itself, which is deleted and opened anew.
    for (const int32_t current : {kNoPopup, kSettingsPopup, kSensorReportPopup, kPrintPopup}) {
      const PopupStep step = popupStep(current, requested);
      EXPECT_EQ(step.deleteCurrent, current != kNoPopup) << requested << " over " << current;
      EXPECT_FALSE(step.moveCurrent);
      EXPECT_TRUE(step.open);
    }
  }
  // The print window stands for the popups without a rule of their own: settings moves it to the
  // requested screen, the sensor report leaves it alone and does not open.
  const struct {
    int32_t current, requested;
    PopupStep step;
  } cases[] = {
      {kNoPopup, kSettingsPopup, {false, false, true}},
      {kPrintPopup, kSettingsPopup, {false, true, false}},
      {kSettingsPopup, kSettingsPopup, {false, true, false}},
      {kSensorReportPopup, kSettingsPopup, {true, false, true}},
      {kNoPopup, kSensorReportPopup, {false, false, true}},
      {kSettingsPopup, kSensorReportPopup, {true, false, true}},
      {kPrintPopup, kSensorReportPopup, {false, false, false}},
      {kSensorReportPopup, kSensorReportPopup, {false, false, false}},
  };
  for (const auto& c : cases) {
    const PopupStep step = popupStep(c.current, c.requested);
    EXPECT_EQ(step.deleteCurrent, c.step.deleteCurrent) << c.requested << " over " << c.current;
    EXPECT_EQ(step.moveCurrent, c.step.moveCurrent) << c.requested << " over " << c.current;
    EXPECT_EQ(step.open, c.step.open) << c.requested << " over " << c.current;
  }
}

}  // namespace
}  // namespace main::screens
