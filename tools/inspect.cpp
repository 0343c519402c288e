// Starts the calculator and reads what it shows, from outside its process,
// for the end-to-end tests and the screenshot. Prints UTF-8.
//
//   inspect run PROGRAM          starts it, prints its process id, waits for
//                                it to end and exits with its exit code
//   inspect PID state            the caption and the words of the window, the
//                                boxes, the sliders, the focus, whether the
//                                window is the active one, any warning box
//   inspect PID where ID         screen centre of the control with that id
//   inspect PID where thumb ID   screen centre of a slider's thumb
//   inspect PID where close      screen centre of the close box
//   inspect PID rect             the window's rectangle: left top width height
//   inspect PID close            posts WM_CLOSE to the window
//   inspect desktop              brings up Wine's desktop and returns
//   inspect fonts                whether the fonts the window needs are
//                                installed: exit code 1 when one is missing
//
// PID is the process that "run" printed: only its window is read, so that no
// other calculator on the screen can be taken for it. Every command first waits
// up to 20 s for the window; exit code 1 when it does not come.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resource_ids.h"

#include "program_window.h"

static void PrintUtf8(const char* key, const wchar_t* text) {
    std::printf("%s=%s\n", key, Utf8(text).c_str());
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

// Window classes' names are compared without regard to case.
static bool IsClass(HWND window, const wchar_t* name) {
    wchar_t className[16] = L"";
    GetClassNameW(window, className, 16);
    return lstrcmpiW(className, name) == 0;
}

// A warning is a message box of the calculator's thread: a dialog with the
// message text control 0xFFFF.
static BOOL CALLBACK CountWarning(HWND window, LPARAM lParam) {
    WarningSearch* search = reinterpret_cast<WarningSearch*>(lParam);
    if (GetWindowThreadProcessId(window, nullptr) == search->thread && IsWindowVisible(window) &&
        IsClass(window, L"#32770") && GetDlgItem(window, 0xFFFF)) {
        if (!search->count++)
            search->first = window;
    }
    return TRUE;
}

// The texts of the labels that hold words, and of the buttons, each list
// joined with ";" in template order.
static void PrintWords(HWND window) {
    std::wstring labels, buttons;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[128] = L"";
        SendMessageW(child, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
        bool words = false;
        for (const wchar_t* p = text; *p; p++)
            words = words || *p > 0x7F;
        std::wstring* list = IsClass(child, L"Button")            ? &buttons
                             : IsClass(child, L"Static") && words ? &labels
                                                                  : nullptr;
        if (list)
            *list += (list->empty() ? L"" : L";") + std::wstring(text);
    }
    PrintUtf8("labels", labels.c_str());
    PrintUtf8("buttons", buttons.c_str());
}

static int State(HWND window) {
    PrintText("caption", window);
    PrintWords(window);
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
    std::printf("active=%d\n", GetForegroundWindow() == window ? 1 : 0);
    std::printf("capture=%d\n",
                gui.hwndCapture && GetParent(gui.hwndCapture) == window ? GetDlgCtrlID(gui.hwndCapture) : 0);

    WarningSearch search = {thread, 0, nullptr};
    EnumWindows(CountWarning, reinterpret_cast<LPARAM>(&search));
    std::printf("warnings=%d\n", search.count);
    if (search.first) {
        PrintText("warning", GetDlgItem(search.first, 0xFFFF));
        PrintText("warning_title", search.first);
        int buttons = 0;
        for (HWND child = GetWindow(search.first, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            buttons += IsClass(child, L"Button") && IsWindowVisible(child);
        std::printf("warning_buttons=%d\n", buttons);
    } else {
        std::printf("warning=\nwarning_title=\nwarning_buttons=0\n");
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

// Starts the program with no window of ours in between, so that its exit code
// reaches the caller unchanged.
static int Run(const char* program) {
    PROCESS_INFORMATION process;
    if (!StartProgram(WindowsPath(program), L"", &process)) {
        std::fprintf(stderr, "inspect: cannot start %s\n", program);
        return 255;
    }
    std::printf("%lu\n", process.dwProcessId);
    std::fflush(stdout);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 255;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

static int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) {
    *reinterpret_cast<bool*>(lParam) = true;
    return 0;
}

static bool FamilyInstalled(HDC dc, const wchar_t* family) {
    LOGFONTW font = {};
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &font, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The caption's buttons are drawn with Marlett's symbols, and the dialog's
// logical face "MS Shell Dlg" stands for Tahoma under Wine, which then is
// installed too.
static int Fonts() {
    HDC dc = GetDC(nullptr);
    bool marlett = FamilyInstalled(dc, L"Marlett");
    PrintUtf8(marlett ? "installed" : "MISSING", L"Marlett");
    LOGFONTW logical = {};
    logical.lfHeight = -11;
    logical.lfCharSet = RUSSIAN_CHARSET;
    lstrcpynW(logical.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&logical);
    HGDIOBJ old = SelectObject(dc, font);
    std::wstring face = ChosenFontFamily(dc);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    PrintUtf8("MS Shell Dlg", face.c_str());
    return !marlett || lstrcmpiW(face.c_str(), L"Tahoma") != 0;
}

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "run") == 0)
        return Run(argv[2]);
    if (argc > 1 && std::strcmp(argv[1], "fonts") == 0)
        return Fonts();
    if (argc > 1 && std::strcmp(argv[1], "desktop") == 0)
        return GetWindowThreadProcessId(GetDesktopWindow(), nullptr) ? 0 : 1;
    if (argc < 3)
        return 2;
    DWORD processId = std::strtoul(argv[1], nullptr, 10);
    const char* command = argv[2];
    HWND window = WaitForProgramWindow(processId, 20000);
    if (!window) {
        std::fprintf(stderr, "inspect: no calculator window in process %lu\n", processId);
        return 1;
    }
    argc--;
    argv++;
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
