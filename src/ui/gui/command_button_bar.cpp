/*
 * Lays out one fixed-size button per defined id of the range, in id order, and routes presses to
 * the run callback. The first entry of an id gives the button its look; further entries become a
 * drop-down menu that then takes over the commands. Sizes are scaled from 96 DPI to the screen
 * once, in the constructor. The definitions must outlive the bar and must not be reloaded under
 * it, because menu items keep pointers into them.
 */
#include "ui/gui/command_button_bar.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <cmath>
#include <map>

#include "ui/command_defs.h"
#include "ui/gui/command_button.h"
#include "ui/gui/owner_draw_menu.h"

namespace {

constexpr int kMenuItemBase = 10000;

// Both a face and a positive size are needed, otherwise the button's font stays as it is. 9 points
// become 12 pixels, 10 points become 13.
void ApplyFont(QPushButton* button, const CommandButtonEntry& entry) {
  if (entry.fontFace.empty() || entry.fontSize <= 0) return;
  QFont font = button->font();
  font.setFamily(QString::fromStdU16String(entry.fontFace));
  // The height in pixels at 96 DPI, rounded half away from zero.
  font.setPixelSize(static_cast<int>(std::lround(entry.fontSize * 96.0 / 72.0)));
  button->setFont(font);
}

}  // namespace

CommandButtonBar::CommandButtonBar(const CommandDefs& defs, int firstId, int lastId, int screenDpi, RunCommand run,
                                   CommandImageFinder find, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  // Integer scaling drops fractions: a width of 60 is 90 at 144 DPI. The 4 added to the bar height
  // are the row's top and bottom margins.
  const int width = defs.ButtonWidth() * screenDpi / 96;
  const int height = defs.ButtonHeight() * screenDpi / 96;
  barHeight_ = height + 4;
  const CommandButtonEntry* common = defs.FindFirst(999);
  for (int id = firstId; id <= lastId; ++id) {
    const auto entries = defs.EntriesOf(id);
    // The first entry decides: when its caption is the reserved one for no button, the id's
    // further entries are skipped too.
    if (entries.empty() || entries[0]->caption == kCaptionNone) continue;
    const CommandButtonEntry& entry = *entries[0];
    auto* button = new QPushButton(this);
    button->setObjectName(QString("Button%1").arg(id));
    button->setFixedSize(width, height);
    // The common font goes on first so that the entry's own font, where given, replaces it.
    if (common) ApplyFont(button, *common);
    ApplyFont(button, entry);
    // A separator is a disabled flat button of full size, and it counts in ButtonCount.
    if (entry.caption == kCaptionSeparator) {
      button->setEnabled(false);
      button->setFlat(true);
    } else {
      button->setText(QString::fromStdU16String(entry.caption));
      // The bound leaves 4 pixels on each side, 52 x 32 in a 60 x 40 button. Without a picture the
      // alignment is not applied.
      if (SetCommandButtonImage(button, entry.image, find, QSize(width - 8, height - 8)))
        SetCommandButtonAlign(button, defs.ButtonAlign());
      button->setToolTip(QString::fromStdU16String(entry.help));
      button->setCheckable(entry.check != 0);
      SetCommandButtonColors(button, entry);
      if (entries.size() > 1) {
        // The further entries drop down as a touch menu: item 10000 + n for
        // the n-th, its caption and picture, in a font twice the button's.
        auto* menu = new COwnerDrawMenu(button);
        std::map<int, std::u16string> texts;
        std::map<int, QPixmap> images;
        for (size_t i = 1; i < entries.size(); ++i) {
          const CommandButtonEntry* item = entries[i];
          // Numbering from the base keeps item ids away from 0, which AppendItem turns into a
          // separator.
          const int itemId = kMenuItemBase + static_cast<int>(i);
          QAction* action = menu->AppendItem(itemId, false, true);
          action->setCheckable(false);
          action->setStatusTip(QString::fromStdU16String(item->help));
          texts[itemId] = item->caption;
          if (!item->image.empty()) {
            const QPixmap picture(QString::fromStdU16String(find(item->image)));
            if (!picture.isNull()) images[itemId] = picture;
          }
          QObject::connect(action, &QAction::triggered, button, [run, id, item] { run(id, item->command); });
        }
        QFont font = button->font();
        // A font set in points reports a pixel size of -1, so it has to be doubled in points.
        if (font.pixelSize() > 0)
          font.setPixelSize(font.pixelSize() * 2);
        else
          font.setPointSizeF(font.pointSizeF() * 2);
        // Measuring walks the menu's actions, so it comes after the items have been appended.
        menu->MeasureItems(font, texts);
        menu->SetItemImages(images);
        button->setMenu(menu);
      } else {
        // The clicked signal is connected just for ids with a single entry, and the command is
        // copied into the handler. With a menu, the first entry's command is not run.
        const std::u16string command = entry.command;
        QObject::connect(button, &QPushButton::clicked, button, [run, id, command] { run(id, command); });
      }
    }
    row->addWidget(button);
    ++buttons_;
  }
  row->addStretch(1);
}
