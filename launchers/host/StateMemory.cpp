/*
 * Makes or opens a named shared mapping and takes it in only after its owner has been checked.
 * createOrOpen and open both end in map, which sets the members last, so a failed attempt leaves
 * the object as it was. The accessors add an offset to the view's base without checking either, so
 * they need an earlier kCreated or kExisting.
 */
#include "launchers/host/StateMemory.h"

#include <aclapi.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/Log.h"

namespace host {

namespace {

// The token's user, as a TOKEN_USER; empty when it cannot be read.
std::vector<uint8_t> tokenUser() {
  std::vector<uint8_t> info;
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return info;
  const platform_windows::ScopedHandle token(opened);
  DWORD size = 0;
  // This call is meant to fail and only reports the size needed: the SID lies in the same buffer,
  // behind the TOKEN_USER, so its length varies.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  info.resize(size);
  if (!size || !GetTokenInformation(token.get(), TokenUser, info.data(), size, &size)) info.clear();
  return info;
}

// The result points into the vector's bytes, so the vector must outlive every use of the SID.
PSID userSid(std::vector<uint8_t>& user) {
  return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

}  // namespace

StateMemory::Opened StateMemory::createOrOpen(const wchar_t* name) {
  // Owned by the user by name (the token's default owner may be a group), with the
  // token's default DACL, as no DACL is given.
  std::vector<uint8_t> user = tokenUser();
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  // The descriptor keeps only the pointer to the SID, so user has to live until CreateFileMappingW
  // has returned.
  SetSecurityDescriptorOwner(&descriptor, userSid(user), FALSE);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  platform_windows::ScopedHandle mapping(CreateFileMappingW(
      INVALID_HANDLE_VALUE, user.empty() ? nullptr : &attributes, PAGE_READWRITE, 0, state::kSize, name));
  if (!mapping) {
    quillora::logError(QX_HERE, "Host", "state memory not made: %lu", GetLastError());
    return Opened::kFailed;
  }
  // CreateFileMappingW also returns a valid handle when the name is taken; only the last error
  // tells the two apart, so it is read before another call can change it.
  const bool existing = GetLastError() == ERROR_ALREADY_EXISTS;
  return map(std::move(mapping), existing);
}

StateMemory::Opened StateMemory::open(const wchar_t* name) {
  platform_windows::ScopedHandle mapping(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name));
  return mapping ? map(std::move(mapping), true) : Opened::kFailed;
}

StateMemory::Opened StateMemory::map(platform_windows::ScopedHandle mapping, bool existing) {
  if (existing && !ownedByCurrentUser(mapping.get())) {
    quillora::logError(QX_HERE, "Host", "state memory refused: its owner is not the current user");
    return Opened::kForeign;
  }
  platform_windows::ScopedMapView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
  MEMORY_BASIC_INFORMATION info{};
  // A mapping made elsewhere may be smaller than the layout. Regions count in whole pages: with
  // 4096-byte pages, 4976 bytes show as 8192 and pass, while a one-page memory shows 4096 and is
  // refused.
  if (!view || VirtualQuery(view.get(), &info, sizeof info) == 0 || info.RegionSize < state::kSize) {
    quillora::logError(QX_HERE, "Host", "state memory not mapped whole: %lu", GetLastError());
    return Opened::kFailed;
  }
  mapping_ = std::move(mapping);
  view_ = std::move(view);
  return existing ? Opened::kExisting : Opened::kCreated;
}

// Volatile forces a real load each time, since another process may have changed the value; it
// gives no order or lock across several fields.
uint32_t StateMemory::read32(uint32_t offset) const {
  return reinterpret_cast<volatile const uint32_t*>(data() + offset)[0];
}

void StateMemory::write32(uint32_t offset, uint32_t value) {
  reinterpret_cast<volatile uint32_t*>(data() + offset)[0] = value;
}

// Window handles are 32-bit values in the memory, on both targets.
HWND StateMemory::window(uint32_t offset) const {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(read32(offset)));
}

void StateMemory::setWindow(uint32_t offset, HWND window) {
  write32(offset, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
}

void StateMemory::writeText(uint32_t offset, uint32_t units, const wchar_t* text) {
  // units counts the terminator and must be at least 1: with 4, "abcdef" is stored as "abc" and a
  // zero. A null text stores an empty one.
  const size_t length = text ? wcsnlen(text, units - 1) : 0;
  auto* target = reinterpret_cast<wchar_t*>(data() + offset);
  if (length) std::memcpy(target, text, length * sizeof(wchar_t));
  target[length] = 0;
}

HWND runningBoardWindow() {
  StateMemory memory;
  if (memory.open() != StateMemory::Opened::kExisting) return nullptr;
  // The stored value can outlast its window, hence the IsWindow check.
  HWND board = memory.window(state::kMainWindow);
  return board && IsWindow(board) ? board : nullptr;
}

bool ownedByCurrentUser(HANDLE object) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  std::vector<uint8_t> user = tokenUser();
  // No owner at all: a memory made without security, which nothing vouches for.
  const bool same = owner && !user.empty() && EqualSid(owner, userSid(user));
  // owner points into this descriptor, so it is freed only after the comparison.
  LocalFree(descriptor);
  return same;
}

}  // namespace host
