// The tip drawer's own tags turned into the rich text Qt lays out: bold,
// italic, underline, strike/strikeout, new_line, t/tab, a font's weight and
// bkgnd (background colour) attributes, left and right (the
// alignment of the text up to the closing tag), "font-face" in a style (the
// font's family), the vertical alignments (baseline, top, middle, vcenter,
// bottom) of the pictures that follow, qrcode symbols, pictures read from
// files or web addresses (img, bmp, icon, and ilst: one picture of a
// strip), and string: a text of the string tables by its number (idres).
// Pictures are written as PNG files in the temporary folder, which the
// caller owns and deletes; a downloaded source's own copy is deleted as
// soon as it is read.
//
// A tip's text comes from files from outside (field values, KML
// descriptions), so it names only the pictures it may: web addresses, files
// inside the document's folder and the files the tip made for itself.
// Every other picture is left out, and nothing else in the text can make
// Qt load a file: picture tags of any spelling are ours alone, "<link>"
// tags are dropped and style sheets lose their url() and @import.
//
// Links: an "a" tag with href (kind 1), msg (kind 2) or rel (kind 3) is
// listed with its kind and text and written as an anchor whose target is
// its index in the list; the text of a rel link is everything after "rel="
// up to the end of its tag, as written. The "a:link" and "a:hover" rules
// of the style sheets are taken out of them and handed to the view, which
// styles each link by whether it is under the mouse.
#pragma once
#include <QImage>
#include <QString>

#include <string>
#include <vector>

enum QyHtmlLinkKind { kQyLinkHref = 1, kQyLinkMsg = 2, kQyLinkRel = 3 };

struct QyHtmlLink {
  int kind = kQyLinkHref;
  QString text;
};

// The declarations of the link styles ("color: red; ..."), empty when no
// sheet gives them.
struct QyHtmlLinkStyles {
  QString link;   // a:link
  QString hover;  // a:hover
};

struct QyHtmlRichText {
  QString html;
  std::vector<std::u16string> pictureFiles;
  std::vector<QyHtmlLink> links;  // anchor "N" is links[N]
  QyHtmlLinkStyles linkStyles;
};

struct QyPictureSources {
  std::u16string folder;                 // the document's folder; empty: no local file
  std::vector<std::u16string> ownFiles;  // files the tip made itself, by full path
};

QyHtmlRichText QyHtmlToRichText(const QString& html, const QyPictureSources& sources = {});

// The reader of a picture file for the tips (by its extension, so that every
// picture type the program reads shows), installed by the application;
// without one, Qt's image readers. Setting returns the previous one.
using QyTipPictureReader = QImage (*)(const std::u16string& path);
QyTipPictureReader QySetTipPictureReader(QyTipPictureReader reader);

// The style sheet without anything that loads a resource (url(), @import).
QString QyStyleWithoutResources(QString css);

// Takes the "a:link" and "a:hover" rules out of the sheet into `styles`
// (a later rule adds to an earlier one) and answers what is left.
QString QyTakeLinkStyles(const QString& css, QyHtmlLinkStyles& styles);
