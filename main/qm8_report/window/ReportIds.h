// The sensor report's dialog template and its controls.
#pragma once

#define IDD_QM8_REPORT 1121
#define IDC_QM8_REPORT_TITLE 2143
#define IDC_QM8_REPORT_LOG 2142
#define IDC_QM8_REPORT_BUTTON 2141
