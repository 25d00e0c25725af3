// The browser engine's start-up and the rules every page of the program's
// browsers keeps.
#pragma once
#include <QUrl>

#include <string>

class QWebEnginePage;

// Before the first browser of the process exists: the engine makes no
// connections of its own (updates, safe browsing, metrics) and, only when the
// process runs as root (where Chromium's sandbox cannot start), runs without
// its sandbox. Later calls do nothing.
void PrepareWebEngine();

// The browser emulation mode both HTML view frames set when they are made.
inline constexpr int kHtmlViewEmulation = 11000;

// A page's scripts reach no other local file than the page's own sub-resources
// and open no windows by themselves.
void ConfigureWebPage(QWebEnginePage* page);

// The browser engine's version text (Chromium's four-part version).
const char* WebEngineVersionText();

// A file path or an address as the browser takes it: a text with a scheme of
// two or more letters is an address, anything else a local file.
QUrl WebPageUrl(const std::u16string& address);
