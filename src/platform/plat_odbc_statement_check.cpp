// The test of a link's SQL text: one statement that reads.
#include <cctype>
#include <string>

#include "platform/plat_odbc.h"

namespace plat {

namespace {

// The text with comments, string literals, quoted names and PostgreSQL's
// dollar-quoted strings each replaced by one space; false when one of them
// does not end.
bool Blanked(const std::string& sql, std::string* out) {
  out->clear();
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      i = end == std::string::npos ? n : end + 1;
      *out += ' ';
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      // PostgreSQL nests block comments.
      int depth = 0;
      size_t j = i;
      while (j < n) {
        if (sql.compare(j, 2, "/*") == 0) {
          ++depth;
          j += 2;
        } else if (sql.compare(j, 2, "*/") == 0) {
          --depth;
          j += 2;
          if (depth == 0) break;
        } else {
          ++j;
        }
      }
      if (depth != 0) return false;
      i = j;
      *out += ' ';
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      size_t j = i + 1;
      for (;;) {
        if (j >= n) return false;
        if (sql[j] == '\\' && c == '\'' && j + 1 < n) {
          j += 2;  // an escape of an E'' string or of a driver that takes them
          continue;
        }
        if (sql[j] == close) {
          if (j + 1 < n && sql[j + 1] == close) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      i = j + 1;
      *out += ' ';
    } else if (c == '$') {
      size_t j = i + 1;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      if (j < n && sql[j] == '$' && !(i > 0 && std::isalnum(static_cast<unsigned char>(sql[i - 1])))) {
        const std::string tag = sql.substr(i, j + 1 - i);
        const size_t end = sql.find(tag, j + 1);
        if (end == std::string::npos) return false;
        i = end + tag.size();
        *out += ' ';
      } else {
        *out += c;
        ++i;
      }
    } else {
      *out += c;
      ++i;
    }
  }
  return true;
}

}  // namespace

bool IsSingleQueryStatement(const std::string& sql) {
  std::string text;
  if (!Blanked(sql, &text)) return false;
  const size_t semicolon = text.find(';');
  if (semicolon != std::string::npos &&
      text.find_first_not_of(" \t\r\n;", semicolon) != std::string::npos)
    return false;
  if (semicolon != std::string::npos && text.find(';', semicolon + 1) != std::string::npos) return false;
  size_t at = text.find_first_not_of(" \t\r\n(");
  if (at == std::string::npos) return false;
  std::string word;
  while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[at++])));
  return word == "SELECT" || word == "WITH";
}

}  // namespace plat
