// Helpers of the bar tests, native and under Wine: a bar of scripted items that records
// what the frame makes it do, items whose answers the test sets, and a view that notes
// each call the bar makes. Test code only.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/view/controlbar/ControlBar.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace testsupport {

// "0b 02 bc": the bytes in lower-case hex.
inline std::string hexOf(const Bytes& bytes) {
  std::string text;
  char digits[4];
  for (int32_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, i ? " %02x" : "%02x", bytes.data()[i]);
    text += digits;
  }
  return text;
}

inline Bytes bytesOf(std::initializer_list<uint8_t> values) {
  return Bytes(values.begin(), static_cast<int32_t>(values.size()));
}

// An item over a box of bar coordinates [left, right) x [top, bottom) that notes each call
// in a shared log ("A down 20,10 0 0", "A move 21,11", "A up 21,11") and draws the box in
// its colour. A button takes a down offered inside its box; an open popup may also take
// a tap elsewhere (takesOutside). An up inside the box reports a click.
class ScriptedTouchable : public ControlBar::Touchable {
 public:
  ScriptedTouchable(std::string name, float left, float top, float right, float bottom, DWORD colour,
                    std::vector<std::string>* log)
      : name_(std::move(name)), left_(left), top_(top), right_(right), bottom_(bottom), colour_(colour), log_(log) {}

  bool takesOutside = false;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t) override {
    note("down " + point(x, y) + " " + std::to_string(outside) + " " + std::to_string(taken));
    if (outside) return taken == 0 && takesOutside;
    return inside(x, y);
  }
  void move(float x, float y, uint32_t) override { note("move " + point(x, y)); }
  bool up(float x, float y, uint32_t) override {
    note("up " + point(x, y));
    return inside(x, y);
  }
  bool draw(Canvas& canvas, uint32_t) override {
    canvas.drawRect(left_, top_, right_, bottom_, colour_);
    return false;
  }

  const std::string& name() const { return name_; }
  bool inside(float x, float y) const { return x >= left_ && x < right_ && y >= top_ && y < bottom_; }

 private:
  static std::string point(float x, float y) {
    char text[40];
    std::snprintf(text, sizeof text, "%g,%g", x, y);
    return text;
  }
  void note(const std::string& line) { log_->push_back(name_ + " " + line); }

  std::string name_;
  float left_, top_, right_, bottom_;
  DWORD colour_;
  std::vector<std::string>* log_;  // not owned
};

// The view's side: notes each call ("setControlBar", "action 111", "toolChanged 0b 02 bc
// | 01 ...", "saveToolsInfo 07 00 ...").
class RecordingListener : public ControlBar::Listener {
 public:
  std::vector<std::string> calls;
  ControlBar* bar = nullptr;

  void setControlBar(ControlBar* placed) override {
    bar = placed;
    calls.push_back("setControlBar");
  }
  void action(int32_t code) override { calls.push_back("action " + std::to_string(code)); }
  void toolChanged(const Bytes& toolId, const Bytes& lineInfo) override {
    calls.push_back("toolChanged " + hexOf(toolId) + " | " + hexOf(lineInfo));
  }
  void saveToolsInfo(const Bytes& blob) override { calls.push_back("saveToolsInfo " + hexOf(blob)); }
  void setInputMode(int32_t mode, BOOL apply) override {
    calls.push_back("setInputMode " + std::to_string(mode) + " " + std::to_string(apply));
  }
  void setScale(float palmSize) override { calls.push_back("setScale " + std::to_string(palmSize)); }
  int32_t query(int32_t) override { return 0; }
};

// A bar of scripted items, offered in list order. Notes the messages it handles, the
// presents, the headers applied and the clicks (into the items' log).
class TestBar : public ControlBar {
 public:
  struct Present {
    BarPoint dst;
    BarSize size;
    BarPoint src;
  };

  TestBar(Listener* listener, float heightRatio, std::unique_ptr<BarServices> services, std::vector<std::string>* log)
      : ControlBar(listener, heightRatio, std::move(services)), log_(log) {}

  std::vector<Touchable*> items;  // not owned
  int buildCount = 0;
  std::vector<int32_t> codes;  // of the messages handled
  std::vector<Present> presents;
  std::vector<std::string> applied;  // the blobs handed to applyToolsInfo, in hex

  void handleMessage(Message* message) override {
    if (auto* notify = dynamic_cast<NotifyObject*>(message)) codes.push_back(notify->code);
    ControlBar::handleMessage(message);
  }
  void applyToolsInfo(const Bytes& blob) override {
    applied.push_back(hexOf(blob));
    ControlBar::applyToolsInfo(blob);
  }
  void reloadTools() override {}
  void setTouchMode(uint8_t) override {}
  void setTouchSizes(float, float) override {}
  void onDocumentChanged(int32_t) override {}

  int countCodes(int32_t code) const {
    int n = 0;
    for (int32_t c : codes) n += c == code;
    return n;
  }

 protected:
  void buildButtons() override { ++buildCount; }
  bool drawContent(Canvas& canvas, uint32_t now) override {
    bool animating = false;
    for (Touchable* item : items) animating = item->draw(canvas, now) || animating;
    return animating;
  }
  Touchable* hitTest(float x, float y, uint32_t now) override {
    for (Touchable* item : items) {
      if (item != active() && item->down(x, y, 0, 0, now)) return item;
    }
    return nullptr;
  }
  void onClick(Touchable* item, uint32_t) override {
    auto* scripted = dynamic_cast<ScriptedTouchable*>(item);
    log_->push_back("click " + (scripted ? scripted->name() : std::string("?")));
  }
  void present(const BarPoint& dst, const BarSize& size, LayeredSurface& surface, const BarPoint& src) override {
    presents.push_back({dst, size, src});
    ControlBar::present(dst, size, surface, src);
  }

 private:
  std::vector<std::string>* log_;  // not owned
};

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
