/*
 * Runs CheckReply::read on small JSON texts with a fixed build and host, and compares the decision
 * with the expected one. The first test is a table covering patches, installers and refusals; the
 * second pins the exact wording of the notes. Both go through a local helper that supplies the
 * build and the host.
 */
#include "platform/update/CheckReply.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::update {
namespace {

using Kind = CheckReply::Kind;

// The file names in the cases are chosen around this number: 300 and 344 are not newer, 345 and
// 400 are.
constexpr int32_t kBuild = 344;
const std::string kHost = "update.quillora.test";

// An empty installed name stands for no patch in place, so no named patch can match it.
CheckReply read(const std::string& json, const std::string& installed = "") {
  return CheckReply::read(json.data(), json.size(), kBuild, installed, kHost);
}

// Each row gives the reply, the installed patch and the expected outcome. The row with patch 344
// carries installer fields too, and shows that a passed-over patch does not end the reading. For
// installers the target is the path alone, "/u/setup", while for patches it is path and file name
// joined, "/p/" and "Quillora.345.zip".
TEST(CheckReply, Decisions) {
  // Holds no patch_file, so that each row can add its own name to otherwise acceptable fields.
  const std::string patch = R"("patch_server":"update.quillora.test","patch_path":"/p/","patch_sig":"c2ln")";
  // The host is partly in capitals to show that letter case does not matter when hosts are
  // compared.
  const std::string upgrade =
      R"("upgrade_server":"UPDATE.quillora.test","upgrade_path":"/u/setup","upgrade_file":"Quillora3_3.1.2.400.exe","upgrade_sig":"c2ln")";
  struct Case {
    const char* what;
    std::string json;
    std::string installed;
    Kind kind;
    int32_t code;
    std::string target;
  } const cases[] = {
      {"nothing", "{}", "", Kind::kNothing, 0, ""},
      {"newer patch", "{" + patch + R"(,"patch_file":"Quillora.345.zip"})", "", Kind::kPatch, 0, "/p/Quillora.345.zip"},
      {"patch in place", "{" + patch + R"(,"patch_file":"Quillora.345.zip"})", "Quillora.345.zip", Kind::kNothing, 0,
       ""},
      {"patch equal to build falls to the installer",
       "{" + patch + R"(,"patch_file":"Quillora.344.zip",)" + upgrade + "}", "", Kind::kUpgrade, 0, "/u/setup"},
      {"installer", "{" + upgrade + "}", "", Kind::kUpgrade, 0, "/u/setup"},
      {"patch from another host",
       R"({"patch_server":"evil.test","patch_path":"/p/","patch_file":"Quillora.345.zip","patch_sig":"c2ln"})", "",
       Kind::kRefused, CheckReply::kRefusedPatch, ""},
      {"installer from another host",
       R"({"upgrade_server":"evil.test","upgrade_path":"/u","upgrade_file":"Quillora.exe","upgrade_sig":"c2ln"})", "",
       Kind::kRefused, CheckReply::kRefusedUpgrade, ""},
      {"patch without signature",
       R"({"patch_server":"update.quillora.test","patch_path":"/p/","patch_file":"Quillora.345.zip"})", "",
       Kind::kRefused, CheckReply::kRefusedPatch, ""},
      {"patch name with a path", "{" + patch + R"(,"patch_file":"Quillora.345/../../x.zip"})", "", Kind::kRefused,
       CheckReply::kRefusedPatch, ""},
      {"request splitting path",
       R"({"patch_server":"update.quillora.test","patch_path":"/p HTTP/1.1\r\nX: y/","patch_file":"Quillora.345.zip","patch_sig":"c2ln"})",
       "", Kind::kRefused, CheckReply::kRefusedPatch, ""},
      {"installer name escaping the folder",
       R"({"upgrade_server":"update.quillora.test","upgrade_path":"/u","upgrade_file":"..\\Quillora.exe","upgrade_sig":"c2ln"})",
       "", Kind::kRefused, CheckReply::kRefusedUpgrade, ""},
      {"installer without path", R"({"upgrade_server":"update.quillora.test","upgrade_file":"Quillora.exe"})", "",
       Kind::kNothing, 0, ""},
      {"installer of the running build",
       R"({"upgrade_server":"update.quillora.test","upgrade_path":"/u","upgrade_file":"Quillora3_3.1.2.344.exe","upgrade_sig":"c2ln"})",
       "", Kind::kNothing, 0, ""},
      {"installer without a build in its name",
       R"({"upgrade_server":"update.quillora.test","upgrade_path":"/u","upgrade_file":"Quillora-setup.exe","upgrade_sig":"c2ln"})",
       "", Kind::kNothing, 0, ""},
  };
  // The row's description is printed with a failed check, since the line number is the same for
  // all rows.
  for (const Case& c : cases) {
    const CheckReply reply = read(c.json, c.installed);
    EXPECT_EQ(reply.kind, c.kind) << c.what;
    EXPECT_EQ(reply.refusedCode, c.code) << c.what;
    EXPECT_EQ(reply.target, c.target) << c.what;
  }
}

// The wording is compared in full, so a change to a note's format in read must be made here as
// well.
TEST(CheckReply, NotesSayWhyAPatchOrAnInstallerWasPassedOver) {
  // No patch_sig is needed here: the signature is read after the build comparison, and 300 has
  // already lost against 344.
  CheckReply reply = read(R"({"patch_server":"update.quillora.test","patch_path":"/p/","patch_file":"Quillora.300.zip"})");
  ASSERT_EQ(reply.notes.size(), 1u);
  EXPECT_EQ(reply.notes[0], "CheckSocket updatefile:Quillora.300.zip 300<=344");
  reply = read(R"({"upgrade_server":"update.quillora.test","upgrade_path":"/u","upgrade_file":"Quillora3_3.1.2.300.exe",)"
               R"("upgrade_sig":"c2ln"})");
  // ASSERT rather than EXPECT stops the test before notes[0] is touched when the list is empty.
  ASSERT_EQ(reply.notes.size(), 1u);
  EXPECT_EQ(reply.notes[0], "CheckSocket upgradefile:Quillora3_3.1.2.300.exe 300<=344");
}

}  // namespace
}  // namespace quillora::update
