// A top-level window that holds bars and one pane, the view: it lays them out (the bars
// take the edges, the view what is left), routes the commands it gets through its
// active view first, translates the keys of its accelerator table, and shows its title
// with the name of what is open in it.
//
// LoadFrame(id) makes the window from the resources of one id: the title is the string
// of the id up to its first '\n', the accelerators are the table of the id, the menu
// the menu of the id and the class icon the icon of the id, each when there is one.
//
// Title forms (window style bits): without FWS_ADDTOTITLE the window text is left to
// the caller; with it the text is "title - name", or "name - title" with
// FWS_PREFIXTITLE, where the name is the file name of SetDocumentPath without its
// extension, and the title alone while there is no name.
//
// Commands: a command the frame gets (menu, accelerator, control, a CCmdUI update)
// goes to the active view, then to the frame's own map, then to the application.
// At idle time (WM_IDLEUPDATECMDUI, CWinThread::OnIdle) the frame carries out a
// delayed title update or layout; its bars update their commands themselves.
//
// The object does not delete itself (override PostNcDestroy for that). Like every
// window whose members are child windows, a derived frame holding its bars and view as
// members destroys its window in its own destructor. UI thread only.
#pragma once

#include <windows.h>

#include "classlib/CString.h"
#include "classlib/wnd/AfxFrameLayout.h"
#include "classlib/wnd/CWnd.h"

class CControlBar;
class CView;

// Frame styles: the low bits of a top-level window's style.
constexpr DWORD FWS_ADDTOTITLE = 0x8000;
constexpr DWORD FWS_PREFIXTITLE = 0x4000;

class CFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CFrameWnd)

 public:
  // RepositionBars' ways: lay out; only ask (rectParam receives what is left for the
  // pane, or with no stretching the bars' total size); lay out keeping rectParam's
  // left, top, right and bottom free around the pane.
  enum RepositionFlags : UINT { reposDefault = 0, reposQuery = 1, reposExtra = 2 };

  CFrameWnd() = default;

  // The frame's window from the resources of resourceId (above), at the system's
  // default place and size, a child of nothing (parent: the owner). After it is made,
  // every descendant with an object gets WM_INITIALUPDATE, the view with the pane id
  // becomes the active view and the title shows its form. FALSE when the window
  // cannot be made.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr);

  // Lays out the bars and the pane in the client area (once at a time: a layout asked
  // for during one is dropped). notify is for derived frames that tell others.
  virtual void RecalcLayout(BOOL notify = TRUE);
  // Asks for a layout at the next idle time.
  void DelayRecalcLayout(BOOL notify = TRUE);
  // Sends WM_SIZEPARENT to every child with an object whose id is in idFirst..idLast
  // (topmost first: the bars made first take the outer places), then gives the child
  // idLeftOver what is left as its client area. rectClient: the area to lay out
  // (default the client area).
  void RepositionBars(UINT idFirst, UINT idLast, UINT idLeftOver, UINT flags = reposDefault, LPRECT rectParam = nullptr,
                      LPCRECT rectClient = nullptr, BOOL stretch = TRUE);
  // Shows or hides the bar and lays out now, or at idle time with delay.
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

  // The title (the part the title forms add to); takes effect at the next title update.
  void SetTitle(LPCWSTR title) { m_strTitle = title; }
  const CString& GetTitle() const { return m_strTitle; }
  // What is open in the frame: its name in the title is the path's file name without
  // its extension (empty for an empty path or one ending in a separator). Updates the
  // title now.
  void SetDocumentPath(LPCWSTR path);
  const CString& GetDocumentName() const { return documentName_; }
  // The name as SetDocumentPath takes it from a path.
  static CString DocumentNameOf(LPCWSTR path);
  // Sets the window text in the frame's title form; the document name only with
  // addToTitle. Nothing without FWS_ADDTOTITLE.
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  // Asks for a title update at the next idle time.
  void DelayUpdateFrameTitle();

  // The view commands go to first; null when there is none. Not owned.
  CView* GetActiveView() const { return m_pViewActive; }
  // With notify, the views are told (CView::OnActivateView).
  void SetActiveView(CView* view, BOOL notify = TRUE);
  // Chooses the active view when there is none (the pane), updates the title and, with
  // makeVisible, shows the frame.
  void InitialUpdateFrame(BOOL makeVisible);
  // Shows the frame (cmdShow -1: as it is, or normal when hidden) and brings it to the top.
  virtual void ActivateFrame(int cmdShow = -1);

  // The accelerator table LoadFrame found (resource tables need no freeing), or null.
  HACCEL GetAccelerators() const { return m_hAccelTable; }

  // The nearest ancestor of hwnd (hwnd excluded) that is a frame, or null.
  static CFrameWnd* FromDescendant(HWND hwnd);

  // Keys of the accelerator table become commands of the frame.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The active view, then the frame, then the application.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

 protected:
  // A null class: the frame class (with the icon of the LoadFrame id when it has one).
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  // Sets the window text for the name (null: the title alone) in the title form.
  virtual void UpdateFrameTitleForDocument(LPCWSTR documentName);

  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(HWND previous);
  void OnDestroy();
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);

  UINT m_nIDHelp = 0;              // the LoadFrame resource id
  HACCEL m_hAccelTable = nullptr;  // not owned (a resource table)
  CString m_strTitle;
  CRect m_rectBorder;  // kept free around the pane by RecalcLayout

  DECLARE_MESSAGE_MAP()

 private:
  enum IdleFlags : UINT { idleTitle = 1, idleLayout = 2, idleNotify = 4 };

  // The pane (the child with AFX_IDW_PANE_FIRST) when it is a view.
  CView* paneView() const;

  CView* m_pViewActive = nullptr;  // not owned: a child view of this frame
  CString documentName_;
  HICON classIcon_ = nullptr;  // not owned (a resource icon): the LoadFrame id's icon while it is made
  CString frameClass_;         // the class PreCreateWindow chose, while the window is made
  UINT idleFlags_ = 0;
  bool inRecalcLayout_ = false;
};
