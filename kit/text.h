// Text between Windows' UTF-16 and the UTF-8 of result.txt and of the test
// programs' output, converted where the text leaves for a sink of the other
// form, and nowhere else.
#pragma once

#include <cstddef>
#include <string>

std::string Utf8(const std::wstring& text);
std::wstring Wide(const char* bytes, size_t size);
