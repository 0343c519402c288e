#include "runner_rules.h"

#include <algorithm>
#include <cwchar>

namespace {

// Letters of the Latin alphabet folded: every word the runner looks for is
// ASCII, and the rest of a path is compared as Windows gave it.
std::wstring FoldedAscii(std::wstring text) {
    for (wchar_t& c : text)
        c = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return text;
}

// The exceptions a tester's line names.
const struct {
    uint32_t code;
    const wchar_t* name;
} EXCEPTION_NAMES[] = {
    {0xC0000005, L"access violation"},
    {0xC000001D, L"illegal instruction"},
    {0xC0000094, L"integer division by zero"},
    {0xC00000FD, L"stack overflow"},
    {0xC0000135, L"a DLL was not found"},
    {0xC0000139, L"an entry point was not found"},
    {0xC000007B, L"not a valid program for this Windows"},
    {0xC0000142, L"a DLL failed to start"},
    {0xC000013A, L"ended by Ctrl+C"},
    {0xC0000374, L"heap corruption"},
    {0xC0000409, L"fast fail, for example a broken stack"},
    {0x80000003, L"breakpoint"},
};

const uint32_t STATUS_DLL_MISSING = 0xC0000135;
const uint32_t STATUS_ENTRY_POINT_MISSING = 0xC0000139;
const uint32_t STATUS_ILLEGAL_INSTRUCTION = 0xC000001D;
const uint32_t STATUS_BREAKPOINT = 0x80000003;

}  // namespace

std::vector<std::wstring> Usage() {
    return {
        L"usage: kit_runner.exe [PROGRAM...]",
        L"Runs each test program named (\".exe\" may be left out), or else those of",
        L"test-programs.txt beside it, in that order, each with a deadline. Shows their",
        L"output, writes it all to result.txt beside itself (UTF-8), and ends with the",
        L"line \"N passed, M failed\". Exit code 0 only when every program passed.",
        L"  LPG_TEST_DEADLINE=SECONDS  the deadline per program, 1 to " + std::to_wstring(MAX_DEADLINE_SECONDS) +
            L" (default " + std::to_wstring(DEFAULT_DEADLINE_SECONDS) + L")",
        L"  --help, /?                 this text; nothing is run",
        L"A tester starts run-tests.cmd, which starts this program.",
    };
}

bool AsksForHelp(const std::wstring& argument) {
    std::wstring word = FoldedAscii(argument);
    return word == L"--help" || word == L"-h" || word == L"/?" || word == L"-?" || word == L"/h";
}

std::wstring Hex(uint32_t value) {
    std::wstring text = L"0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += L"0123456789ABCDEF"[(value >> shift) & 0xF];
    return text;
}

