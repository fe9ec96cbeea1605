// The cast dialog's typed-address list: an entry row for a new address over the
// remembered ones (TypedServerList holds the rows, the profile's list loaded once).
// The first click on a remembered row picks it; a second click on its delete box at the
// row's end removes it from the list and the profile. A click on the entry row opens a
// popup editor over it; Enter or a click elsewhere keeps the typed text, Esc brings the
// earlier one back. Rows scroll by dragging and by the wheel. WM_COMMAND 3102 goes to the
// dialog after each click and each change of the list's text. UI thread.
#pragma once

#include <memory>

#include "cast/model/TypedServerList.h"
#include "classlib/wnd/CBrush.h"
#include "classlib/wnd/CEdit.h"
#include "classlib/wnd/CFont.h"
#include "platform_windows/gui/CxControl.h"

namespace cast {

class CxInputSvrList : public platform_windows::CxControl {
 public:
  static constexpr int kId = 3102;

  // The popup editor over the entry row.
  class EditWnd : public CWnd {
   public:
    static constexpr UINT kEditId = 4000;

    // FALSE (traced "Creating fail") when it cannot be made.
    BOOL createEditor(CxInputSvrList* list, const RECT& screen);
    // Enter, Escape.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Esc: the earlier typed text comes back and the editor closes.
    void cancel();

    CEdit edit;

   protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, HWND control, UINT type);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    void OnSetFocus(HWND previous);
    void OnEditChange();
    DECLARE_MESSAGE_MAP()

   private:
    void close();

    CxInputSvrList* list_ = nullptr;  // not owned
    CFont font_;
    CBrush brush_;
    // Enter, Esc or a loss of the activation ended it: nothing more is taken.
    bool closing_ = false;
  };

  CxInputSvrList();
  ~CxInputSvrList() override;

  // Loads the remembered addresses; profile not owned, outlives the control.
  void load(CProfile& profile);
  void setCueText(const wchar_t* cue);
  // The dialog picked the other list.
  void dropHighlight();
  // Closes an open editor as Esc does.
  void cancelEditor();

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onMouseMove(UINT flags, int x, int y) override;
  void onLButtonDown(UINT flags, int x, int y) override;
  void onLButtonUp(UINT flags, int x, int y) override;
  void onMouseWheel(UINT flags, short delta, int x, int y) override;

  const quillora::cast::TypedServerList* rows() const { return rows_.get(); }
  int rowHeight() const { return rowHeight_; }
  int entryHeight() const { return entryHeight_; }
  HWND editorWindow() const { return editor_.GetSafeHwnd(); }
  HWND editControl() const { return editor_.edit.GetSafeHwnd(); }

 private:
  void openEditor();
  void syncText();

  std::unique_ptr<quillora::cast::TypedServerList> rows_;
  int rowHeight_ = 0;
  int entryHeight_ = 0;
  EditWnd editor_;
  CString cue_;
  HCURSOR cursor_;  // shared: the system's I-beam
};

}  // namespace cast
