// The presenter's answers to the questions the board asks in its confirm box. A command
// posted to the main window names no sender, and any program on the desktop can post the
// Yes of a question: so the command of a question acts only when the question is open and
// its own box, on the presenter's press of Yes, noted the answer here first. This
// process's memory is out of other programs' reach. Any thread.
#pragma once

#include <cstdint>

namespace main {

// The board asks the question whose Yes is command; an older answer to it goes.
void questionAsked(int32_t command);
// The question is no longer open (No, or its box went); an answer not taken goes with it.
void questionClosed(int32_t command);
// The box, on the presenter's Yes: the answer is noted while the question is open.
void answeredYes(int32_t command);
// The main window, on the command: whether the presenter said Yes to the open question.
// Takes the answer; the question is then closed.
bool takeYes(int32_t command);

}  // namespace main
