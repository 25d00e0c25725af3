// The built-in functions of the expression language, run as calculated
// fields. The expected values are computed by Python in the test: math for
// numbers and trigonometry, decimal with ROUND_HALF_UP (and the other
// directions) for the rounding forms, datetime for day serials, the cp932
// codec for byte counts, and SQLite's own functions where their rules agree
// with ours.
#include "attrdb/expr_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "attrdb/expr_context.h"
#include "attrdb/expr_page_count.h"
#include "expr_fake_table.h"
#include "foundation/qy_scoped_hook.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

// An expression and the Python expression that gives its expected value: a
// float for a number, a str for a text.
struct PyCase {
  const char16_t* expression;
  const char* python;
};

// Helpers the Python expressions use.
constexpr const char* kPythonPrelude = R"PY(
import math, json, sqlite3, datetime, ntpath, posixpath, re, unicodedata, operator
from decimal import Decimal, ROUND_HALF_UP, ROUND_HALF_EVEN, ROUND_CEILING, ROUND_FLOOR, ROUND_DOWN, localcontext
def dec(x, n, how=ROUND_HALF_UP):
    return Decimal(str(x)).quantize(Decimal(1).scaleb(-n), rounding=how)
def short(d):
    t = format(d, 'f')
    if '.' in t: t = t.rstrip('0').rstrip('.')
    return '0' if t in ('-0', '') else t
def serial(*parts):
    return (datetime.datetime(*parts) - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
def weekday(*parts):
    return datetime.date(*parts).isoweekday() % 7 + 1
def bits(v):
    b = format(v & 0xFFFFFFFF, '032b')
    return ''.join(b[i:i + 4] + ' ' for i in range(0, 32, 4))
def fit(x):
    # The 96-bit decimal: at most 28 decimals, a magnitude below 2**96,
    # rounded half to even; written without trailing zeros.
    for scale in range(28, -1, -1):
        q = x.quantize(Decimal(1).scaleb(-scale), rounding=ROUND_HALF_EVEN)
        if abs(q.scaleb(scale)) < 2**96:
            t = format(q, 'f')
            if '.' in t: t = t.rstrip('0').rstrip('.')
            return '0' if t in ('-0', '') else t
    return ''
def exact(op, a, b):
    with localcontext() as context:
        context.prec = 200
        return fit(op(Decimal(a), Decimal(b)))
db = sqlite3.connect(':memory:')
def sq(query):
    return db.execute(query).fetchone()[0]
)PY";

// Each Python expression evaluated, as JSON lines.
std::vector<std::string> PythonValues(const std::vector<PyCase>& cases, const fs::path& folder) {
  const fs::path script = folder / "expected.py";
  std::ofstream out(script);
  out << kPythonPrelude;
  for (const PyCase& c : cases) out << "print(json.dumps(" << c.python << "))\n";
  out.close();
  const std::string printed = RunCommand("python3 '" + script.string() + "'");
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = printed.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(printed.substr(from, end - from));
  return lines;
}

// A JSON string's text (the cases keep to escapes Python writes for them).
std::string JsonText(const std::string& json) {
  std::u16string text;
  for (size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] != '\\') {
      size_t units = 1;
      while (i + units < json.size() - 1 && (static_cast<unsigned char>(json[i + units]) & 0xC0) == 0x80) ++units;
      text += plat::FromUtf8(json.substr(i, units));
      i += units - 1;
      continue;
    }
    const char next = json[++i];
    if (next == 'u') {
      text += static_cast<char16_t>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      text += static_cast<char16_t>(next == 'n' ? '\n' : next);
    }
  }
  return plat::ToUtf8(text);
}

