// The management tool's road-network page as the walk reaches it: ツール →
// 管理ツール, the third page, its button "実行 >>" (3301); the sheet is closed
// with キャンセル once the work on the page is done.
#pragma once
#include <functional>

#include "acceptance_walk.h"
#include "app/gui/kanri_sheet.h"

namespace acceptance_walk {

inline void OnRoadNetworkPage(CVelunorDlg& dialog, const std::function<void(CKanriSheet&, QWidget* run)>& work) {
  QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
  ASSERT_NE(tools, nullptr);
  bool done = false;
  WhenModalShows<CKanriSheet>([&](CKanriSheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(2));
    QWidget* run = sheet.Page3().GetDlgItem(3301);
    ASSERT_NE(run, nullptr);
    work(sheet, run);
    done = true;
    QAbstractButton* cancel = ButtonNamed(&sheet, QString::fromUtf16(u"キャンセル"));
    ASSERT_NE(cancel, nullptr);
    Click(cancel);
  });
  ChooseFromMenu(tools, QString::fromUtf16(u"管理ツール"));
  EXPECT_TRUE(WaitFor([&] { return done; }));
}

}  // namespace acceptance_walk
