// What the Record page asks of the system: the video compressors of DirectShow (listed
// and bound by name), their configuration (property frame or Video for Windows dialog),
// and the sound endpoints with their peak meters. Tests answer these in its place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/CString.h"

namespace main::setting {

// A bound compressor filter, held by the page while it is the chosen one.
class CompressorFilter {
 public:
  virtual ~CompressorFilter() = default;
  // It offers property pages.
  virtual bool hasPropertyPages() = 0;
  // It offers the Video for Windows dialogs and says it has a configuration dialog.
  virtual bool hasConfigDialog() = 0;
  // The system property frame with its pages, owned by owner (modal).
  virtual void showPropertyFrame(HWND owner) = 0;
  // Its Video for Windows configuration dialog, owned by owner (modal).
  virtual void showConfigDialog(HWND owner) = 0;
};

// The friendly names of the video compressor category (devices of the class manager only).
using CompressorNames = std::function<std::vector<CString>()>;
// The first compressor of that exact name bound to its filter; null when none is.
using BindCompressor = std::function<std::unique_ptr<CompressorFilter>(const CString& name)>;
// Opens a filter's property frame (the real one calls showPropertyFrame).
using PropertyFrame = std::function<void(HWND owner, CompressorFilter& filter)>;

std::vector<CString> systemCompressorNames();
std::unique_ptr<CompressorFilter> bindSystemCompressor(const CString& name);
void systemPropertyFrame(HWND owner, CompressorFilter& filter);

// The peak meter of one default endpoint.
class LevelMeter {
 public:
  virtual ~LevelMeter() = default;
  // 0 to 1; false when it cannot be read.
  virtual bool peak(float* value) = 0;
};

// Whether an active endpoint exists: capture true for recording, false for playback.
using HasEndpoint = std::function<bool(bool capture)>;
// The meter of the default console endpoint of that direction; null when any step fails.
using OpenLevelMeter = std::function<std::unique_ptr<LevelMeter>(bool capture)>;

bool systemHasEndpoint(bool capture);
std::unique_ptr<LevelMeter> openSystemLevelMeter(bool capture);

struct RecordSeams {
  CompressorNames compressorNames = systemCompressorNames;
  BindCompressor bindCompressor = bindSystemCompressor;
  PropertyFrame propertyFrame = systemPropertyFrame;
  HasEndpoint hasEndpoint = systemHasEndpoint;
  OpenLevelMeter openLevelMeter = openSystemLevelMeter;
};

}  // namespace main::setting
