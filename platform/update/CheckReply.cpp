/*
 * Turns the JSON object of an update check into a single CheckReply. The patch fields are weighed
 * before the installer fields. A patch already in place or not newer than the running build leaves
 * a note and lets the installer fields decide, while one that fails a check ends the reading as
 * refused. Server, target and file name are filled in after the last check of their branch, so a
 * refused reply leaves them empty.
 */
#include "platform/update/CheckReply.h"

#include <cstdio>

#include "platform/text/JsonField.h"
#include "platform/update/UpdateNames.h"

namespace quillora::update {

namespace {

// A missing field and a body longer than kMaxTextLength both give an empty string, so callers need
// one test for absent and unusable. The length test must stay ahead of the cast to int.
std::string member(const char* body, size_t length, const char* name) {
  if (length > static_cast<size_t>(JsonField::kMaxTextLength)) return {};
  JsonField field;
  if (!JsonField::find(field, body, static_cast<int>(length), name)) return {};
  return field.toString().toUtf8();
}

// Works on its own copy of the reply, so earlier notes survive: the note on a passed-over patch
// stays ahead of the reason an installer was refused.
CheckReply refuse(CheckReply reply, int32_t code, std::string why) {
  reply.kind = CheckReply::Kind::kRefused;
  reply.refusedCode = code;
  reply.notes.push_back(std::move(why));
  return reply;
}

}  // namespace

CheckReply CheckReply::read(const char* body, size_t length, int32_t build, const std::string& installedPatch,
                            const std::string& updateHost) {
  CheckReply reply;
  const std::string patchServer = member(body, length, "patch_server");
  const std::string patchPath = member(body, length, "patch_path");
  std::string patchFile = member(body, length, "patch_file");
  if (!patchServer.empty() && !patchPath.empty()) {
    const int32_t number = patchNumberFromFileName(patchFile);
    char note[400];
    // With build 344, Quillora.345.zip goes on to the comparison with the installed name, and
    // Quillora.344.zip is passed over in the else branch.
    if (number > build) {
      if (patchFile == installedPatch) {
        std::snprintf(note, sizeof note, "CheckSocket updatefile:%.150s == %.150s", installedPatch.c_str(),
                      patchFile.c_str());
        reply.notes.push_back(note);
        // An empty patchFile is the signal that no patch is wanted; it skips the patch checks
        // below and leads to the installer fields.
        patchFile.clear();
      }
    } else {
      std::snprintf(note, sizeof note, "CheckSocket updatefile:%.150s %d<=%d", patchFile.c_str(), number, build);
      reply.notes.push_back(note);
      patchFile.clear();
    }
  } else {
    patchFile.clear();
  }

  if (!patchFile.empty()) {
    if (!sameHostName(patchServer, updateHost)) return refuse(reply, kRefusedPatch, "patch_server is not the update host");
    if (!isPatchFileName(patchFile)) return refuse(reply, kRefusedPatch, "patch_file is not a patch name");
    // The joined text is checked because exactly this text becomes the target.
    if (!isRequestText(patchPath + patchFile)) return refuse(reply, kRefusedPatch, "patch_path is not plain text");
    reply.signature = member(body, length, "patch_sig");
    if (reply.signature.empty()) return refuse(reply, kRefusedPatch, "patch_sig missing");
    reply.kind = Kind::kPatch;
    reply.server = patchServer;
    reply.target = patchPath + patchFile;
    reply.fileName = patchFile;
    return reply;
  }

  const std::string upgradeServer = member(body, length, "upgrade_server");
  const std::string upgradePath = member(body, length, "upgrade_path");
  if (upgradeServer.empty() || upgradePath.empty()) return reply;
  const std::string upgradeFile = member(body, length, "upgrade_file");
  if (!sameHostName(upgradeServer, updateHost)) return refuse(reply, kRefusedUpgrade, "upgrade_server is not the update host");
  // An empty name is let through here and in the build test below, since the name may still come
  // with the download.
  if (!upgradeFile.empty() && !isInstallerFileName(upgradeFile))
    return refuse(reply, kRefusedUpgrade, "upgrade_file is not an installer name");
  // Equal counts as not newer: 344 against build 344 returns kNothing with a note, and 400 goes
  // on.
  if (!upgradeFile.empty() && buildNumberFromInstallerName(upgradeFile) <= build) {
    char note[400];
    std::snprintf(note, sizeof note, "CheckSocket upgradefile:%.150s %d<=%d", upgradeFile.c_str(),
                  buildNumberFromInstallerName(upgradeFile), build);
    reply.notes.push_back(note);
    return reply;
  }
  if (!isRequestText(upgradePath)) return refuse(reply, kRefusedUpgrade, "upgrade_path is not plain text");
  reply.signature = member(body, length, "upgrade_sig");
  if (reply.signature.empty()) return refuse(reply, kRefusedUpgrade, "upgrade_sig missing");
  reply.kind = Kind::kUpgrade;
  reply.server = upgradeServer;
  reply.target = upgradePath;
  reply.fileName = upgradeFile;
  return reply;
}

}  // namespace quillora::update
