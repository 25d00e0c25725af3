// The management tool's road network, under a real X server: from the ツール
// menu the user opens 管理ツール, goes to its third page and presses
// "実行 >>"; the basic-map road centre lines of two GML files and a zip
// archive are merged without expressways and saved as a ".nav" layer; a
// run of four paths shows its progress window, and a save that cannot be
// written is reported. The saved layers are reopened.
#include <QLabel>
#include <QProgressBar>

#include "../../support/basemap_road_files.h"
#include "ui/gui/qy_file_dialogs.h"
#include "walk_road_job.h"

namespace acceptance_walk {
namespace {

// What the saved layer holds, reopened.
RoadNetworkSummary SavedNetwork(const std::string& path) {
  OrvLayer layer;
  int code = 0;
  if (layer.OpenFile(plat::FromUtf8(path), &code, nullptr) != 1) return {{}, false};
  return SummariseRoadNetwork(layer);
}

TEST_F(AcceptanceWalk, RoadNetworkFromBasicMapGml) {
  const std::string data = scratch.Path("gml");
  fs::create_directories(data);
  GmlWrite(data + "/FG-GML-5339-RdCL-1.xml",
           RoadDocument("RdCL", {{"国道", {35.0, 139.0}, {35.1, 139.1}}, {"高速自動車国道等", {35.1, 139.1}, {35.3, 139.0}}},
                        "A"));
  GmlWrite(data + "/FG-GML-5339-RdCL-2.xml",
           RoadDocument("RdCL", {{"都道府県道", {35.1, 139.1}, {35.2, 139.2}}, {"都市高速道路", {35.2, 139.2}, {35.4, 139.4}}},
                        "B"));
  GmlWrite(data + "/FG-GML-5339-RdCL-3.xml", RoadDocument("RdCL", {{"その他", {35.0, 139.0}, {34.9, 139.0}}}, "C"));
  ASSERT_TRUE(WriteZip(data + "/FG-GML-5339-roads.zip",
                       {{"x-RdCL-1.xml", RoadDocument("RdCL", {{"市区町村道", {35.2, 139.2}, {35.25, 139.3}}}, "Z")},
                        {"x-RdEdg-1.xml", RoadDocument("RdEdg", {{"国道", {36, 140}, {36.1, 140.1}}}, "E")},
                        {"../x-RdCL.xml", RoadDocument("RdCL", {{"不明", {37, 141}, {37.1, 141.1}}}, "V")}},
                       data));
  std::vector<std::u16string> choice = {plat::FromUtf8(data + "/FG-GML-5339-RdCL-1.xml"),
                                        plat::FromUtf8(data + "/FG-GML-5339-RdCL-2.xml"),
                                        plat::FromUtf8(data + "/FG-GML-5339-roads.zip")};
  std::u16string target = plat::FromUtf8(scratch.Path("RNet-1.nav"));
  std::vector<QyPickKind> asked;
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked.push_back(request.kind);
    if (request.kind == QyPickKind::kSaveFile) return target;
    std::u16string lines;
    for (const std::u16string& path : choice) lines += path + u"\n";
    return lines;
  });
  bool progressSeen = false;
  QTimer progressWatch;
  progressWatch.setInterval(0);
  QObject::connect(&progressWatch, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == "CProgressWnd" && top->isVisible() && !progressSeen &&
          top->windowTitle() == QStringLiteral("Velunor2")) {
        // The program's progress window (once it has its text): a running
        // bar, neither a cancel button nor a percentage.
        auto* message = top->findChild<QLabel*>("ProgressMessage");
        if (message == nullptr || message->text().isEmpty()) continue;
        progressSeen = true;
        EXPECT_EQ(message->text(), QString::fromUtf16(u"GML道路ネットワーク取り込み中..."));
        auto* bar = top->findChild<QProgressBar*>();
        EXPECT_TRUE(bar != nullptr && bar->isVisible() && bar->maximum() == 0);
        auto* cancel = top->findChild<QWidget*>("ProgressCancel");
        EXPECT_TRUE(cancel != nullptr && !cancel->isVisible());
        auto* percent = top->findChild<QWidget*>("ProgressPercent");
        EXPECT_TRUE(percent != nullptr && !percent->isVisible());
        Shot("road-network-3-progress");
      }
  });

  RunProgram([&](CVelunorDlg& dialog) {
    OnRoadNetworkPage(dialog, [&](CKanriSheet& sheet, QWidget* run) {
      EXPECT_TRUE(run->isEnabled());
      EXPECT_EQ(static_cast<QAbstractButton*>(run)->text(), QString::fromUtf16(u"実行 >>"));
      ShotOfDialog(sheet, "road-network-1-page");
      // Three paths: no progress window.
      progressWatch.start();
      Click(run);
      EXPECT_FALSE(progressSeen);
      // Four paths: the progress window shows while they are read.
      choice.push_back(plat::FromUtf8(data + "/FG-GML-5339-RdCL-3.xml"));
      target = plat::FromUtf8(scratch.Path("RNet-2.nav"));
      Click(run);
      progressWatch.stop();
      // A save that cannot be written is said as such.
      target = plat::FromUtf8(scratch.Path("no-such-folder/RNet-3.nav"));
      Click(run);
      ShotOfDialog(sheet, "road-network-2-done");
    });
  });
  QySetPickerHook(previous);

  EXPECT_TRUE(progressSeen);
  EXPECT_EQ(asked.size(), 6u);
  int completed = 0, failed = 0;
  for (const std::u16string& text : boxes.texts) {
    completed += text == u"道路ネットワーク 保存完了";
    failed += text.rfind(u"道路ネットワークを保存できませんでした", 0) == 0;
  }
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(fs::exists(scratch.Path("no-such-folder/RNet-3.nav")));
  const RoadNetworkSummary first = SavedNetwork(scratch.Path("RNet-1.nav"));
  EXPECT_EQ(first.classes, (std::multiset<int>{1, 2, 3}));
  EXPECT_TRUE(first.endsShareNodes);
  const RoadNetworkSummary second = SavedNetwork(scratch.Path("RNet-2.nav"));
  EXPECT_EQ(second.classes, (std::multiset<int>{1, 2, 3, 8}));
  EXPECT_TRUE(second.endsShareNodes);
  EXPECT_FALSE(fs::exists(scratch.Path("x-RdCL.xml")));
  EXPECT_EQ(QyGetProfileString(u"KANRI3", u"GMLPath", u""), choice.front());
}

}  // namespace
}  // namespace acceptance_walk
