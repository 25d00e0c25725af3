// The HTML tooltip: shown only at a point on a screen, shown again from its
// stored text, hidden with its temporary files deleted, a new file list
// deleting the old files first, links handed to the owner.
#include "ui/gui/qy_tool_tip.h"
#include "ui/gui/qy_tip_text_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

fs::path Scratch(const char* name) {
  const fs::path path = fs::temp_directory_path() / (std::string("qy_tool_tip_") + std::to_string(::getpid()) + name);
  std::ofstream(path) << "x";
  return path;
}

TEST(QyToolTip, ShowsOnlyOnAScreenAndAgainFromItsText) {
  QyToolTip tip;
  const QPoint on = QGuiApplication::primaryScreen()->geometry().center();
  EXPECT_FALSE(tip.ShowAt(on, u""));
  EXPECT_FALSE(tip.IsShowing());
  ASSERT_TRUE(tip.ShowAt(on, u"<table border=1><tr><td>杭</td><td>12.5</td></tr></table>"));
  EXPECT_TRUE(tip.IsShowing());
  // A point on no screen shows nothing and keeps the stored text.
  EXPECT_FALSE(tip.ShowAt(QPoint(-100000, -100000), u"<b>other</b>"));
  EXPECT_EQ(tip.Text(), u"<table border=1><tr><td>杭</td><td>12.5</td></tr></table>");
  EXPECT_EQ(tip.Point(), on);
  // Raw line breaks are white space; the closing form of a break breaks.
  ASSERT_TRUE(tip.ShowAt(on, u"a\nb</br>c"));
  auto* label = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Html(), QStringLiteral("a b<br>c"));
  EXPECT_TRUE(tip.ShowAgain());
  tip.HideTip();
  EXPECT_FALSE(tip.IsShowing());
  EXPECT_TRUE(tip.Text().empty());
  EXPECT_FALSE(tip.ShowAgain());
}

TEST(QyToolTip, TemporaryFilesGoWithTheTip) {
  const fs::path a = Scratch("a.bmp"), b = Scratch("b.bmp");
  {
    QyToolTip tip;
    tip.SetTempFiles({U16(a.string())});
    EXPECT_TRUE(fs::exists(a));
    // A new list deletes the old files it does not name again; one it
    // names again stays for the tip that is about to show it.
    tip.SetTempFiles({U16(a.string()), U16(b.string())});
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    tip.SetTempFiles({U16(b.string())});
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<img src=x>");
    tip.HideTip();
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(tip.TempFiles().empty());
    // The tooltip's end deletes what it still holds.
    std::ofstream(b) << "x";
    tip.SetTempFiles({U16(b.string())});
  }
  EXPECT_FALSE(fs::exists(b));
}

TEST(QyToolTip, LinksGoToTheOwner) {
  QyToolTip tip;
  std::u16string clicked;
  tip.SetLinkHandler([&](const std::u16string& link) {
    clicked = link;
    return true;
  });
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<a href=http://h/P?q=A>x</a>"));
  auto* label = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(label, nullptr);
  label->ActivateLink(QStringLiteral("http://h/P?q=A"));
  EXPECT_EQ(clicked, u"http://h/P?q=A");
}

}  // namespace

#include "../support/fake_opener.h"
#include "platform/plat_utf8.h"

