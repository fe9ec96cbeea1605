// The process's host object and the calls every mode makes of it. Quillora3 sets the
// host before anything else; until then (and in a process no host entered) each call
// does nothing and answers 0 or the text it was given.
#pragma once

#include <cstdint>

#include "classlib/CString.h"
#include "platform_windows/host/NoticeKeys.h"
#include "platform_windows/host/SharedInterface.h"

namespace main {

void setHost(SharedInterface* host);
SharedInterface* getHost();

// Notices and questions shown by the board's advice window.
void showAdviceByKey(host::NoticeKey key, int32_t kind, int32_t duration, int32_t delay);
void showAdviceBox(CString text, int32_t kind, int32_t duration, int32_t delay);
// Yes posts WM_COMMAND yesCommand to the board's main window; closing the box posts
// closeCommand (0 and 0xFFFF: nothing).
void showConfirmBox(const CString& text, int32_t yesCommand, int32_t closeCommand = 0);
void showNoticeBox(const CString& text, int32_t command);

// The host's text for subCode, starting from defaultText; the default when the host
// does not know the sub-code.
CString queryHostString(const CString& defaultText, int32_t subCode);
// Every alias replacement of the host applied to text.
CString aliasText(const CString& text);
CString getTrayIconFile();
CString getLogoImageFile();
CString getPatchFileName();

void setHostNumber(const wchar_t* name, int32_t value);
// state goes as its low byte, percent as a signed byte.
void reportUpdateProgress(int32_t state, int32_t percent);

void setRecorderState(int32_t id, int32_t state);
// The recorder process's id, 0 when it did not start.
int32_t startRecorder(int32_t left, int32_t top, int32_t width, int32_t height, const wchar_t* path);
// command: 2 stop, 1 pause, 0 resume.
void controlRecorder(int32_t id, int32_t command);

}  // namespace main
