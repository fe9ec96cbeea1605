/*
 * Keeps the addresses as numbered profile values without a stored count, so the first empty
 * position ends the list and a gap would hide what follows it.
 */
#include "cast/model/TypedServers.h"

namespace quillora::cast {

namespace {

const CString kSection(L"Cast");

CString valueName(int position) {
  CString name;
  name.Format(L"ClntUserSvr%d", position);
  return name;
}

CString at(CProfile& profile, int position) { return profile.GetProfileString(kSection, valueName(position)); }

}  // namespace

int countTypedServers(CProfile& profile) {
  int n = 0;
  while (!at(profile, n + 1).IsEmpty()) ++n;
  return n;
}

CString getTypedServer(CProfile& profile, int index) { return index < 0 ? CString() : at(profile, index + 1); }

void removeTypedServer(CProfile& profile, int index) {
  if (index < 0) return;
  int last = index + 1;
  if (at(profile, last).IsEmpty()) return;
  // Removing index 1 from A, B, C copies C to position 2, then clears position 3, which would
  // otherwise repeat C.
  for (int k = index + 2; !at(profile, k).IsEmpty(); ++k) {
    profile.WriteProfileString(kSection, valueName(k - 1), at(profile, k));
    last = k;
  }
  profile.WriteProfileString(kSection, valueName(last), nullptr);
}

void rememberTypedServer(const CString& text, CProfile& profile) {
  if (text.IsEmpty()) return;
  int i = kMaxTypedServers;
  for (int p = 1; p < kMaxTypedServers; ++p) {
    const CString value = at(profile, p);
    if (value.IsEmpty() || value == text) {
      i = p;
      break;
    }
  }
  // Copying runs from the far end so no value is overwritten before it moves: remembering C in A,
  // B, C gives C, A, B.
  for (int j = i; j >= 2; --j) profile.WriteProfileString(kSection, valueName(j), at(profile, j - 1));
  profile.WriteProfileString(kSection, valueName(1), text);
}

}  // namespace quillora::cast