const std::vector<PyCase> kNumberCases = {
    {u"abs(-2.5)", "abs(-2.5)"},
    {u"ceil(2.1)", "float(math.ceil(2.1))"},
    {u"ceil(-2.1)", "float(math.ceil(-2.1))"},
    {u"floor(-2.1)", "float(math.floor(-2.1))"},
    {u"floor(0.29 * 100)", "float(math.floor(Decimal('0.29') * 100))"},  // 28.999999999999996 tidied
    {u"round(2.5)", "float(dec(2.5, 0))"},
    {u"round(-2.5)", "float(dec(-2.5, 0))"},
    {u"round(1e30)", "float(-2**31)"},  // beyond 32 bits: the integer indefinite value
    {u"trunc(-2.7)", "float(math.trunc(-2.7))"},
    {u"trunc(0.57 * 100)", "57.0"},  // 56.99999999999999 tidied first
    {u"sgn(-3)", "-1.0"},
    {u"sgn(0)", "0.0"},
    {u"log(10)", "math.log(10)"},
    {u"log(0)", "0.0"},
    {u"log(-1)", "0.0"},
    {u"log10(1000)", "math.log10(1000)"},
    {u"exp(1)", "math.exp(1)"},
    {u"sqrt(2)", "math.sqrt(2)"},
    {u"SQR(-1)", "0.0"},
    {u"pow(2, 10)", "math.pow(2, 10)"},
    {u"pow(2, 0.5)", "math.pow(2, 0.5)"},
    {u"max(3, 7)", "7.0"},
    {u"min(3, 7)", "3.0"},
    {u"mod(-7, 3)", "math.fmod(-7, 3)"},
    {u"mod(7.5, -2)", "math.fmod(7.5, -2)"},
    {u"sin(1)", "math.sin(1)"},
    {u"sin(7)", "math.sin(math.fmod(7, 2 * math.pi))"},
    {u"cos(-20)", "math.cos(math.fmod(-20, 2 * math.pi))"},
    {u"tan(1)", "math.tan(1)"},
    {u"tan(radians(90))", "0.0"},  // folded value's remainder by pi is exactly pi/2
    {u"sindeg(30)", "math.sin(math.radians(30))"},
    {u"cosdeg(60)", "math.cos(math.radians(60))"},
    {u"tandeg(45)", "math.tan(math.radians(45))"},
    {u"tandeg(90)", "0.0"},
    {u"atan(1)", "math.atan(1)"},
    {u"asin(0.5)", "math.asin(0.5)"},
    {u"acos(0.5)", "math.acos(0.5)"},
    {u"atandeg(1)", "math.degrees(math.atan(1))"},
    {u"asindeg(0.5)", "math.degrees(math.asin(0.5))"},
    {u"acosdeg(0.5)", "math.degrees(math.acos(0.5))"},
    {u"radians(180)", "math.pi"},
    {u"degrees(radians(33))", "33.0"},
    // SQLite's round agrees: halves away from zero.
    {u"round(-3.5)", "sq('select round(-3.5)')"},
};

const std::vector<PyCase> kRoundingCases = {
    {u"roundx(2.5, 0)", "short(dec(2.5, 0))"},
    {u"roundx(-2.5, 0)", "short(dec(-2.5, 0))"},
    {u"roundx(1.005, 2)", "short(dec('1.005', 2))"},
    {u"roundx(1234.5678, 2)", "short(dec(1234.5678, 2))"},
    {u"roundx(123.456, -1)", "'123.456'"},  // no divisor: the value as it is
    {u"round2(2.345, 2)", "short(dec('2.345', 2))"},
    {u"round2(-0.125, 2)", "short(dec('-0.125', 2))"},
    {u"round2(1.5, 0)", "short(dec(1.5, 0))"},
    {u"roundup(1.231, 2)", "short(dec(1.231, 2, ROUND_CEILING))"},
    {u"roundup(-1.239, 2)", "short(dec(-1.239, 2, ROUND_CEILING))"},
    {u"roundup(0.07 * 100, 0)", "'7'"},  // 7.000000000000001 is not rounded up
    {u"rounddown(-1.231, 2)", "short(dec(-1.231, 2, ROUND_FLOOR))"},
    {u"rounddown(1.239, 2)", "short(dec(1.239, 2, ROUND_FLOOR))"},
    {u"roundtrunc(-1.239, 2)", "short(dec(-1.239, 2, ROUND_DOWN))"},
    {u"roundtrunc(1.239, 2)", "short(dec(1.239, 2, ROUND_DOWN))"},
    {u"ftostr(3.14159, 3)", "short(dec(3.14159, 3))"},
    {u"ftostr(2.5, 3)", "'2.5'"},
    {u"ftostr(2.5, 3) * 2", "5.0"},  // the number is read back from the text
    {u"ftostrfix(2, 3)", "format(dec(2, 3), 'f')"},
    {u"ftostrfix(-1.0005, 3)", "format(dec('-1.0005', 3), 'f')"},
    {u"ftostrfixfix(2, 3)", "'2'"},
    {u"ftostrfixfix(2.5, 3)", "'2.500'"},
    {u"ftostrfixfix(1.9996, 3)", "'2'"},
    {u"currency(1234567.891, 2)", "format(dec(1234567.891, 2), ',f')"},
    {u"currency(-999.5, 0)", "format(dec(-999.5, 0), ',f')"},
};

