#include "lookup.h"

// Only a DLL already loaded: loading one by name would search the program's
// folder first, where a stray DLL of that name would be taken.
FARPROC LookupAddress(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    return module ? GetProcAddress(module, name) : nullptr;
}
