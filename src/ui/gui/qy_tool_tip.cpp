/*
 * Shows a tip window near a point, with rich text, an optional icon and links that can be clicked.
 * ShowAt stores the text, point and icon, and Show builds everything from the stored settings, so
 * changed colours, fonts or sheets appear at the next showing. Showing converts the text, hands it
 * to the view, sizes the window and only then places it. The object also owns picture files on
 * disk, which it deletes when they are replaced, when the tip is hidden and when it is destroyed
 * itself.
 */
#include "ui/gui/qy_tool_tip.h"
#include "ui/gui/qy_html_tags.h"

#include <algorithm>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "platform/plat_fs.h"
#include "platform/plat_shell_open.h"
#include "ui/gui/color_ref.h"
#include "ui/gui/qy_html_tags.h"
#include "ui/gui/qy_tip_text_view.h"
#include "ui/qy_tip_link.h"

namespace {

// Raw tabs, carriage returns and line feeds are white space; the closing
// form of a line break breaks a line too.
QString DisplayForm(const std::u16string& text) {
  QString html = QString::fromStdU16String(text);
  html.replace(QChar(u'\t'), QChar(u' ')).replace(QChar(u'\r'), QChar(u' ')).replace(QChar(u'\n'), QChar(u' '));
  // Runs after the white space is replaced and ignores case, so the closing form in capitals
  // breaks a line too.
  html.replace(QStringLiteral("</br>"), QStringLiteral("<br>"), Qt::CaseInsensitive);
  return html;
}

// The distance of the tip's corner from the anchor point.
constexpr int kAnchorOffset = 16;

}  // namespace

