// The report's procedure and its sensor stages over a scripted sensor: replies are queued
// as the device would post them, the run-stage message and the timer are stepped by hand,
// and time is the timer's periods added up.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "main/qm8_report/ReportDataFile.h"
#include "main/qm8_report/stages/CQm8ReportDetectionObject.h"
#include "main/qm8_report/stages/CQm8ReportSensorDataObject.h"
#include "main/qm8_report/stages/CQm8ReportSideviewObject.h"
#include "main/qm8_report/stages/ReportRunner.h"
#include "main/qm8_report/stages/ReportStagesTestSupport.h"
#include "main/qm8_report/stages/SensorNames.h"

namespace main::qm8_report {
namespace {

using namespace testsupport;

// Drives a whole run through the runner, one event at a time, so a test can stop between two
// events and look at the state.
class ReportRun : public ::testing::Test {
 protected:
  ScriptedDevice device;
  Host host;
  Pictures pictures;
  qm8::IQm80Notify owner;  // the head before the run
  // Declared after the device, host and pictures it points to, and so destroyed before them.
  std::unique_ptr<ReportRunner> runner = std::make_unique<ReportRunner>(&host, &device, &pictures);
  int64_t clockMs = 0;
  int expiries = 0;

  // A known head is installed so that a test can check that the run puts it back.
  void SetUp() override { device.sink = &owner; }
  // Tests may stop in the middle of a run; this ends it while the device and host still exist.
  void TearDown() override { runner->cleanUp(); }

  // One thing happens: a reply, then the run-stage message, then the timer.
  bool step() {
    if (!device.replies.empty()) {
      Reply reply = device.replies.front();
      device.replies.pop_front();
      reply(device.sink);
    } else if (host.posted) {
      host.posted = false;
      runner->runStage();
    } else if (host.timerMs > 0) {
      clockMs += host.timerMs;
      // Counted apart from the clock, so a test can show that a phase finished without waiting at
      // all.
      ++expiries;
      runner->OnTimer();
    } else {
      return false;
    }
    return true;
  }
  // Steps until until() holds or nothing is left to happen.
  void runUntil(const std::function<bool()>& until, int limit = 100000) {
    // The condition is checked before each step, so nothing is stepped when it already holds.
    // Reaching the limit is not reported; the expectations that follow have to catch it.
    for (int i = 0; i < limit && !until() && step(); ++i) {
    }
  }
  void runToEnd() {
    runUntil([] { return false; });
  }
  std::vector<std::string> wireFrom(const std::string& first) const {
    std::vector<std::string> out;
    bool on = false;
    for (const auto& c : device.wire) {
      // Stays on once the first match is seen, so later commands are kept whatever they are.
      on = on || c == first;
      if (on) out.push_back(c);
    }
    return out;
  }
  int sent(const std::string& command) const {
    int n = 0;
    // Whole commands are compared: "get_nv=-1" does not count "cam1/get_nv=-1".
    for (const auto& c : device.wire) n += c == command;
    return n;
  }
};

TEST_F(ReportRun, InstantSensorRunsEveryStageInOrderAndEnds) {
  runner->OnSaveSensorState();
  EXPECT_TRUE(host.runningShown);
  EXPECT_EQ(device.sink, runner.get());
  // Stage 0 is reached when the version phase is over, so the wire holds just the five version
  // requests at this point.
  runUntil([&] { return runner->stageForTest() == 0; });
  EXPECT_EQ(expiries, 0) << "the version phase takes no timer expiry";
  EXPECT_EQ(std::vector<std::string>(device.wire.begin(), device.wire.begin() + 5),
            (std::vector<std::string>{"ver 0", "ver 1", "ver 2", "ver 3", "ver 4"}));
  EXPECT_EQ(runner->collected().model.toUtf8(), "3200");
  // The minor number is written in hex: major 1 and minor 0x1f give "1.1f".
  EXPECT_EQ(runner->collected().version.toUtf8(), "1.1f");
  EXPECT_EQ(runner->collected().datetime.toUtf8(), "Dec 01 2026 12:00:00");
  // The collected data is read here, before the run ends, because the runner clears it afterwards.
  runUntil([&] { return runner->stageForTest() == 3; });
  const _CMSensorData& data = runner->collected();
  ASSERT_EQ(data.units.size(), 4u);
  // Two lower-case hex digits per byte: 0x01, 0xAB, 0xFF become "01abff".
  EXPECT_EQ(data.units[0]->detection.toUtf8(), "01abff");
  EXPECT_EQ(data.units[3]->threshold.toUtf8(), "10");
  // Admin values (negative numbers) land in factory and ordinary ones (from 0) in settings.
  EXPECT_EQ(data.units[1]->factory.at(0).key.toUtf8(), "admin_serial");
  EXPECT_EQ(data.units[1]->settings.at(0).key.toUtf8(), "k0");
  EXPECT_EQ(data.factory.at(0).value.toUtf8(), "S1");
  runToEnd();

  EXPECT_EQ(host.logShown,
            "[Start]\r\nStart SideView...\r\nSideView 1 ... OK\r\nSideView 2 ... OK\r\nSideView 3 ... OK\r\n"
            "SideView 4 ... OK\r\nSIDEVIEW OK.\r\nStart Detection...\r\nCheck Sub Detection ...\r\n"
            "Detection ... OK\r\nStart Sensor Data...\r\nSensorData ... OK\r\nSave...\r\n");
  EXPECT_EQ(host.saved, 1);
  EXPECT_TRUE(host.deleted.empty()) << "a saved run keeps its files";
  EXPECT_FALSE(host.runningShown);
  EXPECT_FALSE(runner->running());
  EXPECT_EQ(device.sink, &owner);
  EXPECT_LE(clockMs, 15000) << "a run against an instant sensor";
  // Two waits of 4000 ms each; the pictures and the items add nothing, as their replies are
  // already queued when the timer is considered.
  EXPECT_EQ(clockMs, 8000) << "the two detection waits only";

  // The wire starts with five version requests (0 to 4), so the four picture commands are 5 to 8
  // and the eight detection commands 9 to 16.
  const std::vector<std::string> pictureOrder(device.wire.begin() + 5, device.wire.begin() + 9);
  EXPECT_EQ(pictureOrder, (std::vector<std::string>{"cam1/mode=sideview", "cam2/mode=sideview",
                                                    "cam1/sub/mode=sideview", "cam2/sub/mode=sideview"}));
  EXPECT_EQ(std::vector<std::string>(device.wire.begin() + 9, device.wire.begin() + 17),
            (std::vector<std::string>{"cam1/mode=detection", "cam2/mode=detection", "cam1/sub/mode=detection",
                                      "cam2/sub/mode=detection", "cam1/mode=detection", "cam2/mode=detection",
                                      "cam1/sub/mode=detection", "cam2/sub/mode=detection"}));
  std::vector<std::string> paths;
  for (const auto& p : pictures.saved) paths.push_back(p.path);
  // The stem comes from cameraStem, so units 2 and 3 are saved as cam1-1 and cam2-1.
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "C:\\Docs\\Qm8StateReport\\data/cam1.png", "C:\\Docs\\Qm8StateReport\\data/cam2.png",
                       "C:\\Docs\\Qm8StateReport\\data/cam1-1.png", "C:\\Docs\\Qm8StateReport\\data/cam2-1.png"}));
  EXPECT_TRUE(pictures.noImage.empty());
}