const std::vector<PyCase> kLogicCases = {
    {u"eq(0.1 + 0.2, 0.3)", "1.0"},  // both tidied
    {u"ne(0.1 + 0.2, 0.3)", "0.0"},
    {u"lt(1, 2)", "1.0"},
    {u"le(2, 2)", "1.0"},
    {u"gt(1, 2)", "0.0"},
    {u"ge(2, 3)", "0.0"},
    {u"and(2, 0)", "0.0"},
    {u"or(2, 0)", "1.0"},
    {u"xor(2, 3)", "0.0"},
    {u"eqv(0, 0)", "1.0"},
    {u"imp(1, 0)", "0.0"},
    {u"imp(0, 0)", "1.0"},
    {u"not(0)", "1.0"},
    {u"not(5)", "0.0"},
    {u"comp('a', 'b')", "-1.0"},
    {u"comp('b', 'B')", "1.0"},
    {u"comp('abc', 'abc')", "0.0"},
    {u"compi('ABC', 'abd')", "-1.0"},
    {u"compi('ABC', 'abc')", "0.0"},
    {u"comp2('ＡＢＣ', 'abc')", "0.0"},  // full-width upper and half-width lower
    {u"comp2('カナ', 'かな')", "0.0"},    // kana type
    {u"comp2('ｶﾅ', 'カナ')", "0.0"},      // width of kana
    {u"comp2('abc', 'abd')", "1.0"},
    {u"cond(0, 1, 2)", "2.0"},
    {u"cond(0.0000000000001, 1, 2)", "2.0"},
    {u"cond(-1, 'yes', 'no')", "'yes'"},
    {u"bitand(12, 10)", "float(12 & 10)"},
    {u"bitor(12, 10)", "float(12 | 10)"},
    {u"bitxor(12, 10)", "float(12 ^ 10)"},
    {u"biteqv(12, 10)", "float(~(12 ^ 10))"},
    {u"bitimp(12, 10)", "float(~12 | 10)"},
    {u"bitnot(0)", "-1.0"},
    {u"bitand(2.5, 7)", "float(3 & 7)"},  // halves away from zero
    {u"bitand(1e30, -1)", "float(2**63 - 1)"},  // beyond 64 bits: kept at the range's end
    {u"BIT(255)", "bits(0x255)"},
    {u"BIT('80000001')", "bits(0x80000001)"},
    {u"hex(255)", "format(255, 'X')"},
    {u"hex(-1)", "format(2**32 - 1, 'X')"},
    {u"hex(1e30)", "'80000000'"},
    {u"rgb(255, 128, 1)", "float(255 + 128 * 256 + 65536)"},
    {u"rgb(256, -1, 0)", "float(255 * 256)"},  // each cut to 8 bits
    {u"cmyk(0, 0, 0, 0)", "16777215.0"},
    {u"cmyk(1, 0, 0, 0)", "float(255 * 256 + 255 * 65536)"},
    {u"cmyk(0.5, 0, 0, 0.5)", "float(64 + 128 * 256 + 128 * 65536)"},
    {u"rrggbb('FF0000')", "255.0"},
    {u"rrggbb('0000ff')", "float(255 * 65536)"},
    {u"rrggbb('zz00FF')", "float(255 * 65536)"},  // a character that is no digit counts 0
    {u"rrggbb('F00')", "16777215.0"},
};

