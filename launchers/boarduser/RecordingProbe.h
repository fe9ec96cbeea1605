// ffprobe and ffmpeg, Linux programs, run from the scripted user under Wine on a recording
// the board wrote: the file's streams and duration as ffprobe reads them, and what ffmpeg
// says while it decodes the file.
#pragma once

#include <string>

namespace boarduser {

struct RecordingProbe {
  bool reachable = false;  // ffprobe is installed (scripts/setup)
  int streams = 0;
  std::string videoCodec;  // of the first video stream
  int videoPackets = 0;
  double duration = 0;  // the file's, in seconds
  std::string decodeErrors;  // what ffmpeg says while it decodes the whole file; empty when clean
};

RecordingProbe probeRecording(const std::wstring& file);

}  // namespace boarduser
