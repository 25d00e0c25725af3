#include "foundation/qy_tokenize.h"

#include "foundation/qy_char16.h"

namespace {

char16_t* g_token_cursor = nullptr;    // shared by the static tokenisers
char16_t* g_csv_ex_cursor = nullptr;   // QyNextCsvFieldEx without a cursor

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of the delimiter at p (0 when none, 2 for a surrogate pair).
int DelimiterAt(const char16_t* p, const char16_t* delimiters) {
  if (!*p || !delimiters) return 0;
  if (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) {
    for (const char16_t* d = delimiters; *d; ++d) {
      if (IsHighSurrogate(d[0]) && IsLowSurrogate(d[1])) {
        if (d[0] == p[0] && d[1] == p[1]) return 2;
        ++d;
      }
    }
    return 0;
  }
  for (const char16_t* d = delimiters; *d; ++d) {
    if (IsHighSurrogate(d[0]) && IsLowSurrogate(d[1])) {
      ++d;
      continue;
    }
    if (*d == *p) return 1;
  }
  return 0;
}

// Cuts the quoted token that starts at *p (on its opening quote) in place,
// collapsing doubled quotes; returns the token and leaves p just behind the
// closing quote (or at the end of an unterminated token).
char16_t* CutQuoted(char16_t*& p) {
  char16_t* token = ++p;
  char16_t* out = token;
  while (*p) {
    if (*p == u'"') {
      if (p[1] == u'"') {
        *out++ = u'"';
        p += 2;
        continue;
      }
      ++p;  // the closing quote
      *out = 0;
      return token;
    }
    *out++ = *p++;
  }
  *out = 0;
  return token;
}

char16_t* NextToken(char16_t* text, const char16_t* delimiters, char16_t** cursor,
                    bool empty_fields, bool skip_after_quote, int* quoted) {
  if (quoted) *quoted = 0;
  char16_t* p = text ? text : *cursor;
  if (!p) return nullptr;
  if (!empty_fields) {
    while (int n = DelimiterAt(p, delimiters)) p += n;
  }
  if (!*p) {
    *cursor = p;
    return nullptr;
  }
  if (*p == u'"') {
    char16_t* token = CutQuoted(p);
    if (quoted) *quoted = 1;
    if (skip_after_quote) {
      while (*p) {
        if (int n = DelimiterAt(p, delimiters)) {
          p += n;
          break;
        }
        ++p;
      }
    }
    *cursor = p;
    return token;
  }
  char16_t* token = p;
  while (*p) {
    if (int n = DelimiterAt(p, delimiters)) {
      *p = 0;
      p += n;
      break;
    }
    ++p;
  }
  *cursor = p;
  return token;
}

char16_t* NextCsvField(char16_t* text, char16_t** cursor) {
  char16_t* p = text ? text : *cursor;
  if (!p) return nullptr;
  while (*p == u' ' || *p == u'\t') ++p;
  if (!*p || *p == u'\r' || *p == u'\n') {
    *cursor = p;
    return nullptr;
  }
  if (*p == u'"') {
    char16_t* field = CutQuoted(p);
    if (*p) ++p;  // one character after the closing quote
    *cursor = p;
    return field;
  }
  char16_t* field = p;
  while (*p && *p != u',' && *p != u'\r' && *p != u'\n') ++p;
  if (*p == u',') {
    *p++ = 0;
  } else if (*p) {
    // A line break ends the field and stays under the cursor as a terminator,
    // so the next call reports the end.
    *p = 0;
  }
  *cursor = p;
  return field;
}

}  // namespace

void QyCollapseQuotes(char16_t* text) {
  if (!text) return;
  char16_t* out = text;
  for (char16_t* p = text; *p;) {
    if (p[0] == u'"' && p[1] == u'"') {
      *out++ = u'"';
      p += 2;
    } else {
      *out++ = *p++;
    }
  }
  *out = 0;
}

char16_t* QyNextToken(char16_t* text, const char16_t* delimiters, char16_t** cursor, int* mode) {
  const bool empty_fields = mode && *mode == kQyTokenEmptyFields;
  return NextToken(text, delimiters, cursor ? cursor : &g_token_cursor, empty_fields, true, mode);
}

char16_t* QyNextTokenStatic(char16_t* text, const char16_t* delimiters, int* quoted) {
  return NextToken(text, delimiters, &g_token_cursor, false, false, quoted);
}

char16_t* QyNextCsvField(char16_t* text) { return NextCsvField(text, &g_token_cursor); }

char16_t* QyNextCsvFieldEx(char16_t* text, char16_t** cursor) {
  if (text && !*text) return nullptr;
  return NextCsvField(text, cursor ? cursor : &g_csv_ex_cursor);
}

int QySplitText(const char16_t* text, const char16_t* delimiters,
                std::vector<std::u16string>& tokens) {
  tokens.clear();
  if (!text) return 0;
  std::u16string copy(text);
  char16_t* state = nullptr;
  for (char16_t* t = qy_text::Tokenize(copy.data(), delimiters, &state); t;
       t = qy_text::Tokenize(nullptr, delimiters, &state))
    tokens.emplace_back(t);
  return static_cast<int>(tokens.size());
}

namespace {

// Calls add for each token or field of a copy of the text.
template <typename Add>
void SplitCsv(const char16_t* text, const char16_t* delimiters, Add add) {
  if (!text) return;
  std::u16string copy(text);
  if (delimiters) {
    for (char16_t* t = QyNextTokenStatic(copy.data(), delimiters, nullptr); t;
         t = QyNextTokenStatic(nullptr, delimiters, nullptr))
      add(t);
  } else {
    for (char16_t* f = QyNextCsvField(copy.data()); f; f = QyNextCsvField(nullptr)) add(f);
  }
  // The copy dies here: leave no cursor pointing into it.
  g_token_cursor = nullptr;
}

}  // namespace

int QySplitCsvToVector(const char16_t* text, std::vector<std::u16string>& fields,
                       const char16_t* delimiters) {
  fields.clear();
  SplitCsv(text, delimiters, [&](const char16_t* f) { fields.emplace_back(f); });
  return static_cast<int>(fields.size());
}

int QySplitCsvToArray(const char16_t* text, CArray<std::u16string>& fields,
                      const char16_t* delimiters) {
  fields.RemoveAll();
  SplitCsv(text, delimiters, [&](const char16_t* f) { fields.Add(std::u16string(f)); });
  return static_cast<int>(fields.GetSize());
}
