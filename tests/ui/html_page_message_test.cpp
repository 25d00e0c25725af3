// The HTML view frame's rules for page messages and addresses, without a
// browser: unescaping, the prefix tables in their order, the frame commands
// and the addresses the frame catches.
#include <gtest/gtest.h>

#include <string>

#include "ui/html_page_message.h"
#include "ui/qy_url_unescape.h"

namespace {

// QyUrlUnescape turns a percent sign and the two characters after it into one UTF-16 unit holding
// that hex value, and copies everything else as it stands. In the last row the g adds nothing and
// the 1 counts as a digit, so %g1 yields U+0001 and not the literal text.
TEST(QyUrlUnescape, EscapesBecomeTheirCharacterCodes) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"", u""},
      {u"Exit", u"Exit"},
      {u"Ex%69t", u"Exit"},
      {u"%45%78%69%74", u"Exit"},
      {u"a%20b", u"a b"},
      {u"%e3%81%82", u"\u00e3\u0081\u0082"},  // each escape is one character, not UTF-8
      {u"50%", u"50%"},                       // too short: copied, nothing read past the end
      {u"50%4", u"50%4"},
      {u"%41%", u"A%"},
      {u"%g1", u"\u0001"},                    // a non-digit is passed over as the hex reader does
  };
  for (const Case& test : cases) EXPECT_EQ(QyUrlUnescape(test.in), test.out) << std::string(test.in.begin(), test.in.end());
  // A zero cannot go in the table, because a literal such as u"a\0b" would be cut at the zero when
  // it becomes a u16string. The decoded zero must stay an ordinary character in the middle: a, 0
  // and b make three. The size is asserted first since the next lines index into the text.
  const std::u16string zero = QyUrlUnescape(u"a%00b");
  ASSERT_EQ(zero.size(), 3u);
  EXPECT_EQ(zero[1], u'\0');
  EXPECT_EQ(zero[2], u'b');
}

TEST(HtmlPageMessage, PrefixesAreComparedWithoutCaseInTheirTableOrder) {
  struct Case {
    std::u16string text;
    HtmlPageMessage::Kind kind;
    std::u16string prefix, rest;
  };
  using K = HtmlPageMessage;
  // The expected prefix is in the table's own spelling, not the message's: CMDEX:x reports cmdEx:
  // and reload: reports Reload:. Escapes are decoded before enclosing quotes come off, so
  // %22settitle:x%22 leaves x. The quotes in SetTitle:%22q%22 stay, as that text does not begin
  // with one. A lone quote or an empty text ends as kIgnored with both strings empty.
  const Case cases[] = {
      {u"\"SetTitle:地図\"", K::kSetTitle, u"SetTitle:", u"地図"},
      {u"SetTitle:%22q%22", K::kSetTitle, u"SetTitle:", u"\"q\""},
      {u"%22settitle:x%22", K::kSetTitle, u"SetTitle:", u"x"},
      {u"cmd:ls", K::kPageCommand, u"cmd:", u"ls"},
      {u"CMDEX:x", K::kPageCommand, u"cmdEx:", u"x"},
      {u"com:x", K::kPageCommand, u"com:", u"x"},
      {u"app:Exit", K::kPageCommand, u"app:", u"Exit"},
      {u"rel:x", K::kPageCommand, u"rel:", u"x"},
      {u"javascript:1", K::kPageCommand, u"javascript:", u"1"},
      {u"vbscript:1", K::kPageCommand, u"vbscript:", u"1"},
      {u"javascriptFn:f", K::kPageCommand, u"javascriptFn:", u"f"},
      {u"vbscriptFn:f", K::kPageCommand, u"vbscriptFn:", u"f"},
      {u"javascriptAsJSON:{}", K::kPageCommand, u"javascriptAsJSON:", u"{}"},
      {u"Close:", K::kClose, u"Close:", u""},
      {u"reload:", K::kReload, u"Reload:", u""},
      {u"Navigate:page.html", K::kNavigate, u"Navigate:", u"page.html"},
      {u"NavigateToString:<b>x</b>", K::kNavigateToString, u"NavigateToString:", u"<b>x</b>"},
      {u"GoBack:", K::kGoBack, u"GoBack:", u""},
      {u"GoForward:", K::kGoForward, u"GoForward:", u""},
      {u"Zoom:150", K::kZoom, u"Zoom:", u"150"},
      {u"MyID:3", K::kMyId, u"MyID:", u"3"},
      {u"AutoDelete:2", K::kAutoDelete, u"AutoDelete:", u"2"},
      {u"Hello", K::kIgnored, u"", u""},
      {u"\"", K::kIgnored, u"", u""},
      {u"", K::kIgnored, u"", u""},
  };
  for (const Case& test : cases) {
    const HtmlPageMessage message = ParseHtmlPageMessage(test.text);
    // This copy cuts each UTF-16 unit down to a char, so the Japanese title is unreadable in the
    // trace. The comparisons below use the full texts and are not affected.
    SCOPED_TRACE(std::string(test.text.begin(), test.text.end()));
    EXPECT_EQ(message.kind, test.kind);
    EXPECT_EQ(message.prefix, test.prefix);
    EXPECT_EQ(message.rest, test.rest);
  }
}