const std::vector<PyCase> kTextCases = {
    {u"left('banana', 3)", "'banana'[:3]"},
    {u"left('banana', 0)", "''"},
    {u"left('banana', 99)", "'banana'"},
    {u"left('\U0002000Ba', 1)", "'\\U0002000B'"},            // a surrogate pair is one character
    {u"left('葛\U000E0100x', 1)", "'葛\\U000E0100'"},        // the variation selector goes along
    {u"right('banana', 2)", "'banana'[-2:]"},
    {u"right('x\U0002000B', 1)", "'\\U0002000B'"},
    {u"mid('banana', 1, 3)", "sq(\"select substr('banana', 2, 3)\")"},
    {u"mid('banana', -2, 2)", "'ba'"},
    {u"mid('banana', 2, 0)", "''"},
    {u"len('\U0002000Ba')", "3.0"},
    {u"mojilen('\U0002000Ba')", "2.0"},
    {u"mojilen('葛\U000E0100')", "1.0"},
    {u"mbslen('あいa')", "float(len('あいa'.encode('cp932')))"},
    {u"find('banana', 'a', 2)", "3.0"},
    {u"find('banana', 'ana', 2)", "3.0"},  // occurrences overlap
    {u"find('banana', 'x', 1)", "-1.0"},
    {u"find('banana', 'n', 1) + 1", "sq(\"select instr('banana', 'n')\")"},
    {u"find('\U0002000Bab', 'b', 1)", "2.0"},  // positions in characters
    {u"findr('banana', 'a', 1)", "5.0"},
    {u"findr('banana', 'a', 3)", "1.0"},
    {u"findr('banana', 'a', 4)", "-1.0"},
    {u"asc('A')", "float(ord('A'))"},
    {u"asc('\U0002000B')", "float(ord('\\U0002000B'))"},  // the code point of a pair
    {u"chr(12354)", "chr(12354)"},
    {u"ucase('abcｚ')", "'ABCＺ'"},
    {u"lcase('ABCＺé')", "'abcｚé'"},
    {u"TrimLeft('　 ab ')", "'ab '"},
    {u"TrimRight(' ab 　')", "' ab'"},
    {u"Rept('ab', 2)", "'ab' * 3"},
    {u"Rept('ab', -1)", "'ab'"},
    {u"Repeat('ab', 2)", "'ab' * 2"},
    {u"Repeat('ab', 0)", "''"},
    {u"Replace('aaa', 'a', 'aa')", "sq(\"select replace('aaa', 'a', 'aa')\")"},
    {u"Replace('a.b.c', '.', '')", "'a.b.c'.replace('.', '')"},
    {u"Replace('abc', '', 'x')", "'abc'"},  // an empty search text changes nothing
    {u"TokenReplace('a,,b;c;', ',;', ' - ')", "' - '.join(p for p in re.split('[,;]', 'a,,b;c;') if p)"},
    {uR"(UnicodeEscape('Aあ'))", "'\\\\u0041\\\\u3042'"},
    {uR"(UnicodeEscapeR('\\u3042x\\U0041'))", "'あxA'"},
    {u"UrlEncode('山 a')", "'%8E%52%20a'"},
};