namespace {

// Links the owner leaves reach the desktop opener only when they are web or
// mail addresses or files inside the owner's folder: a desktop entry, a
// share, a custom scheme or a file outside never start it.
TEST(QyToolTip, LeftLinksOpenOnlyAddressesAndFilesInsideTheFolder) {
  FakeOpener opener;
  const std::string folder = opener.scratch.Path("project");
  opener.scratch.Write("project/photo.jpg", "\xFF\xD8\xFF");
  opener.scratch.Write("project/x.desktop", "[Desktop Entry]\nExec=touch marker\n");
  opener.scratch.Write("outside.pdf", "%PDF-1.4");
  QyToolTip tip;
  int asked = 0;
  tip.SetLinkHandler([&](const std::u16string&) { return ++asked, false; });
  tip.SetLinkFolder([&] { return plat::FromUtf8(folder); });
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<a href=x>x</a>"));
  auto* label = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(label, nullptr);
  const std::string refused[] = {"file://" + folder + "/x.desktop", "x.desktop", "smb://server/share/a.pdf",
                                 "velunor-custom:run", "../outside.pdf", "file://" + opener.scratch.Path("outside.pdf")};
  for (const std::string& link : refused) {
    EXPECT_FALSE(tip.OpenLink(plat::FromUtf8(link))) << link;
    label->ActivateLink(QString::fromStdString(link));
  }
  EXPECT_EQ(asked, 6);
  // The first program the opener ever started is the one for the photo.
  label->ActivateLink(QStringLiteral("photo.jpg"));
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|" + folder + "/photo.jpg|");
  label->ActivateLink(QStringLiteral("mailto:survey@example.org"));
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|mailto:survey@example.org|");
}

}  // namespace

// ---- The drawer's own tags ---------------------------------------------------

#include <QDir>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <random>

#include "../support/loopback_http_server.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "ui/gui/qy_html_tags.h"

namespace {

TEST(QyHtmlTags, OwnTagsBecomeRichText) {
  struct Case {
    const char* html;
    const char* rich;
  } const cases[] = {
      {"<bold>b</bold><italic>i</italic><underline>u</underline>", "<b>b</b><i>i</i><u>u</u>"},
      {"<strikeout>x</strikeout><strike>y</strike><s>z</s>", "<s>x</s><s>y</s><s>z</s>"},
      {"m<sup>2</sup> H<sub>2</sub>O", "m<sup>2</sup> H<sub>2</sub>O"},
      {"a<new_line>b<t>c", "a<br>b&nbsp;&nbsp;&nbsp;&nbsp;c"},
      {"<vcenter>text</vcenter>", "text"},
      {"<qrcode>", ""},
      {"<qrcode width=64 height=64>", ""},
      {"<table border=1><tr><td>杭</td></tr></table>", "<table border=1><tr><td>杭</td></tr></table>"},
      {"<font color=red weight=700 bkgnd=#ffff00>x</font>", "<font color=red   style=\"font-weight:700;background-color:#ffff00;\">x</font>"},
      {"<font bkgnd=transparent>x</font>", "<font  style=\"background-color:transparent;\">x</font>"},
      {"<font color=blue>x</font>", "<font color=blue>x</font>"},
      {"<right>12.5 m</right><left>杭</left>", "<div align=\"right\">12.5 m</div><div align=\"left\">杭</div>"},
      {"<div style=\"font-face: Noto Sans; color: red\">x</div>", "<div style=\"font-family: Noto Sans; color: red\">x</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const QyHtmlRichText rich = QyHtmlToRichText(QString::fromUtf8(c.html));
    EXPECT_EQ(rich.html, QString::fromUtf8(c.rich));
    EXPECT_TRUE(rich.pictureFiles.empty());
  }
}

TEST(QyHtmlTags, AQrCodeDecodesBackToItsText) {
  const QyHtmlRichText rich = QyHtmlToRichText(QStringLiteral("<vcenter><qrcode src=ABC width=64 height=64>after"));
  ASSERT_EQ(rich.pictureFiles.size(), 1u);
  const QString file = QString::fromStdU16String(rich.pictureFiles[0]);
  EXPECT_EQ(rich.html, QString("<img src=\"%1\" width=\"64\" height=\"64\" style=\"vertical-align: middle\">after").arg(file));
  const QImage symbol(file);
  EXPECT_EQ(symbol.size(), QSize(64, 64));
  // zbarimg wants a quiet margin around the symbol.
  QImage framed(96, 96, QImage::Format_RGB32);
  framed.fill(Qt::white);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) framed.setPixel(16 + x, 16 + y, symbol.pixel(x, y));
  const std::string png = file.toStdString() + "-framed.png";
  framed.save(QString::fromStdString(png));
  EXPECT_EQ(RunCommand("zbarimg --quiet --raw '" + png + "' 2>/dev/null"), "ABC\n");
  std::remove(png.c_str());
  std::remove(file.toStdString().c_str());
}

TEST(QyHtmlTags, AQrCodeInATipIsShownAndItsPictureGoesWithTheTip) {
  QyToolTip tip;
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(),
                         u"<b>杭 No.12</b><br><qrcode src=\"https://example.jp/p/12\" width=80 height=80>"));
  ASSERT_EQ(tip.PictureFiles().size(), 1u);
  const fs::path picture(QString::fromStdU16String(tip.PictureFiles()[0]).toStdString());
  EXPECT_TRUE(fs::exists(picture));
  const QImage shown = tip.Popup()->grab().toImage();
  EXPECT_GE(shown.height(), 80);
  tip.HideTip();
  EXPECT_FALSE(fs::exists(picture));
}