TEST_F(ReportRun, OneRecordedCameraIsWalkedThenTheMainPart) {
  device.script.model = 0x3000;
  // Part 0 and camera 1 give a version; camera 2 also answers "no cam" to its picture command.
  device.script.versionParts = 2;
  device.script.absent[1] = true;
  runner->OnSaveSensorState();
  runUntil([&] { return runner->stageForTest() == 3; });
  // Each walk takes four commands here: -1 has a value, -2 ends the admin list, 0 has a value and
  // 1 ends the ordinary list. Camera 2 has no record and is not asked.
  EXPECT_EQ(wireFrom("cam1/get_nv=-1"),
            (std::vector<std::string>{"cam1/get_nv=-1", "cam1/get_nv=-2", "cam1/get_nv=0", "cam1/get_nv=1", "get_nv=-1",
                                      "get_nv=-2", "get_nv=0", "get_nv=1"}));
  EXPECT_EQ(sent("cam1/sub/mode=sideview"), 0) << "a 0x3000 sensor has two cameras";
  // A missing main camera gets a placeholder picture, unlike a missing sub-camera.
  EXPECT_EQ(pictures.noImage, (std::vector<std::string>{"C:\\Docs\\Qm8StateReport\\data/cam2.png"}));
}

TEST_F(ReportRun, CameraCountFollowsTheModel) {
  const struct {
    uint16_t model;
    int cameras;
  } cases[] = {{0, 2}, {0x3000, 2}, {0x3100, 2}, {0x3200, 4}, {0x2200, 4}};
  // Each case gets its own device, data and stage, because a stage object starts just once.
  for (const auto& c : cases) {
    ScriptedDevice dev;
    Host h;
    Pictures pics;
    _CMSensorData data;
    data.model.Format(L"%x", c.model);
    // Format turns 0 into "0". The case wanted is a model that was never read, which is an empty
    // text and counts as two cameras.
    if (c.model == 0) data.model.Empty();
    CQm8ReportSideviewObject stage(runner.get(), &dev, &data, &pics);
    EXPECT_EQ(stage.start(), 1);
    EXPECT_EQ(stage.start(), 0) << "a second start does nothing";
    EXPECT_EQ(stage.cameraCountForTest(), c.cameras) << std::hex << c.model;
  }
}

