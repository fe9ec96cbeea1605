/*
 * Turns raw host answers into what the page shows or does: texts, markup, a link action, a bar
 * width. The functions keep no state. The update word passes through updateStateOf before
 * progressFill, and a clicked notice link through noticeLinkAction, which falls back on isWebLink.
 */
#include "main/setting/PropertiesRules.h"

namespace main::setting {

namespace {

bool startsWithNoCase(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// The two platforms take the arguments in opposite order and report success differently, as 0 or
// as a non-null pointer.
bool brokenDown(time_t t, bool local, struct tm& out) {
#ifdef _WIN32
  return (local ? localtime_s(&out, &t) : gmtime_s(&out, &t)) == 0;
#else
  return (local ? localtime_r(&t, &out) : gmtime_r(&t, &out)) != nullptr;
#endif
}

}  // namespace

CString hostVersionText(uint32_t version) {
  CString text;
  text.Format(L"%d.%d.%d.%d", 3, static_cast<int>(version >> 24), static_cast<int>((version >> 16) & 0xFF),
              static_cast<int>(version & 0xFFFF));
  return text;
}

CString libraryVersionText() {
  CString text;
  text.Format(L"%d.%d.%d.%d", 3, 12, 5, static_cast<int>(kLibraryBuild));
  return text;
}

bool isWebLink(const CString& link) {
  return startsWithNoCase(link, CString(L"http://")) || startsWithNoCase(link, CString(L"https://"));
}

CString shownHomepage(const CString& link) {
  const CString scheme(L"http://");
  return startsWithNoCase(link, scheme) ? link.Mid(scheme.GetLength()) : link;
}

CString patchNoticeMarkup(const CString& text) {
  CString markup = text;
  // The inserted tags contain no percent sign or brace, so no replacement disturbs an earlier one.
  markup.Replace(u'%', u'=');
  markup.Replace(CString(L"{"), CString(L"<a href=\"cmd:restart\">"));
  markup.Replace(CString(L"}"), CString(L"</a>"));
  return markup;
}

NoticeLink noticeLinkAction(const CString& link) {
  // Commands must match exactly, case included, unlike the web prefixes.
  if (link == CString(L"cmd:restart")) return NoticeLink::kRestart;
  if (link == CString(L"cmd:upgrade")) return NoticeLink::kUpgrade;
  return isWebLink(link) ? NoticeLink::kOpen : NoticeLink::kRefuse;
}

UpdateState updateStateOf(int64_t word) {
  UpdateState update;
  // The masks drop the bits above the low 16: 0x10232 gives state 2 and 50 percent, just as 0x0232
  // does.
  update.state = static_cast<int32_t>((word >> 8) & 0xFF);
  update.percent = static_cast<int32_t>(word & 0xFF);
  return update;
}

int32_t progressFill(const UpdateState& update, int32_t innerWidth) {
  if (update.state != 2 || innerWidth <= 0) return 0;
  const int32_t percent = update.percent > 100 ? 100 : update.percent;
  // The product is formed in 64 bits so that a large width cannot overflow; 200 at 50 percent
  // gives 100.
  return static_cast<int32_t>(static_cast<int64_t>(innerWidth) * percent / 100);
}

std::string checkTimeText(int32_t minutes, time_t now) {
  if (minutes <= 0) return std::string();
  // The stored count read UTC fields as local time; the same reading of now gives the
  // offset back.
  struct tm utcNow {};
  if (!brokenDown(now, false, utcNow)) return std::string();
  const time_t nowAsLocal = mktime(&utcNow);
  if (nowAsLocal == static_cast<time_t>(-1)) return std::string();
  // One hour east of UTC, nowAsLocal is 3600 seconds below now, so 3600 is added back to the
  // stored time.
  const int64_t when = static_cast<int64_t>(minutes) * 60 + (static_cast<int64_t>(now) - nowAsLocal);
  struct tm local {};
  if (!brokenDown(static_cast<time_t>(when), true, local)) return std::string();
  char text[64] = "";
  if (strftime(text, sizeof text, "%Y %b %d %H:%M", &local) == 0) return std::string();
  return text;
}

}  // namespace main::setting
