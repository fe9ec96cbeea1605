#include "main/modes/ModeStandIns.h"

#include <string>

#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "main/board/BoardMain.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "main/modes/CastClientEntry.h"
#include "main/modes/CastServerEntry.h"
#include "main/modes/CommandMode.h"
#include "main/modes/ReaderMode.h"
#include "main/modes/RemoteServerEntry.h"
#include "main/view/NotBuiltYet.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

const char kCategory[] = "Quillora3";

std::string textOf(const wchar_t* text) { return text ? CString(text).toUtf8() : std::string("(null)"); }

// A launcher's mode that is not built: the user is told so on the board's advice window,
// in the language the board uses, and the launcher is told to end with an error.
int32_t notBuiltMode(view::NotBuilt mode) {
  platform_windows::setLanguageModule(codeModule());
  platform_windows::LoadLanguage(AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  showAdviceBox(view::notBuiltText(mode), 2, 0, 0);
  return host::kModeNotBuilt;
}

int32_t recorder(va_list args) {
  int32_t rect[4];
  for (int32_t& value : rect) value = va_arg(args, int32_t);
  const std::string path = textOf(va_arg(args, const wchar_t*));
  quillora::logError(QX_HERE, kCategory, "xRecorder - mode not built: %d %d %d %d \"%s\"", rect[0], rect[1], rect[2],
                     rect[3], path.c_str());
  return notBuiltMode(view::NotBuilt::kRecorder);
}

int32_t cast() { return castClientEntry(); }

int32_t castServer(va_list args) { return castServerEntry(va_arg(args, int32_t)); }

int32_t remoteServer(va_list args) { return remoteServerEntry(va_arg(args, int32_t)); }

int32_t command(int32_t callerMode, const wchar_t* commandLine) {
  runCommandMode(callerMode, commandLine);
  return 0;
}

const ModeEntries kStandIns = {xMain, readerMode, recorder, cast, castServer, remoteServer, command};

}  // namespace

const ModeEntries& standInModes() { return kStandIns; }

}  // namespace main
