// A function of a DLL that the program has loaded, looked up at run time, for
// what a later Windows than the program's own has: null where this Windows
// lacks it, so that the caller goes on without. Taken this way, the function
// is no import, and the loader of an older Windows does not refuse the
// program for it.
#pragma once

#include <windows.h>

// Only a DLL already loaded: loading one by name would search the program's
// folder first, where a stray DLL of that name would be taken.
template <typename Function>
Function Lookup(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(module ? GetProcAddress(module, name) : nullptr));
}
