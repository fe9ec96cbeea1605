/*
 * Keeps the hook in one atomic pointer; aliasText loads it once, so the hook tested is also the
 * hook called.
 */
#include "platform_windows/text/AliasText.h"

#include <atomic>

namespace platform_windows {

namespace {

std::atomic<AliasTextHook> gAliasHook{nullptr};

}  // namespace

void setAliasTextHook(AliasTextHook hook) { gAliasHook.store(hook); }

CString aliasText(const wchar_t* text) {
  if (!text) return CString();
  const AliasTextHook hook = gAliasHook.load();
  return hook ? hook(text) : CString(text);
}

}  // namespace platform_windows