TEST(QyHtmlTags, ARemotePictureIsDownloadedAndItsCopyIsGone) {
  TestScratch scratch;
  QImage picture(12, 8, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 40));
  const std::string png = scratch.Path("red.png");
  picture.save(QString::fromStdString(png));
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoopbackHttpServer server;
  server.Route("/photos/red.png", {200, "Content-Type: image/png\r\n", bytes});
  server.Start();
  const QString temp = QDir::tempPath();
  const auto copies = [&] {
    return QDir(temp).entryList({QStringLiteral("red-*.png")}, QDir::Files).size();
  };
  const auto before = copies();
  const QyHtmlRichText rich = QyHtmlToRichText(
      QString("<img src=\"%1\" width=24>").arg(QString::fromStdString(server.Url("/photos/red.png"))));
  EXPECT_EQ(server.Requests(), 1);
  ASSERT_EQ(rich.pictureFiles.size(), 1u);
  const QImage shown(QString::fromStdU16String(rich.pictureFiles[0]));
  EXPECT_EQ(shown.pixelColor(3, 3), QColor(200, 30, 40));
  EXPECT_TRUE(rich.html.contains("width=\"24\" height=\"8\""));
  EXPECT_EQ(copies(), before) << "the downloaded copy is left in the temporary folder";
  std::remove(QString::fromStdU16String(rich.pictureFiles[0]).toStdString().c_str());
  // A picture that cannot be had takes no place.
  EXPECT_EQ(QyHtmlToRichText(QString("<img src=\"%1\">x").arg(QString::fromStdString(server.Url("/none.png")))).html,
            QStringLiteral("x"));
}

// A tip's text draws pictures from the document's folder, the tip's own
// files and web addresses only; nothing else in it makes Qt load a file:
// picture tags of any spelling, style sheets' url() and @import, "<link>"
// tags and background pictures of tables and cells.
TEST(QyHtmlTags, PicturesComeOnlyFromTheFolderTheTipsOwnFilesAndTheWeb) {
  TestScratch scratch;
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  const std::string inside = scratch.Path("project/photos/p.png"), outside = scratch.Path("outside.png"),
                    own = scratch.Path("own-copy.png");
  std::filesystem::create_directories(scratch.Path("project/photos"));
  for (const std::string& path : {inside, outside, own}) ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  QyPictureSources sources;
  sources.folder = scratch.Wide("project");
  sources.ownFiles = {scratch.Wide("own-copy.png")};
  struct Case {
    std::string html;
    int pictures;           // pictures drawn
    const char* mustNotHold;  // in the rich text Qt gets
  } const cases[] = {
      {"<img src=\"photos/p.png\">", 1, nullptr},
      {"<img src=\"file://" + inside + "\">", 1, nullptr},
      {"<img src=\"" + own + "\">", 1, nullptr},
      {"<img src=\"" + outside + "\">x", 0, "outside"},
      {"<img src=\"../outside.png\">x", 0, "outside"},
      {"<img src=\"file:///etc/passwd\">x", 0, "passwd"},
      {"<IMG SRC=\"" + outside + "\">x", 0, "outside"},
      {"<Img src=" + outside + " width=3>x", 0, "outside"},
      {"<img>x", 0, "<img"},
      {"<image src=\"" + outside + "\">x", 0, "outside"},
      {"<link rel=\"stylesheet\" href=\"" + outside + "\">x", 0, "outside"},
      {"<style>td { background-image: url(" + outside + ") } @import \"" + outside + "\";</style>x", 0, "url("},
      {"<style>@import \"a.css\";</style>x", 0, "@import"},
      {"<td style=\"background-image:URL('" + outside + "')\">x</td>", 0, "URL("},
      {"<table background=\"" + outside + "\"><tr><td BACKGROUND=" + outside + ">x</td></tr></table>", 0, "outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const QyHtmlRichText rich = QyHtmlToRichText(QString::fromStdString(c.html), sources);
    EXPECT_EQ(rich.pictureFiles.size(), static_cast<size_t>(c.pictures));
    if (c.mustNotHold) EXPECT_FALSE(rich.html.contains(QString::fromUtf8(c.mustNotHold))) << rich.html.toStdString();
    for (const std::u16string& file : rich.pictureFiles) {
      EXPECT_EQ(QImage(QString::fromStdU16String(file)).pixelColor(1, 1), QColor(10, 200, 30));
      std::remove(QString::fromStdU16String(file).toStdString().c_str());
    }
  }
  // Without a folder no local file is drawn.
  EXPECT_TRUE(QyHtmlToRichText(QString::fromStdString("<img src=\"" + inside + "\">")).pictureFiles.empty());
  EXPECT_EQ(QyStyleWithoutResources(QStringLiteral("a { background: url(x.png) }")), QStringLiteral("a { background: _x.png) }"));
}

// A document that notes every resource its layout asks for.
class ResourceRecorder : public QTextDocument {
 public:
  QStringList asked;

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    asked << name.toString();
    return QTextDocument::loadResource(type, name);
  }
};