TEST_F(ReportRun, SubCamerasAnsweringNoCamAreRemovedWithoutPlaceholders) {
  // The model still says four cameras, so both sub-cameras are asked and answer "no cam".
  device.script.absent[2] = device.script.absent[3] = true;
  runner->OnSaveSensorState();
  // Stage 1 means the pictures are finished and the records of absent sub-cameras have been taken
  // out.
  runUntil([&] { return runner->stageForTest() == 1; });
  ASSERT_EQ(runner->collected().units.size(), 2u);
  EXPECT_TRUE(pictures.noImage.empty());
  EXPECT_EQ(pictures.saved.size(), 2u);
}

TEST_F(ReportRun, PictureOfAnotherSizeIsANewPicture) {
  _CMSensorData data;
  data.model = CString(L"3200");
  CQm8ReportSideviewObject stage(runner.get(), &device, &data, &pictures);
  stage.folder = CString(L"d");
  stage.start();
  // Both shapes, 4x3 and 6x2, have 12 pixels. A check on the pixel count alone would miss the
  // change of size.
  const uint32_t first[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const uint32_t second[12] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  stage.OnPRV(nullptr, 0, "PRV1", 4, 3, 32, first);
  stage.OnPRV(nullptr, 0, "PRV2", 6, 2, 32, second);
  stage.OnPRV(nullptr, 0, "PRV", 6, 2, 32, second);  // no camera: ignored
  // 16 bits per pixel fill only the lower half of the 32-bit picture's bytes.
  stage.OnPRV(nullptr, 0, "PRV1-1", 6, 2, 16, first);
  ASSERT_EQ(pictures.saved.size(), 3u);
  EXPECT_EQ(pictures.saved[1].width, 6);
  EXPECT_EQ(pictures.saved[1].height, 2);
  EXPECT_EQ(pictures.saved[1].pixels, std::vector<uint32_t>(second, second + 12));
  // 12 pixels of 16 bits are 24 bytes, which is six 32-bit values: 1 to 6 come from the new data,
  // and 27 to 32 are left from the previous picture of the same size.
  EXPECT_EQ(pictures.saved[2].pixels, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 27, 28, 29, 30, 31, 32}));
  EXPECT_EQ(pictures.saved[2].path, "d/cam1-1.png");
}

TEST_F(ReportRun, SilentSensorGivesEachVersionPartThreeSecondsAndEachStageTwoResends) {
  device.script.answersVersions = device.script.answersPictures = false;
  device.script.answersDetection = device.script.answersItems = false;
  runner->OnSaveSensorState();
  runUntil([&] { return runner->stageForTest() == 0; });
  // Five parts at 3000 ms each, with each part asked three times within its share.
  EXPECT_EQ(clockMs, 15000);
  EXPECT_EQ(sent("ver 0"), 3);
  EXPECT_EQ(sent("ver 4"), 3);
  runUntil([&] { return runner->stageForTest() == 1; });
  EXPECT_EQ(sent("cam1/mode=sideview"), 3) << "the first send and two re-sends";
  // Camera 1 used up both re-sends, so camera 2 is asked once and then given up.
  EXPECT_EQ(sent("cam2/mode=sideview"), 1) << "the budget is the stage object's";
  EXPECT_TRUE(runner->collected().units.empty()) << "no record for a silent camera";
  runUntil([&] { return runner->stageForTest() == 3; });
  // With no records the walk goes straight to the main part, which has a fresh budget of two
  // re-sends because this is a new stage object.
  EXPECT_EQ(sent("get_nv=-1"), 3) << "no unit recorded: the main part is asked";
  runToEnd();
  EXPECT_NE(host.logShown.find("SensorData main ... TIMEOUT\r\nSensorData ... OK\r\n"), std::string::npos);
  EXPECT_FALSE(runner->running()) << "a silent sensor still gets its report";
}

