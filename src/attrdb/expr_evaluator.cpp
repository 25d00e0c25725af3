#include "attrdb/expr_evaluator.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "attrdb/expr_builtins.h"
#include "attrdb/expr_context.h"
#include "attrdb/expr_table.h"
#include "attrdb/expr_token.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_profile_values.h"

namespace {

// Evaluations active at once, process-wide.
std::atomic<int> g_nesting{0};

void CopyCut(char16_t* out, const char16_t* text, int capacity) {
  int n = 0;
  if (text)
    for (; n < capacity - 1 && text[n]; ++n) out[n] = text[n];
  out[n] = 0;
}

void CopyCut(char16_t* out, const std::u16string& text, int capacity) {
  const size_t n = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : static_cast<size_t>(capacity - 1);
  text.copy(out, n);
  out[n] = 0;
}

// Writes the decimal digits of a whole number below 1e15 in magnitude.
void FormatWhole(char16_t* out, double number) {
  long long value = static_cast<long long>(number);
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  if (negative) value = -value;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  int k = 0;
  if (negative) out[k++] = u'-';
  while (n) out[k++] = static_cast<char16_t>(digits[--n]);
  out[k] = 0;
}

// Digits and exponent of the 15-digit form d.dddddddddddddde[+-]x that
// to_chars writes: the value is digits x 10^exponent, trailing zeros dropped.
void ParseFifteenDigits(const char* text, const char* end, uint64_t& digits, int& exponent) {
  digits = static_cast<uint64_t>(text[0] - '0');
  for (int i = 2; i < 16; ++i) digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
  const bool negative = text[17] == '-';
  int power = 0;
  for (const char* p = text + 18; p < end; ++p) power = power * 10 + (*p - '0');
  exponent = (negative ? -power : power) - 14;
  while (digits != 0 && digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
}

// The foundation's number text with 15 digits, made without printing: the
// text tidies the value to the double nearest its correctly rounded
// 15-significant-digit decimal and then rounds that to as many decimals as the
// integer digits leave; where the decimal has no more decimals than that, the
// text is the decimal written out. False where it would round further (the
// caller then uses the foundation's text).
bool FormatFifteenDigits(char16_t* out, double number) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double magnitude = std::fabs(number);
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return false;
  // The correctly rounded 15-digit decimal: the value scaled into
  // [1e14, 1e15) by an exact power of ten is rounded to a whole number. The
  // scaled product is within half a unit of its last place of the exact one,
  // so away from the halfway point the rounding is that of the exact value;
  // near it the C++ library's exact conversion decides.
  uint64_t digits;
  int exponent;
  int power = static_cast<int>(std::floor(std::log10(magnitude)));
  int scale = 14 - power;
  if (scale < 0 || scale > 22) return false;
  double scaled = magnitude * kPowers[scale];
  if (scaled < 1e14 && scale < 22) scaled = magnitude * kPowers[++scale];
  else if (scaled >= 1e15 && scale > 0) scaled = magnitude * kPowers[--scale];
  const double below = std::floor(scaled);
  const double fraction = scaled - below;
  if (scaled >= 1e14 && scaled < 1e15 && std::fabs(fraction - 0.5) > std::nextafter(scaled, 1e300) - scaled) {
    digits = static_cast<uint64_t>(below) + (fraction > 0.5 ? 1 : 0);
    exponent = -scale;
    while (digits % 10 == 0) {  // digits >= 1e14, never 0
      digits /= 10;
      ++exponent;
    }
  } else {
    char buffer[64];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    ParseFifteenDigits(buffer, done.ptr, digits, exponent);
  }
  // The double nearest to the decimal: digits and powers of ten below 2^53
  // are exact, so one division gives it.
  if (exponent < -22 || exponent > 0) return false;
  const double tidied = static_cast<double>(digits) / kPowers[-exponent];
  // The integer digits of the tidied value rounded to a whole number, with
  // the sign, leave the decimals the text may have.
  const double whole = std::nearbyint(tidied);
  int integer_length = 1;
  while (integer_length < 16 && whole >= kPowers[integer_length]) ++integer_length;
  if (std::signbit(number)) ++integer_length;
  const int decimals = 15 - integer_length < 0 ? 0 : 15 - integer_length;
  if (-exponent > decimals || digits == 0) return false;
  char digit_text[24];
  auto digit_end = std::to_chars(digit_text, digit_text + sizeof digit_text, digits).ptr;
  const int n = static_cast<int>(digit_end - digit_text);
  int k = 0;
  if (std::signbit(number)) out[k++] = u'-';
  if (exponent >= 0) {
    for (int i = 0; i < n; ++i) out[k++] = static_cast<char16_t>(digit_text[i]);
    for (int i = 0; i < exponent; ++i) out[k++] = u'0';
  } else {
    const int point = n + exponent;  // digits before the point
    if (point <= 0) {
      out[k++] = u'0';
      out[k++] = u'.';
      for (int i = 0; i < -point; ++i) out[k++] = u'0';
      for (int i = 0; i < n; ++i) out[k++] = static_cast<char16_t>(digit_text[i]);
    } else {
      for (int i = 0; i < n; ++i) {
        if (i == point) out[k++] = u'.';
        out[k++] = static_cast<char16_t>(digit_text[i]);
      }
    }
  }
  out[k] = 0;
  return true;
}

bool IsTextCell(OrvCalcTable& table, int field) {
  return table.GetCellType(field, 1, 1) == 0 || table.GetCellType(field, 1, 10) == 0;
}

// Runs one operator on the stack; false fails the evaluation.
bool RunOperator(OrvCalcContext& c, int op) {
  const int size = c.Size();
  if (size < 1) return false;
  const int a = size - 2, b = size - 1;
  double value;
  switch (op) {
    case '(': case ')': case ',': return true;
    case '+':
      if (size < 2) {
        c.SetNumber(b, c.Number(b));
        return true;
      }
      value = c.Number(a) + c.Number(b);
      break;
    case '-':
      if (size < 2) {
        c.SetNumberKeepText(b, -c.Number(b));
        return true;
      }
      value = c.Number(a) - c.Number(b);
      break;
    case '&': {
      c.SetTextResult();
      if (size < 2) return true;
      const int length = c.TextLength();
      std::u16string joined = c.Text(a);
      joined += c.Text(b);
      if (static_cast<int>(joined.size()) >= length) joined.resize(length - 1);
      const double sum = c.Number(a) + c.Number(b);
      c.Pop();
      c.SetText(a, joined.c_str(), sum);
      return true;
    }
    case '!':
      c.SetNumber(b, c.Number(b) == 0 ? 1 : 0);
      return true;
    default:
      if (size < 2) return false;
      switch (op) {
        case '*': value = c.Number(a) * c.Number(b); break;
        case '/':
          if (c.Number(b) == 0) return false;
          value = c.Number(a) / c.Number(b);
          break;
        case '^': value = std::pow(c.Number(a), c.Number(b)); break;
        case '=': value = c.Number(a) == c.Number(b); break;
        case kOrvOpNotEqual: value = c.Number(a) != c.Number(b); break;
        case '<': value = c.Number(a) < c.Number(b); break;
        case '>': value = c.Number(a) > c.Number(b); break;
        case kOrvOpLessEqual: value = c.Number(a) <= c.Number(b); break;
        case kOrvOpGreaterEqual: value = c.Number(a) >= c.Number(b); break;
        case kOrvOpAnd: value = c.Number(a) != 0 && c.Number(b) != 0; break;
        case kOrvOpOr: value = c.Number(a) != 0 || c.Number(b) != 0; break;
        default: return false;
      }
  }
  c.Pop();
  c.SetNumber(a, value);
  return true;
}

}  // namespace

