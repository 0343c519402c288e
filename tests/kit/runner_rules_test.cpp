// The kit runner's rules, each through a table of cases: what it reads from
// its inputs, the words it reports, when it waits for a key, and where it
// refuses to run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_rules.h"

namespace {

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(RunnerRules, AsksForHelp) {
    for (const wchar_t* word : {L"--help", L"/?", L"-h", L"-?", L"/h", L"--HELP", L"/H"})
        EXPECT_TRUE(AsksForHelp(word)) << Narrow(word);
    for (const wchar_t* word : {L"", L"help", L"model_test", L"--help.exe", L"/??", L"-help"})
        EXPECT_FALSE(AsksForHelp(word)) << Narrow(word);
}

TEST(RunnerRules, UsageNamesItsOptions) {
    std::wstring usage;
    for (const std::wstring& line : Usage())
        usage += line + L"\n";
    EXPECT_EQ(usage.compare(0, 35, L"usage: kit_runner.exe [PROGRAM...]\n"), 0) << Narrow(usage);
    for (const wchar_t* word : {L"LPG_TEST_DEADLINE", L"--help", L"/?", L"result.txt", L"test-programs.txt", L"600"})
        EXPECT_NE(usage.find(word), std::wstring::npos) << Narrow(word);
}

TEST(RunnerRules, ParseSeconds) {
    const struct {
        const wchar_t* text;
        unsigned long seconds;
    } cases[] = {
        {L"1", 1},        {L"600", 600},
        {L"0600", 600},   {L"2000000", 2000000},
        {L"2000001", 0},  {L"9999999", 0},
        {L"10000000", 0}, {L"0", 0},
        {L"", 0},         {L"-5", 0},
        {L"+5", 0},       {L" 5", 0},
        {L"5 ", 0},       {L"5s", 0},
        {L"1e3", 0},      {L"\x0661\x0662", 0},  // Arabic-Indic digits are no number here
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSeconds(c.text), c.seconds) << Narrow(c.text);
}

TEST(RunnerRules, WholeUtf8) {
    const struct {
        const char* bytes;
        size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xD0", 0},               // the lead of "П" alone
        {"\xD0\x9F", 2},           // "П"
        {"a\xD0\x9F\xD1", 3},      // "аП" and the lead of "р"
        {"\xE2\x82", 0},           // two of the three bytes of "€"
        {"\xE2\x82\xAC", 3},       // "€"
        {"x\xF0\x9F\x98", 1},      // three of the four bytes of an emoji
        {"x\xF0\x9F\x98\x80", 5},  // the whole emoji
        {"\x80\x80\x80\x80", 4},   // stray continuation bytes go out as they are
        {"ok\r\n", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeUtf8(c.bytes), c.whole) << testing::PrintToString(std::string(c.bytes));
}

TEST(RunnerRules, ListedNames) {
    const struct {
        const char* bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"# only a comment\n", {}},
        {"# a comment\r\n\r\n   \r\n", {}},
        {"a.exe\nb.exe\n", {"a.exe", "b.exe"}},
        {"a.exe\r\nb.exe", {"a.exe", "b.exe"}},
        {"\xEF\xBB\xBF"
         "a.exe\r\n",
         {"a.exe"}},
        {"a.exe  \r\n#b.exe\n\nc.exe\n", {"a.exe", "c.exe"}},
        {"my test.exe\n", {"my test.exe"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListedNames(c.bytes), c.names) << testing::PrintToString(std::string(c.bytes));
}

TEST(RunnerRules, NoteSkipped) {
    std::vector<std::string> skipped;
    const char* lines[] = {
        "[ RUN      ] A.One",
        "[  SKIPPED ] A.One (0 ms)",
        "[  SKIPPED ] B.Two (12 ms)",
        "[  SKIPPED ] 2 tests, listed below:",
        "[  SKIPPED ] A.One",
        "[  SKIPPED ] B.Two",
        "[  SKIPPED ] ",
        " [  SKIPPED ] C.Three (0 ms)",
        "[  SKIPPED] C.Four (0 ms)",
        "[       OK ] D.Five (0 ms)",
    };
    for (const char* line : lines)
        NoteSkipped(line, skipped);
    EXPECT_EQ(skipped, (std::vector<std::string>{"A.One", "B.Two"}));
}

// Whether cmd was started for one command, read from its command line: a
// double-click's console, shared by that cmd and the runner alone.
TEST(RunnerRules, RunsOneCommand) {
    const struct {
        const wchar_t* commandLine;
        bool once;
    } cases[] = {
        {L"C:\\Windows\\system32\\cmd.exe /c C:\\kit\\run-tests.cmd ", true},
        {L"C:\\Windows\\system32\\cmd.exe /C C:\\kit\\run-tests.cmd", true},
        {L"cmd /R run-tests.cmd", true},
        {L"cmd.exe  /c  run-tests.cmd", true},
        {L"C:\\Windows\\system32\\cmd.exe", false},
        {L"cmd /k run-tests.cmd", false},
        {L"cmd /cx", false},
        {L"C:\\c /x\\cmd.exe", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitsForKey(true, 2, c.commandLine), c.once) << Narrow(c.commandLine);
}

// Wine's cmd has no %CMDCMDLINE%, so only these cases show the wait after a
// double-click; the kit's test sees that no other run offers it.
TEST(RunnerRules, WaitsForKey) {
    const std::wstring doubleClick = L"C:\\Windows\\system32\\cmd.exe /c C:\\kit\\run-tests.cmd ";
    const struct {
        bool consoleInput;
        unsigned long processes;
        std::wstring commandLine;
        bool waits;
    } cases[] = {
        {true, 2, doubleClick, true},
        {true, 1, L"", true},  // the runner itself double-clicked
        {true, 2, L"C:\\Windows\\system32\\cmd.exe /C C:\\kit\\run-tests.cmd", true},
        {true, 2, L"cmd /R run-tests.cmd", true},
        // Typed at a prompt of cmd, which goes on after it.
        {true, 2, L"C:\\Windows\\system32\\cmd.exe", false},
        {true, 2, L"cmd /k run-tests.cmd", false},
        {true, 2, L"cmd /cx", false},
        {true, 2, L"", false},
        // From PowerShell or a terminal, which start cmd /c in their console.
        {true, 3, doubleClick, false},
        // No GetConsoleProcessList, or input that is no console.
        {true, 0, doubleClick, false},
        {false, 2, doubleClick, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitsForKey(c.consoleInput, c.processes, c.commandLine), c.waits)
            << c.consoleInput << " " << c.processes << " " << Narrow(c.commandLine);
}

TEST(RunnerRules, OlderThanTheKit) {
    const struct {
        unsigned long major, minor;
        unsigned servicePack;
        bool older;
    } cases[] = {
        {4, 0, 6, true},  {5, 0, 4, true},  {5, 1, 0, true},  {5, 1, 2, true},   {5, 1, 3, false},
        {5, 2, 0, false}, {6, 0, 0, false}, {6, 1, 1, false}, {10, 0, 0, false}, {0, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OlderThanTheKit(c.major, c.minor, c.servicePack), c.older)
            << c.major << "." << c.minor << " SP" << c.servicePack;
}

TEST(RunnerRules, Reason) {
    const std::wstring notFound = L"Windows error 2: The system cannot find the file specified.";
    const std::wstring kitFault =
        L"the kit needs something this Windows lacks, a fault of the kit; please send result.txt: ";
    const Pc xp = {true, true}, later = {false, true}, noSse2 = {false, false};
    const struct {
        Outcome outcome;
        uint32_t code;
        Pc pc;
        std::wstring reason;
    } cases[] = {
        {Outcome::MISSING, 0, later, L"missing from this folder"},
        {Outcome::NOT_STARTED, 2, later, L"could not be started: " + notFound},
        {Outcome::TIMED_OUT, 0, later, L"timed out after 5 s (LPG_TEST_DEADLINE)"},
        // Codes the program chose, negative ones among them.
        {Outcome::EXIT_CODE, 1, later, L"exit code 1"},
        {Outcome::EXIT_CODE, 255, later, L"exit code 255"},
        {Outcome::EXIT_CODE, 0x7FFFFFFF, later, L"exit code 2147483647"},
        {Outcome::EXIT_CODE, 0xFFFFFFFF, later, L"exit code -1 (0xFFFFFFFF)"},
        {Outcome::EXIT_CODE, 0xFFFFFFFE, noSse2, L"exit code -2 (0xFFFFFFFE)"},
        {Outcome::EXIT_CODE, 0xF0000000, later, L"exit code -268435456 (0xF0000000)"},
        {Outcome::EXIT_CODE, 0xD0000005, later, L"exit code -805306363 (0xD0000005)"},  // reserved bit set
        {Outcome::EXIT_CODE, 0x80000000, later, L"exit code -2147483648 (0x80000000)"},
        {Outcome::EXIT_CODE, 0x80000004, later, L"exit code -2147483644 (0x80000004)"},
        {Outcome::EXIT_CODE, 0xBFFFFFFF, later, L"exit code -1073741825 (0xBFFFFFFF)"},
        // Exceptions: every one the runner names, and some it does not.
        {Outcome::EXIT_CODE, 0x80000003, later, L"crashed: exit code 0x80000003 (breakpoint)"},
        {Outcome::EXIT_CODE, 0xC0000005, xp, L"crashed: exit code 0xC0000005 (access violation)"},
        {Outcome::EXIT_CODE, 0xC000001D, later, L"crashed: exit code 0xC000001D (illegal instruction)"},
        {Outcome::EXIT_CODE, 0xC0000094, later, L"crashed: exit code 0xC0000094 (integer division by zero)"},
        {Outcome::EXIT_CODE, 0xC00000FD, later, L"crashed: exit code 0xC00000FD (stack overflow)"},
        {Outcome::EXIT_CODE, 0xC000007B, xp, L"crashed: exit code 0xC000007B (not a valid program for this Windows)"},
        {Outcome::EXIT_CODE, 0xC0000142, later, L"crashed: exit code 0xC0000142 (a DLL failed to start)"},
        {Outcome::EXIT_CODE, 0xC000013A, later, L"crashed: exit code 0xC000013A (ended by Ctrl+C)"},
        {Outcome::EXIT_CODE, 0xC0000374, later, L"crashed: exit code 0xC0000374 (heap corruption)"},
        {Outcome::EXIT_CODE, 0xC0000409, later,
         L"crashed: exit code 0xC0000409 (fast fail, for example a broken stack)"},
        {Outcome::EXIT_CODE, 0xC0000000, later, L"crashed: exit code 0xC0000000"},
        {Outcome::EXIT_CODE, 0xCFFFFFFF, later, L"crashed: exit code 0xCFFFFFFF"},
        {Outcome::EXIT_CODE, 0xE06D7363, later, L"crashed: exit code 0xE06D7363"},
        {Outcome::EXIT_CODE, 0xEFFFFFFF, later, L"crashed: exit code 0xEFFFFFFF"},
        // Where the PC, not the program, is the cause.
        {Outcome::EXIT_CODE, 0xC000001D, noSse2,
         L"needs an instruction this processor lacks (it has no SSE2): exit code 0xC000001D (illegal instruction)"},
        {Outcome::EXIT_CODE, 0xC0000005, noSse2, L"crashed: exit code 0xC0000005 (access violation)"},
        {Outcome::EXIT_CODE, 0xC0000135, later, kitFault + L"exit code 0xC0000135 (a DLL was not found)"},
        {Outcome::EXIT_CODE, 0xC0000139, later, kitFault + L"exit code 0xC0000139 (an entry point was not found)"},
        {Outcome::EXIT_CODE, 0xC0000135, xp,
         L"needs Windows XP SP3 or later: exit code 0xC0000135 (a DLL was not found)"},
        {Outcome::EXIT_CODE, 0xC0000139, xp,
         L"needs Windows XP SP3 or later: exit code 0xC0000139 (an entry point was not found)"},
    };
    for (const auto& c : cases) {
        ::Run run = {c.outcome, c.code, {}, true, 0};
        EXPECT_EQ(Narrow(Reason(run, 5, notFound, c.pc)), Narrow(c.reason));
    }
}

// Both answers of the token, since Wine gives only "elevated".
TEST(RunnerRules, Elevated) {
    const struct {
        bool tokenSays;
        unsigned long tokenIsElevated;
        bool administrator;
        const char* elevated;
    } cases[] = {
        {true, 1, true, "yes"},  {true, 1, false, "yes"}, {true, 0, true, "no"},   {true, 0, false, "no"},
        {true, 2, false, "yes"}, {false, 0, true, "yes"}, {false, 1, false, "no"}, {false, 0, false, "no"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(YesOrNo(Elevated(c.tokenSays, c.tokenIsElevated, c.administrator))), c.elevated)
            << c.tokenSays << " " << c.tokenIsElevated << " " << c.administrator;
}

TEST(RunnerRules, ScalePercentAsWindowsShowsIt) {
    const struct {
        unsigned long dpi, percent;
    } cases[] = {
        {96, 100},  {120, 125}, {144, 150}, {168, 175}, {192, 200}, {240, 250},
        {288, 300}, {384, 400}, {480, 500}, {110, 115},  // 114.58: Windows' custom 115 %
        {97, 101},  {108, 113}, {132, 138}, {100, 104}, {72, 75},   {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScalePercent(c.dpi), c.percent) << c.dpi << " dpi";
}

TEST(RunnerRules, InTemporaryCopy) {
    const std::wstring temp = L"C:\\Users\\Тестер\\AppData\\Local\\Temp\\";
    const struct {
        std::wstring temp, folder;
        bool copy;
    } cases[] = {
        // Explorer's copies, named after the zip.
        {temp, temp + L"Temp1_lpg-density-selftest.zip\\lpg-density-selftest\\", true},
        {temp, temp + L"{6f9619ff-8b86-d011-b42d-00c04fc964ff}_lpg-density-selftest.zip.9f5\\", true},
        {temp, temp + L"Temp3_LPG-DENSITY-SELFTEST.ZIP\\lpg-density-selftest\\", true},
        // 7-Zip's, in its own case: opened, dragged out, self-extracting, and
        // any other capital it may take.
        {temp, temp + L"7zO8A3B1C2D\\", true},
        {temp, temp + L"7zO8A3B1C2D\\lpg-density-selftest\\", true},
        {temp, temp + L"7zE12345678\\", true},
        {temp, temp + L"7zS4F2A\\lpg-density-selftest\\", true},
        {temp, temp + L"7zA1\\", true},
        {temp, temp + L"7zZ1\\", true},
        // WinRAR's, in any case.
        {temp, temp + L"rar$exa5504.12345\\lpg-density-selftest\\", true},
        {temp, temp + L"Rar$EXa5504.12345\\", true},
        {temp, temp + L"Rar$DIa1234.5678\\", true},
        // Unpacked in the temporary folder, or elsewhere: a kit.
        {temp, temp + L"unpacked here\\", false},
        {temp, temp + L"lpg-density-selftest\\", false},
        {temp, temp + L"7zo8a3b1c2d\\", false},
        {temp, temp + L"7zip\\", false},
        {temp, temp + L"7z kit\\", false},
        {temp, temp + L"7z\\", false},
        {temp, temp + L"7Zo1\\", false},
        {temp, temp + L"7z@1\\", false},
        {temp, temp + L"7z[1\\", false},
        {temp, temp + L"7z\x0130\\", false},  // a capital, but not of A to Z
        {temp, temp + L"my7zO\\", false},
        {temp, temp + L"rar files\\", false},
        {temp, temp + L"rarities\\Rar$EX1\\", false},
        {temp, temp, false},
        {temp, L"C:\\Users\\Тестер\\Desktop\\lpg-density-selftest.zip\\lpg-density-selftest\\", false},
        {temp, L"C:\\Users\\Тестер\\Desktop\\7zO8A3B1C2D\\", false},
        {temp, L"D:\\Rar$EXa5504.12345\\", false},
        {temp, L"C:\\Users\\Тестер\\AppData\\Local\\Temporary\\7zO8A3B1C2D\\", false},
        // The temporary folder compared in any case of its letters.
        {L"C:\\USERS\\TESTER\\APPDATA\\LOCAL\\TEMP\\", L"c:\\users\\tester\\appdata\\local\\temp\\7zO1\\", true},
        {L"c:\\users\\tester\\appdata\\local\\temp\\", L"C:\\Users\\Tester\\AppData\\Local\\Temp\\Rar$EX1\\", true},
        {L"c:\\tmpx\\", L"C:\\TMPX\\7zO11111111\\", true},
        // No temporary folder, or one not ended with a backslash by the
        // caller: nothing is a copy.
        {L"", temp + L"7zO8A3B1C2D\\", false},
        {L"", L"C:\\kits\\lpg-density-selftest.zip\\", false},
        {L"", L"7zO8A3B1C2D\\", false},
        {L"c:\\temp", L"c:\\temp\\7zO8A3B1C2D\\", false},
        {L"c:\\temp", L"c:\\temp7zO8A3B1C2D\\", false},
        {L"c:\\temp", L"c:\\temporary\\lpg-density-selftest.zip\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InTemporaryCopy(c.temp, c.folder), c.copy) << Narrow(c.temp) << " " << Narrow(c.folder);
}

// Decimal numbers as the reasons write them, without grouping, to the ends of
// a DWORD; codes as eight hexadecimal digits.
TEST(RunnerRules, NumbersAsTheReportWritesThem) {
    const Pc later = {false, true};
    const ::Run exited = {Outcome::EXIT_CODE, 0, {}, true, 0}, timedOut = {Outcome::TIMED_OUT, 0, {}, true, 0};
    EXPECT_EQ(Narrow(Reason(exited, 5, L"", later)), "exit code 0");
    EXPECT_EQ(Narrow(Reason(timedOut, 4294967295ul, L"", later)), "timed out after 4294967295 s (LPG_TEST_DEADLINE)");
    EXPECT_EQ(Narrow(Hex(0)), "0x00000000");
    EXPECT_EQ(Narrow(Hex(0xC0000135)), "0xC0000135");
    EXPECT_EQ(Narrow(Hex(0x14C)), "0x0000014C");
}

}  // namespace
