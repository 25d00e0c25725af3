// The colours of a command-bar button: its four colours in the states they
// name, and a check button's text under the pointer in blue (0xFF0000 as a
// COLORREF), never the red of 0x0000FF.
#include <gtest/gtest.h>

#include <QPushButton>

#include "ui/command_defs.h"
#include "ui/gui/command_button.h"

namespace {

TEST(CommandButtonColours, ACheckButtonsTextUnderThePointerIsBlue) {
  const struct {
    int check;
    const char* hover;
  } cases[] = {{0, "#00ff00"}, {1, "#0000ff"}};
  for (const auto& c : cases) {
    CommandButtonEntry entry;
    entry.check = c.check;
    entry.color1 = 0x202020, entry.color2 = 0x404040, entry.color3 = 0x00FF00, entry.color4 = 0x000080;
    QPushButton button;
    SetCommandButtonColors(&button, entry);
    const QString sheet = button.styleSheet();
    const QString hover = sheet.mid(sheet.indexOf("QPushButton:hover"));
    EXPECT_TRUE(hover.startsWith(QString("QPushButton:hover { background-color: #202020; color: %1; }").arg(c.hover)))
        << c.check << " " << hover.toStdString();
    EXPECT_TRUE(sheet.startsWith("QPushButton { background-color: #404040; color: #800000;")) << sheet.toStdString();
  }
}

}  // namespace