TEST_F(ReportRun, CancelInSensorDataEmptiesTheFolderAndRestoresTheDevice) {
  // Silent items keep the sensor data stage waiting, so the cancel falls in the middle of it.
  device.script.answersItems = false;
  runner->OnSaveSensorState();
  // The stage number alone is not enough: the stage object has to exist as well, so that there is
  // something to cancel.
  runUntil([&] { return runner->stageForTest() == 2 && runner->currentForTest(); });
  // The three flags are set to the opposite of what is expected below, so the checks prove that
  // the cancel itself wrote them.
  device.viewReport = true;
  device.deviceReport = true;
  device.commandReport = false;
  // Cleared so that what remains is what the cancel sends.
  device.wire.clear();
  // The same call that starts a run cancels it while it is running.
  runner->OnSaveSensorState();
  EXPECT_EQ(host.deleted, (std::vector<std::string>{"C:\\Docs\\Qm8StateReport\\data"}));
  EXPECT_EQ(device.sink, &owner);
  // The cancel puts the two main cameras back to detection and sends nothing to the sub-cameras.
  EXPECT_EQ(device.wire, (std::vector<std::string>{"cam1/mode=detection", "cam2/mode=detection"}));
  EXPECT_FALSE(device.viewReport);
  EXPECT_FALSE(device.deviceReport);
  EXPECT_TRUE(device.commandReport);
  EXPECT_FALSE(host.runningShown);
  EXPECT_EQ(host.timerMs, 0);
  EXPECT_TRUE(runner->collected().units.empty());

  device.script.answersItems = true;
  runner->OnSaveSensorState();
  EXPECT_EQ(host.prepared, 2) << "each run empties the data folder";
  // The log starts afresh, with no text left from the cancelled run.
  EXPECT_EQ(host.logShown, "[Start]\r\n");
  runToEnd();
  EXPECT_EQ(runner->collected().units.size(), 0u) << "reset after the run";
  // One save for two runs: the cancelled run saved nothing.
  EXPECT_EQ(host.saved, 1);
}

TEST_F(ReportRun, LateVersionReplyDoesNotStartTheStagesAgain) {
  runner->OnSaveSensorState();
  // Between two stages the runner is the head again. That is the moment when a late version reply
  // reaches it instead of a stage object.
  runUntil([&] { return runner->stageForTest() == 1 && device.sink == runner.get(); });
  ASSERT_TRUE(host.posted);
  qm8::Qm80VersionRecord record{};
  // A model other than the script's 0x3200, so that taking the late reply would show in the
  // collected data and change the camera count.
  record.modelNumber = 0x3000;
  device.sink->OnVER(nullptr, 0, "VER", &record);
  EXPECT_EQ(runner->stageForTest(), 1);
  EXPECT_EQ(runner->collected().model.toUtf8(), "3200");
  runToEnd();
  // The first and last places of the text are the same, so the stage was not started twice.
  EXPECT_EQ(host.logShown.find("Start SideView..."), host.logShown.rfind("Start SideView..."));
}

TEST_F(ReportRun, VersionDateAndTimeAreReadNoFurtherThanTheirFields) {
  runner->OnSaveSensorState();
  // A record with no terminator anywhere, alone on the heap (ASan sees any over-read).
  auto record = std::make_unique<qm8::Qm80VersionRecord>();
  // Fills all of the record first, so that no zero byte is left to stop a read that runs past the
  // date or the time.
  memset(record.get(), 'A', sizeof(*record));
  memcpy(record->date, "Jan 02 2026", 11);
  memcpy(record->time, "01:02:03", 8);
  // As a signed 16-bit number 0xFFFF is -1, which is how the report writes it.
  record->nvVersion = 0xFFFF;
  runner->OnVER(nullptr, 0, "VER", record.get());
  EXPECT_EQ(runner->collected().datetime.toUtf8(), "Jan 02 2026 01:02:03");
  EXPECT_EQ(runner->collected().nv.toUtf8(), "-1");
}

