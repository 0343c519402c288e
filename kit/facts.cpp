// The PC's facts, which the report opens with: what the results depend on,
// as Windows itself tells it. What a later Windows than XP answers is looked
// up at run time, with a way on without it.
#include "runner.h"

#include <cstring>

#include "lookup.h"

typedef LONG(WINAPI* RtlGetVersionFunction)(OSVERSIONINFOEXW*);
typedef BOOL(WINAPI* IsWow64Process2Function)(HANDLE, USHORT*, USHORT*);
typedef BOOL(WINAPI* IsWow64ProcessFunction)(HANDLE, BOOL*);
typedef const char*(CDECL* WineGetVersionFunction)();

// The version Windows runs as. GetVersionEx answers, from Windows 8.1 on,
// with the newest version the manifest declares.
OSVERSIONINFOEXW RunningWindows() {
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    RtlGetVersionFunction get = Lookup<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
    if (!get || get(&version) != 0)
        version.dwMajorVersion = 0;
    return version;
}

// The processor Windows runs on, and how a 32-bit x86 program runs there.
struct Machine {
    std::wstring windows;
    std::wstring programs;
    bool wow64;
};

static std::wstring MachineName(USHORT machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386:
            return L"x86";
        case IMAGE_FILE_MACHINE_AMD64:
            return L"x64";
        case IMAGE_FILE_MACHINE_ARM64:
            return L"ARM64";
        default:
            return L"machine " + Hex(machine);
    }
}

static Machine ThisMachine() {
    HANDLE self = GetCurrentProcess();
    // From Windows 10 1709 on; the one answer that tells ARM64 from x64.
    IsWow64Process2Function wow64Process2 = Lookup<IsWow64Process2Function>(L"kernel32.dll", "IsWow64Process2");
    USHORT process = 0, native = 0;
    if (wow64Process2 && wow64Process2(self, &process, &native)) {
        if (process == IMAGE_FILE_MACHINE_UNKNOWN)
            return {MachineName(native), L"native", false};
        return {MachineName(native), native == IMAGE_FILE_MACHINE_AMD64 ? L"WOW64" : L"WOW64 emulation", true};
    }
    // From Windows XP SP2 on. Before 1709 only x64 runs x86 programs in WOW64.
    IsWow64ProcessFunction wow64Process = Lookup<IsWow64ProcessFunction>(L"kernel32.dll", "IsWow64Process");
    BOOL wow64 = FALSE;
    if (wow64Process && wow64Process(self, &wow64) && wow64)
        return {L"x64", L"WOW64", true};
    return {L"x86", L"native", false};
}

// A text value of the key that names the Windows release, from its 64-bit
// view where there is one.
static std::wstring CurrentVersionValue(const wchar_t* name, bool wow64) {
    HKEY key;
    REGSAM access = KEY_QUERY_VALUE | (wow64 ? KEY_WOW64_64KEY : 0);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, access, &key) !=
        ERROR_SUCCESS)
        return std::wstring();
    wchar_t value[64] = L"";
    DWORD type = 0, size = sizeof value - sizeof value[0];
    LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return std::wstring();
    value[size / sizeof value[0]] = L'\0';
    return value;
}

// The service pack up to Windows 7, the release ("22H2", "1809") from
// Windows 10 on.
static std::wstring Release(const OSVERSIONINFOEXW& version, bool wow64) {
    if (version.szCSDVersion[0])
        return version.szCSDVersion;
    std::wstring release = CurrentVersionValue(L"DisplayVersion", wow64);
    return release.empty() ? CurrentVersionValue(L"ReleaseId", wow64) : release;
}

static std::wstring LocaleInfo(LCID locale, LCTYPE type) {
    wchar_t text[LOCALE_NAME_MAX_LENGTH] = L"";
    return GetLocaleInfoW(locale, type, text, LOCALE_NAME_MAX_LENGTH) ? text : L"";
}

// The language of Windows' own menus and dialogs, as "ru-RU", its language's
// and country's ISO names, which every Windows gives: not the formats'
// (GetUserDefaultLangID), which the tester sets in the Control Panel apart
// from it.
static std::wstring UiLanguage() {
    LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    return LocaleInfo(locale, LOCALE_SISO639LANGNAME) + L"-" + LocaleInfo(locale, LOCALE_SISO3166CTRYNAME);
}

// The screen's logical DPI as this program sees it: as DPI-aware as the
// calculator, by the same manifest.
static DWORD ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 0;
}

// Wine's version when this is Wine: its ntdll alone has wine_get_version.
static std::wstring WineVersion() {
    WineGetVersionFunction get = Lookup<WineGetVersionFunction>(L"ntdll.dll", "wine_get_version");
    if (!get)
        return L"no";
    const char* version = get();
    return version && *version ? Wide(version, strlen(version)) : L"yes, of an unknown version";
}

// Whether this program has an administrator's rights, by the rule of
// Elevated in runner_rules.cpp; unknown where the token cannot be read.
static std::wstring ElevatedFact() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return L"unknown: " + SystemMessage(GetLastError());
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    // Before Windows Vista the token has no such class, and says so.
    BOOL tokenSays = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    BOOL member = FALSE;
    if (!tokenSays) {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                      &administrators))
            return L"unknown: " + SystemMessage(GetLastError());
        BOOL asked = CheckTokenMembership(nullptr, administrators, &member);
        DWORD error = GetLastError();
        FreeSid(administrators);
        if (!asked)
            return L"unknown: " + SystemMessage(error);
    }
    return YesOrNo(Elevated(tokenSays != 0, elevation.TokenIsElevated, member != 0));
}

Pc ThisPc(const OSVERSIONINFOEXW& version) {
    // The calculator's arithmetic needs no SSE2 (Windows 2000 ran on
    // processors without it); a program that does all the same ends with an
    // illegal instruction there, which the report then names.
    return {OlderThanTheKit(version.dwMajorVersion, version.dwMinorVersion, version.wServicePackMajor),
            IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0};
}

void ShowFacts(Output& output, const OSVERSIONINFOEXW& version, const Pc& pc) {
    Machine machine = ThisMachine();
    std::wstring windows = std::to_wstring(version.dwMajorVersion) + L"." + std::to_wstring(version.dwMinorVersion) +
                           L"." + std::to_wstring(version.dwBuildNumber);
    std::wstring release = Release(version, machine.wow64);
    if (!release.empty())
        windows += L" " + release;
    Line(output, L"Windows: " + windows + L" (" + machine.windows + L", " + machine.programs + L")");
    Line(output, std::wstring(L"SSE2: ") + YesOrNo(pc.sse2));
    Line(output, L"ANSI code page: " + std::to_wstring(GetACP()));
    Line(output, L"OEM code page: " + std::to_wstring(GetOEMCP()));
    Line(output, L"UI language: " + UiLanguage());
    DWORD dpi = ScreenDpi();
    Line(output, L"Display scale: " + std::to_wstring(dpi) + L" dpi (" + std::to_wstring(ScalePercent(dpi)) + L" %)");
    Line(output, L"Wine: " + WineVersion());
    Line(output, L"Elevated: " + ElevatedFact());
}
