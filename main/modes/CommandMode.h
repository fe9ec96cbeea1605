// The library's command mode: a host started with "/cmd:default_ext" registers its
// program's file type (".pdf" for the reader, the note database for the board), and the
// reader's first-start question whether it shall open PDF files.
#pragma once

#include <windows.h>

#include <cstdint>

namespace main {

constexpr wchar_t kReaderProgId[] = L"QuilloraReader.Document";
constexpr wchar_t kDatabaseProgId[] = L"Quillora3.Database";
// The only parameters an elevated copy is started with.
constexpr wchar_t kDefaultExtCommand[] = L"/cmd:default_ext";

// What the association touches of Windows; tests give their own.
struct AssociationSystem {
  HKEY classesRoot;               // HKEY_CLASSES_ROOT
  bool (*windows8OrLater)();
  bool (*elevated)();             // isProcessElevated
  // Windows 8 on: shows the default-programs page; false when the association UI
  // object cannot be made.
  bool (*showDefaultProgramsPage)();
  // Starts program elevated ("runas") with parameters and waits for it to end.
  void (*runElevated)(const wchar_t* program, const wchar_t* parameters);
  int (*ask)(const wchar_t* text, const wchar_t* title);  // MessageBoxW's answer
  void (*associationChanged)();
};

const AssociationSystem& windowsAssociationSystem();

// 1 before Windows 6; else the token's elevation. A token whose elevation cannot be read
// counts as elevated: the registry write is tried (and refused without rights) rather
// than an elevated copy started, which would read the same token and start another.
bool isProcessElevated();

// The command mode for the host program of callerMode.
void runCommandMode(int32_t callerMode, const wchar_t* commandLine,
                    const AssociationSystem& system = windowsAssociationSystem());

// Points the extension at the program identifier, keeping the previous one under
// "<progid>\PrevDefault". Only a program identifier with an open command is taken.
void associateExtension(const wchar_t* extension, const wchar_t* progId,
                        const AssociationSystem& system = windowsAssociationSystem());

// The reader's question at its first start; asked once per user.
void promptDefaultPdfReader(const AssociationSystem& system = windowsAssociationSystem());

}  // namespace main
