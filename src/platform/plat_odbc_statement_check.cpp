// The tests of a link's SQL text: one statement that reads, calling only
// plain SQL functions.
//
// The text comes from a file, and the drivers read it by different rules:
// SQLite (and the Access driver) quote names in "", `` and [], take no
// backslash escapes and do not nest block comments; PostgreSQL nests them,
// has dollar-quoted strings and E'' strings with backslash escapes, and reads
// [ ] as a subscript. A text could hide a statement or a call from a reader
// that follows the wrong rules, so each test reads the text by both sets of
// rules and holds only when it holds for both.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plat_odbc.h"

namespace plat {

namespace {

enum class SqlRules { kSqlite, kPostgreSql };

struct SqlToken {
  enum Kind { kWord, kQuotedName, kString, kNumber, kPunct } kind;
  std::string text;  // a word or a name as written (without its quotes), a punctuation mark
};

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The text after the quote at `at` up to its closing quote (a doubled one
// standing for itself; a backslash escaping the next character when
// `escapes`); false when it does not close.
bool ReadQuoted(const std::string& sql, size_t* at, char close, bool escapes, std::string* content) {
  size_t j = *at + 1;
  const size_t n = sql.size();
  for (;;) {
    if (j >= n) return false;
    if (escapes && sql[j] == '\\' && j + 1 < n) {
      *content += sql[j + 1];
      j += 2;
      continue;
    }
    if (sql[j] == close) {
      if (j + 1 < n && sql[j + 1] == close) {
        *content += close;
        j += 2;
        continue;
      }
      break;
    }
    *content += sql[j++];
  }
  *at = j + 1;
  return true;
}

// The tokens of the text read by one set of rules, comments dropped; false
// when a comment, a string or a quoted name does not end.
bool LexSql(const std::string& sql, SqlRules rules, std::vector<SqlToken>* tokens) {
  tokens->clear();
  const bool pg = rules == SqlRules::kPostgreSql;
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      i = end == std::string::npos ? n : end + 1;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      if (!pg) {
        const size_t end = sql.find("*/", i + 2);
        if (end == std::string::npos) return false;
        i = end + 2;
        continue;
      }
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
    } else if (c == '\'') {
      // E'' (PostgreSQL) takes backslash escapes; the word E was read just before.
      bool escapes = false;
      if (pg && !tokens->empty() && tokens->back().kind == SqlToken::kWord && i > 0 &&
          IsWordChar(static_cast<unsigned char>(sql[i - 1])) && Lower(tokens->back().text) == "e") {
        escapes = true;
        tokens->pop_back();
      }
      SqlToken token{SqlToken::kString, {}};
      if (!ReadQuoted(sql, &i, '\'', escapes, &token.text)) return false;
      tokens->push_back(std::move(token));
    } else if (c == '"' || (!pg && (c == '`' || c == '['))) {
      SqlToken token{SqlToken::kQuotedName, {}};
      if (!ReadQuoted(sql, &i, c == '[' ? ']' : static_cast<char>(c), false, &token.text)) return false;
      tokens->push_back(std::move(token));
    } else if (pg && c == '$' && !(i > 0 && IsWordChar(static_cast<unsigned char>(sql[i - 1])))) {
      // $tag$ ... $tag$, or a parameter $1.
      size_t j = i + 1;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      const bool tag = j < n && sql[j] == '$' && !(j > i + 1 && std::isdigit(static_cast<unsigned char>(sql[i + 1])));
      if (!tag) {
        tokens->push_back({SqlToken::kPunct, "$"});
        ++i;
        continue;
      }
      const std::string mark = sql.substr(i, j + 1 - i);
      const size_t end = sql.find(mark, j + 1);
      if (end == std::string::npos) return false;
      tokens->push_back({SqlToken::kString, sql.substr(j + 1, end - j - 1)});
      i = end + mark.size();
    } else if (IsWordStart(c)) {
      size_t j = i;
      while (j < n && IsWordChar(static_cast<unsigned char>(sql[j]))) ++j;
      tokens->push_back({SqlToken::kWord, sql.substr(i, j - i)});
      i = j;
    } else if (std::isdigit(c)) {
      size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
      tokens->push_back({SqlToken::kNumber, sql.substr(i, j - i)});
      i = j;
    } else {
      tokens->push_back({SqlToken::kPunct, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return true;
}

bool IsPunct(const std::vector<SqlToken>& tokens, size_t at, char mark) {
  return at < tokens.size() && tokens[at].kind == SqlToken::kPunct && tokens[at].text[0] == mark;
}

bool IsWord(const std::vector<SqlToken>& tokens, size_t at, const char* word) {
  return at < tokens.size() && tokens[at].kind == SqlToken::kWord && Lower(tokens[at].text) == word;
}

bool InList(const std::string& lower, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), lower) != list.end();
}

// The words of the language that a "(" may follow without a call.
bool IsKeywordBeforeParenthesis(const std::string& lower) {
  return InList(lower, {"all",        "and",       "any",       "array",     "as",       "asc",       "between",
                        "by",         "case",      "cast",      "collate",   "current",  "desc",      "distinct",
                        "else",       "end",       "escape",    "except",    "exists",   "filter",    "following",
                        "from",       "glob",      "group",     "groups",    "having",   "ilike",     "in",
                        "intersect",  "is",        "join",      "lateral",   "like",     "limit",     "match",
                        "materialized", "not",     "null",      "nulls",     "offset",   "on",        "or",
                        "order",      "over",      "partition", "preceding", "range",    "recursive", "regexp",
                        "row",        "rows",      "select",    "similar",   "some",     "then",      "to",
                        "union",      "unbounded", "using",     "values",    "when",     "where",     "window",
                        "with",       "within"});
}

// The functions a link's SQL may call: the plain functions of SQL and of
// the supported databases that compute a value from their arguments
// (numbers, texts, dates, aggregates, windows) and those of PostGIS that do
// the same with geometries. Nothing that reads or writes files, loads code,
// runs another statement, changes a setting or reaches another server.
bool IsPlainSqlFunction(const std::string& lower) {
  return InList(
      lower,
      {// aggregates and windows
       "count", "sum", "avg", "min", "max", "total", "group_concat", "string_agg", "array_agg", "bool_and", "bool_or",
       "every", "stddev", "stddev_pop", "stddev_samp", "variance", "var_pop", "var_samp", "row_number", "rank",
       "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value", "nth_value",
       // values and nulls
       "coalesce", "ifnull", "nullif", "iif", "greatest", "least", "typeof", "likely", "unlikely", "likelihood",
       // numbers
       "abs", "ceil", "ceiling", "floor", "round", "trunc", "sign", "sqrt", "power", "pow", "exp", "ln", "log",
       "log10", "log2", "mod", "div", "pi", "degrees", "radians", "sin", "cos", "tan", "asin", "acos", "atan", "atan2",
       "cot", "random", "to_number",
       // texts
       "length", "char_length", "character_length", "octet_length", "lower", "upper", "trim", "ltrim", "rtrim",
       "btrim", "substr", "substring", "replace", "instr", "position", "strpos", "left", "right", "lpad", "rpad",
       "concat", "concat_ws", "format", "printf", "quote", "hex", "unicode", "char", "chr", "ascii", "initcap",
       "reverse", "split_part", "translate", "to_char", "like", "glob",
       // dates and times
       "date", "time", "datetime", "julianday", "strftime", "unixepoch", "now", "current_date", "current_time",
       "current_timestamp", "localtime", "localtimestamp", "date_part", "date_trunc", "extract", "age", "make_date",
       "make_time", "make_timestamp", "to_date", "to_timestamp",
       // a wait, bounded by the statement time-out
       "pg_sleep",
       // PostGIS
       "st_astext", "st_asewkt", "st_asbinary", "st_asewkb", "st_asgeojson", "st_geomfromtext", "st_geomfromewkt",
       "st_geomfromwkb", "st_geometryfromtext", "st_makepoint", "st_point", "st_setsrid", "st_srid", "st_transform",
       "st_x", "st_y", "st_z", "st_m", "st_xmin", "st_xmax", "st_ymin", "st_ymax", "st_envelope", "st_extent",
       "st_centroid", "st_pointonsurface", "st_area", "st_length", "st_perimeter", "st_npoints", "st_numgeometries",
       "st_geometryn", "st_geometrytype", "geometrytype", "st_isvalid", "st_intersects", "st_contains", "st_within",
       "st_dwithin", "st_distance", "st_makeenvelope", "st_force2d", "st_multi", "st_union", "st_collect"});
}

// Whether the "(" at `open` is followed, after its closing one, by AS [NOT]
// [MATERIALIZED] "(": the column list of a WITH query's name.
bool IsQueryNameColumnList(const std::vector<SqlToken>& tokens, size_t open) {
  int depth = 0;
  size_t at = open;
  for (; at < tokens.size(); ++at) {
    if (IsPunct(tokens, at, '(')) ++depth;
    if (IsPunct(tokens, at, ')') && --depth == 0) break;
  }
  if (at >= tokens.size() || !IsWord(tokens, ++at, "as")) return false;
  ++at;
  if (IsWord(tokens, at, "not")) ++at;
  if (IsWord(tokens, at, "materialized")) ++at;
  return IsPunct(tokens, at, '(');
}

// The first call of a function outside the list, as written ("schema.name"
// with its qualifier), or empty.
std::string FirstUnlistedCall(const std::vector<SqlToken>& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SqlToken& token = tokens[i];
    if (token.kind != SqlToken::kWord && token.kind != SqlToken::kQuotedName) continue;
    if (!IsPunct(tokens, i + 1, '(')) continue;
    const std::string lower = Lower(token.text);
    const bool quoted = token.kind == SqlToken::kQuotedName;
    if (!quoted && IsKeywordBeforeParenthesis(lower)) continue;
    // A type after AS or "::" (CAST(x AS varchar(20)), x::numeric(10,2)), or
    // the column names of an alias (AS g(n)).
    if (i > 0 && (IsWord(tokens, i - 1, "as") || (i > 1 && IsPunct(tokens, i - 1, ':') && IsPunct(tokens, i - 2, ':'))))
      continue;
    if (IsQueryNameColumnList(tokens, i + 1)) continue;
    std::string qualifier;
    if (i > 1 && IsPunct(tokens, i - 1, '.') &&
        (tokens[i - 2].kind == SqlToken::kWord || tokens[i - 2].kind == SqlToken::kQuotedName))
      qualifier = Lower(tokens[i - 2].text);
    if (IsPlainSqlFunction(lower) && (qualifier.empty() || qualifier == "pg_catalog")) continue;
    // (A call of an empty quoted name still answers a name.)
    if (token.text.empty()) return "\"\"";
    return qualifier.empty() ? token.text : tokens[i - 2].text + "." + token.text;
  }
  return {};
}

bool IsSingleQuery(const std::vector<SqlToken>& tokens) {
  size_t end = tokens.size();
  if (end > 0 && IsPunct(tokens, end - 1, ';')) --end;
  for (size_t i = 0; i < end; ++i)
    if (IsPunct(tokens, i, ';')) return false;
  size_t at = 0;
  while (IsPunct(tokens, at, '(')) ++at;
  return IsWord(tokens, at, "select") || IsWord(tokens, at, "with");
}

}  // namespace

bool IsSingleQueryStatement(const std::string& sql) {
  std::vector<SqlToken> tokens;
  for (SqlRules rules : {SqlRules::kSqlite, SqlRules::kPostgreSql})
    if (!LexSql(sql, rules, &tokens) || !IsSingleQuery(tokens)) return false;
  return true;
}

bool IsPlainSqlFunctionName(const std::string& lower) { return IsPlainSqlFunction(lower); }

std::string FirstUnlistedSqlCall(const std::string& sql) {
  std::vector<SqlToken> tokens;
  for (SqlRules rules : {SqlRules::kSqlite, SqlRules::kPostgreSql}) {
    // A text that does not read is refused whole.
    if (!LexSql(sql, rules, &tokens)) return "?";
    std::string call = FirstUnlistedCall(tokens);
    if (!call.empty()) return call;
  }
  return {};
}

}  // namespace plat
