// A stand-in for the windows of the record pane's filters and searches: the
// menu answers a set choice, the dialogs run a set edit of their form.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "survey/attribute_search.h"
#include "survey/record_search_ui.h"
#include "survey/uid_find.h"

struct FakeSearchUi : RecordSearchUi {
  int TrackFilterMenu(DbListWnd&, int buttonId, int fontHeight, const std::vector<FilterMenuItem>& items) override {
    menuButtons.push_back(buttonId);
    menuFontHeight = fontHeight;
    menuItems = items;
    return menuChoice;
  }
  int RunAttributeSearch(DbListWnd&, AttributeSearchForm& form) override {
    ++attributeDialogs;
    shownRows = form.rows;
    return editAttributes ? editAttributes(form) : 2;
  }
  int RunUidFind(DbListWnd&, UidFindForm& form) override {
    shownUidHistory = form.history;
    if (uidAnswer.empty()) return 2;
    form.text = uidAnswer;
    return 1;
  }
  std::u16string AskCsvFile(DbListWnd&, const std::u16string& initial) override {
    askedInitial = initial;
    return csvAnswer;
  }

  int menuChoice = 0, menuFontHeight = 0, attributeDialogs = 0, shownRows = 0;
  std::vector<int> menuButtons;
  std::vector<FilterMenuItem> menuItems;
  std::function<int(AttributeSearchForm&)> editAttributes;
  std::u16string uidAnswer, csvAnswer, askedInitial;
  std::vector<std::u16string> shownUidHistory;
};

// The fake installed for the rig's lifetime.
struct InstalledSearchUi {
  FakeSearchUi ui;
  RecordSearchUiScope scope{&ui};
};
