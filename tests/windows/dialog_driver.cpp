#include "dialog_driver.h"

#include <commctrl.h>

#include "main_dialog.h"
#include "resource_ids.h"

const wchar_t TOO_HOT[] = L"Слишком жарко!";
const wchar_t TOO_COLD[] = L"Слишком холодно!";
const wchar_t BAD_BUTANE[] = L"Неправильное содержание пропана!";

HWND Dialog;
std::vector<Warning> Warnings;

static HHOOK Hook;

// The message box's icon control: 20 on Windows, 0x440 in Wine.
static bool HasExclamationIcon(HWND box) {
    HICON expected = LoadIconA(nullptr, IDI_EXCLAMATION);
    const int iconIds[] = {20, 0x440};
    for (int id : iconIds) {
        HWND icon = GetDlgItem(box, id);
        if (icon && reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)) == expected)
            return true;
    }
    return false;
}

static bool IsMessageBox(HWND window) {
    return window != Dialog && GetDlgItem(window, 0xFFFF) != nullptr;
}

static BOOL CALLBACK CountMessageBox(HWND window, LPARAM lParam) {
    if (IsWindowVisible(window) && IsMessageBox(window))
        ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

// Records each message box as it comes up and presses its OK button.
static LRESULT CALLBACK WarningHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        if (IsMessageBox(box)) {
            wchar_t text[256], title[256];
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            GetWindowTextW(box, title, 256);
            int open = 0;
            EnumThreadWindows(GetCurrentThreadId(), CountMessageBox, reinterpret_cast<LPARAM>(&open));
            Warnings.push_back({text, title, HasExclamationIcon(box), open});
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(Hook, code, wParam, lParam);
}

void OpenDialog() {
    InitCommonControls();
    Instance = GetModuleHandleA(nullptr);
    Warnings.clear();
    if (!Hook)
        Hook = SetWindowsHookExA(WH_CBT, WarningHook, nullptr, GetCurrentThreadId());
    Dialog = CreateDialogParamA(Instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDlgProc, 0);
}

void CloseDialog() {
    if (IsWindow(Dialog))
        DestroyWindow(Dialog);
    UnhookWindowsHookEx(Hook);
    Hook = nullptr;
    WPARAM code;
    TakeQuitMessage(&code);
}

HWND Control(int id) {
    return GetDlgItem(Dialog, id);
}

std::wstring Text(int id) {
    wchar_t text[256];
    GetDlgItemTextW(Dialog, id, text, 256);
    return text;
}

int Pos(int sliderId) {
    return static_cast<int>(SendMessageA(Control(sliderId), TBM_GETPOS, 0, 0));
}

void SetText(int id, const char* text) {
    SetDlgItemTextA(Dialog, id, text);
}

// One typed character, at the end of the box's text.
void TypeChar(int id, char ch) {
    HWND box = Control(id);
    int end = GetWindowTextLengthA(box);
    SendMessageA(box, EM_SETSEL, end, end);
    SendMessageA(box, WM_CHAR, static_cast<unsigned char>(ch), 0);
}

void Type(int id, const char* text) {
    for (const char* p = text; *p; p++)
        TypeChar(id, *p);
}

// What a paste does to the box: the selection (here all) replaced at once.
void Paste(int id, const char* text) {
    SendMessageA(Control(id), EM_SETSEL, 0, -1);
    SendMessageA(Control(id), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// Focus moved the way the dialog manager moves it, which also makes a focused
// push button the default one.
void Focus(int id) {
    SendMessageA(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(id)), TRUE);
}

void Calculate() {
    SendMessageA(Control(IDOK), BM_CLICK, 0, 0);
}

// A key as the message loop would see it, through the dialog manager.
void PressKey(UINT key) {
    MSG msg = {};
    msg.hwnd = GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    IsDialogMessageA(Dialog, &msg);
    msg.message = WM_KEYUP;
    IsDialogMessageA(Dialog, &msg);
}

// WM_DESTROY posts the quit message; it must not leak into the next test.
bool TakeQuitMessage(WPARAM* exitCode) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *exitCode = msg.wParam;
            return true;
        }
        DispatchMessageA(&msg);
    }
    return false;
}
