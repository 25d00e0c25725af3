// Text functions. Positions and counts are in characters (qy_chars.h): a
// surrogate pair is one character, and a variation selector goes with the
// character before it.
#include <cstdint>
#include <vector>

#include "attrdb/expr_builtin_args.h"
#include "foundation/qy_chars.h"
#include "foundation/qy_number_parse.h"
#include "net/qy_url_encode.h"
#include "platform/plat_codepage.h"

namespace expr_fn {
namespace {

// The units of the code point at i (1 or 2).
size_t CodePointUnits(const std::u16string& s, size_t i) {
  // The bounds test comes before s[i + 1] is read, so a high surrogate at the very end of the text
  // counts as one unit. U+1F600 gives 2, the letter A gives 1.
  return QyIsHighSurrogate(s[i]) && i + 1 < s.size() && QyIsSurrogate(s[i + 1]) ? 2 : 1;
}

// The character that holds unit offset `unit`.
int CharacterAt(const std::u16string& s, size_t unit) { return QyCountChars(std::u16string_view(s).substr(0, unit)); }

// Widened to 64 bits so that position arithmetic, such as the subtraction in Right, cannot
// overflow on large arguments.
int64_t CharacterCount(const std::u16string& s) { return QyCountChars(s); }

// Characters [first, first + count) of the text, kept within it.
std::u16string Characters(const std::u16string& s, int64_t first, int64_t count) {
  if (count <= 0) return {};
  // A negative start moves to 0 without shortening the count: -2 and 3 give the first three
  // characters. A count past the end is cut: start 3 and count 10 on "abcde" give "de". After
  // these steps both values lie within the text's length, so the casts to int lose nothing.
  if (first < 0) first = 0;
  const int64_t total = CharacterCount(s);
  if (first >= total) return {};
  if (count > total - first) count = total - first;
  return QyMidChars(s, static_cast<int>(first), static_cast<int>(count));
}

int TextAndItsNumber(OrvCalcContext& c, int n, const std::u16string& text) {
  return Text(c, n, text, QyParseNumber(text.c_str()));
}

int Left(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return TextAndItsNumber(c, 2, Characters(Txt(c, 2, 0), 0, Rounded(Num(c, 2, 1))));
}

int Right(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const std::u16string text = Txt(c, 2, 0);
  const int64_t n = Rounded(Num(c, 2, 1));
  // A count above the length makes the start negative, and Characters moves it to 0, so 5
  // characters of "abc" give all of "abc". A count of 0 or less gives empty text.
  return TextAndItsNumber(c, 2, Characters(text, CharacterCount(text) - n, n));
}

int Mid(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  const double first = Num(c, 3, 0);
  // Keeps the number of the first argument, whereas Left and Right parse a new number from the
  // piece they cut out.
  return Text(c, 3, Characters(Txt(c, 3, 0), Rounded(Num(c, 3, 1)), Rounded(Num(c, 3, 2))), first);
}

// Counts UTF-16 units, not characters: a surrogate pair adds 2 here and 1 in MojiLen.
int Len(OrvCalcContext& c) { return Number(c, 1, static_cast<double>(std::u16string(c.Text(c.Top())).size())); }

int MojiLen(OrvCalcContext& c) { return Number(c, 1, QyCountChars(c.Text(c.Top()))); }

int MbsLen(OrvCalcContext& c) {
  const std::u16string text = c.Text(c.Top());
  // With no output buffer and a size of 0 the conversion only reports how many bytes the active
  // code page would need. Empty text is answered without a call.
  const int bytes = text.empty() ? 0
                                 : plat::WideToMultiByte(plat::GetACP(), 0, text.data(), static_cast<int>(text.size()),
                                                         nullptr, 0);
  return Number(c, 1, bytes);
}

// The unit offsets of the occurrences of `sub`, overlapping, at most `most`.
std::vector<size_t> Occurrences(const std::u16string& text, const std::u16string& sub, size_t most) {
  std::vector<size_t> hits;
  for (size_t from = 0; hits.size() < most && from <= text.size();) {
    const size_t at = text.find(sub, from);
    if (at == std::u16string::npos) break;
    hits.push_back(at);
    // Moves on by one code point, not by the length of the match, so "aa" is found in "aaa" at 0
    // and 1, and the next search never starts inside a surrogate pair. An empty search text
    // matches at each step up to the end; the extra 1 there takes the offset past the size and
    // ends the loop.
    from = at + (at < text.size() ? CodePointUnits(text, at) : 1);
  }
  return hits;
}

int Find(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  const std::u16string text = Txt(c, 3, 0);
  const int32_t n = Rounded(Num(c, 3, 2));
  // An ordinal of 1 or less means the first occurrence. The search stops once that many are found,
  // so the last hit is the one asked for.
  const size_t wanted = n <= 1 ? 1 : static_cast<size_t>(n);
  const std::vector<size_t> hits = Occurrences(text, Txt(c, 3, 1), wanted);
  if (hits.size() < wanted) return Number(c, 3, -1);
  // Turns the unit offset into a character position counted from 0: in a surrogate pair followed
  // by "a", the "a" is at unit 2 but position 1. No match gives -1.
  return Number(c, 3, CharacterAt(text, hits.back()));
}

// Of the first 32 occurrences, the n-th from the end.
int FindR(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  constexpr size_t kConsidered = 32;
  const std::u16string text = Txt(c, 3, 0);
  const int32_t n = Rounded(Num(c, 3, 2));
  const size_t wanted = n <= 1 ? 1 : static_cast<size_t>(n);
  const std::vector<size_t> hits = Occurrences(text, Txt(c, 3, 1), kConsidered);
  if (hits.size() < wanted) return Number(c, 3, -1);
  // With hits at 0, 2 and 4, an ordinal of 1 gives 4 and 2 gives 2. In a text with 40 occurrences,
  // 1 gives the 32nd, since later ones are not collected.
  return Number(c, 3, CharacterAt(text, hits[hits.size() - wanted]));
}

// The code point of the first character.
int Asc(OrvCalcContext& c) {
  const std::u16string text = c.Text(c.Top());
  if (text.empty()) return Number(c, 1, 0);
  if (CodePointUnits(text, 0) == 1) return Number(c, 1, text[0]);
  // Joins the two halves of a pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return Number(c, 1, 0x10000 + ((text[0] - 0xD800) << 10) + (text[1] - 0xDC00));
}

int Chr(OrvCalcContext& c) {
  const int i = c.Top();
  // Only the low 16 bits are used, so 65601 gives "A" just as 65 does. A unit of 0 gives empty
  // text instead of a string holding a terminator.
  const auto unit = static_cast<char16_t>(Rounded(c.Number(i)) & 0xFFFF);
  return Text(c, 1, unit == 0 ? std::u16string() : std::u16string(1, unit), c.Number(i));
}

// ASCII and full-width Latin letters.
char16_t Upper(char16_t u) {
  // Both alphabets keep their cases 0x20 apart, so one offset serves ASCII and full-width letters.
  // Other letters, such as accented ones, stay as they are.
  if ((u >= u'a' && u <= u'z') || (u >= 0xFF41 && u <= 0xFF5A)) return static_cast<char16_t>(u - 0x20);
  return u;
}
char16_t Lower(char16_t u) {
  if ((u >= u'A' && u <= u'Z') || (u >= 0xFF21 && u <= 0xFF3A)) return static_cast<char16_t>(u + 0x20);
  return u;
}

// Works unit by unit and never changes the length. Surrogates lie outside the ranges of Upper and
// Lower, so pairs pass through intact.
template <char16_t (*F)(char16_t)>
int ChangeCase(OrvCalcContext& c) {
  const int i = c.Top();
  std::u16string text = c.Text(i);
  for (char16_t& u : text) u = F(u);
  return Text(c, 1, text, c.Number(i));
}

// The ordinary space and the ideographic space U+3000 are blanks; tabs and line breaks are not,
// and stop the trimming.
bool IsBlank(char16_t u) { return u == u' ' || u == 0x3000; }

int TrimLeft(OrvCalcContext& c) {
  const int i = c.Top();
  const std::u16string text = c.Text(i);
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return Text(c, 1, text.substr(first), c.Number(i));
}

int TrimRight(OrvCalcContext& c) {
  const int i = c.Top();
  std::u16string text = c.Text(i);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return Text(c, 1, text, c.Number(i));
}

// `copies` copies of the piece after the text, stopping before the result
// reaches L - 2 units.
std::u16string Appended(const OrvCalcContext& c, std::u16string text, const std::u16string& piece, int64_t copies) {
  // Relies on a text length of at least 2. Only whole pieces are added: with a length of 10 the
  // limit is 8, so "abc" repeated 5 times from nothing stops at "abcabc", as a third piece would
  // make 9.
  const size_t limit = static_cast<size_t>(c.TextLength() - 2);
  for (int64_t k = 0; k < copies && !piece.empty() && text.size() + piece.size() < limit; ++k) text += piece;
  return text;
}

int Rept(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const std::u16string text = Txt(c, 2, 0);
  // The copies are added to the original, so "ab" with 2 gives "ababab"; Repeat starts from
  // nothing and gives "abab".
  return Text(c, 2, Appended(c, text, text, Rounded(Num(c, 2, 1))), Num(c, 2, 0));
}

int Repeat(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Text(c, 2, Appended(c, {}, Txt(c, 2, 0), Rounded(Num(c, 2, 1))), Num(c, 2, 0));
}

// Left to right, not overlapping; the replacement is not searched again. An
// empty search text leaves the text as it is.
int Replace(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  const std::u16string text = Txt(c, 3, 0), find = Txt(c, 3, 1), with = Txt(c, 3, 2);
  std::u16string result;
  size_t from = 0;
  // The test for an empty search text must come first: such a text matches without moving on, and
  // the loop would never end. Replacing "aa" by "b" in "aaa" gives "ba".
  for (size_t at; !find.empty() && (at = text.find(find, from)) != std::u16string::npos; from = at + find.size()) {
    result.append(text, from, at - from);
    result += with;
  }
  result.append(text, from, std::u16string::npos);
  return Text(c, 3, result, Num(c, 3, 0), true);
}

int TokenReplace(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  const std::u16string text = Txt(c, 3, 0), delimiters = Txt(c, 3, 1), joiner = Txt(c, 3, 2);
  std::u16string result, piece;
  // Ends the current piece. Empty pieces are dropped and the joiner goes only between pieces, so
  // "a,,b;" with delimiters ",;" and joiner "-" gives "a-b".
  auto flush = [&] {
    if (piece.empty()) return;
    if (!result.empty()) result += joiner;
    result += piece;
    piece.clear();
  };
  for (char16_t u : text) {
    if (delimiters.find(u) != std::u16string::npos)
      flush();
    else
      piece += u;
  }
  // The last piece has no delimiter after it and would be lost without this call.
  flush();
  return Text(c, 3, result, Num(c, 3, 0), true);
}

template <std::u16string (*F)(std::u16string_view)>
int Escape(OrvCalcContext& c) {
  const int i = c.Top();
  return Text(c, 1, F(c.Text(i)), c.Number(i));
}

int UrlEncode(OrvCalcContext& c) {
  const int i = c.Top();
  const std::string encoded = QyUrlEncode(c.Text(i));
  // Widens byte by byte, which is correct for plain ASCII such as percent-encoded text.
  return Text(c, 1, std::u16string(encoded.begin(), encoded.end()), c.Number(i));
}

constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"left", 0, Left},
    {u"right", 0, Right},
    {u"mid", 0, Mid},
    {u"len", 0, Len},
    {u"mojilen", 0, MojiLen},
    {u"mbslen", 0, MbsLen},
    {u"find", 0, Find},
    {u"findr", 0, FindR},
    {u"asc", 0, Asc},
    {u"chr", 0, Chr},
    {u"ucase", 0, ChangeCase<Upper>},
    {u"lcase", 0, ChangeCase<Lower>},
    {u"TrimLeft", 0, TrimLeft},
    {u"TrimRight", 0, TrimRight},
    {u"Rept", 0, Rept},
    {u"Repeat", 0, Repeat},
    {u"Replace", 0, Replace},
    {u"TokenReplace", 0, TokenReplace},
    {u"UnicodeEscape", 0, Escape<QyEscapeUnicode>},
    {u"UnicodeEscapeR", 0, Escape<QyUnescapeUnicode>},
    {u"UrlEncode", 0, UrlEncode},
};

}  // namespace

std::span<const OrvCalcFunctionEntry> TextFunctions() { return kFunctions; }

}  // namespace expr_fn
