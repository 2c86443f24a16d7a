/*
 * Turns SQL text into tokens and lets a parser walk through them. tokenize makes one left-to-right
 * pass, skipping blanks and both comment forms. It stamps each token with the 1-based line and
 * column where it starts, so errors can point into the text. The list always ends with an End
 * token placed at the end of the text. Tokens reads that list by an index that never moves past
 * End, so peeking or reading beyond the end keeps yielding End. Its expect and name calls throw
 * SyntaxError carrying the token that did not fit.
 */
#include "lexer.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace fakefb {

namespace {

bool wordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool wordPart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::vector<Token> tokenize(std::string_view s, bool doubleQuotedStrings) {
  std::vector<Token> out;
  int line = 1;
  size_t lineStart = 0;
  size_t i = 0;
  auto here = [&](Token::Kind kind, size_t at) {
    Token t;
    t.kind = kind;
    t.line = line;
    t.column = static_cast<int>(at - lineStart) + 1;
    return t;
  };
  // Called with the newline's index, so the first character of the next line is column 1.
  auto newLine = [&](size_t at) {
    ++line;
    lineStart = at + 1;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      newLine(i++);
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A line comment stops before its newline, and the next pass of the loop counts that newline.
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') newLine(i);
        ++i;
      }
      // An unclosed block comment fails at the End position, after counting every line it crossed.
      if (i + 1 >= s.size()) throw SyntaxError{here(Token::Kind::End, s.size())};
      i += 2;
      continue;
    }
    if (wordStart(c)) {
      Token t = here(Token::Kind::Word, i);
      while (i < s.size() && wordPart(s[i])) {
        // Words are upper-cased here, so is(), accept() and isReserved compare against upper-case
        // text.
        t.text += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        ++i;
      }
      out.push_back(std::move(t));
      continue;
    }
    if (c == '\'' || c == '"') {
      Token t =
          here(c == '\'' || doubleQuotedStrings ? Token::Kind::String : Token::Kind::QuotedName, i);
      ++i;
      for (;;) {
        // An unclosed string fails at the End position rather than returning a partial token.
        if (i >= s.size()) throw SyntaxError{here(Token::Kind::End, s.size())};
        if (s[i] == c) {
          // A doubled quote inside the string stands for one quote: 'it''s' gives it's.
          if (i + 1 < s.size() && s[i + 1] == c) {
            t.text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (s[i] == '\n') newLine(i);
        t.text += s[i++];
      }
      out.push_back(std::move(t));
      continue;
    }
    // A leading dot counts only before a digit, so .5 is a Decimal while a lone dot falls through
    // to the symbols.
    if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
      Token t = here(Token::Kind::Integer, i);
      const size_t from = i;
      while (i < s.size() && digit(s[i])) ++i;
      if (i < s.size() && s[i] == '.') {
        t.kind = Token::Kind::Decimal;
        ++i;
        while (i < s.size() && digit(s[i])) ++i;
      }
      // The exponent is taken only when a digit follows e and its optional sign; in 1e+ the number
      // stops at 1 and E starts a word.
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && digit(s[j])) {
          t.kind = Token::Kind::Decimal;
          i = j;
          while (i < s.size() && digit(s[i])) ++i;
        }
      }
      // Number text is kept exactly as written; nothing here converts it.
      t.text.assign(s.substr(from, i - from));
      out.push_back(std::move(t));
      continue;
    }
    Token t = here(Token::Kind::Symbol, i);
    static constexpr std::array<std::string_view, 5> kPairs{"<>", "!=", "<=", ">=", "||"};
    // At the last character substr gives a single character, which matches no pair, so n falls to
    // 1; pairs join only when adjacent, so < > stays two symbols.
    const std::string_view two = s.substr(i, 2);
    const size_t n =
        std::find(kPairs.begin(), kPairs.end(), two) != kPairs.end() && two.size() == 2 ? 2 : 1;
    t.text.assign(s.substr(i, n));
    i += n;
    out.push_back(std::move(t));
  }
  out.push_back(here(Token::Kind::End, s.size()));
  return out;
}

const Token& Tokens::peek(std::size_t ahead) const {
  // Clamps to the last token, the End one, so any look-ahead past the end sees End.
  return t_[std::min(i_ + ahead, t_.size() - 1)];
}

const Token& Tokens::next() {
  const Token& t = peek();
  // next never moves past End, so repeated calls at the end keep returning it.
  if (i_ + 1 < t_.size()) ++i_;
  return t;
}

bool Tokens::accept(std::string_view word) {
  if (!peek().is(word)) return false;
  next();
  return true;
}

bool Tokens::acceptSymbol(std::string_view symbol) {
  if (!peek().isSymbol(symbol)) return false;
  next();
  return true;
}

void Tokens::expect(std::string_view word) {
  if (!accept(word)) unexpected();
}

void Tokens::expectSymbol(std::string_view symbol) {
  if (!acceptSymbol(symbol)) unexpected();
}

const Token& Tokens::name() {
  const Token& t = peek();
  // A reserved word such as FROM in a name position throws with that token instead of being taken
  // as a name.
  if (t.kind == Token::Kind::QuotedName || (t.kind == Token::Kind::Word && !isReserved(t.text)))
    return next();
  unexpected();
}

bool isReserved(std::string_view word) {
  // The ones a statement here could stumble over.
  static constexpr std::string_view kReserved[] = {
      "ALL",      "AND",   "AS",   "ASC",   "BETWEEN", "BY",     "CREATE", "DELETE", "DESC",
      "DISTINCT", "DROP",  "FROM", "GRANT", "GROUP",   "HAVING", "IN",     "INSERT", "INTO",
      "IS",       "JOIN",  "LIKE", "NOT",   "NULL",    "ON",     "OR",     "ORDER",  "SELECT",
      "SET",      "TABLE", "TO",   "UNION", "UPDATE",  "VALUES", "WHERE",  "WITH"};
  // Matches exactly, so callers must pass upper-case text as tokenize produces it; a lower-case
  // select would not be found.
  return std::find(std::begin(kReserved), std::end(kReserved), word) != std::end(kReserved);
}

}  // namespace fakefb
