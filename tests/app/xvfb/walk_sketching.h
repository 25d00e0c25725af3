// The walk's ways of sketching on the map and choosing a file: the element
// dialog (作図情報) answered with a name, the double tap that ends a line or
// a polygon, the GPS log ready beside the site and a file typed into the
// next file dialog.
#pragma once
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>

#include <functional>
#include <memory>

#include "acceptance_walk.h"
#include "mapview/gui/zq_shape_menu_dlg.h"
#include "walk_record_list.h"

namespace acceptance_walk {

// Answers every element dialog (作図情報) that shows: the name typed into
// its name field, then OK.
class ElementDialogAnswers {
 public:
  ElementDialogAnswers() {
    poll_.setInterval(30);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* menu = dynamic_cast<CZQShapeMenuDlg*>(QApplication::activeModalWidget());
      if (menu == nullptr || !menu->isVisible()) return;
      poll_.stop();
      if (auto* edit = qobject_cast<QLineEdit*>(menu->GetDlgItem(CZQShapeMenuDlg::kName))) {
        Click(edit, QPoint(10, 10));
        edit->setText(QString::fromStdU16String(name));
      }
      ++answered;
      if (auto* ok = qobject_cast<QPushButton*>(menu->GetDlgItem(plat::IDOK))) Click(ok);
      poll_.start();
    });
    poll_.start();
  }
  std::u16string name;
  int answered = 0;

 private:
  QTimer poll_;
};

// A double tap as the window system delivers it: a click, the double-click
// press and its release.
inline void DoubleTap(QWidget* widget, QPoint at) {
  Click(widget, at);
  SendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The walk's GPS log "track_own.log" in the folder "gps" of the site, where
// the file dialog of GPSログ 軌跡表示 opens (the folder of the last log).
inline void PrepareGpsLogFolder(const fs::path& site, const TestScratch& scratch) {
  const fs::path logs = site / "gps";
  fs::create_directories(logs);
  fs::copy_file(VELUNOR_SOURCE_DIR "/tests/data/mapview/gps_log/track_own.log", logs / "track_own.log");
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"MapCtrlWnd", u"GpsLogTrace", plat::FromUtf8((logs / "earlier.log").string()).c_str());
  QyResetProfileStore();
}

// Chooses the file in the next file dialog by typing its name.
inline void ChooseFileWhenAsked(const QString& name, bool* chosen) {
  auto answer = std::make_shared<std::function<void(int)>>();
  std::weak_ptr<std::function<void(int)>> self = answer;
  *answer = [self, name, chosen](int rounds) {
    QFileDialog* files = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<QFileDialog*>(top); found != nullptr && found->isVisible()) files = found;
    if (files == nullptr) {
      if (auto held = self.lock(); held && rounds < 200) QTimer::singleShot(50, [held, rounds] { (*held)(rounds + 1); });
      return;
    }
    QLineEdit* edit = files->findChild<QLineEdit*>("fileNameEdit");
    QDialogButtonBox* buttons = files->findChild<QDialogButtonBox*>();
    QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (edit == nullptr || open == nullptr) {
      files->reject();
      return;
    }
    edit->setFocus();
    edit->selectAll();
    Type(edit, name);
    *chosen = true;
    Click(open);
  };
  QTimer::singleShot(100, [answer] { (*answer)(0); });
}

}  // namespace acceptance_walk