// Tips spliced together from pieces of tags at random (cut anywhere, nested,
// unclosed, repeated, in any case), as a crafted field value or KML
// description may hold them: Qt's reading of each rich text asks for no
// resource but the tip's own copies of pictures inside the folder, and only
// links of the three kinds are listed.
TEST(QyHtmlTags, SplicedTipsNameNothingOutsideAndListOnlyTheirLinks) {
  TestScratch scratch;
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  std::filesystem::create_directories(scratch.Path("project"));
  ASSERT_TRUE(picture.save(QString::fromStdString(scratch.Path("project/p.png"))));
  ASSERT_TRUE(picture.save(QString::fromStdString(scratch.Path("outside.png"))));
  const std::string outside = scratch.Path("outside.png");
  QyPictureSources sources;
  sources.folder = scratch.Wide("project");
  const std::string pieces[] = {
      "<img src=\"p.png\">", "<img src=\"" + outside + "\">", "<IMG SRC=", outside, "\"", "'", ">", "<", "</",
      "<ilst src=\"p.png\" index=3 width=2>", "<ilst index=-7>", "<string idres=", "999999999999", "-1>",
      "<a href=\"http://x/\">", "<a msg=\"m\">", "<a rel=", "</a>", "<style>", "</style>", "a:hover{color:red}",
      "a:link{background:url(" + outside + ")}", "@import \"" + outside + "\";", "<font weight=900 bkgnd=#zz>",
      "<font style=\"font-face:", "</font>", "<left>", "<right>", "</left>", "<b><i><u>", "<new_line>", "<t>",
      "<qrcode>", "</qrcode>", "<bmp src=../outside.png>", "<icon src=file://" + outside + ">", "&amp;", "&#x;",
      "<table background=" + outside + "><tr><td>", "<link rel=stylesheet href=" + outside + ">", "東京", "x"};
  std::mt19937 random(20261231);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 24), cut(0, 3);
  for (int round = 0; round < 1500; ++round) {
    std::string html;
    for (int n = length(random); n > 0; --n) {
      std::string p = pieces[piece(random)];
      if (cut(random) == 0 && p.size() > 1) p.resize(p.size() / 2);  // a piece cut short
      html += p;
    }
    SCOPED_TRACE(html);
    const QyHtmlRichText rich = QyHtmlToRichText(QString::fromStdString(html), sources);
    // Every resource Qt's own reading of the rich text asks for (a picture,
    // a background, a style sheet) is one of the tip's own pictures; the
    // outside path may stand as text.
    ResourceRecorder document;
    document.setHtml(rich.html);
    document.documentLayout();  // lays the pictures out, which loads them
    for (const QString& named : document.asked) {
      const QString path = named.startsWith(QStringLiteral("file://")) ? named.mid(7) : named;
      const bool own = std::any_of(rich.pictureFiles.begin(), rich.pictureFiles.end(),
                                   [&](const std::u16string& f) { return path == QString::fromStdU16String(f); });
      EXPECT_TRUE(own) << named.toStdString() << " in " << rich.html.toStdString();
    }
    for (const QyHtmlLink& link : rich.links) EXPECT_TRUE(link.kind >= kQyLinkHref && link.kind <= kQyLinkRel);
    for (const std::u16string& file : rich.pictureFiles) {
      const std::string path = plat::ToUtf8(file);
      EXPECT_EQ(path.find(scratch.Path("")), std::string::npos) << path << ": a picture of its own, not the file";
      std::remove(path.c_str());
    }
    if (HasFailure()) break;
  }
}

}  // namespace


