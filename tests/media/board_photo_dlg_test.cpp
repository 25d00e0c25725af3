// The board-over-photo dialog and its image view under a headless widget
// application: the zoom tool's steps read back as view rectangles, Escape and
// the right button ending a tool, dragging the board, the size buttons at
// their limits, the transparency list, the three ways out, and the hidden run
// of the automatic mode. Pictures of the dialog go to the screenshot folder.
#include "media/gui/board_photo_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "../support/scoped_profile_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_qt_icon.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "ui/gui/qy_buttons.h"

namespace {

// A photo of w x h in bands of colour, and a board with a white frame.
std::unique_ptr<OrvImage> Picture(int w, int h, bool board) {
  auto image = std::make_unique<OrvImage>();
  image->CreateDib(w, h, 24, 0, nullptr, 0);
  uint8_t* bits = image->GetBits();
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bits + static_cast<size_t>(image->GetRowBytes()) * y;
    for (int x = 0; x < w; ++x) {
      uint8_t* p = row + 3 * x;
      if (board) {
        const bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
        p[0] = frame ? 255 : 40, p[1] = frame ? 255 : 40, p[2] = frame ? 255 : 200;
      } else {
        p[0] = static_cast<uint8_t>(x * 255 / w), p[1] = static_cast<uint8_t>(y * 255 / h), p[2] = 90;
      }
    }
  }
  return image;
}

void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, modifiers);
  QApplication::sendEvent(widget, &event);
}

void ClickWith(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  Mouse(widget, QEvent::MouseButtonPress, at, button, modifiers);
  Mouse(widget, QEvent::MouseButtonRelease, at, button, modifiers);
}

void ExpectRect(const BoardRect& got, const BoardRect& want, const char* step) {
  EXPECT_NEAR(got.x1, want.x1, 1e-9) << step;
  EXPECT_NEAR(got.y1, want.y1, 1e-9) << step;
  EXPECT_NEAR(got.x2, want.x2, 1e-9) << step;
  EXPECT_NEAR(got.y2, want.y2, 1e-9) << step;
}

std::string ShotFolder() {
  const std::string folder = std::string(VELUNOR_SOURCE_DIR) + "/build/screenshots/board-photo";
  std::filesystem::create_directories(folder);
  return folder;
}

class BoardPhotoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    photo = Picture(400, 300, false);
    board = Picture(120, 80, true);
  }
  ScopedProfileFile profile;
  std::unique_ptr<OrvImage> photo, board;
};

