// A bar of command buttons built from the command definitions for one range
// of ids: caption, image, colours, check state, tooltip and drop-down items.
#pragma once
#include <QWidget>
#include <functional>

#include "ui/gui/command_button.h"

class CommandDefs;

class CommandButtonBar : public QWidget {
 public:
  // Receives the button id and the command string of a pressed button or item.
  using RunCommand = std::function<void(int id, const std::u16string& command)>;
  CommandButtonBar(const CommandDefs& defs, int firstId, int lastId, int screenDpi, RunCommand run,
                   CommandImageFinder find, QWidget* parent);
  int ButtonCount() const { return buttons_; }
  int BarHeight() const { return barHeight_; }

 private:
  int buttons_ = 0;
  int barHeight_ = 0;
};