// ---- What a tip shown may open ----------------------------------------------

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the opens of files, through inotify.
class OpenWatch {
 public:
  OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Add(const std::string& path) { return inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0; }
  // The opens since the last call.
  int Opens() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + got; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        if (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) ++opens;
    return opens;
  }

 private:
  int fd_;
};

bool HoldsColour(const QImage& image, QColor colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

// A tip shown from a text (a field value, a KML description) or with a
// style sheet opens no file outside the tip's own pictures, whatever the
// text names and however it spells it: its document answers the pictures
// the tip wrote and nothing else. A picture inside the document's folder
// is drawn (its file read once, by the tip).
TEST(QyToolTip, AShownTipOpensNoOutsideFile) {
  TestScratch scratch;
  std::filesystem::create_directories(scratch.Path("project/photos"));
  const QColor outsideColour(250, 0, 250), insideColour(10, 200, 30);
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(outsideColour);
  const std::string outside = scratch.Path("outside.png"), sheet = scratch.Path("outside.css"),
                    inside = scratch.Path("project/photos/p.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(outside)));
  picture.fill(insideColour);
  ASSERT_TRUE(picture.save(QString::fromStdString(inside)));
  scratch.Write("outside.css", "body, p, td, table { background-image: url(" + outside + ") }");
  OpenWatch watch;
  ASSERT_TRUE(watch.Add(outside));
  ASSERT_TRUE(watch.Add(sheet));
  OpenWatch insideWatch;
  ASSERT_TRUE(insideWatch.Add(inside));
  const std::string o = outside, u = "file://" + outside;
  struct Case {
    std::string text;
    std::string css;  // the tip's style sheet
  } const cases[] = {
      {"<img src=\"" + o + "\">x", ""},
      {"<img src=\"../outside.png\">x", ""},
      {"<img src=\"" + u + "\">x", ""},
      {"<IMG SRC=\"" + o + "\">x", ""},
      {"<Img src=" + o + " width=3>x", ""},
      {"<image src=\"" + o + "\">x", ""},
      {"<link rel=\"stylesheet\" href=\"" + sheet + "\">x", ""},
      {"<style>td { background-image: url(" + o + ") }</style><table><tr><td>x</td></tr></table>", ""},
      {"<style>@import \"" + sheet + "\";</style><p>x</p>", ""},
      {"<table><tr><td style=\"background-image:URL('" + o + "')\">x</td></tr></table>", ""},
      {"<table background=\"" + o + "\"><tr><td BACKGROUND=" + o + ">x</td></tr></table>", ""},
      {"<body background=\"" + o + "\">x</body>", ""},
      {"<style>p { background-image: u\\rl(" + o + ") }</style><p>x</p>", ""},
      {"<p style=\"background-image: url&#40;" + o + ")\">x</p>", ""},
      {"<p style=\"background-image: url&lpar;" + o + ")\">x</p>", ""},
      {"<p style=\"background-image: u\\72l(" + o + ")\">x</p>", ""},
      {"<table><tr><td style=\"background-image: &#117;rl(" + o + ")\">x</td></tr></table>", ""},
      {"<table style=\"background-image: url(" + u + ")\"><tr><td>x</td></tr></table>", ""},
      {"<style>@im\\port \"" + sheet + "\";</style><p>x</p>", ""},
      {"<p>x</p>", "p { background-image: u\\rl(" + o + ") }"},
      {"<p>x</p>", "body { background: u\\rl(\"" + u + "\") }"},
      {"<p>x</p>", "@im\\port \"" + sheet + "\";"},
      {"<p>x</p>", "@import url&#40;" + sheet + ");"},
  };
  QyToolTip tip;
  tip.SetLinkFolder([&] { return scratch.Wide("project"); });
  const QPoint on = QGuiApplication::primaryScreen()->geometry().center();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.css);
    tip.SetStyleSheet(plat::FromUtf8(c.css));
    ASSERT_TRUE(tip.ShowAt(on, plat::FromUtf8(c.text)));
    const QImage shown = tip.Popup()->grab().toImage();
    EXPECT_EQ(watch.Opens(), 0);
    EXPECT_FALSE(HoldsColour(shown, outsideColour));
    tip.HideTip();
  }
  // The picture inside the folder: read by the tip, drawn from its copy.
  tip.SetStyleSheet(u"");
  ASSERT_TRUE(tip.ShowAt(on, u"<img src=\"photos/p.png\">"));
  EXPECT_EQ(insideWatch.Opens(), 1);
  EXPECT_TRUE(HoldsColour(tip.Popup()->grab().toImage(), insideColour));
  EXPECT_TRUE(tip.Popup()->findChild<QyTipTextView*>("QyToolTipText")->Refused().empty());
  tip.HideTip();
}

