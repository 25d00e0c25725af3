// The update tool's project list 3501: files dropped on it in the window
// join the list, and the tool's run updates them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "../support/drop_files.h"
#include "platform/gui/plat_controls.h"
#include "project_def_fixture.h"
#include "tools/gui/project_def_window.h"
#include "ui/gui/qy_list_controls.h"

namespace {

TEST(UpdateProjectWindow, FilesDroppedOnTheListJoinIt) {
  TestScratch scratch;
  // The settings store is shared by the whole process, so it is reset before it is pointed at the
  // scratch file and again at the end, to keep other tests apart from this one.
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  auto system = project_def_fixture::MakeSystemProject();
  project_def_fixture::RecordingHost host;
  QStringList listed;
  bool dropped = false;
  // RunUpdateProjectWindow blocks in a modal loop, so the drop is queued beforehand and runs once
  // that loop handles events.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_TRUE(dialog);
    auto* list = dynamic_cast<QyPathListBox*>(plat::FindDlgItem(dialog, 3501));
    ASSERT_TRUE(list);
    dropped = DropFiles(list->viewport(), {QString::fromStdString(scratch.Path("a.orv")),
                                           QString::fromStdString(scratch.Path("b.orvs"))});
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    // Ends the modal loop; the texts are copied out first because the list goes with the window.
    dialog->close();
  });
  EXPECT_EQ(RunUpdateProjectWindow(*system, host), 0);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(listed, (QStringList{QString::fromStdString(scratch.Path("a.orv")),
                                 QString::fromStdString(scratch.Path("b.orvs"))}));
  QyResetProfileStore();
}

}  // namespace
