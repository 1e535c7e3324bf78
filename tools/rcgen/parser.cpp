/*
 * Turns the token list into string and dialog records by recursive descent, one method per
 * statement. Run picks the statement from the next one or two tokens, and the method it calls
 * consumes that statement to its end. All of them share one cursor into the tokens; helpers move
 * it forward only past what they accept. The first mismatch stores a message with its line and
 * returns false, which each caller passes straight up, so parsing stops there. Records finished
 * before the failure stay in the output, so callers should use it only after true.
 */
#include "parser.h"

#include "constants.h"
#include "platform/win.h"

namespace {

// What the resource compiler gives a dialog without a STYLE statement.
constexpr uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
// What it adds to every control.
constexpr uint32_t kControlStyle = WS_CHILD | WS_VISIBLE;

// Keeps references and pointers to the caller's tokens, result and error string, so those must
// outlive it. The token list must not be empty and must end with an End token: Run stops on that
// kind, and the cursor never moves past the last element.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, ScriptResources* out, std::string* error)
      : tokens_(tokens), out_(out), error_(error) {}

  bool Run() {
    while (Peek().kind != TokenKind::End) {
      if (IsWord("LANGUAGE")) {
        if (!Language()) return false;
      } else if (IsWord("STRINGTABLE")) {
        if (!StringTable()) return false;
      } else if (Peek().kind == TokenKind::Number && PeekWord(1, "DIALOG")) {
        // The id is still unread here, because Dialog parses it itself.
        if (!Dialog()) return false;
      } else {
        return Fail("unsupported statement '" + Peek().text + "'");
      }
    }
    return true;
  }

