/*
 * Binds the engine DLL and hands out its function table. A load goes from the executable's folder
 * to the DLL's path, the export lookup and the version check, and the module and table are stored
 * only when all of these succeed. Both are set and cleared together, so a non-null module means a
 * bound engine.
 */
#include "reader/engine/PdfLibrary.h"

#include <windows.h>

#include <string>

#include "reader/engine/PdfLibraryLoad.h"

namespace quillora::pdf {

namespace {

HMODULE gModule = nullptr;          // owned: freed by unloadPdfLibrary
const PdfEngine* gEngine = nullptr;  // inside gModule

}  // namespace

bool loadPdfLibraryFrom(const wchar_t* folder) {
  if (gModule) return true;
  std::wstring path = std::wstring(folder) + L"QuilloraPdf.dll";
  // The DLL's own folder first for anything it loads, never the current folder.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return false;
  using TableFunction = const PdfEngine* (*)();
  auto table = reinterpret_cast<TableFunction>(reinterpret_cast<void*>(GetProcAddress(module, "QuilloraPdfEngine")));
  const PdfEngine* engine = table ? table() : nullptr;
  // A refused module is freed before anything is stored, so a later call can still try another
  // folder.
  if (!engine || engine->version != PDF_ENGINE_INTERFACE_VERSION) {
    FreeLibrary(module);
    return false;
  }
  gModule = module;
  gEngine = engine;
  return true;
}

bool loadPdfLibrary() {
  if (gModule) return true;
  wchar_t exe[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring folder(exe, length);
  // Keeps the separator: "C:\app\reader.exe" becomes "C:\app\".
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return loadPdfLibraryFrom(folder.c_str());
}

void unloadPdfLibrary() {
  gEngine = nullptr;
  if (gModule) FreeLibrary(gModule);
  gModule = nullptr;
}

const PdfEngine* pdfEngine() { return gEngine; }

}  // namespace quillora::pdf
