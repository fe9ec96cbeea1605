// The launchers' command lines: the mode a launcher runs and, for the recorder, the
// capture rectangle and output path. Outside input: built natively and fuzzed.
#pragma once

#include <cstdint>

#include "os/Utf16.h"

namespace launcher {

using quillora::os::Utf16String;
using quillora::os::Utf16View;

enum ModeFlag : int32_t { kNoMode = 0, kCommandMode = 1, kRecorderMode = 2 };

struct LaunchArgs {
  int32_t modeFlag = kNoMode;
  // The recorder's capture rectangle edges; 0 until read.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  Utf16String path;  // empty when none was read
};

// Splits the command line (the text after the program name) into tokens at blanks. A
// token that begins with '"' runs to the closing '"', so a quoted path that holds
// " /cmd:" stays one token; an apostrophe before the first blank makes the rest one
// token. "/cmd:" (exact case) at the start of a token gives command mode; the recorder
// also takes "/record" (any case) and reads its arguments from what follows.
LaunchArgs parseArg(Utf16View commandLine, bool recorder);

// The recorder's arguments after "/record": "left,top,right,bottom path" or a path alone.
void parseRecorderArgs(Utf16View rest, LaunchArgs& args);

// An integer whose base follows its prefix (0x hexadecimal, leading 0 octal, else
// decimal) after leading blanks and a sign; reading stops at the first other character.
// Out-of-range values are clamped to the 32-bit range.
int32_t parsePrefixedInt(Utf16View text);

}  // namespace launcher