// The stages alone, over a data record as earlier stages left it.
class StageAlone : public ReportRun {
 protected:
  _CMSensorData data;
  // Each record's index equals its position in units.
  void addUnits(int n) {
    for (int i = 0; i < n; ++i) {
      auto unit = std::make_unique<_CMSensorDataGroup>();
      unit->index = i;
      data.units.push_back(std::move(unit));
    }
  }
  // Steps a stage object that is the device's head, without the runner's stage switching.
  void runStage(CQm8ReportObject& stage, int limit = 100000) {
    // The stage itself is the head, so replies skip the runner. A posted run-stage message ends
    // the loop, since handling it would make the runner switch stages, and this one belongs to the
    // test.
    device.sink = &stage;
    stage.start();
    for (int i = 0; i < limit && !host.posted; ++i) {
      if (!device.replies.empty()) {
        Reply reply = device.replies.front();
        device.replies.pop_front();
        reply(device.sink);
      } else if (host.timerMs > 0) {
        clockMs += host.timerMs;
        stage.onTimer();
      } else {
        break;
      }
    }
  }
};

TEST_F(StageAlone, SensorDataWalkEndsWhateverTheSensorDoes) {
  // Every unit answers "no cam": each is noted and passed over, then the main part.
  addUnits(2);
  device.script.absent[0] = device.script.absent[1] = false;
  CQm8ReportSensorDataObject stage(runner.get(), &device, &data);
  // Camera 1 alone is absent; camera 2 and the main part answer, so the walk has to go on past the
  // first unit.
  device.script.absent[0] = true;
  runStage(stage);
  EXPECT_TRUE(host.posted) << "the stage finished";
  EXPECT_TRUE(data.units[0]->absent);
  ASSERT_EQ(data.notes.size(), 1u);
  // A note is the record's name, a colon and the reply's text.
  EXPECT_EQ(data.notes[0].toUtf8(), "RSE1:no cam");
  EXPECT_EQ(sent("cam2/get_nv=-1"), 1);
  EXPECT_EQ(sent("get_nv=-1"), 1);
}

TEST_F(StageAlone, EndlessItemsStopAtTheLimitPerUnitAndPhase) {
  addUnits(1);
  // Neither list ever gets its end reply, so the stage's own limit has to end each one.
  device.script.adminItems = device.script.items = -1;
  CQm8ReportSensorDataObject stage(runner.get(), &device, &data);
  // Two parts with two lists each need about four times the limit in steps; ten times leaves room
  // and still ends if the stage does not.
  runStage(stage, 10 * CQm8ReportSensorDataObject::kItemLimit);
  EXPECT_TRUE(host.posted);
  EXPECT_EQ(data.units[0]->factory.size(), size_t(CQm8ReportSensorDataObject::kItemLimit));
  EXPECT_EQ(data.units[0]->settings.size(), size_t(CQm8ReportSensorDataObject::kItemLimit));
  EXPECT_EQ(data.settings.size(), size_t(CQm8ReportSensorDataObject::kItemLimit));
  // Admin numbers run from -1 to -4096, so the last one allowed is sent and the next is not.
  EXPECT_EQ(sent("cam1/get_nv=-4096"), 1);
  EXPECT_EQ(sent("cam1/get_nv=-4097"), 0);
  // One note for each list cut short: admin and ordinary, for camera 1 and for the main part.
  EXPECT_EQ(data.notes.size(), 4u);
}

TEST_F(StageAlone, RepliesToOtherCommandsAndEchoesAreIgnored) {
  addUnits(1);
  // The device stays silent, so the replies below are the only ones the stage hears.
  device.script.answersItems = false;
  CQm8ReportSensorDataObject stage(runner.get(), &device, &data);
  device.sink = &stage;
  stage.start();
  const int32_t id = stage.pendingIdForTest();
  // The first two replies have the wrong id. The next two have the right one, but
  // "cam1/mode=detection" is a command's echo although it holds an "=", and "busy" has none. None
  // of them may store a value or move the walk on.
  stage.OnRSP(nullptr, 0, "RSP1", id + 1, 0, "admin_serial=X");
  stage.OnRSP(nullptr, 0, "RSE1", id - 1, 1, "");
  stage.OnRSP(nullptr, 0, "RSP1", id, 0, "cam1/mode=detection");
  stage.OnRSP(nullptr, 0, "RSP1", id, 0, "busy");
  EXPECT_TRUE(data.units[0]->factory.empty());
  EXPECT_EQ(stage.pendingIdForTest(), id) << "still awaiting the same reply";
  stage.OnRSP(nullptr, 0, "RSP1", id, 0, "admin_serial=a\"b\\c");
  ASSERT_EQ(data.units[0]->factory.size(), 1u);
  // Kept as it came; written escaped, backslash first.
  EXPECT_EQ(data.units[0]->factory[0].value.toUtf8(), "a\"b\\c");
  // The backslash has to be escaped before the quote; the other way round, the backslash added for
  // the quote would be doubled too.
  EXPECT_EQ(CString(escapeScriptText(data.units[0]->factory[0].value.str())).toUtf8(), "a\\\"b\\\\c");
  EXPECT_EQ(device.wire.back(), "cam1/get_nv=-2");
  // An end reply with this text costs one item: it is noted with its command and -3 is asked next.
  // An empty end reply would close the admin list.
  stage.OnRSP(nullptr, 0, "RSE1", stage.pendingIdForTest(), 1, "systax error");
  EXPECT_EQ(data.notes.back().toUtf8(), "RSE1:systax error - cam1/get_nv=-2");
  EXPECT_EQ(device.wire.back(), "cam1/get_nv=-3");
}

