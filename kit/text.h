// Text as the kit's programs write it: UTF-8, from Windows' UTF-16.
#pragma once

#include <string>

std::string Utf8(const std::wstring& text);
