// What the Properties page shows of the host's answers: the version texts, the home page
// as shown and which links may be opened, the patch notice, the update state word and
// the time of the last update check. Host texts are outside input: a link is opened only
// when it is a web link.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "classlib/CString.h"

namespace main::setting {

// This library's build: version 3.12.5.4363.
constexpr int32_t kLibraryBuild = 4363;

// "3.%d.%d.%d" of the host version's top byte, next byte and low 16 bits.
CString hostVersionText(uint32_t version);
// "3.12.5.4363".
CString libraryVersionText();

// http:// or https:// at the start, in any case: the only links handed to the shell.
bool isWebLink(const CString& link);
// The home page on its button: a leading "http://" left out, the rest as it stands.
CString shownHomepage(const CString& link);

// The NEWPATCH text as link markup: every "%" becomes "=", "{" opens the restart link
// and "}" closes it.
CString patchNoticeMarkup(const CString& text);

// What a click on a link of the patch notice does.
enum class NoticeLink {
  kRestart,  // "cmd:restart": the host restarts to apply the patch
  kUpgrade,  // "cmd:upgrade": the host starts the upgrade
  kOpen,     // a web link: opened by the shell
  kRefuse,   // anything else: nothing
};
NoticeLink noticeLinkAction(const CString& link);

// Host query 20: a 16-bit word, the download state in the high byte and a percentage in
// the low byte.
struct UpdateState {
  int32_t state = 0;
  int32_t percent = 0;
  // An update is on its way: the progress bar stands where the check time and the
  // button were.
  bool downloading() const { return state != 0; }
};
UpdateState updateStateOf(int64_t word);

// The bar's fill in an inner width: the percentage of it (at most the whole) while the
// state is 2 (downloading), else 0.
int32_t progressFill(const UpdateState& update, int32_t innerWidth);

// The last update check, "%Y %b %d %H:%M" in local time. minutes is what host query 22
// answers, counted as the update service counts (UTC fields read as local time, in
// minutes); now is the current time. Empty when there was no check (0) or the time cannot
// be shown.
std::string checkTimeText(int32_t minutes, time_t now);

}  // namespace main::setting