// The window of the tip: it draws the rounded background and border around the text view and takes
// no focus, so showing it leaves the keyboard where it was. QyToolTip fills in its colours and
// corner sizes before each showing.
class QyToolTipPopup : public QWidget {
 public:
  QyToolTipPopup() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("QyToolTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    label = new QyTipTextView(this);
    label->setObjectName(QStringLiteral("QyToolTipText"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
  }
  QyTipTextView* label = nullptr;
  QColor background, border;
  int roundX = 0, roundY = 0;

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The rounded corners cut out of the window.
    QPainterPath path;
    // The corner sizes are full widths and heights of the corner ellipse, hence the halves: a
    // roundX of 12 gives a radius of 6.
    path.addRoundedRect(QRectF(rect()), roundX / 2.0, roundY / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The inset of half a pixel puts the one-pixel border on pixel centres, so that it lies wholly
    // inside the window.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), roundX / 2.0, roundY / 2.0);
    painter.fillPath(path, background);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
  }
};

QyToolTip::QyToolTip() = default;

QyToolTip::~QyToolTip() {
  DeleteTempFiles();
  DeletePictureFiles();
}

QWidget* QyToolTip::Popup() const { return popup_.get(); }

void QyToolTip::SetColors(unsigned background, unsigned border) {
  background_ = FromColorRef(background);
  border_ = FromColorRef(border);
}

// An empty sheet also resets the base font, so SetBaseFont has to come after it to have an effect.
// An empty face and 0 points make Show fall back on the application's font.
void QyToolTip::SetStyleSheet(const std::u16string& css) {
  css_ = css;
  if (css.empty()) {
    fontFace_.clear();
    fontPoints_ = 0;
    italic_ = bold_ = false;
    fontColour_ = Qt::black;
  }
}

void QyToolTip::SetBaseFont(const std::u16string& face, int points, bool italic, bool bold, unsigned colour) {
  fontFace_ = QString::fromStdU16String(face);
  fontPoints_ = points;
  italic_ = italic;
  bold_ = bold;
  fontColour_ = FromColorRef(colour);
}

// Show relies on both tests, as it uses the screen at the point without checking it again. When
// either fails, the stored tip and the window stay as they were.
bool QyToolTip::ShowAt(QPoint point, const std::u16string& text, const QImage& icon) {
  if (text.empty() || QGuiApplication::screenAt(point) == nullptr) return false;
  text_ = text;
  point_ = point;
  icon_ = icon;
  Show();
  return true;
}

// Shows the stored tip again with the current settings; after HideTip the text is empty and the
// answer is false.
bool QyToolTip::ShowAgain() {
  if (text_.empty() || QGuiApplication::screenAt(point_) == nullptr) return false;
  Show();
  return true;
}

void QyToolTip::Show() {
  // The window is made at the first showing and then reused. Its link handler may hold this object
  // because the object owns the window, and it reads the handlers at click time, so ones set later
  // count too.
  if (!popup_) {
    popup_ = std::make_unique<QyToolTipPopup>();
    popup_->label->SetLinkHandler([this](int kind, const QString& link) {
      const std::u16string target = link.toStdU16String();
      if (kind == kQyLinkMsg) {
        if (msgHandler_) msgHandler_(target);
      } else if (kind == kQyLinkRel) {
        if (relHandler_) relHandler_(target);
      } else if (!linkHandler_ || !linkHandler_(target)) {
        OpenLink(target);
      }
    });
  }
  QyToolTipPopup& popup = *popup_;
  popup.background = background_;
  popup.border = border_;
  popup.roundX = roundX_;
  popup.roundY = roundY_;
  popup.layout()->setContentsMargins(marginX_, marginY_, marginX_, marginY_);
  QFont font = QGuiApplication::font();
  if (!fontFace_.isEmpty()) font.setFamily(fontFace_);
  // The points shrink as dpi_ grows: 9 points at a dpi_ of 120 become 9 * 96 / 120 = 7.2.
  if (fontPoints_ > 0) font.setPointSizeF(fontPoints_ * 96.0 / dpi_);
  font.setItalic(italic_);
  font.setBold(bold_);
  popup.label->setFont(font);
  QPalette palette = popup.label->palette();
  palette.setColor(QPalette::WindowText, fontColour_);
  popup.label->setPalette(palette);
  // The drawer's own tags and pictures; the pictures written for the last
  // showing go first.
  DeletePictureFiles();
  QyPictureSources sources;
  sources.folder = linkFolder_ ? linkFolder_() : std::u16string();
  sources.ownFiles = tempFiles_;
  QString shown = DisplayForm(text_);
  std::u16string iconFile;
  if (!icon_.isNull()) {
    // The icon stands at the left of the text in a table of one row.
    QTemporaryFile file(QDir::tempPath() + "/velunor-tip-icon-XXXXXX.png");
    // The temporary file object would otherwise delete the file at the end of this block, before
    // the conversion below has read it.
    file.setAutoRemove(false);
    if (file.open()) {
      // Opening creates the file and settles its name; it is closed again so that the image can be
      // saved under that name. If opening fails, the tip shows without its icon.
      file.close();
      icon_.save(file.fileName(), "PNG");
      iconFile = file.fileName().toStdU16String();
      sources.ownFiles.push_back(iconFile);
      shown = QString("<table><tr><td><icon src=\"%1\"></td><td>%2</td></tr></table>").arg(file.fileName(), shown);
    }
  }
  QyHtmlRichText rich = QyHtmlToRichText(shown, sources);
  // The icon file is needed only for the conversion. It was added to the local source list and not
  // to tempFiles_, so nothing else would delete it.
  if (!iconFile.empty()) std::remove(plat::ToOsPath(iconFile).c_str());
  // From here this object has to delete the converted pictures, which it does at the next showing,
  // in HideTip or in the destructor.
  pictureFiles_ = std::move(rich.pictureFiles);
  if (!css_.empty()) {
    // The sheet's link styles come first; the text's own add to them.
    QyHtmlLinkStyles styles;
    // The call moves the link rules into styles and answers the rest of the sheet, which is put in
    // front of the text below.
    const QString sheet = QyTakeLinkStyles(QString::fromStdU16String(css_), styles);
    QyTakeLinkStyles(QStringLiteral("a:link{") + rich.linkStyles.link + QStringLiteral("} a:hover{") +
                         rich.linkStyles.hover + QStringLiteral("}"),
                     styles);
    rich.linkStyles = styles;
    rich.html = QStringLiteral("<style>") + QyStyleWithoutResources(sheet) + QStringLiteral("</style>") + rich.html;
  }
  // The text's document reads the pictures written for it and nothing
  // else, whatever the text names.
  popup.label->SetRichText(rich, pictureFiles_);
  // A transparency_ of 0 is opaque and 255 invisible; 51 gives an opacity of 0.8.
  popup.setWindowOpacity(1.0 - transparency_ / 255.0);
  // The placing below needs the final width and height, so the window takes its size first.
  popup.adjustSize();
  QRect area = QGuiApplication::screenAt(point_)->availableGeometry();
  QPoint at = point_ + QPoint(kAnchorOffset, kAnchorOffset);
  // A tip that would cross the right or bottom edge flips to the other side of the point. With the
  // edge at 1919, a point at x 1900 and a width of 200, 1916 + 200 is too far, so x becomes 1900 -
  // 16 - 200 = 1684.
  if (at.x() + popup.width() > area.right()) at.setX(point_.x() - kAnchorOffset - popup.width());
  if (at.y() + popup.height() > area.bottom()) at.setY(point_.y() - kAnchorOffset - popup.height());
  // Applied last, so a tip too large for either side keeps its left and top edges on the screen.
  at.setX(std::max(at.x(), area.left()));
  at.setY(std::max(at.y(), area.top()));
  popup.move(at);
  popup.show();
  popup.raise();
}

// Clearing the text is what makes ShowAgain answer false afterwards. The window is only hidden and
// serves the next showing.
void QyToolTip::HideTip() {
  DeleteTempFiles();
  DeletePictureFiles();
  if (popup_) popup_->hide();
  text_.clear();
}

// An empty target means there is nothing to open and answers false, as does a failed open.
bool QyToolTip::OpenLink(const std::u16string& link) const {
  const std::u16string target = QyTipLinkTarget(link, linkFolder_ ? linkFolder_() : std::u16string());
  return !target.empty() && plat::ShellOpen(target);
}

bool QyToolTip::IsShowing() const { return popup_ && popup_->isVisible(); }

// The files of the list become this object's to delete.
void QyToolTip::SetTempFiles(const std::vector<std::u16string>& files) {
  // A file that the new list names too stays: deleting it would take the
  // picture of the tip that is about to show.
  for (const std::u16string& file : tempFiles_)
    if (std::find(files.begin(), files.end(), file) == files.end()) std::remove(plat::ToOsPath(file).c_str());
  tempFiles_ = files;
}

// A file that is already gone is passed over, since the result of the removal is not looked at.
// Emptying the list keeps a second call from deleting a later file of the same name.
void QyToolTip::DeletePictureFiles() {
  for (const std::u16string& file : pictureFiles_) std::remove(plat::ToOsPath(file).c_str());
  pictureFiles_.clear();
}

void QyToolTip::DeleteTempFiles() {
  for (const std::u16string& file : tempFiles_) std::remove(plat::ToOsPath(file).c_str());
  tempFiles_.clear();
}
