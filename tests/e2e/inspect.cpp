// Reads what the running calculator shows, from outside its process, for the
// end-to-end tests and the screenshot. Prints UTF-8.
//
//   inspect state            the boxes, the sliders, the focus and any warning box
//   inspect where ID         screen centre of the control with that id
//   inspect where thumb ID   screen centre of a slider's thumb
//   inspect where close      screen centre of the close box
//   inspect rect             the window's rectangle: left top width height
//   inspect close            posts WM_CLOSE to the window
//   inspect gone             waits until the window is gone
//
// Every command but "gone" first waits up to 20 s for the window; exit code 1
// when it does not come.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resource_ids.h"

static const wchar_t CAPTION[] = L"Расчёт плотности смеси ПРОПАН-БУТАН";

static HWND FindCalculator() {
    return FindWindowW(L"#32770", CAPTION);
}

static HWND WaitForCalculator() {
    for (int i = 0; i < 400; i++) {
        HWND window = FindCalculator();
        if (window && IsWindowVisible(window))
            return window;
        Sleep(50);
    }
    return nullptr;
}

static void PrintUtf8(const char* key, const wchar_t* text) {
    char utf8[1024];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s=%s\n", key, utf8);
}

static void PrintText(const char* key, HWND control) {
    wchar_t text[512] = L"";
    SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    PrintUtf8(key, text);
}

struct WarningSearch {
    DWORD thread;
    int count;
    HWND first;
};

// A warning is a message box of the calculator's thread: a dialog with the
// message text control 0xFFFF.
static BOOL CALLBACK CountWarning(HWND window, LPARAM lParam) {
    WarningSearch* search = reinterpret_cast<WarningSearch*>(lParam);
    wchar_t className[16];
    if (GetWindowThreadProcessId(window, nullptr) == search->thread && IsWindowVisible(window) &&
        GetClassNameW(window, className, 16) && wcscmp(className, L"#32770") == 0 && GetDlgItem(window, 0xFFFF)) {
        if (!search->count++)
            search->first = window;
    }
    return TRUE;
}

static int State(HWND window) {
    PrintText("temperature", GetDlgItem(window, IDC_TEMPERATURE));
    PrintText("butane", GetDlgItem(window, IDC_BUTANE));
    PrintText("density", GetDlgItem(window, IDC_DENSITY));
    std::printf("temperature_slider=%d\n",
                static_cast<int>(SendMessageW(GetDlgItem(window, IDC_TEMPERATURE_SLIDER), TBM_GETPOS, 0, 0)));
    std::printf("butane_slider=%d\n",
                static_cast<int>(SendMessageW(GetDlgItem(window, IDC_BUTANE_SLIDER), TBM_GETPOS, 0, 0)));

    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(thread, &gui);
    std::printf("focus=%d\n", gui.hwndFocus && GetParent(gui.hwndFocus) == window ? GetDlgCtrlID(gui.hwndFocus) : 0);

    WarningSearch search = {thread, 0, nullptr};
    EnumWindows(CountWarning, reinterpret_cast<LPARAM>(&search));
    std::printf("warnings=%d\n", search.count);
    if (search.first) {
        PrintText("warning", GetDlgItem(search.first, 0xFFFF));
        PrintText("warning_title", search.first);
    } else {
        std::printf("warning=\nwarning_title=\n");
    }
    return 0;
}

static int PrintCentre(RECT rect) {
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
}

// TBM_GETTHUMBRECT writes into the caller's memory, so the rectangle must live
// in the calculator's own process.
static bool ThumbRect(HWND slider, RECT* rect) {
    DWORD processId = 0;
    GetWindowThreadProcessId(slider, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return false;
    void* remote = VirtualAllocEx(process, nullptr, sizeof *rect, MEM_COMMIT, PAGE_READWRITE);
    if (remote)
        SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(remote));
    bool ok = remote && ReadProcessMemory(process, remote, rect, sizeof *rect, nullptr);
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

static int Where(HWND window, int argc, char** argv) {
    if (argc < 3)
        return 2;
    RECT rect;
    if (std::strcmp(argv[2], "close") == 0) {
        // The close box sits at the right end of the caption, a caption's
        // height square.
        GetWindowRect(window, &rect);
        int frame = GetSystemMetrics(SM_CXFIXEDFRAME);
        int caption = GetSystemMetrics(SM_CYCAPTION);
        std::printf("%ld %ld\n", rect.right - frame - caption / 2, rect.top + frame + caption / 2);
        return 0;
    }
    if (std::strcmp(argv[2], "thumb") == 0 && argc > 3) {
        HWND slider = GetDlgItem(window, std::atoi(argv[3]));
        if (!ThumbRect(slider, &rect))
            return 1;
        MapWindowPoints(slider, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return PrintCentre(rect);
    }
    HWND control = GetDlgItem(window, std::atoi(argv[2]));
    if (!control)
        return 1;
    GetWindowRect(control, &rect);
    return PrintCentre(rect);
}

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "state";
    if (std::strcmp(command, "gone") == 0) {
        for (int i = 0; i < 200; i++) {
            if (!FindCalculator())
                return 0;
            Sleep(50);
        }
        return 1;
    }
    HWND window = WaitForCalculator();
    if (!window) {
        std::fprintf(stderr, "inspect: no calculator window\n");
        return 1;
    }
    if (std::strcmp(command, "state") == 0)
        return State(window);
    if (std::strcmp(command, "where") == 0)
        return Where(window, argc, argv);
    if (std::strcmp(command, "rect") == 0) {
        RECT rect;
        GetWindowRect(window, &rect);
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        return 0;
    }
    if (std::strcmp(command, "close") == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return 2;
}
