// Text between plughost's strings, which hold UTF-8, and the UTF-16 of the
// Windows wide functions. A Windows name may hold a lone surrogate, which no
// UTF-8 can say: it is carried as the three bytes its code would take
// (WTF-8), so that every name the file system gives back opens again.
// Bytes that are no UTF-8 become U+FFFD.
#pragma once

#include <cstddef>
#include <string>

// Converts as much of `text` (`size` bytes) as fits whole into `out`
// (`room` units): `*used` is set to the bytes taken, the answer is the units
// written. Allocates nothing, for the console and signal handlers.
size_t Utf8ToUtf16(const char* text, size_t size, char16_t* out, size_t room, size_t* used);
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
