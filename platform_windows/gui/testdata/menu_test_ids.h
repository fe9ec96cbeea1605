// Ids of the owner-drawn menu tests' resources.
#pragma once

#define IDR_TRAY 1000
#define IDB_ICON_SQUARE 2001
#define IDB_ICON_DISC 2002

#define ID_SHOW_LAUNCHER 32780
#define ID_USE_HOTKEYS 32862
#define ID_SETTINGS 32773
#define ID_ANNOTATION 32774
#define ID_CROP 32775
#define ID_PRINT 32790
#define ID_EXIT 32791
