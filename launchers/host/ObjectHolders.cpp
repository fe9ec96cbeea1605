/*
 * Finds the processes that hold a handle to the same kernel object as a handle of this process.
 * objectHolders() copies the system's handle table through ntdll, finds the caller's own entry in
 * it and compares the other entries of that type with it. Where the table gives no object
 * addresses, sameObject() duplicates the foreign handle and compares names instead. The answer
 * describes the moment of the copy, and it is empty when the table can't be read or lacks the
 * caller's handle.
 */
#include "launchers/host/ObjectHolders.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/Log.h"
#include "platform_windows/base/ScopedHandle.h"

namespace host {

namespace {

// SystemExtendedHandleInformation: process ids and handle values at full width.
constexpr ULONG kExtendedHandleInformation = 64;
constexpr ULONG kObjectNameInformation = 1;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);

// The system fills this layout, so the unused fields must stay to keep the others at their
// offsets.
struct HandleEntry {
  void* object;  // the kernel's address of the object; null where the system keeps it to itself (Wine)
  ULONG_PTR process;
  ULONG_PTR handle;
  ULONG access;
  USHORT backTrace;
  USHORT type;
  ULONG attributes;
  ULONG reserved;
};

struct HandleTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry entries[1];
};

using QuerySystem = NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*);
using QueryObject = NTSTATUS(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);

// Null when ntdll has no such export, which callers test. Function must match the export's real
// signature, as the casts check nothing.
template <typename Function>
Function ntdll(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The system puts the text behind the UNICODE_STRING in the same buffer. Length counts bytes, so
// 20 means 10 characters. An unnamed object and a failed query both give an empty string.
std::wstring objectName(HANDLE handle) {
  static const QueryObject query = ntdll<QueryObject>("NtQueryObject");
  alignas(UNICODE_STRING) uint8_t buffer[2048];
  ULONG length = 0;
  if (!query || query(handle, kObjectNameInformation, buffer, sizeof buffer, &length) != 0) return std::wstring();
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
  return name->Buffer ? std::wstring(name->Buffer, name->Length / sizeof(wchar_t)) : std::wstring();
}

std::wstring imageOf(DWORD process) {
  const platform_windows::ScopedHandle opened(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
  wchar_t path[MAX_PATH * 2] = L"";
  DWORD size = MAX_PATH * 2;
  if (!opened || !QueryFullProcessImageNameW(opened.get(), 0, path, &size)) return std::wstring();
  return std::wstring(path, size);
}

// Whether the other process's handle is the object: the same kernel address where the
// system gives it, else the same type and the same name.
bool sameObject(const HandleEntry& entry, const HandleEntry& own, const std::wstring& ownName, HANDLE process) {
  if (entry.type != own.type) return false;
  if (entry.object || own.object) return entry.object == own.object;
  // Without an address or a name, two objects of one type can't be told apart, so they count as
  // different.
  if (!process || ownName.empty()) return false;
  HANDLE copy = nullptr;
  // A handle value means something only in its own process, so the name is asked of a duplicate in
  // this one.
  if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(entry.handle), GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return false;
  }
  const platform_windows::ScopedHandle held(copy);
  return objectName(copy) == ownName;
}

}  // namespace

std::vector<ObjectHolder> objectHolders(HANDLE handle, DWORD except) {
  std::vector<ObjectHolder> holders;
  static const QuerySystem query = ntdll<QuerySystem>("NtQuerySystemInformation");
  if (!query) return holders;
  std::vector<uint8_t> buffer(1 << 16);
  NTSTATUS status;
  ULONG length = 0;
  // The table can grow between two calls, so the size is raised until it fits or the buffer
  // reaches 256 MiB. From 65536 bytes, a reported length of 300000 gives 304096, as that exceeds
  // the doubled 131072.
  while ((status = query(kExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length)) ==
             kInfoLengthMismatch &&
         buffer.size() < (size_t{1} << 28)) {
    buffer.resize(std::max<size_t>(buffer.size() * 2, length + 4096));
  }
  if (status != 0) {
    quillora::logError(QX_HERE, "Host", "handle table not read: %lx", static_cast<unsigned long>(status));
    return holders;
  }
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  const size_t count = std::min<size_t>(table->count, (buffer.size() - offsetof(HandleTable, entries)) / sizeof(HandleEntry));
  const DWORD self = GetCurrentProcessId();
  // Points into buffer, which must not be resized from here on.
  const HandleEntry* own = nullptr;
  for (size_t i = 0; i < count && !own; ++i) {
    const HandleEntry& entry = table->entries[i];
    if (entry.process == self && reinterpret_cast<HANDLE>(entry.handle) == handle) own = &entry;
  }
  if (!own) return holders;
  const std::wstring ownName = own->object ? std::wstring() : objectName(handle);
  DWORD openedId = 0;
  platform_windows::ScopedHandle opened;
  for (size_t i = 0; i < count; ++i) {
    const HandleEntry& entry = table->entries[i];
    const auto process = static_cast<DWORD>(entry.process);
    // Only the caller's own entry is skipped, so a second handle to the object in this process
    // still lists it.
    if (process == except || &entry == own || entry.type != own->type) continue;
    if (std::any_of(holders.begin(), holders.end(), [&](const ObjectHolder& h) { return h.process == process; })) continue;
    // Successive entries of one process share one opening. A failed one is remembered too, and its
    // entries can then match only by address.
    if (process != self && process != openedId) {
      opened = platform_windows::ScopedHandle(OpenProcess(PROCESS_DUP_HANDLE, FALSE, process));
      openedId = process;
    }
    HANDLE from = process == self ? GetCurrentProcess() : opened.get();
    if (sameObject(entry, *own, ownName, from)) holders.push_back({process, imageOf(process)});
  }
  return holders;
}

}  // namespace host
