// The calculator's template shown by a procedure that does nothing: the
// dialog manager's own cost, for comparison with the real program.
#include <windows.h>

#include <commctrl.h>

#include "resource_ids.h"

static INT_PTR CALLBACK BareDlgProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    InitCommonControls();
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, BareDlgProc, 0);
    if (!dialog)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