const char16_t* OrvCalcContext::Text(int i) {
  char16_t* slot = Slot(i);
  if (state_[i] == kNumberForm) {
    OrvCalcFormatNumber(slot, numbers_[i], 15);
  } else if (state_[i] == kCellText) {
    if (!table_.GetCellLinkedText(cell_field_[i], record_, slot, text_length_, 10, 0)) slot[0] = 0;
    slot[text_length_ - 1] = 0;
  }
  state_[i] = kReady;
  return slot;
}

void OrvCalcContext::SetNumberKeepText(int i, double value) {
  if (state_[i] == kNumberForm) Text(i);  // the text of the number as it was
  numbers_[i] = value;
}

void OrvCalcContext::SetText(int i, const char16_t* text, double value) {
  CopyCut(Slot(i), text, text_length_);
  state_[i] = kReady;
  numbers_[i] = value;
}

int OrvCalcTextLengthFor(int setting) {
  const long long length = static_cast<long long>(setting) + 1;
  return length < 256 ? 256 : length > 16384 ? 16384 : static_cast<int>(length);
}

int OrvCalcTextLength() {
  static const int length = OrvCalcTextLengthFor(QyGetProfileInt(u"SystemEnvMgr", u"DbCalcStrLen", 1023));
  return length;
}

char16_t* OrvCalcBufferPool::Acquire() {
  lock_.lock();
  const int length = OrvCalcTextLength();
  for (size_t i = 0; i < buffers_.size(); ++i) {
    if (!in_use_[i]) {
      in_use_[i] = 1;
      return buffers_[i].get();
    }
  }
  buffers_.push_back(std::make_unique<char16_t[]>(static_cast<size_t>(256) * length));
  in_use_.push_back(1);
  return buffers_.back().get();
}

