// The sticky notes of the shipped program, under a real X server: a picture
// copied to the desktop's clipboard is pasted from the 付箋紙 menu as a note
// at the map's centre, dragged by its frame, kept with the panel's 確定,
// undone and redone from the menu; the note list (付箋紙管理) shows it; a
// second, red note is pasted and the tour steps from note to note.
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <cmath>

#include "acceptance_walk.h"
#include "raster/orv_picture.h"

namespace acceptance_walk {
namespace {

// What another program put on the clipboard: a white sheet with a blue cross.
QImage CopiedPicture() {
  QImage picture(420, 370, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(QPen(QColor(0, 0, 200), 24));
  painter.drawLine(40, 40, 380, 330);
  painter.drawLine(380, 40, 40, 330);
  return picture;
}

std::vector<OrvPicture*> Notes(OrvMgr& project) {
  std::vector<OrvPicture*> notes;
  for (int i = 0; i < project.GetPictureCount(); ++i)
    if (OrvPicture* picture = project.GetPicture(i); picture->GetTitle().find(u"付箋紙") != std::u16string::npos)
      notes.push_back(picture);
  return notes;
}

void Drag(QWidget* widget, QPoint from, QPoint to) {
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  QCoreApplication::processEvents();
}

TEST_F(AcceptanceWalk, StickyNotesArePastedManagedAndToured) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvMgr& project = *dialog.GetProject();
    const size_t before = Notes(project).size();
    QAbstractButton* notes = ButtonNamed(&dialog, QString::fromUtf16(u"付箋紙"));
    ASSERT_NE(notes, nullptr) << "no 付箋紙 button";
    const QString show = QString::fromUtf16(u"表示"), move = QString::fromUtf16(u"移動・変形");
    const QString undo = QString::fromUtf16(u"元に戻す"), redo = QString::fromUtf16(u"やり直す");
    const QString paste = QString::fromUtf16(u"付箋紙を貼る");
    if (before == 0) {
      std::map<QString, int> states = MenuStates(notes);
      EXPECT_EQ(states[paste], 0);
      EXPECT_EQ(states[show], -1);
      EXPECT_EQ(states[move], -1);
      EXPECT_EQ(states[redo], -1);
    }

    // Paste: the note lies at the map's centre with its frame and handles.
    QGuiApplication::clipboard()->setImage(CopiedPicture());
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->image().width() == 420; }));
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"付箋紙を貼る")));
    ASSERT_TRUE(WaitFor([&] { return Notes(project).size() == before + 1; })) << "no note pasted";
    OrvPicture* note = Notes(project).back();
    EXPECT_EQ(note->GetTitle().substr(0, 4), u"付箋紙B");
    QyRotRect pasted;
    ASSERT_TRUE(note->GetExtent(&pasted));
    const QPoint centre = map->rect().center();
    Drag(map, centre, centre + QPoint(80, 50));
    QyRotRect moved;
    ASSERT_TRUE(Notes(project).back()->GetExtent(&moved));
    EXPECT_GT(moved.cx, pasted.cx);
    Shot("husen-1-note-with-handles");
    QPushButton* confirm = PanelButton("FixConfirm");
    ASSERT_NE(confirm, nullptr) << "no confirmation panel";
    Click(confirm);
    EXPECT_TRUE(WaitFor([] { return PanelButton("FixConfirm") == nullptr; }));
    EXPECT_EQ(Notes(project).size(), before + 1);
    std::map<QString, int> states = MenuStates(notes);
    EXPECT_EQ(states[show], 1);
    EXPECT_EQ(states[move], 0);
    EXPECT_EQ(states[undo], 0);
    EXPECT_EQ(states[redo], -1);

    // Undo takes the paste back, redo brings the note again.
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"元に戻す")));
    EXPECT_EQ(Notes(project).size(), before);
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"やり直す")));
    EXPECT_EQ(Notes(project).size(), before + 1);

    // The note list shows the note; 閉じる closes it.
    int rows = -1;
    QTimer::singleShot(400, [&] {
      ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
      QWidget* manager = QApplication::activeModalWidget();
      EXPECT_EQ(manager->windowTitle(), QString::fromUtf16(u"付箋紙の管理"));
      if (auto* list = manager->findChild<QListWidget*>()) rows = list->count();
      Shot("husen-2-manager");
      if (QAbstractButton* close = ButtonNamed(manager, QString::fromUtf16(u"閉じる"))) Click(close);
    });
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"付箋紙管理")));
    EXPECT_EQ(rows, static_cast<int>(before + 1));

    // A red note beside it, then the tour.
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"付箋紙を貼る（赤）")));
    ASSERT_TRUE(WaitFor([&] { return Notes(project).size() == before + 2; }));
    EXPECT_EQ(Notes(project).back()->GetTitle().substr(0, 4), u"付箋紙R");
    Drag(map, centre, centre - QPoint(120, 80));
    if (QPushButton* keep = PanelButton("FixConfirm")) Click(keep);
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"付箋紙巡回")));
    int current = 0;
    for (OrvPicture* picture : Notes(project)) current += picture->GetStatus() == 2 ? 1 : 0;
    EXPECT_EQ(current, 1);
    QCoreApplication::processEvents();
    Shot("husen-3-tour");
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"巡回の解除")));
    for (OrvPicture* picture : Notes(project)) EXPECT_NE(picture->GetStatus(), 2);

    // 表示 hides every note and shows them again.
    ASSERT_TRUE(ChooseFromMenu(notes, show));
    for (OrvPicture* picture : Notes(project)) EXPECT_EQ(picture->GetStatus(), 0);
    EXPECT_EQ(MenuStates(notes)[show], 0);
    ASSERT_TRUE(ChooseFromMenu(notes, show));
    for (OrvPicture* picture : Notes(project)) EXPECT_EQ(picture->GetStatus(), 1);

    // 移動・変形: a tap picks the note the tour brought to the centre, a drag moves it, one undo step.
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"付箋紙巡回")));
    auto centres = [&] {
      std::vector<std::pair<double, double>> out;
      for (OrvPicture* picture : Notes(project)) {
        QyRotRect extent;
        picture->GetExtent(&extent);
        out.emplace_back(extent.cx, extent.cy);
      }
      return out;
    };
    const auto placed = centres();
    ASSERT_TRUE(ChooseFromMenu(notes, move));
    Click(map, centre);
    Drag(map, centre, centre + QPoint(0, 60));
    const auto after = centres();
    int movedNotes = 0;
    for (size_t i = 0; i < placed.size(); ++i)
      movedNotes += std::hypot(after[i].first - placed[i].first, after[i].second - placed[i].second) > 1e-6 ? 1 : 0;
    EXPECT_EQ(movedNotes, 1);
    std::u16string step;
    EXPECT_EQ(project.GetUndoTitle(&step), 1);
    EXPECT_EQ(step, u"付箋紙");
    if (QPushButton* done = PanelButton("FixCancel")) Click(done);

    // 削除: a tap deletes the note under it; すべて削除 the rest, after the question.
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"削除")));
    Click(map, centre + QPoint(0, 60));
    EXPECT_EQ(Notes(project).size(), before + 1);
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"すべて削除")));
    EXPECT_TRUE(Notes(project).empty());
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), u"すべての付箋紙を削除します よろしいですか？");
    ASSERT_TRUE(ChooseFromMenu(notes, undo));
    EXPECT_EQ(Notes(project).size(), before + 1);

    // 手書き付箋紙: a white sheet to draw on, closed with OK.
    bool drawn = false;
    QTimer::singleShot(400, [&] {
      ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
      QWidget* editor = QApplication::activeModalWidget();
      EXPECT_EQ(editor->windowTitle(), QString::fromUtf16(u"付箋紙"));
      QList<QWidget*> children = editor->findChildren<QWidget*>();
      for (QWidget* sheet : children)
        if (sheet->width() == 500 && sheet->height() == 400) Drag(sheet, QPoint(50, 50), QPoint(300, 200)), drawn = true;
      for (QAbstractButton* button : editor->findChildren<QAbstractButton*>())
        if (button->text() == "OK" || button->text() == "&OK") {
          Click(button);
          break;
        }
      if (editor->isVisible()) editor->close();
    });
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"手書き付箋紙")));
    EXPECT_TRUE(drawn);

    // The sample's sketches hold no stamps: the stamp tour is greyed.
    EXPECT_EQ(MenuStates(notes)[QString::fromUtf16(u"スタンプ巡回")], -1);
  });
}

}  // namespace
}  // namespace acceptance_walk
