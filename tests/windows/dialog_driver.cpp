#include "dialog_driver.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>

#include "main_dialog.h"
#include "program_window.h"
#include "resource_ids.h"

const wchar_t TOO_HOT[] = L"Слишком жарко!";
const wchar_t TOO_COLD[] = L"Слишком холодно!";
const wchar_t BAD_BUTANE[] = L"Неправильное содержание пропана!";

HWND Dialog;
std::vector<Warning> Warnings;

static HHOOK Hook;

// An icon's pixels as drawn at the system's icon size on white.
static std::vector<COLORREF> IconPixels(HICON icon) {
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, cx, cy};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The message box's icon control: 20 on Windows, 0x440 in Wine. The icon is
// the system's exclamation icon: the same shared handle, or at least the same
// picture where a Windows version loads a copy of its own.
static bool HasExclamationIcon(HWND box) {
    HICON expected = LoadIconW(nullptr, MAKEINTRESOURCEW(32515));  // IDI_EXCLAMATION
    const int iconIds[] = {20, 0x440};
    for (int id : iconIds) {
        HWND control = GetDlgItem(box, id);
        HICON icon = control ? reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)) : nullptr;
        if (icon && (icon == expected || IconPixels(icon) == IconPixels(expected)))
            return true;
    }
    return false;
}

// Every dialog box of the dialog manager has this class, message boxes too.
static bool IsDialogClass(HWND window) {
    wchar_t className[16] = L"";
    GetClassNameW(window, className, 16);
    return lstrcmpW(className, L"#32770") == 0;
}

// The calculator's own window, also while it is being made and not yet known
// as Dialog.
static bool IsCalculator(HWND window) {
    return window == Dialog || (!GetWindow(window, GW_OWNER) && GetDlgItem(window, IDC_BUTANE));
}

// A message box of the calculator: the dialog manager's class, owned by it,
// also by the calculator still being made, not yet known as Dialog, whose
// start may warn.
static bool IsMessageBox(HWND window) {
    HWND owner = GetWindow(window, GW_OWNER);
    return IsDialogClass(window) && !IsCalculator(window) && owner &&
           (owner == Dialog || (!IsWindow(Dialog) && IsCalculator(owner)));
}

// Every box of this thread counts, on screen or not yet: a new box becomes
// visible only after it has been activated.
static BOOL CALLBACK CountBox(HWND window, LPARAM lParam) {
    if (IsDialogClass(window) && !IsCalculator(window))
        ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

// A box may keep buttons it does not use, hidden: only the visible ones count.
static bool IsVisibleButton(HWND window) {
    wchar_t className[16] = L"";
    GetClassNameW(window, className, 16);
    return window && lstrcmpiW(className, L"Button") == 0 && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE);
}

static int CountButtons(HWND box) {
    int count = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        count += IsVisibleButton(child);
    return count;
}

const UINT UNEXPECTED_BOX_TIMER = 0x1F00;
DWORD BoxDeadline = 5000;

// A box that is still open at its deadline: one nobody expected, or one
// that did not close on its OK button. It is ended, so that no box waits
// for a person who is not there, and the running test fails.
static void CALLBACK EndUnexpectedBox(HWND box, UINT, UINT_PTR timer, DWORD) {
    KillTimer(box, timer);
    wchar_t text[256] = L"", title[256] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    GetWindowTextW(box, title, 256);
    ADD_FAILURE() << "a box nobody expected, or one that did not close on its OK button (title \"" << Utf8(title)
                  << "\", text \"" << Utf8(text) << "\"), was still open after " << BoxDeadline << " ms and was ended";
    if (!EndDialog(box, IDCANCEL))
        DestroyWindow(box);
}

// The boxes whose deadline runs, each until it is destroyed.
static std::vector<HWND> TimedBoxes;

// Each box gets its deadline as soon as it is made when it has an owner (the
// calculator has none), else once it is first activated; its timer goes with
// it. A deadline starts once: SetTimer again with the same id would start it
// afresh, and a box activated again and again would never be ended.
static void StartDeadline(HWND box) {
    if (std::find(TimedBoxes.begin(), TimedBoxes.end(), box) != TimedBoxes.end())
        return;
    TimedBoxes.push_back(box);
    SetTimer(box, UNEXPECTED_BOX_TIMER, BoxDeadline, EndUnexpectedBox);
}

