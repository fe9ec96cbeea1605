// A pen as the width popups see it: six widths and a chosen slot, noting each call the
// popups make ("chosen 3", "width 0 6.0", "changed 1 1", "redraw"). Test code only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/view/controlbar/IPenWidthes.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace testsupport {

class RecordingPen : public IPenWidthes {
 public:
  float widths[6] = {1, 2, 3, 5, 8, 12};
  int32_t chosen = 1;
  std::vector<std::string> calls;

  DWORD backgroundColor(BOOL light) override { return light ? 0xFFFFFF : 0x808080; }
  void redraw() override { calls.push_back("redraw"); }
  DWORD color(int32_t) override { return 0xFF0000FF; }
  int32_t setSelectedWidthIndex(int32_t index) override {
    chosen = index < 0 ? 0 : index > 5 ? 5 : index;
    calls.push_back("chosen " + std::to_string(chosen));
    return chosen;
  }
  int32_t selectedWidthIndex() override { return chosen; }
  float setWidth(int32_t index, float value) override {
    char text[32];
    std::snprintf(text, sizeof text, "width %d %.1f", static_cast<int>(index), static_cast<double>(value));
    calls.push_back(text);
    if (index < 0 || index > 5) return 4.0f;
    widths[index] = value;
    return value;
  }
  float width(int32_t index) override { return index < 0 || index > 5 ? 4.0f : widths[index]; }
  void widthChanged(BOOL apply, BOOL quiet, DWORD) override {
    calls.push_back("changed " + std::to_string(apply) + " " + std::to_string(quiet));
  }
  // The calls other than redraws.
  std::vector<std::string> changes() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (call != "redraw") out.push_back(call);
    }
    return out;
  }
};

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
