#pragma once
// The nine creatable classes of the library, in the order they are registered.
#include "ComBase.h"

namespace qm8_hid_library {

using ComCreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** object);

struct ComClassEntry {
  const CLSID* clsid;
  const wchar_t* progId;       // without its version, ".1"
  const wchar_t* description;  // the class keys' and ProgIDs' default value
  bool writesAppId;            // the class key carries the module's AppID
  bool control;                // the ActiveX control's keys besides
  ComCreateFunction create;    // null: the class cannot make objects in this build
};

constexpr int kComClassCount = 9;
extern const ComClassEntry kComClasses[kComClassCount];

const ComClassEntry* FindComClass(REFCLSID clsid);

// The control's misc status: recompose on resize, can't link inside, inside-out,
// activate when visible, invisible at run time, set client site first.
constexpr DWORD kControlMiscStatus = 0x20591;

}  // namespace qm8_hid_library
