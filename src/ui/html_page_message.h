// The rules of the HTML view frame's page messages and addresses: what a
// message a page posts asks the frame to do, and which addresses the frame
// catches instead of letting the browser go there.
#pragma once
#include <string>

struct HtmlPageMessage {
  enum Kind {
    kIgnored,       // matches nothing
    kPageCommand,   // a script or command prefix: answered with an empty reply
    kSetTitle,
    kClose,
    kReload,
    kNavigate,
    kNavigateToString,
    kGoBack,
    kGoForward,
    kZoom,
    kMyId,
    kAutoDelete,
  };
  Kind kind = kIgnored;
  std::u16string prefix;  // as the table spells it
  std::u16string rest;    // the text after the prefix
};

// The message unescaped, a JSON string's quotes dropped, and its start
// compared without regard to case with the command prefixes, then
// "javascriptAsJSON:", then the frame commands.
HtmlPageMessage ParseHtmlPageMessage(const std::u16string& text);

// What an address asks of the frame before the browser goes there.
enum class HtmlAddressAction { kGoOn, kCancel, kCancelAndClose };
// "app:" (any case) cancels, and closes when its unescaped rest is "Exit" in
// any case; "javascript:" cancels; every other address goes on.
HtmlAddressAction HtmlAddressActionOf(const std::u16string& address);

// The page command of a script or command prefix, mode and result buffer as
// the frame runs it: nothing runs; with mode bit 1 set and bit 2 clear the
// result is the empty text. Answers 1.
int RunHtmlPageCommand(const std::u16string& prefix, const std::u16string& rest, int mode, std::u16string& result);

// The zoom factor of a "Zoom:" rest: the decimal number at its start over 100.
double HtmlZoomFactorOf(const std::u16string& rest);
// The integer at the start of an "AutoDelete:" rest (0 without one).
int HtmlIntegerAtStart(const std::u16string& rest);
