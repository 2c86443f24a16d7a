#pragma once
// The words of an SQL text, for the sample's scripts and for the statements
// the program prepares.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fakefb {

struct Token {
  enum class Kind { End, Word, QuotedName, String, Integer, Decimal, Symbol };
  Kind kind = Kind::End;
  std::string text;  // words upper-cased; strings without their quotes
  int line = 1, column = 1;

  bool is(std::string_view word) const { return kind == Kind::Word && text == word; }
  bool isSymbol(std::string_view s) const { return kind == Kind::Symbol && text == s; }
};

// Where the text stops making sense: at `at` (its End token for a text that
// ends too early).
struct SyntaxError {
  Token at;
};

// Splits `text` into tokens, the last one End. In dialect 1 a double-quoted
// text is a string, in dialect 3 a name. Throws SyntaxError for a string or
// comment left open.
std::vector<Token> tokenize(std::string_view text, bool doubleQuotedStrings);

// Reads tokens one after another.
class Tokens {
 public:
  explicit Tokens(std::vector<Token> tokens) : t_(std::move(tokens)) {}
  const Token& peek(std::size_t ahead = 0) const;
  const Token& next();
  bool atEnd() const { return peek().kind == Token::Kind::End; }
  // The next token when it is this keyword or symbol.
  bool accept(std::string_view word);
  bool acceptSymbol(std::string_view symbol);
  void expect(std::string_view word);
  void expectSymbol(std::string_view symbol);
  // A name: a word that is no reserved word, or a quoted name.
  const Token& name();
  [[noreturn]] void unexpected() const { throw SyntaxError{peek()}; }

 private:
  std::vector<Token> t_;
  std::size_t i_ = 0;
};

// Words the server reserves, which can name nothing.
bool isReserved(std::string_view word);

}  // namespace fakefb