const std::vector<PyCase> kDateCases = {
    {u"date(2026, 12, 16)", "serial(2026, 12, 16)"},
    {u"date(1899, 12, 30)", "0.0"},
    {u"date(1900, 3, 1)", "sq(\"select julianday('1900-03-01') - 2415018.5\")"},
    {u"time(12, 30, 0)", "(12 * 3600 + 30 * 60) / 86400"},
    {u"datetime(2026, 12, 16, 12, 30, 15)", "serial(2026, 12, 16, 12, 30, 15)"},
    {u"datetime(2026, 12, 16, 12, 30, 15)", "sq(\"select julianday('2026-12-16 12:30:15') - 2415018.5\")"},
    {u"datefromstring('2026/12/16', 0)", "str(int(serial(2026, 12, 16)))"},
    {u"year(datetime(2026, 12, 16, 12, 30, 15))", "2026.0"},
    {u"month(datetime(2026, 12, 16, 12, 30, 15))", "12.0"},
    {u"day(datetime(2026, 12, 16, 12, 30, 15))", "16.0"},
    {u"hour(datetime(2026, 12, 16, 12, 30, 15))", "12.0"},
    {u"minute(datetime(2026, 12, 16, 12, 30, 15))", "30.0"},
    {u"second(datetime(2026, 12, 16, 12, 30, 15))", "15.0"},
    {u"yearb(date(2026, 2, 1))", "2025.0"},
    {u"yearb(date(2026, 4, 1))", "2026.0"},
    {u"weekday(date(2026, 12, 13))", "float(weekday(2026, 12, 13))"},
    {u"weekday(date(2026, 12, 16))", "float(weekday(2026, 12, 16))"},
    {u"weekdaystr(date(2026, 12, 13))", "'日曜'"},
    {u"weekdaystr(date(2026, 12, 19))", "'土曜'"},
    {u"datetimeadd(date(2026, 12, 16), 20, 2)", "serial(2027, 1, 5)"},
    {u"datetimeadd(date(2026, 12, 16), -3, 3)", "serial(2026, 12, 15, 21, 0, 0)"},
    {u"datetimediff(date(2026, 12, 16), date(2026, 1, 1), 2)",
     "float((datetime.date(2026, 12, 16) - datetime.date(2026, 1, 1)).days)"},
    {u"datetimevalid(date(2026, 12, 16))", "1.0"},
};

const std::vector<PyCase> kPathCases = {
    {uR"(filetitle('C:\\data\\site\\photo.jpg'))", R"(ntpath.splitext(ntpath.basename(r'C:\data\site\photo.jpg'))[0])"},
    {uR"(filename('C:\\data\\site\\photo.jpg'))", R"(ntpath.basename(r'C:\data\site\photo.jpg'))"},
    {uR"(fileext('C:\\data\\site\\photo.jpg'))", R"(ntpath.splitext(r'C:\data\site\photo.jpg')[1])"},
    {uR"(filedir('C:\\data\\site\\photo.jpg'))", R"(ntpath.dirname(r'C:\data\site\photo.jpg') + '\\')"},
    {u"filedir('/srv/survey/a.orv')", "posixpath.dirname('/srv/survey/a.orv') + '/'"},
    {u"filetitle('/srv/survey/a.b.orv')", "'a.b'"},
};

const std::vector<PyCase> kEnvCases = {
    {u"EnvStr('%USERNAME%@%COMPUTERNAME%')", "__import__('getpass').getuser() + '@' + __import__('socket').gethostname()"},
    {u"EnvStr('%USER% 100%')", "__import__('getpass').getuser() + ' 100%'"},
    {u"EnvStr('%VELUNOR_TEST_SECRET%')", "'%VELUNOR_TEST_SECRET%'"},  // not listed: left as it is
};

