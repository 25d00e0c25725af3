// CAboutDlg: "バージョン情報および利用規約", the about box of the system menu:
// the program's name, version and build number in a coloured banner, the
// logo, links to the product's pages and the notice on the use of the GSI
// map tiles with a link to their terms of use.
#pragma once
#include <QImage>

#include <string>

#include "ui/gui/qy_dialog_base.h"

class QWidget;

class CAboutDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1003;
  explicit CAboutDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  // The banner's two texts and the addresses of the three links.
  const std::u16string& TitleText() const { return title_; }
  const std::u16string& SubtitleText() const { return subtitle_; }
  std::u16string LinkAddress(int controlId) const;
  bool HasLogo() const { return !logo_.isNull(); }

 protected:
  bool OnInitDialog() override;

 private:
  std::u16string title_, subtitle_;
  QImage logo_;
  QWidget* banner_ = nullptr;
};

// The banner's subtitle: the version text followed by "  Build %d" when the
// build number is known (not negative).
std::u16string AboutSubtitle(const std::u16string& versionText, long long buildNumber);