void OrvCalcBufferPool::Release(char16_t* buffer) {
  for (size_t i = 0; i < buffers_.size(); ++i)
    if (buffers_[i].get() == buffer) in_use_[i] = 0;
  lock_.unlock();
}

int OrvCalcEvaluateNested(OrvCalcTable& table, int field, int record, double* number, char16_t* text) {
  if (g_nesting.load(std::memory_order_relaxed) >= kOrvCalcMaxNesting) {
    if (number) *number = 0;
    return kOrvCalcFailed;
  }
  g_nesting.fetch_add(1, std::memory_order_relaxed);
  OrvCalcBufferPool& pool = table.GetCalcBufferPool();
  char16_t* scratch = pool.Acquire();
  const int result = OrvCalcEvaluate(table, field, record, number, text, scratch);
  pool.Release(scratch);
  g_nesting.fetch_sub(1, std::memory_order_relaxed);
  return result;
}

int OrvCalcEvaluate(OrvCalcTable& table, int field, int record, double* number, char16_t* text, char16_t* scratch) {
  double unused = 0;
  if (!number) number = &unused;
  *number = 0;
  OrvCalcFieldInfo info;
  if (!table.GetCalcFieldInfo(field, info)) return kOrvCalcFailed;
  if ((info.CalcMode != 1 && info.CalcMode != 3) || !info.calc || info.calc->tokenCount <= 0 || !info.calc->tokens)
    return kOrvCalcFailed;
  const int override_record = table.GetRecordOverride();
  const int variable_record = override_record >= -16 ? override_record : record;
  const int length = OrvCalcTextLength();
  scratch[0] = 0;
  OrvCalcContext c(table, field, record, variable_record, scratch, length);
  const __POLISH* tokens = OrvCalcTokens(*info.calc);
  const int count = info.calc->tokenCount;
  for (int k = 0; k < count; ++k) {
    const __POLISH& token = tokens[k];
    switch (token.kind) {
      case kOrvTokenField:
        if (token.field == field) return kOrvCalcFailed;
        c.PushCell(token.field, OrvCalcTidyNumber(table.GetCellDouble(token.field, record, 10)));
        if (IsTextCell(table, token.field)) c.SetTextResult();
        break;
      case kOrvTokenFieldParams: {
        if (token.field == field) return kOrvCalcFailed;
        const int i = c.Push();
        double value = 0;
        OrvCalcFetchLinked(table, token.field, record, c.TextSlot(i), length, &value, token.param1 ? token.param1 : 1,
                           token.param2, 0);
        c.SetNumberKeepText(i, value);
        if (IsTextCell(table, token.field)) c.SetTextResult();
        break;
      }
      case kOrvTokenNumber: c.SetNumber(c.Push(), token.number); break;
      case kOrvTokenText: {
        c.SetText(c.Push(), token.text, QyParseNumber(token.text));
        c.SetTextResult();
        break;
      }
      case kOrvTokenNumberVariable:
      case kOrvTokenTextVariable: {
        const OrvCalcVariableEntry* variable = OrvCalcVariableByCode(token.code);
        if (!variable) return kOrvCalcFailed;
        double value = 0;
        std::u16string value_text;
        variable->read(c, value, value_text);
        const int i = c.Push();
        if (token.kind == kOrvTokenTextVariable) {
          c.SetText(i, value_text.c_str(), value);
          c.SetTextResult();
        } else {
          c.SetNumber(i, value);
        }
        break;
      }
      case kOrvTokenFunction: {
        if (c.Size() < 1) return kOrvCalcFailed;
        const OrvCalcFunctionEntry* function = OrvCalcFunctionByCode(token.code);
        if (!function || !function->run(c)) return kOrvCalcFailed;
        break;
      }
      default:
        if (token.kind < 33 || token.kind > 252 || !RunOperator(c, token.kind)) return kOrvCalcFailed;
        break;
    }
    if (c.Size() >= kOrvCalcStackLimit) return kOrvCalcFailed;
  }
  if (c.Size() != 1) return kOrvCalcFailed;
  *number = c.Number(0);
  if (text) CopyCut(text, c.Text(0), length);
  return c.ResultKind();
}

