// The optional crash dump: "procdump.exe" run on a crash. It is taken from the program
// folder only (a file dropped in a user folder must not run) and only when the user's
// setting "General"\"CrashDump" is non-zero; it is off by default.
#pragma once

#include "classlib/CString.h"

class CProfile;

namespace main {

struct CrashDumpPlan {
  bool enabled = false;
  CString programFolder;  // where procdump.exe is looked for
  CString workFolder;     // where the dump and the trace file go: the user's documents
  CString processName;    // the program procdump dumps
};

// The plan for this board: the setting, the folder of the code module, the documents
// folder and processName.
CrashDumpPlan crashDumpPlanFor(CProfile& profile, const CString& processName);

// One argument quoted so that the C runtime's command-line parser gives it back whole.
CString quoteArgument(const CString& argument);
// The quoted program, " -mp " and the quoted process name.
CString procdumpCommandLine(const CString& program, const CString& processName);

// Runs procdump without a shell when the plan enables it and the file is there, and waits
// for it to end. True when it ran; a missing or failing procdump is traced.
bool runProcdump(const CrashDumpPlan& plan);

// The trace dump with the crash text as its heading, written to folder\"quillora.trace"
// (created or truncated). False when the file could not be written.
bool writeCrashTrace(const CString& folder, const CString& crashText);

}  // namespace main
