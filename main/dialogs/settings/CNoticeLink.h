// A static control (SS_NOTIFY) that shows a notice with links written as
// <a href="target">text</a>: the text in the colours the parent's WM_CTLCOLORSTATIC
// gives, each link underlined in the link colour, words wrapped at the control's width
// and at "\n". A click on a link's words hands its target to onLink. The system's link
// control needs version 6 of the common controls; this one needs none. UI thread.
#pragma once

#include <functional>
#include <vector>

#include "classlib/CString.h"
#include "classlib/wnd/CStatic.h"

namespace main::setting {

class CNoticeLink : public CStatic {
  DECLARE_DYNAMIC(CNoticeLink)

 public:
  // A laid-out word: where it stands in the client area and the link it belongs to
  // (empty for plain text).
  struct Piece {
    RECT rect;
    CString text;
    CString href;
  };

  void setMarkup(const CString& markup);
  const CString& markup() const { return markup_; }
  // The words as the last layout placed them (laid out again for the current size).
  const std::vector<Piece>& pieces();

  std::function<void(const CString& href)> onLink;

 protected:
  void OnPaint();
  LRESULT OnPrintClient(WPARAM dc, LPARAM flags);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message);
  BOOL OnEraseBkgnd(CDC* dc);

  DECLARE_MESSAGE_MAP()

 private:
  struct Run {
    CString text;
    CString href;
  };
  void layOut(HDC dc);
  void paintInto(HDC dc);
  const Piece* linkAt(POINT point);

  CString markup_;
  std::vector<Run> runs_;
  std::vector<Piece> pieces_;
};

}  // namespace main::setting
