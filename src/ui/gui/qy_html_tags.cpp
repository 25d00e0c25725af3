#include "ui/gui/qy_html_tags.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdlib>
#include <map>
#include <memory>

#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_resources.h"
#include "graphics/packed_dib.h"
#include "platform/plat_file.h"
#include "render/decor/qr_encoder.h"

namespace {

constexpr int kIconSize = 32;  // the size of a standard icon
constexpr int kQrLevelM = 1;
constexpr int kQrQuietZone = 1;

using Attributes = std::map<QString, QString>;

Attributes ParseAttributes(const QString& text) {
  Attributes attributes;
  static const QRegularExpression pattern(
      QStringLiteral(R"re(([A-Za-z_][A-Za-z0-9_\-]*)\s*(?:=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?)re"));
  for (auto match = pattern.globalMatch(text); match.hasNext();) {
    const auto m = match.next();
    QString value = m.captured(2);
    if (value.isEmpty()) value = m.captured(3);
    if (value.isEmpty()) value = m.captured(4);
    attributes[m.captured(1).toLower()] = value;
  }
  return attributes;
}

QString Get(const Attributes& a, const char* name) {
  const auto found = a.find(QString::fromLatin1(name));
  return found == a.end() ? QString() : found->second;
}

int Size(const Attributes& a, const char* name, int fallback) {
  bool ok = false;
  const int value = Get(a, name).toInt(&ok);
  return ok && value > 0 ? value : fallback;
}

// A QR symbol, one pixel per module, black on white.
QImage QrImage(const QString& text) {
  PackedDib* dib = EncodeQrSymbolToDib(reinterpret_cast<const char16_t*>(text.utf16()), kQrLevelM, kQrQuietZone);
  if (dib == nullptr) return {};
  const int w = dib->biWidth, h = dib->biHeight;
  const std::uint32_t stride = QyDibHeaderStride(*dib);
  const std::uint8_t* rows = QyDibBits(dib);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = rows + stride * static_cast<std::uint32_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
  }
  QyDibFree(dib);
  return image;
}

QyTipPictureReader g_pictureReader = nullptr;

// A picture read from a file or a web address: the source is copied into
// a file of its own name in the temporary folder, read, and that copy is
// deleted at once.
QImage ReadPicture(const QString& source) {
  std::unique_ptr<CFile> file(QyOpenMemFile(source.toStdU16String()));
  if (!file) return {};
  const QFileInfo named(QString(source).replace('\\', '/').section('?', 0, 0));
  QTemporaryFile copy(QDir::tempPath() + "/" + named.completeBaseName() + "-XXXXXX." + named.suffix());
  if (!copy.open()) return {};
  std::string bytes(static_cast<size_t>(file->GetLength()), '\0');
  file->Seek(0, CFile::begin);
  const unsigned read = file->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  copy.write(bytes.data(), read);
  copy.close();
  const QImage image = g_pictureReader ? g_pictureReader(copy.fileName().toStdU16String()) : QImage(copy.fileName());
  copy.remove();
  return image;
}

// The source to read for a picture the text names, or empty when it may
// not be read.
QString AllowedSource(const QString& source, const QyPictureSources& sources) {
  const std::u16string name = source.toStdU16String();
  for (const std::u16string& own : sources.ownFiles)
    if (!own.empty() && own == name) return source;
  const std::u16string resolved = QyResolveDocumentName(sources.folder, name);
  return QString::fromStdU16String(resolved);
}

}  // namespace

QyTipPictureReader QySetTipPictureReader(QyTipPictureReader reader) {
  const QyTipPictureReader previous = g_pictureReader;
  g_pictureReader = reader;
  return previous;
}

QString QyStyleWithoutResources(QString css) {
  static const QRegularExpression loads(QStringLiteral(R"re(url\s*\(|@import)re"),
                                        QRegularExpression::CaseInsensitiveOption);
  return css.replace(loads, QStringLiteral("_"));
}

QString QyTakeLinkStyles(const QString& css, QyHtmlLinkStyles& styles) {
  static const QRegularExpression rule(QStringLiteral(R"re(\ba:(link|hover)\s*\{([^}]*)\}?)re"));
  QString rest;
  int from = 0;
  for (auto match = rule.globalMatch(css); match.hasNext();) {
    const auto m = match.next();
    rest += css.mid(from, m.capturedStart() - from);
    from = m.capturedEnd();
    QString& into = m.captured(1) == QLatin1String("hover") ? styles.hover : styles.link;
    QString declarations = m.captured(2).trimmed();
    if (declarations.isEmpty()) continue;
    if (!into.isEmpty() && !into.endsWith(';')) into += ';';
    into += declarations;
  }
  rest += css.mid(from);
  return rest;
}

