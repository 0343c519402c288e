// The runner's report: each line to the console, or to whatever stdout is,
// and to result.txt beside the runner (UTF-8 with a byte order mark, so that
// Notepad on every Windows reads it).
#include "runner.h"

#include "lookup.h"

// A file or a pipe that blocks (as stdout's do) takes all in one call.
static void WriteAll(HANDLE handle, const char* bytes, size_t size) {
    DWORD written = 0;
    WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr);
}

Output StandardOutput() {
    Output output = {GetStdHandle(STD_OUTPUT_HANDLE), false, INVALID_HANDLE_VALUE, std::string()};
    DWORD mode = 0;
    output.outIsConsole = GetConsoleMode(output.out, &mode) != 0;
    return output;
}

// 0 once result.txt is made and holds its byte order mark, else the error.
DWORD OpenResult(Output& output, const std::wstring& path) {
    output.file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output.file == INVALID_HANDLE_VALUE)
        return GetLastError();
    WriteAll(output.file, "\xEF\xBB\xBF", 3);
    return 0;
}

void CloseResult(Output& output) {
    if (output.file != INVALID_HANDLE_VALUE)
        CloseHandle(output.file);
    output.file = INVALID_HANDLE_VALUE;
}

// The bytes go unchanged to result.txt and to a redirected stdout. The
// console gets them as UTF-16, so that any letter shows whatever its code
// page, each whole UTF-8 sequence once it has come: a test program's output
// may end a read in the middle of one.
void Emit(Output& output, const char* bytes, size_t size) {
    if (output.file != INVALID_HANDLE_VALUE)
        WriteAll(output.file, bytes, size);
    if (!output.outIsConsole) {
        WriteAll(output.out, bytes, size);
        return;
    }
    output.pending.append(bytes, size);
    size_t whole = WholeUtf8(output.pending);
    std::wstring text = Wide(output.pending.data(), whole);
    output.pending.erase(0, whole);
    DWORD written = 0;
    if (!text.empty())
        WriteConsoleW(output.out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The runner's own text goes as the programs' does, after whatever they left
// unfinished.
void Line(Output& output, const std::wstring& text) {
    std::string bytes = Utf8(text + L"\r\n");
    Emit(output, bytes.data(), bytes.size());
}

std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    std::wstring message = L"Windows error " + std::to_wstring(error);
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) &&
        text) {
        std::wstring said = text;
        LocalFree(text);
        said.erase(said.find_last_not_of(L"\r\n ") + 1);
        message += L": " + said;
    }
    return message;
}

std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[4096];
    DWORD size = GetEnvironmentVariableW(name, buffer, sizeof buffer / sizeof buffer[0]);
    return std::wstring(buffer, size < sizeof buffer / sizeof buffer[0] ? size : 0);
}

typedef DWORD(WINAPI* ConsoleProcessListFunction)(LPDWORD, DWORD);

// Waits only where the window closes with the run (WaitsForKey).
void WaitForKey(Output& output) {
    DWORD mode = 0, ids[4];
    bool consoleInput = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    // From Windows XP on; without it there is no telling, and no waiting.
    ConsoleProcessListFunction list = Lookup<ConsoleProcessListFunction>(L"kernel32.dll", "GetConsoleProcessList");
    if (!WaitsForKey(consoleInput, list ? list(ids, 4) : 0, Environment(L"LPG_KIT_CMDLINE")))
        return;
    Line(output, L"");
    std::string prompt = "Press any key to close this window.";
    Emit(output, prompt.data(), prompt.size());
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0)
            return;
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
            continue;
        WORD key = record.Event.KeyEvent.wVirtualKeyCode;
        if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
            return;
    }
}
