#include "program_window.h"

#include <algorithm>

#include "resource_ids.h"

// Under Wine a Unix path maps to drive Z:.
std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    return path;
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

// The process's window with the template's controls, once on screen: the
// dialog manager shows it only after the procedure has initialised it.
HWND FindProgramWindow(DWORD processId) {
    Search search = {processId, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.window;
}
