/*
 * Builds the about dialog in two stages. RegisterTemplate describes the plain controls, and
 * OnInitDialog then adds what the template does not hold: the banner strip on top, the link
 * buttons and the logo. The control numbers tie the stages together, so a number changed in the
 * template must also change in LinkAddress and OnInitDialog.
 */
#include "app/gui/about_dlg.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include <memory>

#include "app/app_images.h"
#include "app/gui/app_bitmap.h"
#include "app/about_build_number.h"
#include "app/app_maker.h"
#include "app/velunor_app.h"
#include "foundation/qy_resources.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/gui/qy_static_controls.h"
#include "ui/gui/qy_url_link_button.h"
#include "ui/qy_dialog_template.h"

namespace {

using Kind = QyDialogItemKind;

// The height is that of the template alone; the banner's 65 is added when the dialog opens.
constexpr int kWidth = 470, kHeight = 300, kBannerHeight = 65;
constexpr char16_t kSection[] = u"AboutDlg";

// The coloured strip across the top: gradient, icon, title and subtitle.
class AboutBanner : public QWidget {
 public:
  AboutBanner(QWidget* parent, QString title, QString subtitle)
      : QWidget(parent), title_(std::move(title)), subtitle_(std::move(subtitle)) {
    setObjectName("AboutBanner");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The gradient runs over the current width, so the last colour falls on the right edge
    // whatever the size.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, QColor(64, 192, 128));
    gradient.setColorAt(1, QColor(64, 192, 64));
    painter.fillRect(rect(), gradient);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setBold(true);
    titleFont.setPixelSize(25);
    painter.setFont(titleFont);
    painter.setPen(QColor(255, 255, 128));
    painter.drawText(QRect(32, 4, width() - 32, 32), Qt::AlignLeft | Qt::AlignTop, title_);
    QFont subtitleFont = titleFont;
    subtitleFont.setPixelSize(20);
    subtitleFont.setWeight(QFont::Black);
    painter.setFont(subtitleFont);
    painter.setPen(Qt::white);
    // The subtitle box runs from 35 to 63, which keeps it inside the 65 high strip.
    painter.drawText(QRect(180, 5 + 30, width() - 180, 28), Qt::AlignLeft | Qt::AlignTop, subtitle_);
  }

 private:
  QString title_, subtitle_;
};

// A missing resource or undecodable data gives a null image, which the caller takes as no logo.
QImage LoadLogo() {
  QImage image;
  std::unique_ptr<CFile> file(QyResources::OpenResourceFile(u"logo.png", u"PNG"));
  if (!file) return image;
  std::string bytes(static_cast<size_t>(file->GetLength()), '\0');
  file->Seek(0, CFile::begin);
  const unsigned read = file->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  // The count actually read is passed on, so a short read does not hand the decoder the zero
  // filling at the end.
  image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(read), "PNG");
  return image;
}

}  // namespace

// A negative build number means none is known, and the version stands alone. Version "2.1" with
// build 345 gives "2.1  Build 345".
std::u16string AboutSubtitle(const std::u16string& versionText, long long buildNumber) {
  if (buildNumber < 0) return versionText;
  return versionText + u"  Build " + plat::FromUtf8(std::to_string(buildNumber));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CAboutDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
}

void CAboutDlg::RegisterTemplate() {
  // A second call finds the template already there and adds nothing.
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"バージョン情報および利用規約";
  t.width = kWidth;
  t.height = kHeight;
  // Each rectangle is x, y, width and height, measured without the banner. The OK button starts at
  // 370, 262 and is 90 by 30, which leaves 10 to the right edge and 8 to the bottom. The items
  // numbered -1 are not looked up later.
  t.items = {
      QyMakeDialogItem(3754, Kind::kStatic, u"", 12, 12, 120, 120),
      QyMakeDialogItem(3751, Kind::kStatic, kAppPublisher, 146, 14, 310, 22),
      QyMakeDialogItem(3301, Kind::kPushButton, u"最新版・追加テンプレート等", 146, 44, 310, 26),
      QyMakeDialogItem(3302, Kind::kPushButton, u"製品ページ", 146, 76, 310, 26),
      QyMakeDialogItem(-1, Kind::kGroupBox, u"", 8, 140, 454, 112),
      QyMakeDialogItem(-1, Kind::kStatic,
                       u"このシステムは、地理院地図 （旧電子国土WEBシステム用背景地図）を利用しています", 18, 156, 434, 40),
      QyMakeDialogItem(-1, Kind::kStatic, u"利用にあたっては、地理院タイル利用規約に従ってください", 18, 196, 434, 20),
      QyMakeDialogItem(3303, Kind::kPushButton, u"地理院タイル利用規約", 18, 220, 200, 26),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"OK", kWidth - 100, kHeight - 38, 90, 30),
  };
  QyAddDialogTemplate(kQyMainModule, std::move(t));
}

// An id that is not one of the three link buttons gives an empty address.
std::u16string CAboutDlg::LinkAddress(int controlId) const {
  switch (controlId) {
    case 3301: return AppMakerHost() + u"/velu2/download.html";
    case 3302: return AppMakerHost() + u"/velu2/";
    case 3303: return u"https://maps.gsi.go.jp/help/use.html";
    default: return {};
  }
}

bool CAboutDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  const CVelunorApp& app = GetVelunorApp();
  title_ = CVelunorApp::kAppName;
  subtitle_ = AboutSubtitle(app.GetVersionText(), AboutBuildNumberOf(app.GetProgramPath()));
  // The banner sits on the top edge: the dialog grows upwards by its height.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->move(child->x(), child->y() + kBannerHeight);
  // The children were moved down before the banner is created, since the loop would otherwise
  // shift the banner too. Growing by 65 and moving up by 65 keeps the bottom edge in place: top
  // 200 with height 300 becomes top 135 with height 365, and both end at 500.
  setFixedSize(width(), height() + kBannerHeight);
  move(x(), y() - kBannerHeight);
  banner_ = new AboutBanner(this, QString::fromStdU16String(title_), QString::fromStdU16String(subtitle_));
  banner_->setGeometry(0, 0, width(), kBannerHeight);
  banner_->show();
  if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(plat::IDOK))) {
    // Without the picture the button simply keeps its text.
    const QPixmap image = LoadAppButtonImage(u"cancel.png");
    if (!image.isNull()) ok->setIcon(QIcon(image));
  }
  // The three link buttons open their addresses themselves.
  for (int id : {3301, 3302, 3303}) {
    // The new button has no parent yet. It stays in the dialog only when ReplaceItem succeeds;
    // otherwise it is deleted here and the template's plain button is left.
    auto* link = new QyURLLinkButton;
    if (QyDialogBaseImpl::ReplaceItem(this, id, link))
      link->SetLinkText(LinkAddress(id).c_str());
    else
      delete link;
  }
  logo_ = LoadLogo();
  if (!logo_.isNull()) {
    // The picture goes into template item 3754, and if no holder can be attached there the dialog
    // still opens without it.
    if (QyImageStatic* holder = AttachImageStatic(3754, 0, -1)) {
      holder->useGdiPlus = 1;
      holder->SetImage(logo_, 2);  // fitted, its aspect kept
    }
  }
  return true;
}


