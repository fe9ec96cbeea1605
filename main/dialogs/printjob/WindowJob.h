// The print window's Print / Export As road to the job: the window's choice becomes the
// job's request, and a job that starts is kept by the window, which stays covered until
// the job closes it.
#pragma once

#include "main/dialogs/DialogOwner.h"
#include "main/dialogs/print/PrintStarter.h"
#include "main/dialogs/printjob/PrintRequest.h"

namespace main {
namespace dialogs {

PrintRequest requestOf(const PrintChoice& choice);

// The starter the board gives the print window; owner shows the job's notices.
PrintStarter printJobStarter(DialogOwner* owner);

}  // namespace dialogs
}  // namespace main
