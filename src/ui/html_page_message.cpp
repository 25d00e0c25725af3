#include "ui/html_page_message.h"

#include <cstdlib>
#include <string>

#include "ui/qy_url_unescape.h"

namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWithNoCase(const std::u16string& text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

bool EqualsNoCase(const std::u16string& text, std::u16string_view other) {
  return text.size() == other.size() && StartsWithNoCase(text, other);
}

// The sign, digits and decimal point at the start of the text (after blanks).
std::string NumberAtStart(const std::u16string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) out.push_back(static_cast<char>(text[i++]));
  for (; i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.'); ++i)
    out.push_back(static_cast<char>(text[i]));
  return out;
}

constexpr std::u16string_view kCommandPrefixes[] = {u"cmd:",        u"cmdEx:",    u"com:",
                                                    u"app:",        u"rel:",      u"javascript:",
                                                    u"vbscript:",   u"javascriptFn:", u"vbscriptFn:"};

struct FrameCommand {
  std::u16string_view prefix;
  HtmlPageMessage::Kind kind;
};
constexpr FrameCommand kFrameCommands[] = {
    {u"SetTitle:", HtmlPageMessage::kSetTitle},   {u"Close:", HtmlPageMessage::kClose},
    {u"Reload:", HtmlPageMessage::kReload},       {u"Navigate:", HtmlPageMessage::kNavigate},
    {u"NavigateToString:", HtmlPageMessage::kNavigateToString},
    {u"GoBack:", HtmlPageMessage::kGoBack},       {u"GoForward:", HtmlPageMessage::kGoForward},
    {u"Zoom:", HtmlPageMessage::kZoom},           {u"MyID:", HtmlPageMessage::kMyId},
    {u"AutoDelete:", HtmlPageMessage::kAutoDelete},
};

HtmlPageMessage Matched(HtmlPageMessage::Kind kind, std::u16string_view prefix, const std::u16string& text) {
  HtmlPageMessage message;
  message.kind = kind;
  message.prefix = std::u16string(prefix);
  message.rest = text.substr(prefix.size());
  return message;
}

}  // namespace

HtmlPageMessage ParseHtmlPageMessage(const std::u16string& raw) {
  std::u16string text = QyUrlUnescape(raw);
  if (!text.empty() && text.front() == u'"') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::u16string();
  for (std::u16string_view prefix : kCommandPrefixes)
    if (StartsWithNoCase(text, prefix)) return Matched(HtmlPageMessage::kPageCommand, prefix, text);
  if (StartsWithNoCase(text, u"javascriptAsJSON:"))
    return Matched(HtmlPageMessage::kPageCommand, u"javascriptAsJSON:", text);
  for (const FrameCommand& command : kFrameCommands)
    if (StartsWithNoCase(text, command.prefix)) return Matched(command.kind, command.prefix, text);
  return {};
}

HtmlAddressAction HtmlAddressActionOf(const std::u16string& address) {
  if (StartsWithNoCase(address, u"app:"))
    return EqualsNoCase(QyUrlUnescape(address.substr(4)), u"Exit") ? HtmlAddressAction::kCancelAndClose
                                                                     : HtmlAddressAction::kCancel;
  if (StartsWithNoCase(address, u"javascript:")) return HtmlAddressAction::kCancel;
  return HtmlAddressAction::kGoOn;
}

int RunHtmlPageCommand(const std::u16string& /*prefix*/, const std::u16string& /*rest*/, int mode,
                       std::u16string& result) {
  if ((mode & 2) || !(mode & 1)) return 1;
  // No page command runs in this program: the page always gets an empty reply.
  result.clear();
  return 1;
}

double HtmlZoomFactorOf(const std::u16string& rest) {
  return std::strtod(NumberAtStart(rest).c_str(), nullptr) / 100.0;
}

int HtmlIntegerAtStart(const std::u16string& rest) {
  return static_cast<int>(std::strtol(NumberAtStart(rest).c_str(), nullptr, 10));
}