namespace {

// The link an "a" tag makes, or none (kind 0): href, msg or rel, the first
// of them the tag holds.
QyHtmlLink LinkOfTag(const QString& tag, const QString& inside) {
  const Attributes a = ParseAttributes(inside);
  if (a.count(QStringLiteral("href"))) return {kQyLinkHref, Get(a, "href")};
  if (a.count(QStringLiteral("msg"))) return {kQyLinkMsg, Get(a, "msg")};
  if (!a.count(QStringLiteral("rel"))) return {0, {}};
  // Everything after "rel=" up to the end of the tag, as written.
  const int at = tag.indexOf(QLatin1String("rel="));
  if (at < 0) return {kQyLinkRel, Get(a, "rel")};
  QString text = tag.mid(at + 4);
  text.chop(1);  // the tag's '>'
  return {kQyLinkRel, text};
}

}  // namespace

QyHtmlRichText QyHtmlToRichText(const QString& html, const QyPictureSources& sources) {
  QyHtmlRichText out;
  QString valign;
  const auto writePicture = [&](const QImage& image, int w, int h) {
    QTemporaryFile file(QDir::tempPath() + "/velunor-tip-XXXXXX.png");
    file.setAutoRemove(false);
    if (!file.open()) return QString();
    file.close();
    image.save(file.fileName(), "PNG");
    out.pictureFiles.push_back(file.fileName().toStdU16String());
    QString tag = QString("<img src=\"%1\" width=\"%2\" height=\"%3\"").arg(file.fileName()).arg(w).arg(h);
    if (!valign.isEmpty()) tag += QString(" style=\"vertical-align: %1\"").arg(valign);
    return tag + ">";
  };
  static const QRegularExpression tagPattern(QStringLiteral(R"re(<(/?)([A-Za-z_][A-Za-z0-9_]*)([^>]*)>)re"));
  int from = 0;
  bool inStyle = false;
  // Between the tags read here, a '<' that Qt would take for the start of a
  // tag (one left open to the end of the text, as "<img src") is written as
  // text: every tag Qt gets is one of those read here.
  static const QRegularExpression openTag(QStringLiteral("<(?=/?[A-Za-z_])"));
  const auto text = [&](QString part) {
    part.replace(openTag, QStringLiteral("&lt;"));
    out.html += inStyle ? QyStyleWithoutResources(QyTakeLinkStyles(part, out.linkStyles)) : part;
  };
  for (auto match = tagPattern.globalMatch(html); match.hasNext();) {
    const auto m = match.next();
    text(html.mid(from, m.capturedStart() - from));
    from = m.capturedEnd();
    const bool closing = !m.captured(1).isEmpty();
    const QString name = m.captured(2).toLower();
    if (name == "style") inStyle = !closing;
    if (name == "link") continue;
    const QString slash = closing ? QStringLiteral("/") : QString();
    static const std::map<QString, QString> renamed = {
        {"bold", "b"}, {"italic", "i"}, {"underline", "u"}, {"strike", "s"}, {"strikeout", "s"}};
    if (const auto r = renamed.find(name); r != renamed.end()) {
      out.html += "<" + slash + r->second + ">";
      continue;
    }
    if (name == "a") {
      if (closing) {
        out.html += "</a>";
        continue;
      }
      const QyHtmlLink link = LinkOfTag(m.captured(0), m.captured(3));
      if (link.kind == 0) {
        out.html += "<a>";
        continue;
      }
      // The tag's own style stays with the anchor; its other attributes go.
      QString style = QyStyleWithoutResources(Get(ParseAttributes(m.captured(3)), "style"));
      style.remove(QChar(u'"'));
      out.html += style.isEmpty() ? QString("<a href=\"%1\">").arg(out.links.size())
                                  : QString("<a href=\"%1\" style=\"%2\">").arg(out.links.size()).arg(style);
      out.links.push_back(link);
      continue;
    }
    if (name == "string") {
      // A text of the program's string tables, by its number.
      if (closing) continue;
      const Attributes a = ParseAttributes(m.captured(3));
      bool ok = false;
      const unsigned id = Get(a, "idres").toUInt(&ok);
      if (ok) out.html += QString::fromStdU16String(QyResources::LoadStringById(id)).toHtmlEscaped();
      continue;
    }
    if (name == "font" && !closing) {
      // The drawer's weight and background of a font become its style.
      const Attributes a = ParseAttributes(m.captured(3));
      QString style;
      bool ok = false;
      const int weight = Get(a, "weight").toInt(&ok);
      if (ok && weight > 0) style += QString("font-weight:%1;").arg(std::min(weight, 900));
      static const QRegularExpression colour(QStringLiteral(R"re(^(#[0-9A-Fa-f]{3,8}|[A-Za-z]+)$)re"));
      const QString background = Get(a, "bkgnd");
      if (colour.match(background).hasMatch()) style += QString("background-color:%1;").arg(background);
      if (!style.isEmpty()) {
        static const QRegularExpression drawerOnly(QStringLiteral(R"re(\b(weight|bkgnd)\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))re"),
                                                   QRegularExpression::CaseInsensitiveOption);
        QString tag = QyStyleWithoutResources(m.captured(0)).remove(drawerOnly);
        tag.insert(tag.size() - 1, QString(" style=\"%1\"").arg(style));
        out.html += tag;
        continue;
      }
    }
    if (name == "left" || name == "right") {
      // The horizontal alignment of the text that follows, to the closing tag.
      out.html += closing ? QStringLiteral("</div>") : QString("<div align=\"%1\">").arg(name);
      continue;
    }
    if (name == "new_line") {
      out.html += "<br>";
      continue;
    }
    if (name == "t" || name == "tab") {
      if (!closing) out.html += "&nbsp;&nbsp;&nbsp;&nbsp;";
      continue;
    }
    static const std::map<QString, QString> alignments = {
        {"baseline", "baseline"}, {"top", "top"}, {"middle", "middle"}, {"vcenter", "middle"}, {"bottom", "bottom"}};
    if (const auto a = alignments.find(name); a != alignments.end()) {
      valign = closing ? QString() : a->second;
      continue;
    }
    if (name == "qrcode") {
      if (closing) continue;
      const Attributes a = ParseAttributes(m.captured(3));
      QString text = Get(a, "src");
      if (text.isEmpty()) text = Get(a, "file");
      const bool resource = !Get(a, "idres").isEmpty() || !Get(a, "iddll").isEmpty() || !Get(a, "handle").isEmpty();
      if (!resource && text.isEmpty()) continue;  // ignored, no room taken
      if (text.isEmpty()) text = Get(a, "srcdll");
      const int w = Size(a, "width", kIconSize), h = Size(a, "height", kIconSize);
      QImage symbol = text.isEmpty() ? QImage() : QrImage(text);
      if (symbol.isNull()) {
        // Nothing drawn, but the place is taken.
        symbol = QImage(1, 1, QImage::Format_ARGB32);
        symbol.fill(Qt::transparent);
      }
      out.html += writePicture(symbol.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation), w, h);
      continue;
    }
    if ((name == "img" || name == "bmp" || name == "icon" || name == "ilst") && !closing) {
      const Attributes a = ParseAttributes(m.captured(3));
      QString source = Get(a, "src");
      if (source.isEmpty()) source = Get(a, "file");
      source = AllowedSource(source, sources);
      if (!source.isEmpty()) {
        QImage picture = ReadPicture(source);
        if (picture.isNull()) continue;
        if (name == "ilst") {
          // One picture of a strip: pictures "cx" wide (square by
          // default), the one at "index" from the left.
          const int cell = Size(a, "cx", picture.height());
          bool ok = false;
          const int index = Get(a, "index").toInt(&ok);
          const qint64 left = static_cast<qint64>(ok ? index : 0) * cell;
          if (index < 0 || left + cell > picture.width()) continue;
          picture = picture.copy(static_cast<int>(left), 0, cell, picture.height());
          const int w = Size(a, "width", cell), h = Size(a, "height", picture.height());
          out.html += writePicture(picture, w, h);
          continue;
        }
        const int w = Size(a, "width", Size(a, "cx", picture.width()));
        const int h = Size(a, "height", Size(a, "cy", picture.height()));
        out.html += writePicture(picture, w, h);
      }
      continue;
    }
    // Qt's own picture tag and any closing picture tag are never passed on.
    if (name == "img" || name == "image" || name == "bmp" || name == "icon" || name == "ilst") continue;
    // Nor a background picture of a table, a cell or the body.
    static const QRegularExpression background(
        QStringLiteral(R"re(\bbackground\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))re"), QRegularExpression::CaseInsensitiveOption);
    // The drawer's "font-face" in a style is the family of the font.
    static const QRegularExpression fontFace(QStringLiteral(R"re(\bfont-face\s*:)re"),
                                             QRegularExpression::CaseInsensitiveOption);
    out.html += QyStyleWithoutResources(m.captured(0)).remove(background).replace(fontFace, QStringLiteral("font-family:"));
  }
  text(html.mid(from));
  return out;
}
