/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Both forms of Utf8ToUtf16 go through
 * DecodeOne, which gives a code and the bytes it took; the string form only supplies the buffer.
 * Utf16ToUtf8 joins surrogate pairs and encodes through AppendUtf8. A lone surrogate survives the
 * round trip, while malformed bytes become U+FFFD and can't be recovered.
 */
#include "system/utf16.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts `text`, and in `*length` its bytes (at least 1).
// Surrogates are taken (WTF-8); overlong forms and codes past U+10FFFF are not.
char32_t DecodeOne(const unsigned char* text, size_t size, size_t* length) {
  *length = 1;
  const unsigned char lead = text[0];
  if (lead < 0x80) return lead;
  size_t count;
  char32_t code, least;
  if ((lead & 0xE0) == 0xC0) {
    // `least` is the smallest code that needs this many bytes: C0 80 decodes to 0, below 0x80, and
    // is refused.
    count = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return kReplacement;
  }
  // `*length` is still 1 on every failure, so decoding resumes at the next byte: a cut-off E2 82
  // gives two U+FFFD.
  if (size < count) return kReplacement;
  for (size_t i = 1; i < count; ++i) {
    if (!Continuation(text[i])) return kReplacement;
    code = (code << 6) | (text[i] & 0x3F);
  }
  if (code < least || code > 0x10FFFF) return kReplacement;
  *length = count;
  return code;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
    return;
  }
  if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  *out += static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace

size_t Utf8ToUtf16(const char* text, size_t size, char16_t* out, size_t room, size_t* used) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t read = 0, written = 0;
  while (read < size) {
    size_t length;
    const char32_t code = DecodeOne(bytes + read, size - read, &length);
    const size_t units = code >= 0x10000 ? 2 : 1;
    // Stops before `read` moves, so a pair is never split and `*used` ends where a next call can
    // go on.
    if (written + units > room) break;
    if (units == 2) {
      // U+1F600 less 0x10000 is 0xF600: its top ten bits give D83D, its low ten DE00.
      out[written++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(code);
    }
    read += length;
  }
  *used = read;
  return written;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string wide(text.size(), u'\0');  // never more units than bytes
  size_t used;
  // Four bytes make at most two units and a replaced byte makes one, so all the input fits and
  // `used` needs no check.
  wide.resize(Utf8ToUtf16(text.data(), text.size(), &wide[0], wide.size(), &used));
  return wide;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      AppendUtf8(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00), &narrow);
      ++i;
    } else {
      AppendUtf8(unit, &narrow);  // a lone surrogate included
    }
  }
  return narrow;
}