// Seconds from LPG_TEST_DEADLINE, or 0 when it is not a number of seconds.
unsigned long ParseSeconds(const std::wstring& text) {
    if (text.empty() || text.size() > 7 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return 0;
    unsigned long seconds = static_cast<unsigned long>(std::wcstol(text.c_str(), nullptr, 10));
    return seconds <= MAX_DEADLINE_SECONDS ? seconds : 0;
}

// Length of the longest start of bytes that ends on a whole UTF-8 sequence.
size_t WholeUtf8(const std::string& bytes) {
    size_t end = bytes.size();
    for (size_t back = 1; back <= 3 && back <= end; ++back) {
        unsigned char c = static_cast<unsigned char>(bytes[end - back]);
        if ((c & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back for its lead
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? end - back : end;
    }
    return end;
}

// The names in the list file: one a line, blank lines and "#" comments left
// out. Notepad may have saved it with a byte order mark.
std::vector<std::string> ListedNames(const std::string& bytes) {
    std::vector<std::string> names;
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    return names;
}

// GoogleTest marks each case that skipped itself "[  SKIPPED ] Suite.Name (N ms)"
// and lists them again at the end; "[  SKIPPED ] 2 tests, listed below:" heads
// that list.
void NoteSkipped(const std::string& line, std::vector<std::string>& skipped) {
    const std::string tag = "[  SKIPPED ] ";
    if (line.compare(0, tag.size(), tag) != 0)
        return;
    std::string name = line.substr(tag.size());
    name = name.substr(0, name.find(' '));
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return;
    if (std::find(skipped.begin(), skipped.end(), name) == skipped.end())
        skipped.push_back(name);
}

// Whether the run has a console window of its own that closes when it ends,
// and so waits for a key before it does: run-tests.cmd double-clicked in
// Explorer ("cmd.exe /c ..." in a new console shared by cmd and the runner
// alone), or the runner itself double-clicked. A prompt in which
// run-tests.cmd was typed runs it itself, and also counts two, but only a
// cmd started for one command ends with it; a prompt of PowerShell or a
// terminal counts three or more, and a script or a service gives input that
// is not a console. None of those waits.
bool WaitsForKey(bool consoleInput, unsigned long processes, const std::wstring& commandLine) {
    // cmd with /C (or its other name /R) runs one command and ends after it.
    std::wstring words = L" " + FoldedAscii(commandLine) + L" ";
    bool oneCommand = words.find(L" /c ") != std::wstring::npos || words.find(L" /r ") != std::wstring::npos;
    return consoleInput && (processes == 1 || (processes == 2 && oneCommand));
}

// The kit's programs import only what Windows XP SP3 has, which a host test
// holds them to: on an older Windows a program may lack a DLL or a function of
// it, on XP SP3 and later that is a fault of the kit. A Windows whose version
// could not be read (0) is not blamed.
bool OlderThanTheKit(unsigned long major, unsigned long minor, unsigned servicePack) {
    if (major == 0)
        return false;
    return major < 5 || (major == 5 && minor == 0) || (major == 5 && minor == 1 && servicePack < 3);
}

// Windows ends a program that leaves an exception unhandled with the
// exception's code, an NTSTATUS. Its top two bits are the severity, 11 an
// error; below them are the customer's bit (set in a C++ runtime's own
// exception, 0xE06D7363) and a reserved bit that every NTSTATUS leaves clear.
// So a crash is an error of either Microsoft or a customer with the reserved
// bit clear: 0xC... and 0xE.... The one warning that ends a program is the
// breakpoint, where no debugger takes it. Any other code the program chose
// itself: -1 is 0xFFFFFFFF, with the reserved bit set, as in every code from
// 0xF0000000 up, -1 to -268435456.
static bool IsCrash(uint32_t code) {
    return (code & 0xD0000000) == 0xC0000000 || code == STATUS_BREAKPOINT;
}

// The one home of these words: the tests and the tester's guide look for "a
// fault of the kit" and "result.txt" in them.
const wchar_t KIT_FAULT[] = L"the kit needs something this Windows lacks, a fault of the kit; please send result.txt";

// Why a program failed, in words. systemMessage says why it could not be
// started.
std::wstring Reason(const Run& run, unsigned long deadlineSeconds, const std::wstring& systemMessage, const Pc& pc) {
    switch (run.outcome) {
        case Outcome::MISSING:
            return L"missing from this folder";
        case Outcome::NOT_STARTED:
            return L"could not be started: " + systemMessage;
        case Outcome::TIMED_OUT:
            return L"timed out after " + std::to_wstring(deadlineSeconds) + L" s (LPG_TEST_DEADLINE)";
        case Outcome::PASSED:  // the runner says so itself
        case Outcome::EXIT_CODE:
            break;
    }
    if (run.code < 0x80000000)
        return L"exit code " + std::to_wstring(run.code);
    std::wstring named;
    for (const auto& exception : EXCEPTION_NAMES)
        if (exception.code == run.code)
            named = L" (" + std::wstring(exception.name) + L")";
    if (!IsCrash(run.code))  // negative, as the program returned it
        return L"exit code -" + std::to_wstring(0xFFFFFFFFul - run.code + 1) + L" (" + Hex(run.code) + L")" + named;
    std::wstring code = L"exit code " + Hex(run.code) + named;
    if (run.code == STATUS_DLL_MISSING || run.code == STATUS_ENTRY_POINT_MISSING) {
        if (pc.olderThanKit)
            return L"needs Windows XP SP3 or later: " + code;
        return KIT_FAULT + (L": " + code);
    }
    // The kit's programs are meant to need no SSE2; where one does all the
    // same, the tester's line names what the processor lacks.
    if (run.code == STATUS_ILLEGAL_INSTRUCTION && !pc.sse2)
        return L"needs an instruction this processor lacks (it has no SSE2): " + code;
    return L"crashed: " + code;
}

const wchar_t* YesOrNo(bool yes) {
    return yes ? L"yes" : L"no";
}

// From Windows Vista on an administrator's programs run without the
// administrator's rights unless elevated, which the token tells; before,
// they always have them, and the token's groups tell.
bool Elevated(bool tokenSays, unsigned long tokenIsElevated, bool administrator) {
    return tokenSays ? tokenIsElevated != 0 : administrator;
}

// The scale Windows' display settings show for a logical DPI, to the nearest
// whole percent as its custom scaling takes it: 96 dpi is 100 %, 120 is 125 %,
// 144 is 150 %, and 110 (a custom 115 %) is 115 %, not 114.
unsigned long ScalePercent(unsigned long dpi) {
    return (dpi * 100 + 48) / 96;
}

// The kit's one rule for where it refuses to run (run-tests.cmd sees only
// whether the runner is beside it): in a folder that an archiver made in the
// temporary folder to start a file from inside an archive, and deletes once
// it is done, result.txt with it. temp is the temporary folder the archivers
// ask Windows for (GetTempPath's: TMP before TEMP), ending with a backslash.
// Explorer's folders are named after the zip ("Temp1_kit.zip",
// "{GUID}_kit.zip.9f5"); 7-Zip's "7z" and a capital letter, then a few
// letters and digits ("7zO" for a file opened from its window, "7zE" for one
// dragged out of it, "7zS" for its self-extractor); WinRAR's "Rar$EX" (or
// "Rar$DI") and a few. A kit unpacked anywhere else in the temporary folder
// is a kit like any other, since a C:\Temp that is also TEMP is a common
// place to unpack into on purpose. Both paths come in their long form. The
// temporary folder, ".zip" and "Rar$" are compared in any case of their
// letters, 7-Zip's names in its own case alone, so that a tester's "7zip" or
// "7z kit" there is a kit.
bool InTemporaryCopy(const std::wstring& temp, const std::wstring& folder) {
    if (temp.empty() || temp.back() != L'\\')
        return false;
    if (folder.size() <= temp.size() || FoldedAscii(folder.substr(0, temp.size())) != FoldedAscii(temp))
        return false;
    std::wstring below = folder.substr(temp.size());
    if (below.compare(0, 2, L"7z") == 0 && below.size() > 2 && below[2] >= L'A' && below[2] <= L'Z')
        return true;
    below = FoldedAscii(below);
    if (below.compare(0, 4, L"rar$") == 0)
        return true;
    // Inside a folder of the copy, wherever its name has ".zip".
    return below.find(L".zip") != std::wstring::npos;
}
