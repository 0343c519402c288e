#ifndef LPG_RESOURCE_IDS_H
#define LPG_RESOURCE_IDS_H

// Shared by the resource script and the code. IDOK (1) and IDCANCEL (2) come
// from the platform: the "Calculate" and "Exit" buttons.
#include <windows.h>

#define IDD_MAIN 101
#define IDI_FLAME 102

#define IDC_TEMPERATURE 1000
#define IDC_BUTANE 1001
#define IDC_DENSITY 1002
#define IDC_TEMPERATURE_SLIDER 1028
#define IDC_BUTANE_SLIDER 1029

#endif