const std::vector<PyCase> kNumeralCases = {
    {u"ToKansuji(12, 0)", "'拾二'"},
    {u"ToKansuji(12, 1)", "'壱拾弐'"},
    {u"ToKansuji(1, 0)", "'一'"},
    {u"ToKansuji(0, 0)", "''"},
    {u"ToKansuji(-5, 0)", "''"},
    {u"ToKansuji(3.9, 0)", "'三'"},  // cut, not rounded
    {u"ToKansuji(105, 0)", "'百五'"},
    {u"ToKansuji(10005, 0)", "'万五'"},
    {u"ToKansuji(1500000, 0)", "'百五拾万'"},
    {u"ToKansuji(100000001, 1)", "'壱億壱'"},
    {u"ToKansuji(2026, 0)", "'二千二拾六'"},
    {u"ToKansuji(30000000000002, 0)", "'三拾兆二'"},
    {u"ToKansuji(1e30, 0)", "'九百二拾二京三千三百七拾二兆三百六拾八億五千四百七拾七万五千八百七'"},  // 2**63 - 1
    {u"ToKansuji('12.5', -1)", "'一二\u30fb五'"},
    {u"ToRoman(1994)", "'ＭＣＭⅩＣⅣ'"},
    {u"ToRoman(14)", "'ⅩⅣ'"},
    {u"ToRoman(9)", "'\u2168'"},
    {u"ToRoman(3999)", "'ＭＭＭＣＭⅩＣⅨ'"},
    {u"ToRoman(4000)", "'4000'"},  // the text as it was
    {u"ToRoman(0)", "'0'"},
    {u"ToZen('ｶﾞｷﾞﾊﾟ')", "unicodedata.normalize('NFKC', 'ｶﾞｷﾞﾊﾟ')"},
    {u"ToZen('Ab1 ')", "'Ａｂ１\u3000'"},
    {u"ToHan('ＡＢＣ１２３')", "unicodedata.normalize('NFKC', 'ＡＢＣ１２３')"},
    {u"ToHan('が')", "'ｶ\uff9e'"},  // hiragana ka, voiced, as half-width katakana and the mark
    {u"ToHan('パー－')", "'ﾊ\uff9f--'"},
    {u"ToHan2('がガ')", "'がｶ\uff9e'"},  // hiragana stay
    {u"NumToZen('A1')", "'A' + unicodedata.lookup('FULLWIDTH DIGIT ONE')"},
    {u"NumToHan('Ａ１２')", "''.join(unicodedata.normalize('NFKC', c) if c.isdigit() else c for c in 'Ａ１２')"},
    {u"decadd(0.1, 0.2)", "exact(operator.add, '0.1', '0.2')"},
    {u"decsub(1, 0.0000000001)", "exact(operator.sub, '1', '0.0000000001')"},
    {u"decmul(1.1, 1.1)", "exact(operator.mul, '1.1', '1.1')"},
    {u"decmul('123456789012.345678', '987654321.123456789')",
     "exact(operator.mul, '123456789012.345678', '987654321.123456789')"},
    {u"decdiv(1, 3)", "exact(operator.truediv, '1', '3')"},
    {u"decdiv(10, 3)", "exact(operator.truediv, '10', '3')"},
    {u"decdiv(2, 3)", "exact(operator.truediv, '2', '3')"},
    {u"decdiv(-1, 8)", "exact(operator.truediv, '-1', '8')"},
    {u"decdiv(1, 0)", "''"},
    {u"decadd('79228162514264337593543950335', 1)", "''"},  // beyond 96 bits
    {u"decadd('79228162514264337593543950336', 0)", "''"},  // 2**96 does not read
    {u"decadd('79228162514264337593543950335', -0.4)", "exact(operator.add, '79228162514264337593543950335', '-0.4')"},
    {u"decadd(1e20, 1)", "exact(operator.add, '1e20', '1')"},  // a number's exponent form
    {u"decadd('abc', 1)", "''"},
};

const std::vector<PyCase>* const kAllCases[] = {&kNumeralCases, &kNumberCases, &kRoundingCases, &kLogicCases, &kTextCases, &kDateCases, &kPathCases, &kEnvCases};

// Python's value of every case of every group, by its Python expression:
// Python is started once.
const std::map<std::string, std::string>& PythonAnswers() {
  static const std::map<std::string, std::string> answers = [] {
    std::vector<PyCase> all;
    for (const std::vector<PyCase>* group : kAllCases) all.insert(all.end(), group->begin(), group->end());
    TestScratch folder;
    const std::vector<std::string> values = PythonValues(all, fs::path(folder.Path()));
    std::map<std::string, std::string> byExpression;
    for (size_t i = 0; i < all.size() && i < values.size(); ++i) byExpression[all[i].python] = values[i];
    return byExpression;
  }();
  return answers;
}

