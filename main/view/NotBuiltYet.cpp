/*
 * Looks an entry up in a small constant table to decide whether it is still missing, and for a
 * listed one puts its pack name into the shared notice text that the main window shows.
 */
#include "main/view/NotBuiltYet.h"

#include "main/view/MainWndServices.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace view {

namespace {

// The entries not built yet, each with the pack text that names it in the notice.
struct NotBuiltRow {
  NotBuilt entry;
  const wchar_t* section;
  const wchar_t* nameKey;
};
constexpr NotBuiltRow kNotBuilt[] = {
    {NotBuilt::kRecorder, L"Record", L"RCD_NAME"},
};

const NotBuiltRow* rowOf(NotBuilt entry) {
  for (const NotBuiltRow& row : kNotBuilt) {
    if (row.entry == entry) return &row;
  }
  return nullptr;
}

}  // namespace

bool isNotBuiltYet(NotBuilt entry) { return rowOf(entry) != nullptr; }

CString notBuiltText(NotBuilt entry) {
  const NotBuiltRow* row = rowOf(entry);
  if (!row) return CString();
  CString text = platform_windows::GetText(L"Advices", L"NOTI_NOTBUILT");
  text.Replace(L"$NAME$", platform_windows::GetText(row->section, row->nameKey));
  return text;
}

bool noticeIfNotBuiltYet(NotBuilt entry) {
  if (!isNotBuiltYet(entry)) return false;
  quillora::logInfo(QX_HERE, "Main", "entry %d not built: notice", static_cast<int>(entry));
  // Without a main window the notice is dropped but the result stays true, so the caller still
  // treats the entry as handled.
  if (MainWndServices* wnd = mainWnd()) wnd->showNotice(notBuiltText(entry), 1);
  return true;
}

}  // namespace view
}  // namespace main