TEST_F(BoardPhotoDialog, TheZoomToolsStepTheVisiblePart) {
  CBoardPhotoDlg::ImView view(nullptr);
  view.resize(400, 300);
  // The board out of the way of the clicks.
  QyWriteProfileDouble(kBoardPhotoSection, u"CX", 0.9);
  QyWriteProfileDouble(kBoardPhotoSection, u"CY", 0.9);
  view.SetImages(photo.get(), board.get());
  ExpectRect(view.ViewRect(), {0, 0, 399, 299}, "the whole photo");
  const BoardRect display = view.DisplayRect(), placed = view.BoardRectangle();

  // A middle drag of at least 4 x 4 pixels shows the dragged part.
  const QPointF a = view.ClientToImage(QPointF(100, 60)), b = view.ClientToImage(QPointF(180, 140));
  Mouse(&view, QEvent::MouseButtonPress, QPoint(100, 60), Qt::MiddleButton);
  Mouse(&view, QEvent::MouseMove, QPoint(180, 140), Qt::MiddleButton);
  Mouse(&view, QEvent::MouseButtonRelease, QPoint(180, 140), Qt::MiddleButton);
  ExpectRect(view.ViewRect(), BoardVisiblePart(BoardSpan(a.x(), a.y(), b.x(), b.y()), 400, 300), "rectangle");
  EXPECT_FALSE(view.HasTool());
  // A middle click zooms in by 2 about the click.
  BoardRect before = view.ViewRect();
  QPointF at = view.ClientToImage(QPointF(200, 150));
  ClickWith(&view, QPoint(200, 150), Qt::MiddleButton);
  ExpectRect(view.ViewRect(), BoardVisiblePart(BoardZoomIn(before, at.x(), at.y()), 400, 300), "click in");
  // Ctrl with the left button is the middle button.
  before = view.ViewRect();
  at = view.ClientToImage(QPointF(50, 50));
  ClickWith(&view, QPoint(50, 50), Qt::LeftButton, Qt::ControlModifier);
  ExpectRect(view.ViewRect(), BoardVisiblePart(BoardZoomIn(before, at.x(), at.y()), 400, 300), "ctrl click in");
  // A right press zooms out by 2 about the centre, wherever it is.
  before = view.ViewRect();
  ClickWith(&view, QPoint(10, 290), Qt::RightButton);
  ExpectRect(view.ViewRect(), BoardVisiblePart(BoardZoomOut(before), 400, 300), "out");
  // Shift with a quick left click waits; the next press pans to it.
  before = view.ViewRect();
  const QPointF from = view.ClientToImage(QPointF(150, 100)), to = view.ClientToImage(QPointF(120, 130));
  ClickWith(&view, QPoint(150, 100), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(view.HasTool());
  EXPECT_EQ(view.ToolMode(), CBoardPhotoDlg::ImView::kPan);
  Mouse(&view, QEvent::MouseButtonPress, QPoint(120, 130), Qt::LeftButton);
  ExpectRect(view.ViewRect(), BoardVisiblePart(BoardPan(before, from.x() - to.x(), from.y() - to.y()), 400, 300),
             "pan");
  Mouse(&view, QEvent::MouseButtonRelease, QPoint(120, 130), Qt::LeftButton);
  // A plain click changes nothing; its tool waits, the next press ends it.
  before = view.ViewRect();
  ClickWith(&view, QPoint(60, 60), Qt::LeftButton);
  EXPECT_EQ(view.ToolMode(), CBoardPhotoDlg::ImView::kPlainClick);
  Mouse(&view, QEvent::MouseButtonPress, QPoint(70, 70), Qt::LeftButton);
  EXPECT_FALSE(view.HasTool());
  Mouse(&view, QEvent::MouseButtonRelease, QPoint(70, 70), Qt::LeftButton);
  // Escape ends a waiting tool, and so does the right button, without a step.
  view.KillTools();
  ClickWith(&view, QPoint(150, 100), Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_TRUE(view.HasTool());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&view, &escape);
  EXPECT_FALSE(view.HasTool());
  ClickWith(&view, QPoint(150, 100), Qt::LeftButton, Qt::ShiftModifier);
  Mouse(&view, QEvent::MouseButtonPress, QPoint(30, 30), Qt::RightButton);
  EXPECT_FALSE(view.HasTool());
  ExpectRect(view.ViewRect(), before, "nothing moved");
  // The zoom changes only the visible part: the board keeps its place.
  ExpectRect(view.DisplayRect(), display, "display");
  ExpectRect(view.BoardRectangle(), placed, "board");
}

TEST_F(BoardPhotoDialog, DraggingTheBoardStoresItsNewCentre) {
  CBoardPhotoDlg::ImView view(nullptr);
  view.resize(400, 300);
  view.SetImages(photo.get(), board.get());
  const BoardRect placed = view.BoardRectangle();
  // 0.65 of the photo, 0.25 of its shorter side: 75 high, 112.5 wide.
  EXPECT_DOUBLE_EQ((placed.x1 + placed.x2) / 2, 260);
  EXPECT_DOUBLE_EQ(placed.Height(), 75);
  const QPoint press(static_cast<int>(placed.x1) + 10, static_cast<int>(placed.y1) + 10);
  Mouse(&view, QEvent::MouseButtonPress, press, Qt::LeftButton);
  Mouse(&view, QEvent::MouseMove, press + QPoint(-3, 2), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(view.BoardRectangle().x1, placed.x1) << "a move of 5 pixels or less leaves it";
  Mouse(&view, QEvent::MouseMove, press + QPoint(-200, -120), Qt::LeftButton);
  Mouse(&view, QEvent::MouseButtonRelease, press + QPoint(-200, -120), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(view.BoardRectangle().x1, placed.x1 - 200);
  EXPECT_DOUBLE_EQ(view.BoardRectangle().y1, placed.y1 - 120);
  EXPECT_DOUBLE_EQ(QyGetProfileDouble(kBoardPhotoSection, u"CX", 0), (260.0 - 200) / 400);
  EXPECT_DOUBLE_EQ(QyGetProfileDouble(kBoardPhotoSection, u"CY", 0), (195.0 - 120) / 300);
}

// Runs the dialog modally and the hand's work once it shows.
int RunDialog(CBoardPhotoDlg& dialog, std::function<void(CBoardPhotoDlg&)> work) {
  QTimer::singleShot(0, [&] { work(dialog); });
  return dialog.DoModal();
}

QPushButton* Button(CBoardPhotoDlg& dialog, int id) { return qobject_cast<QPushButton*>(dialog.GetDlgItem(id)); }

TEST_F(BoardPhotoDialog, TheButtonsTheListAndTheThreeWaysOut) {
  QyWriteProfileInt(kBoardPhotoSection, u"Alpha", 229);
  QyWriteProfileDouble(kBoardPhotoSection, u"Factor", 0.75);
  const std::u16string previousFolder = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  {
    CBoardPhotoDlg dialog(nullptr);
    dialog.SetPhoto(photo.get());
    dialog.SetBoard(board.get());
    dialog.SetSheet(u"/opt/velunor/情報シートA.xlsx");
    const int answer = RunDialog(dialog, [&](CBoardPhotoDlg& d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("情報シートのはめ込み"));
      // The four buttons have the kit's look; the icon is the program's.
      for (int id : {CBoardPhotoDlg::kLarger, CBoardPhotoDlg::kSmaller, CBoardPhotoDlg::kConfirm,
                     CBoardPhotoDlg::kCancelButton})
        EXPECT_NE(dynamic_cast<CShadeButtonST*>(d.GetDlgItem(id)), nullptr) << id;
      HICON icon = QyResources::LoadIconById(kQyAppIconId);
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(d.windowIcon().pixmap(32, 32).toImage(), plat::QtIcon(icon).pixmap(32, 32).toImage());
      auto* list = qobject_cast<QComboBox*>(d.GetDlgItem(CBoardPhotoDlg::kAlphaList));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 10);
      EXPECT_EQ(list->currentIndex(), 1) << "229 shows as 10 %";
      Button(d, CBoardPhotoDlg::kLarger)->click();
      EXPECT_DOUBLE_EQ(d.View()->Factor(), 0.8);
      Button(d, CBoardPhotoDlg::kLarger)->click();
      EXPECT_DOUBLE_EQ(d.View()->Factor(), 0.8) << "at most 0.8";
      for (int n = 0; n < 7; ++n) Button(d, CBoardPhotoDlg::kSmaller)->click();
      EXPECT_NEAR(d.View()->Factor(), 0.1, 1e-9) << "at least 0.1";
      Button(d, CBoardPhotoDlg::kLarger)->click();
      list->setCurrentIndex(5);
      EXPECT_EQ(QyGetProfileInt(kBoardPhotoSection, u"Alpha", 0), 127);
      EXPECT_EQ(d.View()->Alpha(), 127);
      // Escape ends the view's tool and leaves the dialog open.
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&d, &escape);
      EXPECT_TRUE(d.isVisible());
      qobject_cast<QCheckBox*>(d.GetDlgItem(CBoardPhotoDlg::kAutoCheck))->setChecked(true);
      Button(d, CBoardPhotoDlg::kConfirm)->click();
    });
    EXPECT_EQ(answer, plat::IDOK);
    std::unique_ptr<OrvImage> result(dialog.TakeResult());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetWidth(), 400);
    EXPECT_EQ(result->GetJpegQuality(), 95);
  }
  QyResources::SetMainFolder(previousFolder);
  EXPECT_EQ(QyGetProfileInt(kBoardPhotoSection, u"Auto", 0), 1) << "確定 takes the check box over";
  EXPECT_EQ(QyGetProfileString(kBoardPhotoSection, u"Xls", u""), u"/opt/velunor/情報シートA.xlsx");
  // The close box leaves Auto as it was, whatever the check box shows.
  {
    CBoardPhotoDlg dialog(nullptr);
    dialog.SetPhoto(photo.get());
    dialog.SetBoard(board.get());
    const int answer = RunDialog(dialog, [&](CBoardPhotoDlg& d) {
      qobject_cast<QCheckBox*>(d.GetDlgItem(CBoardPhotoDlg::kAutoCheck))->setChecked(false);
      d.close();
    });
    EXPECT_EQ(answer, plat::IDCANCEL);
    EXPECT_EQ(dialog.TakeResult(), nullptr);
  }
  EXPECT_EQ(QyGetProfileInt(kBoardPhotoSection, u"Auto", 0), 1);
  // 取消 takes it over and writes nothing.
  {
    CBoardPhotoDlg dialog(nullptr);
    dialog.SetPhoto(photo.get());
    dialog.SetBoard(board.get());
    const int answer = RunDialog(dialog, [&](CBoardPhotoDlg& d) {
      qobject_cast<QCheckBox*>(d.GetDlgItem(CBoardPhotoDlg::kAutoCheck))->setChecked(false);
      Button(d, CBoardPhotoDlg::kCancelButton)->click();
    });
    EXPECT_EQ(answer, plat::IDCANCEL);
    EXPECT_EQ(dialog.TakeResult(), nullptr);
  }
  EXPECT_EQ(QyGetProfileInt(kBoardPhotoSection, u"Auto", 1), 0);
}

