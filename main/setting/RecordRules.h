// The Record page's values: the quality and output-size items and their words, the sound
// sources offered, the size edits' limits and the level meter's bar. The recorder reads
// the same words when a recording starts, so they are kept exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace main::setting {

// Record\Quality of the items "Low", "Medium", "High"; a stored value that is none of
// them shows "Medium" and is written back as 50.
constexpr uint32_t kQualityValues[] = {10, 50, 100};
constexpr int kQualityCount = 3;
constexpr int kMediumQuality = 1;
// The item holding value, or -1.
int qualityIndex(uint32_t value);

// Record\Output_Resolution: (mode << 28) | (width << 16) | height. Modes: 0 full size,
// 1 half size, 2 a given height, 3 a given width and height.
constexpr int kResolutionCount = 4;
constexpr int kHeightMode = 2;
constexpr int kCustomMode = 3;
constexpr uint32_t kMaxWidth = 3840;
constexpr uint32_t kMaxHeight = 2160;
constexpr uint32_t resolutionItemValue(int mode) { return static_cast<uint32_t>(mode) << 28; }

struct OutputResolution {
  int mode = 0;  // 0-15 as stored; only 0-3 name an item
  uint32_t width = 0;
  uint32_t height = 0;
};
OutputResolution unpackResolution(uint32_t word);
// The item that shows a stored mode: the mode itself when an item names it, else full
// size, which is what the recorder makes of every other mode.
int shownResolutionMode(int mode);
// The word for a list selection (-1 or beyond the list: full size, no sizes carried) and
// the edits' values, each cut to its maximum.
uint32_t packResolution(int selection, uint32_t width, uint32_t height);
// An edit's number: digits only, cut to limit; empty or not a number reads as 0.
uint32_t sizeFromText(const wchar_t* text, uint32_t limit);

// Record\SelectedAudio of the sound items: recording device 1, playback device 0, none 2.
constexpr uint32_t kRecordingSound = 1;
constexpr uint32_t kPlaybackSound = 0;
constexpr uint32_t kNoSound = 2;
// The values of the sound list in order: the default recording device when there is a
// capture endpoint, the default playback device when there is a render endpoint, and
// always "Not used" last.
std::vector<uint32_t> soundItems(bool capture, bool render);

// The level meter's bar width inside a frame of innerWidth pixels: innerWidth x peak
// minus 1.5, truncated, never below 0 nor beyond innerWidth (a peak is 0 to 1).
int32_t meterBarWidth(int32_t innerWidth, float peak);

}  // namespace main::setting