// A left click on a link of the shown tip hands its target to the owner.
TEST(QyToolTip, AClickOnALinkHandsItOn) {
  QyToolTip tip;
  std::u16string clicked;
  tip.SetLinkHandler([&](const std::u16string& link) { return clicked = link, true; });
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<a href=\"http://h/a\">xxxxxxxx</a>"));
  auto* view = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(view, nullptr);
  const QPointF at(3, view->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  QCoreApplication::sendEvent(view, &release);
  EXPECT_EQ(clicked, u"http://h/a");
}

}  // namespace

namespace {

// Every "a" tag with href, msg or rel is listed with its kind and text and
// becomes an anchor to its index; a rel link's text is the rest of its tag
// as written.
TEST(QyHtmlTags, LinksAreListedWithTheirKindAndText) {
  struct Case {
    const char* html;
    const char* rich;
    int kind;  // 0: no link
    const char* text;
  } const cases[] = {
      {"<a href=http://h/a>x</a>", "<a href=\"0\">x</a>", kQyLinkHref, "http://h/a"},
      {"<a exmode=1 href=\"u v\">x</a>", "<a href=\"0\">x</a>", kQyLinkHref, "u v"},
      {"<a msg=\"note 1\">x</a>", "<a href=\"0\">x</a>", kQyLinkMsg, "note 1"},
      {"<a rel=@{F1} target=\"x\">y</a>", "<a href=\"0\">y</a>", kQyLinkRel, "@{F1} target=\"x\""},
      {"<a rel = \"spaced\">y</a>", "<a href=\"0\">y</a>", kQyLinkRel, "spaced"},
      {"<a name=x>y</a>", "<a>y</a>", 0, ""},
      {"<a href=u title=t style=\"color: red\">y</a>", "<a href=\"0\" style=\"color: red\">y</a>", kQyLinkHref, "u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const QyHtmlRichText rich = QyHtmlToRichText(QString::fromUtf8(c.html));
    EXPECT_EQ(rich.html, QString::fromUtf8(c.rich));
    if (c.kind == 0) {
      EXPECT_TRUE(rich.links.empty());
      continue;
    }
    ASSERT_EQ(rich.links.size(), 1u);
    EXPECT_EQ(rich.links[0].kind, c.kind);
    EXPECT_EQ(rich.links[0].text, QString::fromUtf8(c.text));
  }
}

TEST(QyHtmlTags, LinkStylesAreTakenOutOfTheSheets) {
  QyHtmlLinkStyles styles;
  EXPECT_EQ(QyTakeLinkStyles(QStringLiteral("body {color:black} a:link {color: blue} a:hover { color: red }"), styles),
            QStringLiteral("body {color:black}  "));
  EXPECT_EQ(styles.link, QStringLiteral("color: blue"));
  EXPECT_EQ(styles.hover, QStringLiteral("color: red"));
  const QyHtmlRichText rich =
      QyHtmlToRichText(QStringLiteral("<style>a:hover{font-weight:bold} td{}</style><a href=x>x</a>"));
  EXPECT_EQ(rich.linkStyles.hover, QStringLiteral("font-weight:bold"));
  EXPECT_TRUE(rich.linkStyles.link.isEmpty());
  EXPECT_FALSE(rich.html.contains(QStringLiteral("a:hover")));
}

// A click on a msg or a rel link reaches the handler of its kind with its
// text, never the href handler or the opener; without a handler it does
// nothing.
TEST(QyToolTip, MsgAndRelLinksGoToTheirOwnHandlers) {
  QyToolTip tip;
  std::vector<std::u16string> hrefs, msgs, rels;
  tip.SetLinkHandler([&](const std::u16string& link) { return hrefs.push_back(link), true; });
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(),
                         u"<a msg=M1>m</a> <a rel=@{R} x>r</a> <a href=H>h</a>"));
  auto* view = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Links().size(), 3u);
  for (int i = 0; i < 3; ++i) view->ActivateLinkAt(i);
  EXPECT_EQ(hrefs, std::vector<std::u16string>{u"H"});
  tip.SetMsgLinkHandler([&](const std::u16string& link) { msgs.push_back(link); });
  tip.SetRelLinkHandler([&](const std::u16string& link) { rels.push_back(link); });
  for (int i = 0; i < 3; ++i) view->ActivateLinkAt(i);
  EXPECT_EQ(msgs, std::vector<std::u16string>{u"M1"});
  EXPECT_EQ(rels, std::vector<std::u16string>{u"@{R} x"});
  EXPECT_EQ(hrefs.size(), 2u);
}

