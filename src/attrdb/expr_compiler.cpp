#include "attrdb/expr_compiler.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "attrdb/expr_builtins.h"
#include "attrdb/expr_table.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_utf8.h"

namespace {

// What the first pass keeps of one token: its kind and its source text (or
// its operator code).
enum class Source { kFieldNumber, kFieldName, kFieldParams, kNumber, kText, kDollar, kName, kOperator };

struct Entry {
  explicit Entry(Source source) : kind(source) {}
  Source kind;
  int op = 0;
  std::u16string text;
};

// The white space of the C library's wide classification.
bool IsSpace(char16_t c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

int Precedence(const Entry& entry, int mode) {
  const int operand = mode ? 9 : 4;
  if (entry.kind != Source::kOperator) return operand;
  switch (entry.op) {
    case '(': return mode ? 10 : 6;
    case '^': return mode ? 8 : 3;
    case '*': case '/': return mode ? 7 : 2;
    case '+': case '-': case '&': return mode ? 6 : 1;
    case '=': case '!': case '<': case '>': case kOrvOpNotEqual: case kOrvOpLessEqual: case kOrvOpGreaterEqual:
      return mode ? 3 : operand;
    case kOrvOpAnd: case kOrvOpOr: return 2;
    case ',': return 1;
    case ')': return 0;
    default: return operand;
  }
}

bool IsOpenParen(const Entry& entry) { return entry.kind == Source::kOperator && entry.op == '('; }

// The operator stack and the postfix output of the first pass.
class PostfixBuilder {
 public:
  explicit PostfixBuilder(int mode) : mode_(mode) {}

  bool Add(Entry entry) {
    const int precedence = Precedence(entry, mode_);
    while (!stack_.empty() && Precedence(stack_.back(), mode_) >= precedence && !IsOpenParen(stack_.back())) {
      output_.push_back(std::move(stack_.back()));
      stack_.pop_back();
      if (static_cast<int>(output_.size()) > kOrvCalcMaxOutput) return false;
    }
    if (entry.kind == Source::kOperator && entry.op == ')') {
      if (stack_.empty()) return false;  // a ')' without its '('
      stack_.pop_back();
      return true;
    }
    stack_.push_back(std::move(entry));
    return static_cast<int>(stack_.size()) <= kOrvCalcMaxStack;
  }

  bool Finish() {
    while (!stack_.empty()) {
      if (IsOpenParen(stack_.back())) return false;
      output_.push_back(std::move(stack_.back()));
      stack_.pop_back();
    }
    return static_cast<int>(output_.size()) <= kOrvCalcMaxOutput;
  }

  std::vector<Entry>& Output() { return output_; }

 private:
  int mode_;
  std::vector<Entry> stack_;
  std::vector<Entry> output_;
};

// Copies a text into a token's 256-unit text, cut to 255 units without
// splitting a surrogate pair.
void CopyTokenText(__POLISH& token, std::u16string_view text) {
  size_t n = text.size() < 255 ? text.size() : 255;
  if (n == 255 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  for (size_t i = 0; i < n; ++i) token.text[i] = text[i];
  token.text[n] = 0;
}

// A decimal integer as the C library's reader takes it: white space, a
// sign, digits; 0 when there are none.
int ReadInt(const char16_t* text) {
  if (!text) return 0;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  long long value = 0;
  while (IsDigit(*text) && value < 0x80000000LL) value = value * 10 + (*text++ - u'0');
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return static_cast<int>(negative ? -value : value);
}

void MakeNumber(__POLISH& token, double value) {
  token.kind = kOrvTokenNumber;
  token.number = value;
}

void MakeField(OrvCalcTable& table, __POLISH& token, int index) {
  if (index < 0 || index >= table.GetFieldCount()) {
    MakeNumber(token, 0);
    return;
  }
  token.kind = kOrvTokenField;
  token.field = index;
}

void MakeText(__POLISH& token, std::u16string_view text) {
  token.kind = kOrvTokenText;
  CopyTokenText(token, text);
}

void ConvertFieldParams(OrvCalcTable& table, const std::u16string& source, __POLISH& token) {
  std::u16string copy = source;
  char16_t* cursor = nullptr;
  int quoted = 0;
  char16_t* name = QyNextToken(copy.data(), u",", &cursor, &quoted);
  char16_t* second = name ? QyNextToken(nullptr, u",", &cursor, &quoted) : nullptr;
  int index;
  if (second) {
    index = table.FindField(name);
    token.param1 = static_cast<uint8_t>(ReadInt(second));
    token.param2 = static_cast<uint8_t>(cursor ? ReadInt(cursor) : 0);
  } else {
    index = table.FindField(source.c_str());
    token.param1 = 0;
  }
  if (index < 0 || index >= table.GetFieldCount()) {
    token.param1 = token.param2 = 0;
    MakeNumber(token, 0);
    return;
  }
  token.kind = kOrvTokenFieldParams;
  token.field = index;
}

void ConvertDollar(OrvCalcTable& table, const std::u16string& name, __POLISH& token) {
  if (const OrvCalcVariableEntry* variable = OrvCalcFindVariable(name.c_str())) {
    token.kind = variable->is_text ? kOrvTokenTextVariable : kOrvTokenNumberVariable;
    token.code = variable->code;
    return;
  }
  char16_t value[256];
  if (OrvCalcLookupParam(table, name.c_str() + 1, value, 256)) {
    MakeText(token, value);
    return;
  }
  if (name.size() > 1) {
    if (const char* env = std::getenv(plat::ToUtf8(name.substr(1)).c_str())) {
      MakeText(token, plat::FromUtf8(env));
      return;
    }
  }
  MakeText(token, name);
}

// Reads a quoted text starting at the quote; false when unterminated or
// ending in a lone backslash.
bool ReadQuoted(const char16_t* text, size_t length, size_t& i, std::u16string& out) {
  const char16_t quote = text[i++];
  while (i < length) {
    const char16_t c = text[i];
    if (c == quote) {
      ++i;
      return true;
    }
    if (c == u'\\') {
      if (i + 1 >= length) return false;
      const char16_t next = text[i + 1];
      out.push_back(next == u'n' ? u'\n' : next == u'r' ? u'\r' : next == u't' ? u'\t' : next);
      i += 2;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return false;
}

// The text up to the closing character, or false when it is missing.
bool ReadEnclosed(const char16_t* text, size_t length, size_t& i, char16_t close, std::u16string& out) {
  size_t j = i + 1;
  while (j < length && text[j] != close) ++j;
  if (j >= length) return false;
  out.assign(text + i + 1, text + j);
  i = j + 1;
  return true;
}

bool FirstPass(const char16_t* text, int mode, PostfixBuilder& builder) {
  size_t length = 0;
  while (text[length]) ++length;
  bool operand_position = true;
  size_t i = 0;
  while (i < length) {
    const char16_t c = text[i];
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    Entry entry(Source::kOperator);
    bool opens_operand = false;
    if (c == u'[') {
      entry.kind = mode ? Source::kFieldName : Source::kFieldNumber;
      if (!ReadEnclosed(text, length, i, u']', entry.text)) return false;
    } else if (c == u'<' && mode == 0) {
      entry.kind = Source::kFieldName;
      if (!ReadEnclosed(text, length, i, u'>', entry.text)) return false;
    } else if (c == u'{') {
      entry.kind = Source::kFieldParams;
      if (!ReadEnclosed(text, length, i, u'}', entry.text)) return false;
    } else if (IsDigit(c)) {
      entry.kind = Source::kNumber;
      size_t j = i + 1;
      while (j < length && (IsDigit(text[j]) || text[j] == u'.' || text[j] == u'E' || text[j] == u'e')) ++j;
      entry.text.assign(text + i, text + j);
      i = j;
    } else if (c == u'"' || c == u'\'') {
      entry.kind = Source::kText;
      if (!ReadQuoted(text, length, i, entry.text)) return false;
    } else if (c == u'$') {
      entry.kind = Source::kDollar;
      size_t j = i + 1;
      while (j < length && (IsLetter(text[j]) || IsDigit(text[j]))) ++j;
      entry.text.assign(text + i, text + j);
      i = j;
    } else if (c == u'@' || IsLetter(c)) {
      entry.kind = Source::kName;
      size_t j = i + 1;
      while (j < length && (IsLetter(text[j]) || IsDigit(text[j]) || text[j] == u'@' || text[j] == u'$')) ++j;
      entry.text.assign(text + i, text + j);
      i = j;
    } else if (c == u'(' || c == u',') {
      entry.op = c;
      opens_operand = true;
      ++i;
    } else if ((c == u'+' || c == u'-') && operand_position) {
      // A sign before an operand: 0, then the two-operand operator.
      Entry zero(Source::kNumber);
      zero.text = u"0";
      if (!builder.Add(std::move(zero))) return false;
      entry.op = c;
      ++i;
    } else {
      int op = c & 0x7F;
      const char16_t next = i + 1 < length ? text[i + 1] : 0;
      int used = 1;
      if (op == '&' && next == u'&') op = kOrvOpAnd, used = 2;
      else if (op == '|' && next == u'|') op = kOrvOpOr, used = 2;
      else if (mode == 1) {
        if (op == '>' && next == u'=') op = kOrvOpGreaterEqual, used = 2;
        else if (op == '>' && next == u'<') op = kOrvOpNotEqual, used = 2;
        else if (op == '<' && next == u'=') op = kOrvOpLessEqual, used = 2;
        else if (op == '<' && next == u'>') op = kOrvOpNotEqual, used = 2;
        else if (op == '=' && next == u'=') op = '=', used = 2;
        else if (op == '!' && next == u'=') op = kOrvOpNotEqual, used = 2;
      }
      entry.op = op;
      i += used;
    }
    if (!builder.Add(std::move(entry))) return false;
    operand_position = opens_operand;
  }
  return builder.Finish();
}

}  // namespace

int OrvCalcTokenize(OrvCalcTable& table, const char16_t* text, std::vector<__POLISH>& tokens, int mode) {
  tokens.clear();
  if (!text) return 0;
  PostfixBuilder builder(mode);
  if (!FirstPass(text, mode, builder)) return 0;
  std::vector<Entry>& output = builder.Output();
  tokens.resize(output.size());
  for (size_t k = 0; k < output.size(); ++k) {
    const Entry& entry = output[k];
    __POLISH& token = tokens[k];
    switch (entry.kind) {
      case Source::kFieldNumber: MakeField(table, token, ReadInt(entry.text.c_str()) - 1); break;
      case Source::kFieldName: MakeField(table, token, table.FindField(entry.text.c_str())); break;
      case Source::kFieldParams: ConvertFieldParams(table, entry.text, token); break;
      case Source::kNumber: MakeNumber(token, QyParseNumber(entry.text.c_str())); break;
      case Source::kText: MakeText(token, entry.text); break;
      case Source::kDollar: ConvertDollar(table, entry.text, token); break;
      case Source::kName:
        if (const OrvCalcFunctionEntry* function = OrvCalcFindFunction(entry.text.c_str())) {
          token.kind = kOrvTokenFunction;
          token.code = function->code;
        } else {
          MakeText(token, entry.text);
        }
        break;
      case Source::kOperator: token.kind = entry.op; break;
    }
  }
  if (tokens.empty()) return 0;
  return 1;
}

int OrvCalcCompile(OrvCalcTable& table, int field) {
  OrvCalcFieldInfo info;
  if (!table.GetCalcFieldInfo(field, info)) return 0;
  if (info.CalcMode != 1 && info.CalcMode != 3) return 0;
  if (info.stored != 0 && info.stored != 1) return 0;
  OrvCalcBlock* block = info.calc;
  if (!block) return 0;
  const int mode = info.CalcMode == 3 || QyGetProfileInt(u"SystemEnvMgr", u"DbCalcMode", 0) != 0 ? 1 : 0;
  if (!block->fieldCalc.empty()) {
    std::vector<__POLISH> tokens;
    if (OrvCalcTokenize(table, block->fieldCalc.c_str(), tokens, mode)) {
      std::shared_ptr<__POLISH[]> array(new __POLISH[tokens.size()]);
      for (size_t k = 0; k < tokens.size(); ++k) array[k] = tokens[k];
      block->tokens = std::shared_ptr<void>(array, array.get());
      block->tokenCount = static_cast<int32_t>(tokens.size());
      return 1;
    }
  }
  block->tokens.reset();
  block->tokenCount = 0;
  return 0;
}

const __POLISH* OrvCalcTokens(const OrvCalcBlock& block) {
  return static_cast<const __POLISH*>(block.tokens.get());
}

int OrvCalcLookupParam(OrvCalcTable& table, const char16_t* name, char16_t* out, int capacity) {
  if (!name || !out || capacity < 1) return 0;
  for (int level : {kOrvParamTable, kOrvParamLayer, kOrvParamProject}) {
    const std::u16string value = table.GetCalcParameter(level, name);
    if (value.empty()) continue;
    size_t n = value.size() < static_cast<size_t>(capacity - 1) ? value.size() : static_cast<size_t>(capacity - 1);
    value.copy(out, n);
    out[n] = 0;
    return 1;
  }
  return 0;
}
