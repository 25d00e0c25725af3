// A stand-in for the windows of the record pane's filters and searches: the
// menu answers a set choice, the dialogs run a set edit of their form.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "survey/attribute_search.h"
#include "survey/record_search_ui.h"
#include "survey/uid_find.h"

struct FakeSearchUi : RecordSearchUi {
  int TrackFilterMenu(DbListWnd&, int buttonId, int fontHeight, int fontWeight,
                      const std::vector<FilterMenuItem>& items) override {
    menuButtons.push_back(buttonId);
    menuFontHeight = fontHeight;
    menuFontWeight = fontWeight;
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

  // A progress that stops the work at its first report when cancel is set.
  struct Progress : QyProgress {
    explicit Progress(FakeSearchUi& ui) : ui(ui) {}
    int SetProgress(int64_t, int64_t) override { return ui.cancelWaits ? 1 : 0; }
    FakeSearchUi& ui;
  };
  std::unique_ptr<QyProgress> BeginWait(DbListWnd&, const std::u16string& title,
                                        const std::u16string& text) override {
    waits.push_back(title + u"/" + text);
    return std::make_unique<Progress>(*this);
  }

  bool cancelWaits = false;
  std::vector<std::u16string> waits;
  int menuChoice = 0, menuFontHeight = 0, menuFontWeight = 0, attributeDialogs = 0, shownRows = 0;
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
