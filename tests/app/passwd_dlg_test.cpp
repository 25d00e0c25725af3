// The password dialog: the name of a deep project path shortened in its
// middle on one line, the password typed and confirmed, Cancel handing back
// nothing, and the keyboard switch kept under "PasswdDlg".
#include "app/gui/passwd_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_path_elide.h"
#include "ui/gui/qy_static_controls.h"

namespace {

// Sends each character straight to the widget as a press and a release, handled before sendEvent
// returns. The key code is 0, so the character travels only in the event's text, which is what a
// QLineEdit inserts.
void TypeInto(QWidget* widget, const QString& text) {
  widget->setFocus();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

QAbstractButton* PasswdButton(CPasswdDlg& dialog, int id) { return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)); }

// Long enough that the dialog's name line has to drop its middle, while the leading folder and the
// file name must survive.
const std::u16string kDeepPath =
    u"/home/surveyor/調査記録の保管庫/二〇二六年度の現地調査データ一式/第三地区の街区/街区現況調査.orvs";

TEST(PasswdDialog, TypedPasswordCancelAndTheShortenedName) {
  TestScratch scratch;
  // The store is reset and pointed at the scratch file before a dialog exists, so the settings
  // read back at the end come from this test's runs.
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QyWriteProfileString(u"App", u"OSK", u"/bin/sleep 30");  // the keyboard program: a stand-in
  struct Case { bool ok; const char* typed; int answer; };
  // Both cases type the same password, so the empty result after Cancel comes from the button and
  // not from an empty field.
  const Case cases[] = {{true, "Secret", plat::IDOK}, {false, "Secret", plat::IDCANCEL}};
  for (const Case& c : cases) {
    CPasswdDlg dialog;
    dialog.name = kDeepPath;
    QString shown;
    int format = 0;
    // DoModal blocks, so the checks and clicks are queued first and run from its event loop once
    // the dialog is up.
    QTimer::singleShot(0, &dialog, [&] {
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"パスワードの入力"));
      auto* name = dynamic_cast<QyStaticText*>(dialog.GetDlgItem(CPasswdDlg::kNameStatic));
      ASSERT_NE(name, nullptr);
      format = name->Format();
      // The shortened text is worked out from the label's own font and width, not read from the
      // screen.
      shown = QyElidePathMiddle(name->text(), QFontMetrics(name->font()), name->contentsRect().width());
      auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CPasswdDlg::kKeyEdit));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      TypeInto(edit, QString::fromLatin1(c.typed));
      if (c.ok) {
        PasswdButton(dialog, CPasswdDlg::kKeyboardCheck)->click();
        PasswdButton(dialog, plat::IDOK)->click();
      } else {
        PasswdButton(dialog, plat::IDCANCEL)->click();
      }
    });
    EXPECT_EQ(dialog.DoModal(), c.answer);
    EXPECT_EQ(dialog.Password(), c.ok ? u"Secret" : u"");
    EXPECT_TRUE(format & kDtSingleLine);
    EXPECT_TRUE(format & kDtPathEllipsis);
    EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString::fromUtf16(u"/街区現況調査.orvs"))) << shown.toStdString();
  }
  // Only the first case clicks the keyboard switch; reading after the cancelled second one also
  // shows that Cancel leaves the stored values at 1.
  EXPECT_EQ(QyGetProfileInt(CPasswdDlg::kSection, u"OSKCheck", 0), 1);
  EXPECT_EQ(QyGetProfileInt(CPasswdDlg::kSection, u"OSK", 0), 1);
  QyResetProfileStore();
}

}  // namespace