 private:
  // Looking past the end gives the last token again, so lookahead needs no bounds check at the
  // call site.
  const Token& Peek(size_t ahead = 0) const {
    size_t i = at_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  bool IsWord(const char* word) const { return PeekWord(0, word); }
  bool PeekWord(size_t ahead, const char* word) const {
    return Peek(ahead).kind == TokenKind::Word && Peek(ahead).text == word;
  }
  // The returned reference points into the token list, not at the cursor, so it stays valid after
  // the advance. On the last token the cursor stays put.
  const Token& Next() {
    const Token& token = Peek();
    if (at_ < tokens_.size() - 1) ++at_;
    return token;
  }
  bool Fail(const std::string& message) { return FailAt(Peek().line, message); }
  // For faults found after the statement's tokens were read.
  bool FailAt(int line, const std::string& message) {
    *error_ = "line " + std::to_string(line) + ": " + message;
    return false;
  }
  bool Expect(TokenKind kind, const char* what) {
    if (Peek().kind != kind) return Fail(std::string("expected ") + what + ", found '" + Peek().text + "'");
    Next();
    return true;
  }
  bool ExpectWord(const char* word) {
    if (!IsWord(word)) return Fail(std::string("expected ") + word + ", found '" + Peek().text + "'");
    Next();
    return true;
  }
  bool Comma() { return Expect(TokenKind::Comma, "','"); }

  // Takes a literal number or a named constant and checks it against the inclusive range. The
  // token is consumed only on success, so a failure reports the line of the offending token.
  bool Integer(long long lowest, long long highest, const char* what, long long* value) {
    const Token& token = Peek();
    if (token.kind == TokenKind::Number) {
      *value = token.number;
    } else if (token.kind != TokenKind::Word || !LookUpConstant(token.text, value)) {
      return Fail(std::string("expected ") + what + ", found '" + token.text + "'");
    }
    if (*value < lowest || *value > highest)
      return Fail(std::string(what) + " out of range: " + token.text);
    Next();
    return true;
  }
  bool Coordinate(int* value) {
    long long v = 0;
    if (!Integer(-32768, 32767, "coordinate", &v)) return false;
    *value = static_cast<int>(v);
    return true;
  }
  bool Rectangle(int* x, int* y, int* cx, int* cy) {
    return Coordinate(x) && Comma() && Coordinate(y) && Comma() && Coordinate(cx) && Comma() &&
           Coordinate(cy);
  }
  bool Text(std::string* text) {
    if (Peek().kind != TokenKind::String) return Fail("expected a string, found '" + Peek().text + "'");
    *text = Next().text;
    return true;
  }

  // `A | B | NOT C`: names or numbers set bits of `*style`, NOT clears them.
  bool Style(uint32_t* style) {
    for (;;) {
      bool clear = false;
      if (IsWord("NOT")) {
        clear = true;
        Next();
      }
      long long value = 0;
      // The range spans signed and unsigned 32-bit spellings; the cast wraps negatives, so -1
      // becomes 0xFFFFFFFF.
      if (!Integer(-2147483648LL, 4294967295LL, "a style", &value)) return false;
      uint32_t bits = static_cast<uint32_t>(value);
      *style = clear ? (*style & ~bits) : (*style | bits);
      if (Peek().kind != TokenKind::Bar) return true;
      Next();
    }
  }

  // Both names are checked only for being words and then dropped; nothing about the language
  // reaches the result.
  bool Language() {
    Next();
    if (!Expect(TokenKind::Word, "a language name") || !Comma() ||
        !Expect(TokenKind::Word, "a sublanguage name"))
      return false;
    return true;
  }

  bool StringTable() {
    Next();
    if (!ExpectWord("BEGIN")) return false;
    while (!IsWord("END")) {
      // Saved now because a duplicate is noticed only after the text is read, when the cursor may
      // be on a later line.
      const int line = Peek().line;
      long long id = 0;
      if (!Integer(0, 65535, "a string id", &id)) return false;
      // The comma between id and text is optional.
      if (Peek().kind == TokenKind::Comma) Next();
      std::string text;
      if (!Text(&text)) return false;
      for (const ScriptString& existing : out_->strings)
        if (existing.id == id) return FailAt(line, "string " + std::to_string(id) + " defined twice");
      out_->strings.push_back(ScriptString{static_cast<uint32_t>(id), text});
    }
    Next();
    return true;
  }

  bool Dialog() {
    long long id = 0;
    if (!Integer(1, 65535, "a dialog id", &id)) return false;
    for (const ScriptDialog& existing : out_->dialogs)
      if (existing.id == id) return Fail("dialog " + std::to_string(id) + " defined twice");
    Next();  // DIALOG
    ScriptDialog dialog{static_cast<uint32_t>(id), "", kDefaultDialogStyle, 0, 0, 0, 0, 0, "", 0, {}};
    if (!Rectangle(&dialog.x, &dialog.y, &dialog.cx, &dialog.cy)) return false;
    // A flag rather than a test for empty text, so CAPTION "" also counts. The style bits wait
    // until after the loop, since a later STYLE statement resets the style to 0.
    bool hasCaption = false;
    while (!IsWord("BEGIN")) {
      if (IsWord("STYLE")) {
        Next();
        // An explicit STYLE replaces the default instead of adding to it.
        dialog.style = 0;
        if (!Style(&dialog.style)) return false;
      } else if (IsWord("EXSTYLE")) {
        Next();
        if (!Style(&dialog.exStyle)) return false;
      } else if (IsWord("CAPTION")) {
        Next();
        if (!Text(&dialog.caption)) return false;
        hasCaption = true;
      } else if (IsWord("FONT")) {
        Next();
        long long size = 0;
        if (!Integer(1, 32767, "a font size", &size) || !Comma() || !Text(&dialog.fontName))
          return false;
        dialog.fontSize = static_cast<int>(size);
      } else {
        return Fail("unsupported dialog statement '" + Peek().text + "'");
      }
    }
    Next();  // BEGIN
    // As the resource compiler does: a caption brings its title bar, a font DS_SETFONT.
    if (hasCaption) dialog.style |= WS_CAPTION;
    if (dialog.fontSize != 0) dialog.style |= DS_SETFONT;
    while (!IsWord("END")) {
      if (!Control(&dialog)) return false;
    }
    Next();
    // Added only once END is reached, so a dialog that fails halfway never enters the result.
    out_->dialogs.push_back(dialog);
    return true;
  }

  // CONTROL text, id, class, style, x, y, cx, cy [, exstyle]
  bool Control(ScriptDialog* dialog) {
    if (!IsWord("CONTROL")) return Fail("unsupported control statement '" + Peek().text + "'");
    const int line = Peek().line;
    Next();
    // Values follow the field order of ScriptControl. Style edits the preset bits, so NOT
    // WS_VISIBLE turns 0x50000000 into 0x40000000.
    ScriptControl control{"", "", 0, kControlStyle, 0, 0, 0, 0, 0};
    long long id = 0;
    if (!Text(&control.text) || !Comma() || !Integer(-32768, 65535, "a control id", &id) ||
        !Comma() || !Text(&control.className) || !Comma() || !Style(&control.style) ||
        !Comma() || !Rectangle(&control.x, &control.y, &control.cx, &control.cy))
      return false;
    // A comma after the rectangle is the only sign that an extended style follows.
    if (Peek().kind == TokenKind::Comma) {
      Next();
      if (!Style(&control.exStyle)) return false;
    }
    if (control.className.empty()) return FailAt(line, "empty control class");
    control.id = static_cast<int>(id);
    dialog->controls.push_back(control);
    return true;
  }

  const std::vector<Token>& tokens_;
  size_t at_ = 0;
  ScriptResources* out_;
  std::string* error_;
};

}  // namespace

bool ParseScript(const std::vector<Token>& tokens, ScriptResources* resources, std::string* error) {
  Parser parser(tokens, resources, error);
  return parser.Run();
}
