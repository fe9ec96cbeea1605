// The base of everything that takes messages and commands: the message map, and the
// routing of commands (menu items, accelerators, control notifications) and of
// command-UI updates through OnCmdMsg.
#pragma once

#include <windows.h>

#include "classlib/wnd/AfxMsgMap.h"
#include "classlib/wnd/CObject.h"

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;

  // Offers a command (code CN_COMMAND or a control notification code), a command-UI
  // update (CN_UPDATE_COMMAND_UI, extra the CCmdUI) or a notification (AfxNotifyCode,
  // extra the AFX_NOTIFY) to this target's map. TRUE when an entry took it. With
  // handlerInfo, only answers whether an entry exists (and fills in the target) without
  // calling it. Override to offer commands to other targets first: the first that
  // takes a command ends the search.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

 protected:
  static const AfxMsgMap* GetThisMessageMap();
  virtual const AfxMsgMap* GetMessageMap() const;
};