TEST_F(BoardPhotoDialog, TheHiddenRunRepeatsThePlacementOnPhotosOfAnySize) {
  QyWriteProfileDouble(kBoardPhotoSection, u"CX", 0.3);
  QyWriteProfileDouble(kBoardPhotoSection, u"CY", 0.4);
  QyWriteProfileDouble(kBoardPhotoSection, u"Factor", 0.3);
  EXPECT_EQ(CBoardPhotoDlg::ComposeHidden(nullptr, *photo, *board, nullptr), nullptr) << "the automatic mode is off";
  QyWriteProfileInt(kBoardPhotoSection, u"Auto", 1);
  // The board's red shows where it went: its first and last columns and rows,
  // relative to each photo.
  std::vector<std::array<double, 4>> relative;
  for (const auto& [w, h] : {std::pair{400, 300}, std::pair{1600, 1200}}) {
    std::unique_ptr<OrvImage> p = Picture(w, h, false);
    std::unique_ptr<OrvImage> result = CBoardPhotoDlg::ComposeHidden(nullptr, *p, *board, nullptr);
    ASSERT_TRUE(result);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = result->GetBits() + static_cast<size_t>(result->GetRowBytes()) * (h - 1 - y);
      for (int x = 0; x < w; ++x) {
        if (row[3 * x + 2] != 200) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "no board in the photo of " << w;
    relative.push_back({double(left) / w, double(top) / h, double(right - left) / w, double(bottom - top) / h});
  }
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(relative[0][k], relative[1][k], 0.01) << k;
}

TEST_F(BoardPhotoDialog, PicturesOfTheDialogWithAFadedBoardAndAZoomedView) {
  QyWriteProfileInt(kBoardPhotoSection, u"Alpha", 127);
  QyWriteProfileDouble(kBoardPhotoSection, u"CX", 0.95);
  QyWriteProfileDouble(kBoardPhotoSection, u"CY", 0.9);
  QyWriteProfileDouble(kBoardPhotoSection, u"Factor", 0.4);
  CBoardPhotoDlg dialog(nullptr);
  dialog.SetPhoto(photo.get());
  dialog.SetBoard(board.get());
  RunDialog(dialog, [&](CBoardPhotoDlg& d) {
    d.grab().save(QString::fromStdString(ShotFolder() + "/board-half-transparent-partly-outside.png"));
    CBoardPhotoDlg::ImView* view = d.View();
    ClickWith(view, QPoint(120, 90), Qt::MiddleButton);
    ClickWith(view, QPoint(200, 150), Qt::MiddleButton);
    d.grab().save(QString::fromStdString(ShotFolder() + "/board-zoomed-view.png"));
    Button(d, CBoardPhotoDlg::kConfirm)->click();
  });
  std::unique_ptr<OrvImage> result(dialog.TakeResult());
  ASSERT_TRUE(result);
  int code = 0;
  EXPECT_TRUE(result->SaveFile(plat::FromUtf8(ShotFolder() + "/board-composed.png"), &code, nullptr));
}

}  // namespace