class ExprBuiltinsTest : public ::testing::Test {
 protected:
  // Every case evaluated and compared with Python's value.
  void CheckAgainstPython(const std::vector<PyCase>& cases) {
    const std::map<std::string, std::string>& answers = PythonAnswers();
    for (size_t i = 0; i < cases.size(); ++i) {
      const ExprOutcome r = table.Run(cases[i].expression);
      const auto answer = answers.find(cases[i].python);
      ASSERT_NE(answer, answers.end()) << "python3 did not answer " << cases[i].python;
      const std::string& value = answer->second;
      const std::string what = plat::ToUtf8(cases[i].expression) + "  vs  " + cases[i].python;
      ASSERT_GT(r.kind, 0) << what;
      if (!value.empty() && value[0] == '"') {
        EXPECT_EQ(r.text, JsonText(value)) << what;
      } else {
        const double number = std::stod(value);
        EXPECT_NEAR(r.number, number, 1e-12 * std::fmax(1.0, std::fabs(number))) << what;
      }
    }
  }

  ExprFakeTable table;
  TestScratch scratch;
};

TEST_F(ExprBuiltinsTest, NumbersAndTrigonometry) {
  CheckAgainstPython(kNumberCases);
}

TEST_F(ExprBuiltinsTest, RoundingAndTheTextFormsOfNumbers) {
  CheckAgainstPython(kRoundingCases);
  // The number of a rounded text stays the first argument's.
  EXPECT_DOUBLE_EQ(table.Run(u"round2(2.345, 2)").number, 2.345);
  EXPECT_EQ(table.Run(u"round2(2.345, 2)").kind, kOrvCalcText);
  EXPECT_EQ(table.Run(u"abs(-2)").kind, kOrvCalcNumber);
}

TEST_F(ExprBuiltinsTest, LogicComparisonBitsAndColours) {
  CheckAgainstPython(kLogicCases);
  // Like every numeric result, cmyk's text is its number's.
  EXPECT_EQ(table.Run(u"cmyk(0, 0, 0, 0)").text, "16777215");
}

TEST_F(ExprBuiltinsTest, Texts) {
  CheckAgainstPython(kTextCases);
  // Every text result is cut to L - 1 units; Repeat stops short of L - 2.
  const int length = OrvCalcTextLength();
  EXPECT_EQ(table.Run(u"len(Repeat('a', 100000))").number, length - 3);
  EXPECT_EQ(table.Run(u"len(Repeat('ab', 100000))").number, length - 4);
  EXPECT_EQ(table.Run(u"Repeat('ab', 100000)").text.size(), static_cast<size_t>(length - 4));
}

TEST_F(ExprBuiltinsTest, DatesAndTimes) {
  CheckAgainstPython(kDateCases);
}

TEST_F(ExprBuiltinsTest, Paths) {
  const fs::path folder(scratch.Path("site"));
  fs::create_directories(folder / "photos");
  std::ofstream(folder / "photos" / "p1.jpg") << "x";
  std::ofstream(folder / "beside.txt") << "x";
  table.SetFilePath(kOrvParamTable, plat::FromUtf8((folder / "photos" / "table.dbf").string()));
  table.SetFilePath(kOrvParamProject, plat::FromUtf8((folder / "survey.orv").string()));
  const std::string site = folder.string();
  CheckAgainstPython(kPathCases);
  // A name found beside the table first, then beside the project; a name
  // found nowhere stays as it is.
  EXPECT_EQ(table.Run(u"SearchPath('p1.jpg')").text, (folder / "photos" / "p1.jpg").string());
  EXPECT_EQ(table.Run(u"SearchPath('beside.txt')").text, (folder / "beside.txt").string());
  EXPECT_EQ(table.Run(u"SearchPath('missing.jpg')").text, "missing.jpg");
  const std::u16string existing = plat::FromUtf8((folder / "beside.txt").string());
  EXPECT_EQ(table.Run(u"SearchPath('" + existing + u"')").text, (folder / "beside.txt").string());
  EXPECT_EQ(table.Run(u"LongPathName('" + existing + u"')").text, (folder / "beside.txt").string());
  EXPECT_EQ(table.Run(u"ShortPathName('/no/such/file')").text, "");
  EXPECT_EQ(table.Run(u"FindExe('/no/such/file.txt')").text, "");
  // The path parts keep the evaluation's kind; the others make it a text.
  EXPECT_EQ(table.Run(u"filetitle(5)").kind, kOrvCalcNumber);
  EXPECT_EQ(table.Run(u"SearchPath(5)").kind, kOrvCalcText);
}

