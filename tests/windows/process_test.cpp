// The real program in a process of its own: it ends with exit code 0 however
// the window is closed, with 1 at once when it has no window, and ignores its
// command line. The program is the one named on the command line, or else the
// one beside this test. Started by the kit's runner, this test itself has the
// runner's error mode, which the calculator would inherit from it. And the
// functions of Windows Vista that every program of the kit carries.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "program_window.h"
#include "resource_ids.h"
#include "vista_imports.h"

namespace {

std::wstring ProgramPath() {
    if (__argc > 1)
        return WindowsPath(__argv[1]);
    return BesideThisProgram(L"lpg-density.exe");
}

// A started calculator; whatever the test's outcome, it does not outlive it.
class Program {
   public:
    ~Program() {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 99);
            WaitForSingleObject(process_.hProcess, 10000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }

    bool Start(const std::wstring& arguments) {
        return Launch(ProgramPath(), arguments) && (window_ = WaitForProgramWindow(process_.dwProcessId, 15000));
    }

    bool Launch(const std::wstring& program, const std::wstring& arguments) {
        return StartProgram(program, arguments, &process_);
    }

    HWND window() const {
        return window_;
    }

    // A button clicked as the button itself reports a click to its dialog.
    // BM_CLICK is documented to fail on a dialog that is not the active
    // window, and a window started from a console need not be active.
    void Click(int id) const {
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window_, id)));
    }

    // The exit code once the process has ended by itself; 12345 when it did not
    // within the deadline.
    DWORD WaitForExit() {
        DWORD code = 12345;
        if (WaitForSingleObject(process_.hProcess, 20000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

   private:
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

std::wstring Text(HWND window, int id) {
    wchar_t text[64] = L"";
    SendMessageW(GetDlgItem(window, id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

// Everything of the window that its command line could change.
std::wstring Describe(HWND window) {
    wchar_t caption[64] = L"";
    GetWindowTextW(window, caption, 64);
    RECT rect;
    GetWindowRect(window, &rect);
    std::wstring d = caption;
    d += L" at " + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top);
    d += L" size " + std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top);
    d += L" style " + std::to_wstring(GetWindowLongW(window, GWL_STYLE));
    for (int id : {IDC_TEMPERATURE, IDC_BUTANE, IDC_DENSITY})
        d += L" box " + std::to_wstring(id) + L"='" + Text(window, id) + L"'";
    for (int id : {IDC_TEMPERATURE_SLIDER, IDC_BUTANE_SLIDER})
        d += L" slider " + std::to_wstring(SendMessageW(GetDlgItem(window, id), TBM_GETPOS, 0, 0));
    d += IsWindowVisible(window) ? L" visible" : L" hidden";
    d += IsIconic(window) ? L" minimised" : L"";
    return d;
}

TEST(Program, EndsWithExitCodeZero) {
    const char* ways[] = {"Exit", "Esc", "WM_CLOSE"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        Program program;
        ASSERT_TRUE(program.Start(L""));
        std::string w = way;
        if (w == "Exit")
            program.Click(IDCANCEL);
        else if (w == "Esc")
            PostMessageW(GetDlgItem(program.window(), IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
        else
            PostMessageW(program.window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(program.WaitForExit(), 0u);
    }
}

// Options, a number, words that look like switches: the window is the
// same as without them, and so is a calculation.
TEST(Program, IgnoresItsCommandLine) {
    Program plain, withArguments;
    ASSERT_TRUE(plain.Start(L""));
    ASSERT_TRUE(withArguments.Start(L" /? --help 45 -c /min"));
    EXPECT_EQ(Describe(withArguments.window()), Describe(plain.window()));
    EXPECT_EQ(Text(withArguments.window(), IDC_BUTANE), L"60");
    for (Program* program : {&plain, &withArguments})
        program->Click(IDOK);
    EXPECT_NE(Text(plain.window(), IDC_DENSITY), L"");
    EXPECT_EQ(Text(withArguments.window(), IDC_DENSITY), Text(plain.window(), IDC_DENSITY));
    PostMessageW(plain.window(), WM_CLOSE, 0, 0);
    PostMessageW(withArguments.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(plain.WaitForExit(), 0u);
    EXPECT_EQ(withArguments.WaitForExit(), 0u);
}

// The program built without its window's template, which this test carries
// as its resource 1 (without_template/), written to a file of its own.
bool WriteProgramWithoutTemplate(const std::wstring& path) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(LOWORD(RT_RCDATA)));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (!bytes || file == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = SizeofResource(nullptr, found), written = 0;
    bool ok = ::WriteFile(file, bytes, size, &written, nullptr) && written == size;
    return CloseHandle(file) && ok;
}

std::wstring TemporaryPath() {
    wchar_t folder[MAX_PATH + 1] = L"";
    GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder) + L"lpg-density-without-template-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount()) + L".exe";
}

// A file that goes when the test ends, however it ends. A scanner may hold
// a new program open for a moment, so the deletion is tried for a while.
struct TemporaryFile {
    std::wstring path;
    ~TemporaryFile() {
        for (int i = 0; !path.empty() && !DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && i < 50;
             i++)
            Sleep(100);
    }
};

// Without a window no quit message would come: the program must end by
// itself, at once, with exit code 1.
TEST(Program, WithoutItsWindowEndsWithExitCodeOne) {
    TemporaryFile copy{TemporaryPath()};
    ASSERT_TRUE(WriteProgramWithoutTemplate(copy.path)) << "cannot write the program without its template";
    Program program;
    ASSERT_TRUE(program.Launch(copy.path, L""));
    EXPECT_EQ(program.WaitForExit(), 1u);
}  // the program, if it had not ended, before its file

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The error mode this program was started with, read before main: GoogleTest
// sets a mode of its own before the first test runs, without error boxes
// whatever this program inherited. GetErrorMode is from Windows Vista on;
// setting the mode, and setting it back, reads it on every Windows.
UINT ReadErrorMode() {
    UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}
const UINT StartedWithErrorMode = ReadErrorMode();

// Started by the kit's runner, a test program has its error mode: on a
// tester's PC a crash then ends the program instead of waiting behind
// Windows' error box, a DLL or function that the loader misses ends it before
// main without its box, and a missing disk asks nobody. Only Windows can show
// it: Wine passes no error mode on to a program it starts.
TEST(StartedByTheKit, HasTheRunnersErrorModeWithoutErrorBoxes) {
    if (UnderWine())
        GTEST_SKIP() << "Wine passes no error mode on to a program it starts";
    if (GetEnvironmentVariableW(L"LPG_KIT_RUNNER", nullptr, 0) == 0)
        GTEST_SKIP() << "not started by the kit's runner";
    const UINT withoutBoxes = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX;
    EXPECT_EQ(StartedWithErrorMode & withoutBoxes, withoutBoxes) << "started with error mode " << StartedWithErrorMode;
}

// The shims' two ways: Windows' own functions, which every Windows since
// Vista has, and the ways of Windows XP, taken here on any Windows.
struct Way {
    const char* name;
    VistaFunctions functions;
};

std::vector<Way> Ways() {
    return {{"Windows' own", FoundVistaFunctions()}, {"as on Windows XP", AsOnWindowsXp(FoundVistaFunctions())}};
}

// Read as this program starts, by a static of default priority: the shims
// must have their functions by then, since any static may wait on a guard.
const bool LookedUpBeforeThisProgramsStatics = VistaFunctionsLookedUp();

// What the shims run is looked up once, before the statics of the program
// are set, and it is what the DLLs give under those names.
TEST(VistaImports, FindWindowsOwnFunctionsBeforeThePrograms) {
    EXPECT_TRUE(LookedUpBeforeThisProgramsStatics);
    const VistaFunctions& found = FoundVistaFunctions();
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const struct {
        HMODULE dll;
        const char* name;
        const void* found;
    } cases[] = {
        {kernel32, "GetThreadId", reinterpret_cast<const void*>(found.getThreadId)},
        {kernel32, "InitializeConditionVariable", reinterpret_cast<const void*>(found.initializeConditionVariable)},
        {kernel32, "SleepConditionVariableCS", reinterpret_cast<const void*>(found.sleepConditionVariableCS)},
        {kernel32, "WakeConditionVariable", reinterpret_cast<const void*>(found.wakeConditionVariable)},
        {kernel32, "WakeAllConditionVariable", reinterpret_cast<const void*>(found.wakeAllConditionVariable)},
        {ntdll, "NtQueryInformationThread", reinterpret_cast<const void*>(found.queryInformationThread)},
        {ntdll, "RtlNtStatusToDosError", reinterpret_cast<const void*>(found.errorOfStatus)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, reinterpret_cast<const void*>(GetProcAddress(c.dll, c.name))) << c.name;
    EXPECT_TRUE(found.queryInformationThread != nullptr) << "every Windows has it";
}

DWORD WINAPI Idle(LPVOID) {
    return 0;
}

// The kit's programs built by GCC 14 take GetThreadId from vista_imports.cpp,
// which runs kernel32's own where Windows has it and asks the kernel on
// Windows XP. Each way tells the id of the thread behind a handle, as
// CreateThread and GetCurrentThreadId tell it; a handle to no thread has
// none, and fails as Windows' own GetThreadId does, in the last error.
TEST(VistaImports, TellTheIdOfTheThreadBehindAHandle) {
    DWORD startedId = 0;
    HANDLE started = CreateThread(nullptr, 0, Idle, nullptr, CREATE_SUSPENDED, &startedId);
    ASSERT_TRUE(started != nullptr) << GetLastError();
    HANDLE self = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                                THREAD_QUERY_INFORMATION, FALSE, 0))
        << GetLastError();
    const struct {
        HANDLE thread;
        DWORD id;
    } cases[] = {{started, startedId}, {self, GetCurrentThreadId()}, {GetCurrentThread(), GetCurrentThreadId()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "thread " << c.id);
        EXPECT_NE(c.id, 0u);
        EXPECT_EQ(GetThreadIdOnAnyWindows(c.thread), c.id);
        for (const Way& way : Ways())
            EXPECT_EQ(ThreadIdOn(way.functions, c.thread), c.id) << way.name;
    }
    EXPECT_EQ(GetThreadIdOnAnyWindows(nullptr), 0u);
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(ThreadIdOn(way.functions, nullptr), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    ResumeThread(started);
    WaitForSingleObject(started, 10000);
    CloseHandle(started);
    CloseHandle(self);
}

// A flag that another thread sets under the lock, and a way to wait for it.
struct Handover {
    const VistaFunctions* way;
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE changed;
    bool set;
};

DWORD WINAPI SetTheFlag(LPVOID argument) {
    Handover* handover = static_cast<Handover*>(argument);
    Sleep(50);
    EnterCriticalSection(&handover->lock);
    handover->set = true;
    LeaveCriticalSection(&handover->lock);
    WakeAllOn(*handover->way, &handover->changed);
    return 0;
}

DWORD WINAPI TakeAndLeave(LPVOID argument) {
    CRITICAL_SECTION* lock = static_cast<CRITICAL_SECTION*>(argument);
    if (!TryEnterCriticalSection(lock))
        return 0;
    LeaveCriticalSection(lock);
    return 1;
}

// Whether a thread of its own can take the lock: none can while this one
// holds it.
bool FreeForAnotherThread(CRITICAL_SECTION* lock) {
    HANDLE other = CreateThread(nullptr, 0, TakeAndLeave, lock, 0, nullptr);
    if (!other)
        return true;
    DWORD took = 1;
    WaitForSingleObject(other, 10000);
    GetExitCodeThread(other, &took);
    CloseHandle(other);
    return took != 0;
}

// A waiter on the kit's condition variable, and one that waits as on Windows
// XP, each sees the flag another thread set, and holds the lock again.
TEST(VistaImports, WaitUntilAnotherThreadSaysSo) {
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        Handover handover;
        handover.way = &way.functions;
        InitializeCriticalSection(&handover.lock);
        InitializeConditionOn(way.functions, &handover.changed);
        handover.set = false;
        HANDLE setter = CreateThread(nullptr, 0, SetTheFlag, &handover, 0, nullptr);
        ASSERT_TRUE(setter != nullptr) << GetLastError();
        EnterCriticalSection(&handover.lock);
        DWORD start = GetTickCount();
        while (!handover.set && GetTickCount() - start < 10000)
            SleepOnConditionOn(way.functions, &handover.changed, &handover.lock, 100);
        EXPECT_TRUE(handover.set);
        EXPECT_FALSE(FreeForAnotherThread(&handover.lock)) << "the lock is held again after the wait";
        EXPECT_TRUE(TryEnterCriticalSection(&handover.lock)) << "the lock is held by this thread again";
        LeaveCriticalSection(&handover.lock);
        LeaveCriticalSection(&handover.lock);
        WaitForSingleObject(setter, 10000);
        CloseHandle(setter);
        DeleteCriticalSection(&handover.lock);
    }
}

// Waiters that wait long for one word, how many of them waited in vain, and
// how many held the lock again after their wait.
struct Gathering {
    const VistaFunctions* way;
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE changed;
    int waiting;
    bool go;
    int timedOut;
    int heldAgain;
};

DWORD WINAPI WaitForTheWord(LPVOID argument) {
    Gathering* gathering = static_cast<Gathering*>(argument);
    EnterCriticalSection(&gathering->lock);
    ++gathering->waiting;
    while (!gathering->go) {
        if (!SleepOnConditionOn(*gathering->way, &gathering->changed, &gathering->lock, 5000)) {
            ++gathering->timedOut;
            break;
        }
    }
    // Held, and by this thread: another cannot take it, this one can again.
    if (!FreeForAnotherThread(&gathering->lock) && TryEnterCriticalSection(&gathering->lock)) {
        ++gathering->heldAgain;
        LeaveCriticalSection(&gathering->lock);
    }
    LeaveCriticalSection(&gathering->lock);
    return 0;
}

// One wake for all wakes every waiter, each well before its own time runs
// out and holding the lock again; as on Windows XP each finds the word by
// looking again.
TEST(VistaImports, WakeEveryWaiterAtOnce) {
    const int waiters = 3;
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        Gathering gathering;
        gathering.way = &way.functions;
        InitializeCriticalSection(&gathering.lock);
        InitializeConditionOn(way.functions, &gathering.changed);
        gathering.waiting = 0;
        gathering.go = false;
        gathering.timedOut = 0;
        gathering.heldAgain = 0;
        HANDLE threads[waiters] = {};
        for (HANDLE& thread : threads) {
            thread = CreateThread(nullptr, 0, WaitForTheWord, &gathering, 0, nullptr);
            ASSERT_TRUE(thread != nullptr) << GetLastError();
        }
        // Counted under the lock, which each waiter lets go of only inside
        // its wait: all are waiting once all are counted.
        DWORD start = GetTickCount();
        for (;;) {
            EnterCriticalSection(&gathering.lock);
            if (gathering.waiting == waiters || GetTickCount() - start > 10000)
                break;
            LeaveCriticalSection(&gathering.lock);
            Sleep(1);
        }
        EXPECT_EQ(gathering.waiting, waiters);
        gathering.go = true;
        LeaveCriticalSection(&gathering.lock);
        WakeAllOn(way.functions, &gathering.changed);
        EXPECT_EQ(WaitForMultipleObjects(waiters, threads, TRUE, 20000), WAIT_OBJECT_0);
        for (HANDLE thread : threads)
            CloseHandle(thread);
        EXPECT_EQ(gathering.timedOut, 0) << "waiters not woken";
        EXPECT_EQ(gathering.heldAgain, waiters) << "waiters without the lock after their wait";
        DeleteCriticalSection(&gathering.lock);
    }
}

}  // namespace
