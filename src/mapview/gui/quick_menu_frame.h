// CQuickMenuFrame: a small floating window with a column of command buttons
// for one map button: each runs its command string through the map window,
// and their enabled and checked states follow the map window's state query.
// One frame per map button id; a second press of the button closes it.
#pragma once
#include <QWidget>
#include <string>
#include <vector>

#include "mapview/map_quick_menu.h"
#include "ui/gui/command_button.h"

class MapCtrlWnd;
class QPushButton;

class CQuickMenuFrame : public QWidget {
 public:
  struct Item {
    std::u16string caption;
    std::u16string command;  // "hide" (any case): the button closes the frame
    std::u16string image;
  };
  CQuickMenuFrame(int key, QuickMenuButtonSize size, std::vector<Item> items, MapCtrlWnd* map,
                  const CommandImageFinder& findImage);
  ~CQuickMenuFrame() override;

  // Closes a registered frame of the same key, then shows this one.
  void Open();
  // Refreshes the buttons' enabled and checked states.
  void UpdateButtons();
  int Key() const { return key_; }
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Stores the placement ("QuickMenuFrame": XPos, YPos, XSize, YSize).
  void closeEvent(QCloseEvent* event) override;

 private:
  // The stored top left ("QuickMenuFrame": XPos, YPos) kept on its monitor.
  QPoint InitialPosition() const;
  void OnButton(size_t index);

  int key_;
  QuickMenuButtonSize size_;
  std::vector<Item> items_;
  MapCtrlWnd* map_;
  std::vector<QPushButton*> buttons_;
};

// Asks the open frame of the key to close; 1 when one was open, else 0.
int CloseQuickMenu(int key);
// The open frame of a key, or null.
CQuickMenuFrame* FindQuickMenu(int key);
// Every open frame refreshes its buttons' states.
void UpdateAllQuickMenus();
