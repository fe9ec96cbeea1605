// Resource and control ids of the window layer's tests (shared by wnd_test.rc and the tests).
#pragma once

#define IDD_SETTINGS 101
#define IDD_PLAIN 102
#define IDD_SHEET 103
#define IDD_CHILD 104
#define IDR_MENU 110
#define IDB_QUADRANTS 120
#define IDB_HATCH 121

#define IDC_CHECK 1001
#define IDC_RADIO1 1002
#define IDC_RADIO2 1003
#define IDC_RADIO3 1004
#define IDC_NAME 1005
#define IDC_COPIES 1006
#define IDC_PUSH 1010
#define IDC_OWNERDRAW 1011
#define IDC_GROUP 1012
#define IDC_LABEL 1013
#define IDC_MULTILINE 1014
#define IDC_COMBO 1015
#define IDC_TAB 1016
#define IDC_SLIDER 1017

#define ID_FILE_OPEN 40001
#define ID_FILE_SAVE 40002
#define ID_FILE_EXIT 40003
#define ID_VIEW_TOOLBAR 40010
#define ID_VIEW_GRID 40011
#define ID_VIEW_RULER 40012

// The frame tests' resources: IDR_FRAME has a title string with further parts and an
// accelerator table; IDR_FRAME_BARE has nothing.
#define IDR_FRAME 130
#define IDR_FRAME_BARE 131
#define ID_EDIT_COPY 40020
#define ID_NEXT_PANE 40021
#define ID_PREV_PANE 40022
#define ID_FRAME_ONLY 40023
#define ID_VIEW_ONLY 40024
#define ID_BOTH 40025
#define ID_APP_ONLY 40026
#define ID_NOBODY 40027