void OrvCalcFormatNumber(char16_t* out, double number, int digits) {
  const double magnitude = std::fabs(number);
  if (number == 0) {
    out[0] = u'0';
    out[1] = 0;
    return;
  }
  if (magnitude > 1e15 || magnitude < 1e-10) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%20.15e", number);
    int k = 0;
    for (; buffer[k] && k < 31; ++k) out[k] = static_cast<char16_t>(buffer[k]);
    out[k] = 0;
    return;
  }
  if (number == std::trunc(number)) {  // whole numbers need no decimals
    FormatWhole(out, number);
    return;
  }
  if (digits == 15 && FormatFifteenDigits(out, number)) return;
  const std::u16string text = QyFormatDouble(number, digits);
  CopyCut(out, text, 32);
}

double OrvCalcTidyNumber(double number) {
  const double magnitude = std::fabs(number);
  // From 1 to 1e15 the printed form keeps 17 or more significant digits and
  // reads back as the same double.
  if ((magnitude >= 1 && magnitude <= 1e15) || number == 0) return number;
  char buffer[400];
  if (magnitude > 1e15 || (magnitude > 1e-100 && magnitude < 1e-10))
    std::snprintf(buffer, sizeof buffer, "%20.15e", number);
  else
    std::snprintf(buffer, sizeof buffer, "%.16f", number);
  return std::strtod(buffer, nullptr);
}

int OrvCalcFetchLinked(OrvCalcTable& table, int field, int record, char16_t* text, int capacity, double* number,
                       int mode, int n, int from_end) {
  if (mode <= 0) mode = 1;
  OrvCalcCellValue value;
  bool found = false;
  if (n <= 1 && from_end == 0) {
    found = table.GetCalcCellValue(field, record, mode, value);
  } else {
    std::vector<OrvCalcCellValue> values;
    table.GetCalcLinkedValues(field, record, mode, values);
    const long long count = static_cast<long long>(values.size());
    if (count > 0 && n - 1 < count) {
      const long long index = from_end == 1 ? count - n : n - 1;
      if (index >= 0 && index < count) {
        value = values[index];
        found = true;
      }
    }
  }
  if (!found) {
    if (text && capacity > 0) text[0] = 0;
    if (number) *number = 0;
    return 0;
  }
  if (text && capacity > 0) CopyCut(text, value.text, capacity);
  if (number) *number = value.number;
  return 1;
}

int32_t OrvCalcEvaluateRank(OrvCalcTable& table, int field, int record, int* flag) {
  int unused = 0;
  if (!flag) flag = &unused;
  OrvCalcFieldInfo info;
  if (!table.GetCalcFieldInfo(field, info)) return 0;
  if (info.CalcMode != 2 || !info.ranks || info.rank_count <= 0 || !info.rank_source) return 0;
  const int source = *info.rank_source;
  if (source >= table.GetFieldCount() || source == field) return 0;
  if (source < 0) {
    *flag = 0;
    return 0;
  }
  OrvCalcCellValue cell;
  double value = 0;
  bool empty = false;
  if (table.GetCalcCellValue(source, record, 10, cell)) {
    value = cell.number;
    empty = cell.is_text && cell.text.empty();
  }
  for (int i = 0; i < info.rank_count; ++i) {
    const OrvCalcRank& rank = info.ranks[i];
    const bool for_empty = (rank.flags & 2) != 0;
    bool match;
    if (empty) match = for_empty;
    else match = !for_empty && rank.lower <= value && (value < rank.upper || (i == info.rank_count - 1 && value == rank.upper));
    if (match) {
      *flag = rank.flags & 1;
      return rank.value;
    }
  }
  *flag = 0;
  return 0;
}

int OrvCalcResolveRankSource(OrvCalcTable& table, int field) {
  OrvCalcFieldInfo info;
  if (!table.GetCalcFieldInfo(field, info) || info.CalcMode != 2 || !info.rank_source || !info.rank_ref) return 0;
  const int index = table.FindField(info.rank_ref);
  *info.rank_source = index;
  return index >= 0 ? 1 : 0;
}

int OrvCalcIsCalcField(OrvCalcTable& table, int field) {
  OrvCalcFieldInfo info;
  if (!table.GetCalcFieldInfo(field, info)) return 0;
  return (info.CalcMode == 1 || info.CalcMode == 3) && info.stored == 0 ? 1 : 0;
}
