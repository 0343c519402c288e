#include "program_window.h"

#include <algorithm>
#include <vector>

#include "resource_ids.h"

// The family of the font the system chose for the one selected into dc: a
// logical face such as "MS Shell Dlg" is all GetTextFace gives back, while an
// outline font's metrics name what it stands for. Empty for a font without
// an outline.
std::wstring ChosenFontFamily(HDC dc) {
    UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    std::vector<OUTLINETEXTMETRICW> metrics(size / sizeof(OUTLINETEXTMETRICW) + 1);
    if (!size || !GetOutlineTextMetricsW(dc, size, metrics.data()))
        return std::wstring();
    const char* base = reinterpret_cast<const char*>(metrics.data());
    return reinterpret_cast<const wchar_t*>(base + reinterpret_cast<size_t>(metrics[0].otmpFamilyName));
}

// Under Wine a Unix path maps to drive Z:.
std::wstring WindowsPath(const char* path) {
    std::string text = path;
    if (!text.empty() && text[0] == '/') {
        text = "Z:" + text;
        std::replace(text.begin(), text.end(), '/', '\\');
    }
    return Wide(text.data(), text.size());
}

// A file in the folder of the running program, wherever that was unpacked.
std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t self[MAX_PATH * 2] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    std::wstring path = self;
    size_t slash = path.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? L"" : path.substr(0, slash + 1)) + name;
}

struct Search {
    DWORD processId;
    HWND window;
};

static BOOL CALLBACK FindVisible(HWND window, LPARAM lParam) {
    Search* search = reinterpret_cast<Search*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->processId && IsWindowVisible(window) && GetDlgItem(window, IDC_BUTANE)) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

// Starts a program in a process of its own, with nothing of ours inherited,
// so that how it starts and ends is its own. arguments, if any, begin with
// a space.
bool StartProgram(const std::wstring& program, const std::wstring& arguments, PROCESS_INFORMATION* process) {
    std::wstring commandLine = L"\"" + program + L"\"" + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, process);
}

// The process's window with the template's controls, once on screen: the
// dialog manager shows it only after the procedure has initialised it.
HWND FindProgramWindow(DWORD processId) {
    Search search = {processId, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.window;
}

HWND WaitForProgramWindow(DWORD processId, DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindProgramWindow(processId);
        if (window || GetTickCount() - start > milliseconds)
            return window;
        Sleep(20);
    }
}