// Records each message box of the calculator as it comes up, with what the
// boxes of the dialog hold at that moment, and presses its OK button as the
// button itself reports a click, which needs no active window.
static LRESULT CALLBACK WarningHook(int code, WPARAM wParam, LPARAM lParam) {
    HWND box = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if (!(create->style & WS_CHILD) && create->hwndParent && IsDialogClass(box))
            StartDeadline(box);
    } else if (code == HCBT_ACTIVATE && IsDialogClass(box) && !IsCalculator(box)) {
        StartDeadline(box);
        if (IsMessageBox(box)) {
            // A warning while the calculator is made comes before
            // CreateDialogParam returns it: it is the dialog under test.
            Dialog = GetWindow(box, GW_OWNER);
            wchar_t text[256] = L"", title[256] = L"";
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            GetWindowTextW(box, title, 256);
            int open = 0;
            EnumThreadWindows(GetCurrentThreadId(), CountBox, reinterpret_cast<LPARAM>(&open));
            Warnings.push_back({text, title, HasExclamationIcon(box), CountButtons(box), open, Text(IDC_TEMPERATURE),
                                Text(IDC_BUTANE), Text(IDC_DENSITY)});
            HWND ok = GetDlgItem(box, IDOK);
            if (IsVisibleButton(ok))
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
        }
    } else if (code == HCBT_DESTROYWND) {
        // A later window may get the same handle.
        TimedBoxes.erase(std::remove(TimedBoxes.begin(), TimedBoxes.end(), box), TimedBoxes.end());
    }
    return CallNextHookEx(Hook, code, wParam, lParam);
}

void OpenDialog() {
    InitCommonControls();
    Instance = GetModuleHandleW(nullptr);
    Warnings.clear();
    if (!Hook)
        Hook = SetWindowsHookExW(WH_CBT, WarningHook, nullptr, GetCurrentThreadId());
    Dialog = CreateDialogParamW(Instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
}

void CloseDialog() {
    if (IsWindow(Dialog))
        DestroyWindow(Dialog);
    UnhookWindowsHookEx(Hook);
    Hook = nullptr;
    TimedBoxes.clear();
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
    return static_cast<int>(SendMessageW(Control(sliderId), TBM_GETPOS, 0, 0));
}

void SetText(int id, const wchar_t* text) {
    SetDlgItemTextW(Dialog, id, text);
}

// One typed character, at the end of the box's text.
void TypeChar(int id, wchar_t ch) {
    HWND box = Control(id);
    int end = GetWindowTextLengthW(box);
    SendMessageW(box, EM_SETSEL, end, end);
    SendMessageW(box, WM_CHAR, ch, 0);
}

void Type(int id, const wchar_t* text) {
    for (const wchar_t* p = text; *p; p++)
        TypeChar(id, *p);
}

// Typed where the caret and the selection are, as a user goes on typing.
void TypeAtCaret(int id, const wchar_t* text) {
    for (const wchar_t* p = text; *p; p++)
        SendMessageW(Control(id), WM_CHAR, *p, 0);
}

// What a paste does to the box: the selection (here all) replaced at once.
void Paste(int id, const wchar_t* text) {
    SendMessageW(Control(id), EM_SETSEL, 0, -1);
    SendMessageW(Control(id), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// Focus moved the way the dialog manager moves it, which also makes a focused
// push button the default one.
void Focus(int id) {
    SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(id)), TRUE);
}

void Calculate() {
    SendMessageW(Control(IDOK), BM_CLICK, 0, 0);
}

// A key as the message loop would see it, through the dialog manager.
void PressKey(UINT key) {
    MSG msg = {};
    msg.hwnd = GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    IsDialogMessageW(Dialog, &msg);
    msg.message = WM_KEYUP;
    IsDialogMessageW(Dialog, &msg);
}

// WM_DESTROY posts the quit message; it must not leak into the next test.
bool TakeQuitMessage(WPARAM* exitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *exitCode = msg.wParam;
            return true;
        }
        DispatchMessageW(&msg);
    }
    return false;
}

// The month from the system's own clock, not from the program's reading of it.
int LocalMonth() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wMonth;
}
