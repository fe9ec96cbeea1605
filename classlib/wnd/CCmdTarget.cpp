/*
 * Looks up messages and commands in chained tables and calls the entry found. OnCmdMsg splits the
 * packed code, searches from the most derived map down to the base, then either dispatches or only
 * reports the target.
 */
#include "classlib/wnd/CCmdTarget.h"

#include "classlib/wnd/CCmdUI.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AfxMsgMapEntry* AfxFindMessageEntry(const AfxMsgMap* map, UINT message, int code, UINT id) {
  for (; map; map = map->base ? map->base() : nullptr) {
    for (const AfxMsgMapEntry* entry = map->entries; entry->message != 0; ++entry) {
      const UINT entryMessage = entry->message == kAfxRegisteredMessage ? *entry->registered : entry->message;
      // The code must match exactly and the id lie within the entry's range; the first match wins,
      // so a derived map hides its base's.
      if (entryMessage == message && entry->code == code && id >= entry->id && id <= entry->lastId) return entry;
    }
  }
  return nullptr;
}

const AfxMsgMap* CCmdTarget::GetThisMessageMap() {
  static const AfxMsgMapEntry entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AfxMsgMap map = {nullptr, &entries[0]};
  return &map;
}

const AfxMsgMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // A notification carries its message in the code's high word; an update is -1 as a whole.
  UINT message = WM_COMMAND;
  // Splitting -1 would give message 0xFFFF and code 0xFFFF, and no update entry would match.
  if (code != CN_UPDATE_COMMAND_UI) {
    if (HIWORD(code) != 0) message = HIWORD(code);
    code = LOWORD(code);
  }
  const AfxMsgMapEntry* entry = AfxFindMessageEntry(GetMessageMap(), message, code, id);
  if (!entry) return FALSE;
  if (handlerInfo) {
    handlerInfo->pTarget = this;
    return TRUE;
  }
  AfxCall call = {message, 0, 0, id, code, extra, 0};
  return entry->dispatch(this, call);
}
