// The note properties pages' templates and controls, shared by the resource script and
// the code.
#pragma once

#define IDD_NOTE_GENERAL 1102
#define IDD_NOTE_BACKGROUND 1126

#define IDC_NOTE_TABS 2000
#define IDC_NOTE_RENDERING 2077
#define IDC_NOTE_COLOR_LABEL 2083
#define IDC_NOTE_COLOR 2084
#define IDC_NOTE_APPLY 2176
#define IDC_NOTE_GRID 2177
#define IDC_NOTE_GO_FOLDER 2179