// The link under the mouse is drawn in the "a:hover" style, every other
// link in the "a:link" style; the hover callback hears the index, -2 once
// the mouse is off the links.
TEST(QyToolTip, TheLinkUnderTheMouseTakesTheHoverStyle) {
  const QColor linkColour(0, 200, 0), hoverColour(255, 0, 0);
  QyToolTip tip;
  tip.SetStyleSheet(u"a:link {background-color: #00c800} a:hover {background-color: #ff0000}");
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(),
                         u"<a href=x>XXXXXXXXXX</a><br><br>plain text far below"));
  auto* view = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(view, nullptr);
  std::vector<int> heard;
  view->SetHoverHandler([&](int index) { heard.push_back(index); });
  QImage shown = tip.Popup()->grab().toImage();
  EXPECT_TRUE(HoldsColour(shown, linkColour));
  EXPECT_FALSE(HoldsColour(shown, hoverColour));
  const auto move = [&](QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
  };
  move(QPointF(3, 3));
  EXPECT_EQ(view->HoveredLink(), 0);
  shown = tip.Popup()->grab().toImage();
  EXPECT_TRUE(HoldsColour(shown, hoverColour));
  EXPECT_FALSE(HoldsColour(shown, linkColour));
  move(QPointF(3, view->height() - 2));
  EXPECT_EQ(view->HoveredLink(), -2);
  EXPECT_TRUE(HoldsColour(tip.Popup()->grab().toImage(), linkColour));
  EXPECT_EQ(heard, (std::vector<int>{0, -2}));
}

}  // namespace

