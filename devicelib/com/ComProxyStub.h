#pragma once
// The entries of the proxy/stub code widl makes for the ten dual interfaces, merged into
// the library under the prefix "Prx" (ComProxyStubEntry.c).
#include "ComBase.h"

extern "C" {
BOOL WINAPI PrxDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
HRESULT STDAPICALLTYPE PrxDllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
HRESULT STDAPICALLTYPE PrxDllCanUnloadNow(void);
HRESULT STDAPICALLTYPE PrxDllRegisterServer(void);
HRESULT STDAPICALLTYPE PrxDllUnregisterServer(void);
}
