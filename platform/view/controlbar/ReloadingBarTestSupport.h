// A bar that does what the board's bars do with their tool list: a full blob replaces
// the list and rebuilds the buttons (pens, "No action" and the eraser; select and crop
// are left out), and reloadTools saves the list, applies it and deletes and rebuilds
// every button, as the real bars do, so a popup whose down ran the reload would be used
// after it was freed. Placed at (0, 0) in 1000 x 400, its band 60 high; button i stands
// at x 120 + 60 i and the active pen's panel lies at x 600 .. 810 (cells 30 wide).
// Test code only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/EraserToolButton.h"
#include "platform/view/controlbar/NullToolButton.h"
#include "platform/view/controlbar/ToolSelector.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace testsupport {

class ReloadingBar : public TestBar {
 public:
  static constexpr int kSize = 60;
  static constexpr float kPanelLeft = 600;
  static constexpr float kPanelWidth = 210;

  using TestBar::TestBar;
  ~ReloadingBar() override { dropButtons(); }

  int reloads = 0;
  // The buttons by list position (null for select and crop).
  std::vector<std::unique_ptr<ToolButton>> buttons;

  void applyToolsInfo(const Bytes& blob) override {
    TestBar::applyToolsInfo(blob);
    const int32_t header = blob.empty() ? 0 : 2 * blob.data()[0] + 2;
    if (blob.size() <= header || ToolsInfo::countRecords(blob.data() + header, blob.size() - header) == 0) return;
    ToolsInfo fresh;
    if (!fresh.deserialize(blob)) return;
    tools() = std::move(fresh);
    rebuild();
  }
  void reloadTools() override {
    ++reloads;
    const Bytes blob = tools().serialize();
    if (listener()) listener()->saveToolsInfo(blob);
    ControlBar::applyToolsInfo(blob);
    rebuild();
  }
  const ToolsInfo& list() { return tools(); }
  PenToolButton* pen(int index) { return dynamic_cast<PenToolButton*>(buttons.at(index).get()); }
  EraserToolButton* eraser(int index) { return dynamic_cast<EraserToolButton*>(buttons.at(index).get()); }

 protected:
  // As the real bars: the clicked tool is the one active.
  void onClick(Touchable* item, uint32_t now) override {
    for (auto& button : buttons) {
      if (button && button.get() != item) button->deactivate(now);
    }
  }
  void buildButtons() override {
    TestBar::buildButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i]) buttons[i]->layout(120.0f + 60.0f * i, kPanelLeft, kPanelWidth, kSize);
    }
  }

 private:
  void dropButtons() {
    setActive(nullptr);
    items.clear();
    buttons.clear();
  }
  void rebuild() {
    dropButtons();
    for (int i = 0; i < tools().count(); ++i) {
      ToolsInfo::ToolItem* item = tools().getItem(i);
      std::unique_ptr<ToolButton> button;
      if (item->kind == ToolsInfo::kNoAction) {
        button = std::make_unique<NullToolButton>(this, i);
      } else if (item->kind == ToolsInfo::kEraser) {
        button = std::make_unique<EraserToolButton>(this, i, static_cast<ToolsInfo::EraserItem*>(item));
      } else if (ToolSelector::penLike(item->kind)) {
        button = makePenButton(this, item->kind, i, item);
      }
      if (button) items.push_back(button.get());
      buttons.push_back(std::move(button));
    }
    if (barHeight() > 0) buildButtons();
    const int selected = tools().selected();
    if (selected >= 0 && selected < static_cast<int>(buttons.size()) && buttons[selected]) {
      buttons[selected]->applyTool(now(), 1);
      setActive(buttons[selected].get());
    }
  }
};

// The bar placed, slid in and settled, the default list's chalk active.
class ReloadingBarRig {
 public:
  ReloadingBarRig()
      : bar(std::make_unique<ReloadingBar>(&listener, 0.15f,
                                           std::make_unique<MemoryBarServices>(clock, &buildPictures(), nullptr,
                                                                               nullptr),
                                           &log)) {
    bar->applyToolsInfo(ToolsInfo::defaultBlob());
    bar->setBounds(0, 0, 1000, 400);
    advance(1000);
    settle();
  }

  // Moves the time on and delivers what was posted and what has come due.
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.runWakes();
    dispatcher.onTimer();
  }
  uint32_t now() { return dispatcher.now.load(); }
  // Ends every animation and draws once, so the raised pictures are where taps find them.
  void settle() {
    advance(1000);
    bar->redraw();
  }
  // A tap at bar-relative (x, y): down and up through the bar. The down's result.
  bool tap(float x, float y) {
    const float screenY = y + static_cast<float>(bar->slideOffset());
    const bool taken = bar->onDown(x, screenY);
    bar->onUp(x, screenY);
    return taken;
  }
  // The list the bar last handed its listener to save, read back.
  ToolsInfo saved() {
    ToolsInfo out;
    for (auto call = listener.calls.rbegin(); call != listener.calls.rend(); ++call) {
      if (call->rfind("saveToolsInfo ", 0) != 0) continue;
      std::vector<uint8_t> bytes;
      for (size_t i = 14; i + 1 < call->size(); i += 3) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(call->substr(i, 2), nullptr, 16)));
      }
      const Bytes blob(bytes.data(), static_cast<int32_t>(bytes.size()));
      if (blob.size() > 2 * blob.data()[0] + 2) {
        out.deserialize(blob);
        break;
      }
    }
    return out;
  }

  stroke::testsupport::UiDispatcher dispatcher;
  DispatcherClock clock{dispatcher};
  std::vector<std::string> log;
  ZoomListener listener;
  std::unique_ptr<ReloadingBar> bar;
};

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
