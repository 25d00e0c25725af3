// The rotated display dialog: the dial's position applied turns the view to
// a tenth of it, ゼロ turns it north-up at once, and the centre mark and north
// arrow boxes are the project's options, stored only when changed.
#include "mapview/gui/zoom_rot_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QTimer>
#include <functional>

#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"
#include "track_fixture.h"

namespace {

class ZoomRotDialog : public TrackFixture {
 protected:
  // Runs the dialog modally over the view and the steps inside it; the
  // answer of the run.
  int Run(CZoomRotDlg& dialog, MapCtrlView* over, const std::function<void()>& steps, int end) {
    dialog.view = over;
    dialog.markModified = [this] { ++modified; };
    QTimer::singleShot(0, &dialog, [&] {
      steps();
      if (end == plat::IDOK)
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(plat::IDOK))->click();
      else
        dialog.EndDialog(end);
    });
    return dialog.DoModal();
  }
  QCheckBox* Box(CZoomRotDlg& dialog, int id) { return qobject_cast<QCheckBox*>(dialog.GetDlgItem(id)); }
  int modified = 0;
};

TEST_F(ZoomRotDialog, ApplyZeroAndTheProjectOptions) {
  CZoomRotDlg dialog;
  dialog.angle = 12.34;
  const int answer = Run(dialog, &view, [&] {
  ASSERT_NE(dialog.Dial(), nullptr);
  EXPECT_EQ(dialog.Dial()->GetDirection(), 123);
  // A project that never stored them: the centre mark on, the arrow off.
  ASSERT_NE(Box(dialog, CZoomRotDlg::kCenterMarkerId), nullptr);
  EXPECT_TRUE(Box(dialog, CZoomRotDlg::kCenterMarkerId)->isChecked());
  EXPECT_FALSE(Box(dialog, CZoomRotDlg::kCompassId)->isChecked());

  dialog.Dial()->SetDirection(1234);
  dialog.Dial()->onScroll(QyCompassCtrl::kThumbPosition, 1234);
  dialog.OnApply();
  EXPECT_NEAR(view.rotation, 123.4, 1e-9);
  // Applying stored the checked centre mark as 1 and marked the project.
  EXPECT_EQ(project->GetParamInt(u"CenterMarker", 0), 1);
  EXPECT_EQ(modified, 1);
  dialog.OnApply();
  EXPECT_EQ(modified, 1);  // nothing changed the second time

  dialog.OnZero();
  EXPECT_NEAR(view.rotation, 0, 1e-12);
  EXPECT_EQ(dialog.Dial()->GetDirection(), 0);

  Box(dialog, CZoomRotDlg::kCompassId)->setChecked(true);
  dialog.OnApply();
  EXPECT_EQ(project->GetParamInt(u"Compass", 0), 1);
  Box(dialog, CZoomRotDlg::kCompassId)->setChecked(false);
  dialog.OnApply();
  EXPECT_EQ(project->GetParamInt(u"Compass", 1), 0);
  EXPECT_EQ(modified, 3);
  dialog.Dial()->onScroll(QyCompassCtrl::kThumbPosition, 450);
  }, plat::IDOK);
  // 閉じる hands the dial's angle to the opener.
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_DOUBLE_EQ(dialog.angle, 45.0);
}

TEST_F(ZoomRotDialog, WithoutAViewTheOptionsHideAndApplyDoesNothing) {
  CZoomRotDlg dialog;
  EXPECT_EQ(Run(dialog, nullptr, [&] {
    EXPECT_TRUE(Box(dialog, CZoomRotDlg::kCenterMarkerId)->isHidden());
    EXPECT_TRUE(Box(dialog, CZoomRotDlg::kCompassId)->isHidden());
    EXPECT_EQ(dialog.ApplyRotation(), 0);
  }, plat::IDCANCEL), plat::IDCANCEL);
}

}  // namespace

namespace {

// 閉じる, ゼロ and 適用 show the shipped pictures "cancel.png", "27.png" and
// "26.png", their magenta ground transparent; without a finder they keep
// their texts only.
TEST_F(ZoomRotDialog, TheButtonsShowTheirPictures) {
  std::vector<std::u16string> asked;
  struct Case {
    int id;
    const char16_t* picture;
  } const cases[] = {{plat::IDOK, u"cancel.png"}, {CZoomRotDlg::kZeroId, u"27.png"}, {CZoomRotDlg::kApplyId, u"26.png"}};
  for (bool withFinder : {true, false}) {
    CZoomRotDlg dialog;
    if (withFinder)
      dialog.findImage = [&](const std::u16string& name) {
        asked.push_back(name);
        return plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/res/") + name;
      };
    Run(dialog, &view, [&] {
      for (const Case& c : cases) {
        auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_FALSE(button->text().isEmpty()) << c.id;
        if (!withFinder) {
          EXPECT_TRUE(button->icon().isNull()) << c.id;
          continue;
        }
        ASSERT_FALSE(button->icon().isNull()) << c.id;
        EXPECT_LE(button->iconSize().height(), button->height()) << c.id;
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "magenta ground transparent, " << c.id;
      }
    }, plat::IDCANCEL);
  }
  std::vector<std::u16string> expected;
  for (const Case& c : cases) expected.push_back(c.picture);
  EXPECT_EQ(asked, expected);
}

}  // namespace
