// Resource ids of the framed-window tests.
#pragma once

#define IDD_FRAMED 201
#define IDD_FRAMED_OLD 202
#define IDD_MISSING 299

#define IDC_LABEL 1001
#define IDC_NAME 1002

#define IDD_LINKS 203
#define IDC_LINK 1010
#define IDC_DEFLINK 1011
#define IDC_CHECKBOX 1012
