// The question about unfilled required items, asked when a surveyor
// registers a point under a real X server, stands beside the record pane:
// the fields it names stay in sight. No answers it and nothing is written.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <QMessageBox>

#include "acceptance_walk.h"
#include "app/gui/qt_message_box.h"

namespace acceptance_walk {
namespace {

TEST_F(AcceptanceWalk, TheRequiredItemQuestionStandsBesideTheRecordPane) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWndWidget* paneWidget = dialog.GetDbListWnd();
    DbListWnd& pane = paneWidget->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    ASSERT_NE(table, nullptr);
    const int endFlg = table->FindField(u"EndFlg");

    // A point not yet surveyed, chosen in the record list.
    const int record = TapOpenPoint(dialog);
    ASSERT_GT(record, 0) << "no open point in view";

    QRect box, paneArea;
    std::u16string text;
    WhenModalShows<QMessageBox>([&](QMessageBox& question) {
      ASSERT_TRUE(WaitFor([&] { return question.windowHandle() != nullptr && question.windowHandle()->isExposed(); }));
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      box = question.frameGeometry();
      paneArea = QRect(paneWidget->mapToGlobal(QPoint(0, 0)), paneWidget->size());
      text = question.text().toStdU16String();
      Shot("required-question");
      QAbstractButton* no = question.button(QMessageBox::No);
      ASSERT_NE(no, nullptr);
      Click(no);
    });
    const MessageBoxPresenter previous = SetMessageBoxPresenter(QtMessageBoxPresenter());
    QAbstractButton* enter = ButtonNamed(&dialog, QStringLiteral("登録"));
    ASSERT_NE(enter, nullptr);
    Click(enter);
    SetMessageBoxPresenter(previous);

    ASSERT_FALSE(box.isEmpty()) << "no question was asked";
    EXPECT_NE(text.find(u"未入力項目があります"), std::u16string::npos) << plat::ToUtf8(text);
    EXPECT_FALSE(box.intersects(paneArea)) << "the question covers the record pane: box " << box.x() << ","
                                           << box.y() << " " << box.width() << "x" << box.height() << ", pane "
                                           << paneArea.x() << "," << paneArea.y() << " " << paneArea.width() << "x"
                                           << paneArea.height();
    const QRect window = dialog.frameGeometry();
    EXPECT_TRUE(window.contains(box)) << "the question leaves the main window";
    EXPECT_LE(std::abs(box.center().y() - window.center().y()), 1) << "centred on the window's height";
    EXPECT_EQ(table->GetCellInt(endFlg, record, 0), 0) << "No registered the point";
  });
}

}  // namespace
}  // namespace acceptance_walk