TEST_F(StageAlone, MainPartValuesGoWhereTheirKeysSay) {
  CQm8ReportSensorDataObject stage(runner.get(), &device, &data);
  device.script.answersItems = false;
  device.sink = &stage;
  stage.start();
  // With no unit records the walk begins at the main part.
  EXPECT_EQ(device.wire.back(), "get_nv=-1");
  const char* admin[] = {"f41=a\\b", "f51=a\\b", "admin_serial=x\\y"};
  // The pending id is read again for each reply, because each accepted value sends the next
  // command under a new id.
  for (const char* reply : admin) stage.OnRSP(nullptr, 0, "RSP", stage.pendingIdForTest(), 0, reply);
  // The empty end reply moves the walk from the admin list to the ordinary one.
  stage.OnRSP(nullptr, 0, "RSE", stage.pendingIdForTest(), 1, "");
  const char* ordinary[] = {"softkey=c\\d", "f52=e\\f", "other=g\\h"};
  for (const char* reply : ordinary) stage.OnRSP(nullptr, 0, "RSP", stage.pendingIdForTest(), 0, reply);
  std::vector<std::string> factory, settings;
  for (const auto& p : data.factory) factory.push_back(p.key.toUtf8() + "=" + p.value.toUtf8());
  for (const auto& p : data.settings) settings.push_back(p.key.toUtf8() + "=" + p.value.toUtf8());
  // A backslash turns into "p" for f51, f52 and softkey, and stays for f41, admin_serial and
  // other. f52 goes to factory although it came in the ordinary list.
  EXPECT_EQ(factory, (std::vector<std::string>{"f41=a\\b", "f51=apb", "admin_serial=x\\y", "f52=epf"}));
  EXPECT_EQ(settings, (std::vector<std::string>{"softkey=cpd", "other=g\\h"}));
}

TEST_F(StageAlone, DetectionWaitsForSubCamerasThenGivesASecondChance) {
  addUnits(4);
  device.script.answersDetection = false;
  CQm8ReportDetectionObject stage(runner.get(), &device, &data);
  device.sink = &stage;
  stage.start();
  const uint8_t block[] = {0x01, 0xAB, 0xFF};
  for (const char* name : {"IRD1", "ITD1", "IRD2", "ITD2", "IRD1-1", "ITD1-1", "ITD2-1"})
    if (name[1] == 'R')
      stage.OnIRD(nullptr, 0, name, 0, 3, block);
    else
      stage.OnITD(nullptr, 0, name, 0, 3, block);
  // A short block after a longer one of the same record: each text has its own length.
  stage.OnIRD(nullptr, 0, "IRD2", 0, 1, block);
  stage.OnIRD(nullptr, 0, "IRD7", 0, 3, block);  // no such unit
  runStage(stage);
  // 11000 ms in all: the first wait, the sub-camera wait, and 3000 ms more for the missing block,
  // after which the stage finishes without it.
  EXPECT_EQ(clockMs, 4000 + 4000 + 3000) << "sub-camera 2-1 lacked its IRD: one second chance";
  EXPECT_NE(host.logShown.find("Check Sub Detection ...\r\nDetection ... OK\r\n"), std::string::npos);
  EXPECT_EQ(data.units[0]->detection.toUtf8(), "01abff");
  // The one-byte block replaces the earlier "01abff" entirely, with nothing of the longer text
  // left behind.
  EXPECT_EQ(data.units[1]->detection.toUtf8(), "01");
  EXPECT_EQ(data.units[1]->threshold.toUtf8(), "01abff");
  EXPECT_EQ(data.units[3]->detection.toUtf8(), "");
  EXPECT_EQ(data.units[3]->threshold.toUtf8(), "01abff");
}

}  // namespace
}  // namespace main::qm8_report