// The zoom text is a percentage divided by 100, with a trailing percent sign allowed: 87.5% gives
// 0.875. Text without a number gives 0, so a caller has to treat 0 as no factor. The integer
// reader stops at the first character that does not belong to the number, and answers 0 for an
// empty text.
TEST(HtmlPageMessage, NumbersOfZoomAndAutoDelete) {
  EXPECT_DOUBLE_EQ(HtmlZoomFactorOf(u"150"), 1.5);
  EXPECT_DOUBLE_EQ(HtmlZoomFactorOf(u"87.5%"), 0.875);
  EXPECT_DOUBLE_EQ(HtmlZoomFactorOf(u"x"), 0.0);
  EXPECT_EQ(HtmlIntegerAtStart(u"12 files"), 12);
  EXPECT_EQ(HtmlIntegerAtStart(u"-3"), -3);
  EXPECT_EQ(HtmlIntegerAtStart(u""), 0);
}

// The result text is filled beforehand so that a cleared one can be told from an untouched one.
// Flags 1 clears it; flags 3 has the value-2 bit as well and leaves before the clearing; flags 0
// never asks for it. The return value is 1 in all three calls.
TEST(HtmlPageMessage, PageCommandsRunNothingAndAnswerEmpty) {
  std::u16string result = u"before";
  EXPECT_EQ(RunHtmlPageCommand(u"cmd:", u"rm -rf /", 1, result), 1);
  EXPECT_EQ(result, u"");
  result = u"kept";
  EXPECT_EQ(RunHtmlPageCommand(u"cmd:", u"x", 3, result), 1);  // the value-2 bit: returns at once
  EXPECT_EQ(result, u"kept");
  EXPECT_EQ(RunHtmlPageCommand(u"cmd:", u"x", 0, result), 1);  // without the value-1 bit
  EXPECT_EQ(result, u"kept");
}

TEST(HtmlAddressAction, AppExitClosesOtherAppAndJavascriptAddressesCancel) {
  struct Case {
    std::u16string address;
    HtmlAddressAction action;
  };
  using A = HtmlAddressAction;
  // The part after app: is unescaped and then compared as a whole without case: Ex%69t becomes
  // Exit and closes, while Exit2 only cancels. Ex%6 ends in an incomplete escape, which is copied,
  // so it does not match either. ap:Exit lacks the full prefix and goes on like a normal address.
  const Case cases[] = {
      {u"app:Exit", A::kCancelAndClose},   {u"APP:EXIT", A::kCancelAndClose}, {u"app:eXiT", A::kCancelAndClose},
      {u"app:Ex%69t", A::kCancelAndClose}, {u"app:%45%58IT", A::kCancelAndClose},
      {u"app:Exit2", A::kCancel},          {u"app:", A::kCancel},            {u"app:Ex%6", A::kCancel},
      {u"javascript:alert(1)", A::kCancel}, {u"JavaScript:x", A::kCancel},
      {u"file:///tmp/a.html", A::kGoOn},    {u"http://127.0.0.1/", A::kGoOn}, {u"ap:Exit", A::kGoOn},
  };
  for (const Case& test : cases)
    EXPECT_EQ(HtmlAddressActionOf(test.address), test.action) << std::string(test.address.begin(), test.address.end());
}

}  // namespace