namespace {

// An icon given with the text stands at its left; shown again, it comes
// back with the text; its picture goes with the tip.
TEST(QyToolTip, AnIconStandsAtTheLeftOfTheText) {
  QImage icon(16, 16, QImage::Format_RGB32);
  icon.fill(QColor(200, 20, 160));
  QyToolTip tip;
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<b>杭 12</b>", icon));
  auto* view = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Html().startsWith(QStringLiteral("<table><tr><td><img src=")));
  EXPECT_TRUE(view->Html().contains(QStringLiteral("</td><td><b>杭 12</b></td></tr></table>")));
  QImage shown = view->grab().toImage();
  EXPECT_TRUE(HoldsColour(shown, QColor(200, 20, 160)));
  ASSERT_EQ(tip.PictureFiles().size(), 1u);
  const std::u16string picture = tip.PictureFiles()[0];
  ASSERT_TRUE(tip.ShowAgain());
  EXPECT_TRUE(HoldsColour(view->grab().toImage(), QColor(200, 20, 160)));
  tip.HideTip();
  EXPECT_FALSE(std::filesystem::exists(QString::fromStdU16String(picture).toStdString()));
  // Without an icon the text stands alone.
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<b>杭 12</b>"));
  EXPECT_EQ(view->Html(), QStringLiteral("<b>杭 12</b>"));
}

}  // namespace

namespace {

// An ilst tag draws one picture of a strip: "cx" wide (the strip's height
// by default), the one at "index"; an index past the strip draws nothing.
TEST(QyHtmlTags, AnImageStripTagDrawsTheIndexedPicture) {
  TestScratch scratch;
  QImage strip(48, 16, QImage::Format_RGB32);
  const QColor colours[] = {QColor(250, 0, 0), QColor(0, 250, 0), QColor(0, 0, 250)};
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) strip.setPixelColor(16 * i + x, y, colours[i]);
  const std::string path = scratch.Path("strip.png");
  ASSERT_TRUE(strip.save(QString::fromStdString(path)));
  QyPictureSources sources;
  sources.ownFiles = {scratch.Wide("strip.png")};
  struct Case {
    const char* attributes;
    int colour;  // -1: nothing drawn
    int width;
  } const cases[] = {
      {"index=1", 1, 16}, {"index=2 width=32", 2, 32}, {"", 0, 16}, {"cx=24 index=1", 1, 24}, {"cx=24 index=2", -1, 0},
      {"cx=8 index=5", 2, 8}, {"index=3", -1, 0}, {"index=-1", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    const QyHtmlRichText rich =
        QyHtmlToRichText(QString("<ilst src=\"%1\" %2>").arg(QString::fromStdString(path), c.attributes), sources);
    if (c.colour < 0) {
      EXPECT_TRUE(rich.pictureFiles.empty());
      EXPECT_TRUE(rich.html.isEmpty());
      continue;
    }
    ASSERT_EQ(rich.pictureFiles.size(), 1u);
    const QImage shown(QString::fromStdU16String(rich.pictureFiles[0]));
    EXPECT_EQ(shown.pixelColor(2, 2), colours[c.colour]);
    EXPECT_TRUE(rich.html.contains(QString("width=\"%1\" height=\"16\"").arg(c.width))) << rich.html.toStdString();
    std::remove(QString::fromStdU16String(rich.pictureFiles[0]).toStdString().c_str());
  }
}

}  // namespace

#include "foundation/qy_resources.h"

namespace {

// A string tag stands for a text of the string tables, escaped as text; an
// unknown number or a tag without one gives nothing.
TEST(QyHtmlTags, AStringTagShowsTheTextOfItsNumber) {
  TestScratch folder;
  folder.Write("STRING/strings.txt", "7101\t杭 <12> & 記録\n");
  const std::u16string previous = QyResources::SetMainFolder(folder.Wide());
  EXPECT_EQ(QyHtmlToRichText(QStringLiteral("a<string idres=7101>b")).html,
            QString::fromUtf16(u"a杭 &lt;12&gt; &amp; 記録b"));
  EXPECT_EQ(QyHtmlToRichText(QStringLiteral("a<string idres=7199>b")).html, QStringLiteral("ab"));
  EXPECT_EQ(QyHtmlToRichText(QStringLiteral("a<string srcdll=x.dll>b</string>")).html, QStringLiteral("ab"));
  QyResources::SetMainFolder(previous);
}

}  // namespace
