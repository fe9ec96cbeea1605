// The presenter's answer to a question that names what it asks about: the remote
// server's question whether a new phone may drive the board. The asker calls
// box(kBoxQuestion, text, yesCommand, closeCommand, subject, question); the board's box
// posts its Yes and its going away to the board's main window as the two messages below
// instead of the commands, and the main window passes them on unchanged to the remote
// server's window. Each carries the subject (the phone's IPv4 address, host order) and
// the question's number, so it settles that question and no other: never one asked
// later about someone else.
#pragma once

#include <windows.h>

namespace host {

constexpr UINT kQuestionYes = WM_APP + 0x150;     // wParam the subject, lParam the question's number
constexpr UINT kQuestionClosed = WM_APP + 0x151;  // the same, once the box went, whichever way

}  // namespace host
