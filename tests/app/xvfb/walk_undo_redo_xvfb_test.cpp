// Undo and redo of the shipped program, under a real X server: a note pasted
// from the 付箋紙 menu is deleted with a tap in 削除 mode; 元に戻す brings it
// back under its id, in its place, with its picture; やり直す deletes it again
// and 元に戻す brings it back once more. The menu greys 元に戻す and やり直す
// while the history has nothing for them.
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>

#include <cmath>

#include "acceptance_walk.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace acceptance_walk {
namespace {

QImage GreenSquare() {
  QImage picture(300, 300, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.fillRect(60, 60, 180, 180, QColor(0, 160, 60));
  return picture;
}

struct NoteState {
  bool present = false;
  double cx = 0, cy = 0;
  int width = 0;
  std::u16string title;
};

NoteState StateOf(OrvMgr& project, uint32_t id) {
  NoteState state;
  OrvPicture* note = project.GetPictureById(id);
  if (note == nullptr) return state;
  state.present = true;
  QyRotRect extent;
  note->GetExtent(&extent);
  state.cx = extent.cx;
  state.cy = extent.cy;
  if (OrvImage* image = note->GetImage()) state.width = image->GetWidth();
  state.title = note->GetTitle();
  return state;
}

TEST_F(AcceptanceWalk, ADeletedNoteIsUndoneAndRedoneFromTheMenu) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvMgr& project = *dialog.GetProject();
    QAbstractButton* notes = ButtonNamed(&dialog, QString::fromUtf16(u"付箋紙"));
    ASSERT_NE(notes, nullptr) << "no 付箋紙 button";
    const QString undo = QString::fromUtf16(u"元に戻す"), redo = QString::fromUtf16(u"やり直す");

    // A fresh project has nothing to undo or redo.
    std::map<QString, int> states = MenuStates(notes);
    EXPECT_EQ(states[undo], -1);
    EXPECT_EQ(states[redo], -1);

    // Paste a note at the map's centre and keep it where it lies.
    const int before = project.GetPictureCount();
    QGuiApplication::clipboard()->setImage(GreenSquare());
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->image().width() == 300; }));
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"付箋紙を貼る")));
    ASSERT_TRUE(WaitFor([&] { return project.GetPictureCount() == before + 1; })) << "no note pasted";
    const uint32_t id = static_cast<uint32_t>(project.GetPicture(project.GetPictureCount() - 1)->GetObjectId());
    if (QPushButton* keep = PanelButton("FixConfirm")) Click(keep);
    EXPECT_TRUE(WaitFor([] { return PanelButton("FixConfirm") == nullptr; }));
    const NoteState pasted = StateOf(project, id);
    ASSERT_TRUE(pasted.present);
    EXPECT_GT(pasted.width, 0);

    // 削除 and a tap on the note deletes it.
    const QPoint centre = map->rect().center();
    ASSERT_TRUE(ChooseFromMenu(notes, QString::fromUtf16(u"削除")));
    Click(map, centre);
    ASSERT_TRUE(WaitFor([&] { return !StateOf(project, id).present; })) << "the tap deleted no note";
    QCoreApplication::processEvents();
    Shot("undo-1-note-deleted");
    states = MenuStates(notes);
    EXPECT_EQ(states[undo], 0);
    EXPECT_EQ(states[redo], -1);

    // 元に戻す: the note is back under its id, where it was, with its picture.
    ASSERT_TRUE(ChooseFromMenu(notes, undo));
    NoteState back = StateOf(project, id);
    ASSERT_TRUE(back.present) << "undo brought the note back";
    EXPECT_NEAR(back.cx, pasted.cx, 1e-9);
    EXPECT_NEAR(back.cy, pasted.cy, 1e-9);
    EXPECT_EQ(back.width, pasted.width);
    EXPECT_EQ(back.title, pasted.title);
    EXPECT_EQ(project.GetPictureCount(), before + 1);
    QCoreApplication::processEvents();
    Shot("undo-2-note-back");
    states = MenuStates(notes);
    EXPECT_EQ(states[redo], 0);

    // やり直す deletes it again; 元に戻す brings it back once more.
    ASSERT_TRUE(ChooseFromMenu(notes, redo));
    EXPECT_FALSE(StateOf(project, id).present);
    EXPECT_EQ(project.GetPictureCount(), before);
    states = MenuStates(notes);
    EXPECT_EQ(states[redo], -1);
    ASSERT_TRUE(ChooseFromMenu(notes, undo));
    back = StateOf(project, id);
    ASSERT_TRUE(back.present);
    EXPECT_NEAR(back.cx, pasted.cx, 1e-9);
    EXPECT_EQ(back.width, pasted.width);
    QCoreApplication::processEvents();
    Shot("undo-3-note-back-again");
  });
}

}  // namespace
}  // namespace acceptance_walk
