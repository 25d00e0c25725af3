// The colour button: its labels and columns from the settings, the pop-up
// with the custom colours and the history under their caption, a colour
// picked there kept in the history and reported to the parent (a command,
// then the notification with the colour), and a second click closing it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <vector>

#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_window.h"
#include "ui/gui/qy_color_bar.h"
#include "ui/gui/qy_color_button.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

class ColorButtonTest : public ::testing::Test, public DialogFixtureBase {};

TEST_F(ColorButtonTest, ColumnsComeFromTheSettingsWithinTenToForty) {
  for (const auto& [stored, columns] : {std::pair{0, 10}, {25, 25}, {99, 40}}) {
    // The setting is written before the button is built. The stored 0 is raised to 10 and 99 is
    // lowered to 40, while 25 lies in the range and stays.
    QyWriteProfileInt(u"SystemEnvMgr", u"ColorCustomNum", stored);
    QyColorButton button;
    EXPECT_EQ(button.Columns(), columns) << stored;
    EXPECT_TRUE(button.AutoLabel().isEmpty());
    EXPECT_TRUE(button.OtherLabel().isEmpty());
    EXPECT_EQ(button.GetColor(), QyColorButton::kNoColor);
  }
  QyColorButton button;
  // 0 is black, a real colour, which is why having no colour needs the separate value kNoColor.
  button.SetAutoColor(0);
  EXPECT_FALSE(button.AutoLabel().isEmpty());
  button.SetAutoColor(QyColorButton::kNoColor);
  EXPECT_TRUE(button.AutoLabel().isEmpty()) << "no automatic button for no colour";
  button.ShowOtherButton(true);
  EXPECT_FALSE(button.OtherLabel().isEmpty());
  button.ShowOtherButton(false);
  EXPECT_TRUE(button.OtherLabel().isEmpty());
}

TEST_F(ColorButtonTest, APickedColourIsKeptAndReportedToTheParent) {
  QyWriteProfileColor(u"ColorCustom", u"Color1", 0x112233);
  QyWriteProfileString(u"ColorCustom", u"Title", u"カスタム色");
  QyWriteProfileColor(u"ColorCustom", u"History1", 0x445566);
  RecordingWindow window;
  auto* button = new QyColorButton(&window);
  // The parent later gets this id as the wParam of WM_COMMAND.
  plat::SetControlId(button, 3312);
  button->setGeometry(10, 10, 80, 28);
  window.show();
  button->click();
  // The click returns with the pop-up still open, so the test can inspect it and send events to
  // it.
  QWidget* popup = button->Popup();
  ASSERT_NE(popup, nullptr);
  auto* caption = popup->findChild<QLabel*>("CustomCaption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), QStringLiteral("カスタム色 と 最近使ったカラー"));
  auto* cells = popup->findChild<QyColorBar*>();
  ASSERT_NE(cells, nullptr);
  const std::vector<uint32_t>& colours = cells->Colors();
  ASSERT_GE(colours.size(), 2u);
  // The history follows the custom colours, so with one of each stored, they are the last two
  // cells.
  EXPECT_EQ(colours[colours.size() - 2], 0x112233u);
  EXPECT_EQ(colours.back(), 0x445566u);
  const QPoint at = cells->CellRect(static_cast<int>(colours.size()) - 2).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(cells->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // The press alone makes the pick; no release is sent. The pointer to the pop-up is not used
  // again after this.
  QApplication::sendEvent(cells, &press);
  EXPECT_EQ(button->Popup(), nullptr) << "the pop-up closes on a pick";
  EXPECT_EQ(button->GetColor(), 0x112233u);
  // The picked colour goes to the head of the history and the former first entry moves to second
  // place. The fallback ~0u differs from both colours, so a missing entry would fail.
  EXPECT_EQ(QyGetProfileColor(u"ColorCustom", u"History1", ~0u), 0x112233u);
  EXPECT_EQ(QyGetProfileColor(u"ColorCustom", u"History2", ~0u), 0x445566u);
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].message, plat::WM_COMMAND);
  EXPECT_EQ(window.messages[0].wParam, 3312u);
  EXPECT_EQ(window.messages[0].lParam, reinterpret_cast<plat::LPARAM>(button));
  EXPECT_EQ(window.messages[1].message, QyColorButton::kNotifyMessage);
  EXPECT_EQ(window.messages[1].lParam, 0x112233);

  // Without a notification message only the command goes; a second click
  // closes the open pop-up.
  button->notifyMessage = 0;
  button->click();
  ASSERT_NE(button->Popup(), nullptr);
  // No automatic colour has been set yet, so the pop-up has no button for it.
  EXPECT_EQ(button->Popup()->findChild<QPushButton*>("AutoColor"), nullptr);
  button->click();
  EXPECT_EQ(button->Popup(), nullptr);
  // Set while the pop-up is closed, so that the next click opens one containing the automatic
  // button.
  button->SetAutoColor(0);
  button->click();
  auto* automatic = button->Popup()->findChild<QPushButton*>("AutoColor");
  ASSERT_NE(automatic, nullptr);
  // Clears the messages of the earlier pick, so that the count below covers this one alone.
  window.messages.clear();
  automatic->click();
  // The pick replaces 0x112233 with the automatic colour 0, not with kNoColor.
  EXPECT_EQ(button->GetColor(), 0u);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, plat::WM_COMMAND);
}

}  // namespace
