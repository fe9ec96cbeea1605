// A pane of a frame window that draws what it shows in OnDraw: the paint context of
// each WM_PAINT goes through OnPrepareDC to OnDraw. The frame offers its commands to
// its active view first (CFrameWnd::OnCmdMsg), so a view handles the commands about
// what it shows in its own message map. A click into the view makes it the frame's
// active view; OnInitialUpdate runs once when the frame that holds it has been made
// (WM_INITIALUPDATE, CFrameWnd::LoadFrame).
//
// Created as a child of the frame, usually with the pane id AFX_IDW_PANE_FIRST, which
// the frame's layout gives what the bars leave. The object does not delete itself: its
// owner (the frame object) does. UI thread only.
#pragma once

#include <windows.h>

#include "classlib/wnd/AfxFrameLayout.h"
#include "classlib/wnd/CWnd.h"

class CFrameWnd;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView() = default;
  // A view whose frame still takes it as its active view is taken out first.
  ~CView() override;

  // The frame the view belongs to: its nearest ancestor that is a frame, or null.
  CFrameWnd* GetParentFrame() const;

  // Once, after the frame and its children have been made. The default redraws the view.
  virtual void OnInitialUpdate();
  // The frame made this view its active view (activate) or took that from it. The
  // default gives the activated view the focus while its frame is the active window.
  virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

 protected:
  // Draws the view on dc: the window's paint context (clipped to what needs painting).
  virtual void OnDraw(CDC* dc) = 0;
  // Sets the context up before OnDraw (mapping, origin); the default leaves it.
  virtual void OnPrepareDC(CDC* dc);

  // A null class: the view class (window-coloured ground, redrawn whole on resizing).
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  void OnPaint();
  void OnDestroy();
  LRESULT OnMouseActivateMessage(WPARAM, LPARAM);
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()
};
