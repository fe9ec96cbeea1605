// The binding over the simulated device library (the test build of the real one, copied
// beside this program), its sensors, script and wire log given through its environment.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "main/qm8/CQm80DeviceCtrlDll.h"
#include "main/qm8/Qm80DeviceLibrary.h"
#include "main/qm8/SimDeviceTestSupport.h"

namespace qm8 {
namespace {

// Dispatches this thread's messages until done or five seconds passed.
bool pumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

// A sink that writes down what it hears; as the owner it also turns the command answers
// on when the sensor opens, as the board's main window does.
class Sink : public CQm80DeviceCtrlDll::IQm80Notify {
 public:
  Sink(CQm80DeviceCtrlDll* owner) : owner_(owner) {}
  std::vector<std::string> events;
  void OnOpen(const Qm8DeviceInfo* dev) override {
    char line[32];
    snprintf(line, sizeof(line), "Open %04x:%04x", dev->vid, dev->pid);
    events.push_back(line);
    if (owner_) owner_->SetReportCommand(TRUE);
  }
  void OnClose(const Qm8DeviceInfo*) override { events.push_back("Close"); }
  void OnRSP(const Qm8DeviceInfo*, uint16_t, const char* name, int32_t, int32_t final, const char* text) override {
    events.push_back(std::string("RSP ") + name + " " + std::to_string(final) + " " + text);
  }
  void OnMSG(const Qm8DeviceInfo*, uint16_t, const char* name, const char* text) override {
    events.push_back(std::string("MSG ") + name + " " + text);
  }

 private:
  CQm80DeviceCtrlDll* owner_;
};

class SimDevice : public ::testing::Test {
 protected:
  void SetUp() override { unloadDeviceLibrary(); }
  void TearDown() override {
    device.Close(FALSE);
    device.Destroy();
    unloadDeviceLibrary();
    testsupport::removeDeviceLibrary();
    DeleteFileA(scriptPath.c_str());
    DeleteFileA(logPath.c_str());
  }
  // The simulated library beside this program, with these sensors and this script.
  void start(const char* sensors, const std::string& script) {
    ASSERT_TRUE(testsupport::installSimLibrary(L"..\\..\\")) << GetLastError();
    std::ofstream(scriptPath, std::ios::binary) << script;
    DeleteFileA(logPath.c_str());
    SetEnvironmentVariableA("QM8_SIM_DEVICES", sensors);
    SetEnvironmentVariableA("QM8_SIM_SCRIPT", scriptPath.c_str());
    SetEnvironmentVariableA("QM8_SIM_LOG", logPath.c_str());
    ASSERT_EQ(device.Create(&owner), 1);
  }
  // The host's decoded commands in the wire log, in order.
  std::vector<std::string> hostCommands() const {
    std::ifstream in(logPath);
    std::vector<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("host CMD ", 0) == 0) found.push_back(line.substr(9));
    }
    return found;
  }

  std::string scriptPath = testsupport::tempFile("qm8_sim", "script.txt");
  std::string logPath = testsupport::tempFile("qm8_sim", "wire.log");
  CQm80DeviceCtrlDll device;
  Sink owner{&device};
};

TEST_F(SimDevice, OpenFirstDeviceOpensTheFirstKnownSensorAndAsksForAnswers) {
  // 0x3600 comes after 0x3100 in the search, whatever the order of the interfaces.
  start("2200:3600:01,2200:3100:01", "");
  EXPECT_EQ(device.IsOpen(), 0);
  ASSERT_EQ(device.OpenFirstDevice(), 1);
  EXPECT_EQ(device.IsOpen(), 1);
  EXPECT_EQ(owner.events, std::vector<std::string>{"Open 2200:3100"});
  EXPECT_TRUE(device.GetReportCommand());
  const std::vector<std::string> commands = hostCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_NE(commands[0].find("\"instant_mode=C,5000,0x00000000\""), std::string::npos) << commands[0];
  EXPECT_EQ(device.GetVersion(), 0x2200);
}

TEST_F(SimDevice, NoKnownSensorLeavesTheDeviceCreatedButClosed) {
  start("2200:ff02:01,2200:3100:00", "");
  EXPECT_EQ(device.OpenFirstDevice(), 0);
  EXPECT_EQ(device.IsOpen(), 0);
  EXPECT_TRUE(owner.events.empty());
  // Created: the library answers, as for a closed device.
  EXPECT_EQ(device.GetVersion(), 0x2200);
  EXPECT_EQ(device.SendCommand("x", TRUE, 1000), -1);
}

TEST_F(SimDevice, AnswersReachOnlyTheHeadSink) {
  start("2200:3100:01", "on \"calibration_screen_margin=?\" rsp main \"calibration_screen_margin=5\"\n");
  ASSERT_EQ(device.OpenFirstDevice(), 1);
  // The answer to the open's own command (the sensor knows no answer: an empty RSE) first.
  ASSERT_TRUE(pumpUntil([&] { return owner.events.size() == 2; }));
  EXPECT_EQ(owner.events[1], "RSP RSE 1 ");
  owner.events.erase(owner.events.begin() + 1);
  Sink borrower(nullptr);
  const std::string answer = "RSP RSP 1 calibration_screen_margin=5";
  CQm80DeviceCtrlDll::IQm80Notify* saved = device.headSink;
  device.headSink = &borrower;
  // A synchronous command's answer arrives before the call returns.
  EXPECT_EQ(device.SendCommand("calibration_screen_margin=?", FALSE, 1000), 1);
  EXPECT_EQ(borrower.events, std::vector<std::string>{answer});
  EXPECT_EQ(owner.events, std::vector<std::string>{"Open 2200:3100"});
  device.headSink = saved;
  EXPECT_EQ(device.SendCommand("calibration_screen_margin=?", FALSE, 1000), 1);
  EXPECT_EQ(borrower.events.size(), 1u);
  EXPECT_EQ(owner.events, (std::vector<std::string>{"Open 2200:3100", answer}));
}

TEST_F(SimDevice, AnUnpluggedSensorClosesAndOpensAgain) {
  start("2200:3100:01", "unplug at 300\nreplug after 200\n");
  ASSERT_EQ(device.OpenFirstDevice(), 1);
  ASSERT_TRUE(pumpUntil([&] { return owner.events.back() == "Close"; }));
  EXPECT_EQ(device.IsOpen(), 0);
  // The board's next need of the sensor searches again; the re-open asks for answers again.
  // Found again once the script plugs it back in.
  EXPECT_TRUE(pumpUntil([&] { return device.OpenFirstDevice() == 1; }));
  EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "Open 2200:3100"), 2);
  const std::vector<std::string> commands = hostCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_NE(commands[1].find("\"instant_mode=C,5000,0x00000000\""), std::string::npos) << commands[1];
}

}  // namespace
}  // namespace qm8
