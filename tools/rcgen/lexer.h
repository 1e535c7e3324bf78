// Splits a resource script into tokens, dropping comments, blank lines and
// preprocessor #include lines, and keeping each token's line for messages.
#pragma once

#include <string>
#include <vector>

enum class TokenKind { Word, Number, String, Comma, Bar, End };

struct Token {
  TokenKind kind;
  std::string text;  // the word, or the string with its escapes resolved
  long long number;
  int line;
};

// Answers false with `error` ("line N: ...") on input outside the subset.
bool TokenizeScript(const std::string& source, std::vector<Token>* tokens, std::string* error);
