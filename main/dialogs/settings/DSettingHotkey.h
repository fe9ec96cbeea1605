// The Hotkeys page (kind 2): the board's hot keys on or off, and the two keys that leave
// instant annotation and close a note, chosen from a list or captured from the keyboard
// while a key-name box has the focus. Every change is written at once. UI thread only.
#pragma once

#include <cstdint>

#include "classlib/CProfile.h"
#include "classlib/wnd/CComboBox.h"
#include "main/dialogs/settings/DSettingPage.h"

namespace main::setting {

// The modifier keys held while a key-name box has focus (Ctrl bit 0, Shift 1, Alt 2,
// Win 3). One word for the process: a key held while moving between pages still counts.
extern uint32_t heldModifiers;

class DSettingHotkey : public DSettingPage {
  DECLARE_DYNAMIC(DSettingHotkey)

 public:
  DSettingHotkey(SettingsOwner* owner, CProfile* profile);

  void refresh() override;
  // Plain key-down and key-up messages while a key-name box has focus are captured there;
  // everything else goes to the dialog's own handling.
  BOOL PreTranslateMessage(MSG* msg) override;

  // The key-name box that has the focus, 0 when none (tests).
  int focusedNameBox() const { return focusedBox_; }

 protected:
  BOOL OnInitDialog() override;
  int32_t layOut(int32_t b, int32_t clientWidth) override;

  void OnUseHotkeys();
  void OnInstModifier();
  void OnNoteModifier();
  void OnInstNameChosen();
  void OnNoteNameChosen();
  void OnInstReset();
  void OnNoteReset();
  void OnInstFocus();
  void OnNoteFocus();
  void OnNameBoxFocusLost();

  DECLARE_MESSAGE_MAP()

 public:
  struct Row;

 private:
  void applyTexts();
  void enableRows(bool on);
  void saveRow(const Row& row);
  void resetRow(const Row& row);
  void captureKey(const Row& row, UINT message, uint32_t vk);

  CProfile* profile_;  // not owned
  CComboBox instName_;
  CComboBox noteName_;
  int focusedBox_ = 0;
};

}  // namespace main::setting