// The desktop of the test's own: text documents open with cat.
TEST_F(ExprBuiltinsTest, FindExeAsksTheDesktopForTheDocumentsProgram) {
  const fs::path home(scratch.Path("desktop"));
  fs::create_directories(home / "config");
  fs::create_directories(home / "data" / "applications");
  std::ofstream(home / "config" / "mimeapps.list") << "[Default Applications]\ntext/plain=velunor-viewer.desktop\n";
  std::ofstream(home / "data" / "applications" / "velunor-viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=cat %f\n";
  std::ofstream(home / "notes.txt") << "notes\n";
  ScopedEnv config("XDG_CONFIG_HOME", (home / "config").string());
  ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
  const std::string cat = RunCommand("command -v cat");
  ASSERT_FALSE(cat.empty());
  const ExprOutcome found = table.Run(u"FindExe('" + plat::FromUtf8((home / "notes.txt").string()) + u"')");
  EXPECT_EQ(found.text, cat.substr(0, cat.find('\n')));
  EXPECT_EQ(found.kind, kOrvCalcText);
}

TEST_F(ExprBuiltinsTest, EnvStrExpandsOnlyTheListedNames) {
  ScopedEnv secret("VELUNOR_TEST_SECRET", "hidden");
  CheckAgainstPython(kEnvCases);
}

TEST_F(ExprBuiltinsTest, NumOfPageAsksTheReadersOfTheFileType) {
  EXPECT_EQ(table.Run(u"NumOfPage('plan.tif')").number, 0);  // no readers installed
  QyScopedHook<OrvCalcPageCounters> readers(&OrvCalcSetPageCounters,
                                            {[](const std::u16string& path) { return path == u"plan.TIF" ? 3 : -1; },
                                             [](const std::u16string&) { return 7; }});
  const struct {
    const char16_t* text;
    double pages;
  } cases[] = {
      {u"NumOfPage('plan.TIF, 2')", 3},  // the first item of the text
      {u"NumOfPage('other.tiff')", 0},   // a failed read
      {u"NumOfPage('scan.nai')", 7},
      {u"NumOfPage('photo.jpg')", 0},
      {u"NumOfPage('')", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Run(c.text).number, c.pages) << plat::ToUtf8(c.text);
}

TEST_F(ExprBuiltinsTest, NumeralsWidthsAndDecimals) {
  CheckAgainstPython(kNumeralCases);
  // The decimal functions keep the evaluation's kind and read their number
  // from the result.
  EXPECT_EQ(table.Run(u"decadd(0.1, 0.2)").kind, kOrvCalcNumber);
  EXPECT_EQ(table.Run(u"decadd(0.1, 0.2)").number, 0.3);
  EXPECT_EQ(table.Run(u"ToRoman(4000)").kind, kOrvCalcText);
}

TEST_F(ExprBuiltinsTest, TooFewArgumentsFailTheEvaluation) {
  for (const char16_t* text :
       {u"pow(2)", u"mid('abc', 1)", u"datetime(2026, 1, 1)", u"cmyk(0, 0, 0)", u"mod(1, 0)", u"decadd(1)", u"ToKansuji(1)"})
    EXPECT_EQ(table.Run(text).kind, kOrvCalcFailed) << plat::ToUtf8(text);
  // A one-argument function applies to the top entry.
  EXPECT_EQ(table.Run(u"abs(-4)").number, 4);
}

}  // namespace
