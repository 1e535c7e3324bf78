/*
 * Walks a script once from front to back and appends the words, numbers, strings and separators it
 * finds as tokens. Run looks at the next character and picks the method for it; each method moves
 * the shared position `at` past what it took, and `line` has to keep pace because tokens and
 * messages are stamped with it. The first failure stops the walk, leaving the tokens found so far
 * in the caller's vector. A full walk closes with an End token.
 */
#include "lexer.h"

#include <cctype>
#include <cstdlib>

namespace {

struct Scanner {
  const std::string& source;
  size_t at = 0;
  int line = 1;
  std::vector<Token>* tokens;
  std::string* error;

  bool Fail(const std::string& message) {
    *error = "line " + std::to_string(line) + ": " + message;
    return false;
  }
  // Past the end this answers '\0', so looking ahead needs no bounds check. A NUL byte in the
  // script looks the same, so loops that must end with the source compare `at` as well.
  char Peek(size_t ahead = 0) const {
    return at + ahead < source.size() ? source[at + ahead] : '\0';
  }
  bool AtLineStart() const {
    for (size_t i = at; i > 0; --i) {
      char c = source[i - 1];
      if (c == '\n') return true;
      if (c != ' ' && c != '\t' && c != '\r') return false;
    }
    return true;
  }
  void Push(TokenKind kind, std::string text, long long number = 0) {
    tokens->push_back(Token{kind, std::move(text), number, line});
  }

  bool SkipComment() {
    // The newline is left for Run, which counts it.
    if (Peek(1) == '/') {
      while (at < source.size() && Peek() != '\n') ++at;
      return true;
    }
    int startLine = line;
    // Steps over both opening characters first, so that the star of the opening cannot also close
    // the comment when a slash comes right after it.
    at += 2;
    while (at < source.size() && !(Peek() == '*' && Peek(1) == '/')) {
      if (Peek() == '\n') ++line;
      ++at;
    }
    if (at >= source.size()) {
      // Puts the message at the line where the comment opened; by now `line` has run on to the end
      // of the script.
      line = startLine;
      return Fail("unterminated comment");
    }
    at += 2;
    return true;
  }

  bool Directive() {
    size_t end = source.find('\n', at);
    std::string text = source.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t word = 1;
    while (word < text.size() && (text[word] == ' ' || text[word] == '\t')) ++word;
    if (text.compare(word, 7, "include") != 0) return Fail("unsupported directive: " + text);
    at = end == std::string::npos ? source.size() : end;
    return true;
  }

  bool String() {
    std::string text;
    ++at;
    for (;;) {
      char c = Peek();
      if (at >= source.size() || c == '\n') return Fail("unterminated string");
      ++at;
      if (c == '"') {
        if (Peek() == '"') {  // "" stands for one quote
          text += '"';
          ++at;
          continue;
        }
        break;
      }
      if (c == '\\') {
        char e = Peek();
        ++at;
        switch (e) {
          case 'n': text += '\n'; break;
          case 't': text += '\t'; break;
          case '\\': text += '\\'; break;
          case '"': text += '"'; break;
          default: return Fail(std::string("unsupported escape \\") + e);
        }
        continue;
      }
      text += c;
    }
    Push(TokenKind::String, text);
    return true;
  }

  bool Number() {
    size_t start = at;
    if (Peek() == '-') ++at;
    int base = 10;
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
      base = 16;
      at += 2;
    }
    size_t digits = at;
    while (std::isxdigit(static_cast<unsigned char>(Peek()))) ++at;
    if (Peek() == 'L' || Peek() == 'l') ++at;  // long suffix, as in window styles
    std::string text = source.substr(start, at - start);
    if (at == digits || std::isalpha(static_cast<unsigned char>(Peek())) || Peek() == '_')
      return Fail("malformed number: " + text);
    char* end = nullptr;
    // Base 10 is forced unless there was a 0x, so a leading zero does not mean octal: 010 is 10.
    // strtoll itself takes the sign and the prefix, -0x10 giving -16.
    long long value = std::strtoll(text.c_str(), &end, base == 16 ? 16 : 10);
    if (*end != '\0' && *end != 'L' && *end != 'l') return Fail("malformed number: " + text);
    Push(TokenKind::Number, text, value);
    return true;
  }

  bool Run() {
    while (at < source.size()) {
      char c = Peek();
      if (c == '\n') {
        ++line;
        ++at;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++at;
      } else if (c == '/' && (Peek(1) == '/' || Peek(1) == '*')) {
        if (!SkipComment()) return false;
      } else if (c == '#' && AtLineStart()) {
        if (!Directive()) return false;
      } else if (c == '"') {
        if (!String()) return false;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '-' && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
        if (!Number()) return false;
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t start = at;
        while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') ++at;
        Push(TokenKind::Word, source.substr(start, at - start));
      } else if (c == ',') {
        Push(TokenKind::Comma, ",");
        ++at;
      } else if (c == '|') {
        Push(TokenKind::Bar, "|");
        ++at;
      } else {
        return Fail(std::string("unexpected character '") + c + "'");
      }
    }
    Push(TokenKind::End, "end of file");
    return true;
  }
};

}  // namespace

bool TokenizeScript(const std::string& source, std::vector<Token>* tokens, std::string* error) {
  Scanner scanner{source, 0, 1, tokens, error};
  return scanner.Run();
}
