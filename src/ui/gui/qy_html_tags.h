// The tip drawer's own tags turned into the rich text Qt lays out: bold,
// italic, underline, strike/strikeout, new_line, t/tab, the vertical
// alignments (baseline, top, middle, vcenter, bottom) of the pictures that
// follow, qrcode symbols, and pictures read from files or web addresses.
// Pictures are written as PNG files in the temporary folder, which the
// caller owns and deletes; a downloaded source's own copy is deleted as
// soon as it is read.
#pragma once
#include <QString>

#include <string>
#include <vector>

struct QyHtmlRichText {
  QString html;
  std::vector<std::u16string> pictureFiles;
};

QyHtmlRichText QyHtmlToRichText(const QString& html);
