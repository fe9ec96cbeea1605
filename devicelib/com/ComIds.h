#pragma once
// The interfaces, classes and library of the COM face, from the header widl makes of
// MvtdQm802.idl, and the ids the registration needs besides.
#include "ComBase.h"
#include "MvtdQm802.h"

namespace qm8_hid_library {

// {0B100C0D-210F-4E11-BEC4-149622609F38}
constexpr GUID kAppId = {0x0B100C0D, 0x210F, 0x4E11, {0xBE, 0xC4, 0x14, 0x96, 0x22, 0x60, 0x9F, 0x38}};
// The proxy/stub factory's class id: the IID of the first interface of its table.
constexpr GUID kProxyStubClsid = {0xEC69490C, 0x2506, 0x4D96, {0x8A, 0xA9, 0x1F, 0x8E, 0x3F, 0x06, 0x38, 0x7B}};

constexpr wchar_t kAppIdName[] = L"MvtdQm80";
constexpr WORD kTypeLibMajor = 1;
constexpr WORD kTypeLibMinor = 0;

#ifdef _WIN64
constexpr SYSKIND kTypeLibSysKind = SYS_WIN64;
#else
constexpr SYSKIND kTypeLibSysKind = SYS_WIN32;
#endif
static_assert(sizeof(void*) == (kTypeLibSysKind == SYS_WIN64 ? 8 : 4), "type library kind follows the pointer size");

}  // namespace qm8_hid_library
