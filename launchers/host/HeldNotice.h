// What the user at the screen is told when another program holds the state memory and
// so keeps every board of the session from starting: the holders by program and process
// id, in the user's language.
#pragma once

#include <string>
#include <vector>

#include "launchers/host/ObjectHolders.h"

namespace host {

// The notice's text from the language packs this program carries.
std::wstring heldNoticeText(const std::vector<ObjectHolder>& holders);

// Shows the notice in a message box until the user closes it, unless the session has no
// desktop a user sees (a service, a task run without a user): there only the trace and
// the exit code say it.
void showHeldNotice(const std::vector<ObjectHolder>& holders);

}  // namespace host
