// The management tool's road network from a basic-map shapefile: from the
// ツール menu the user opens 管理ツール, goes to its third page and presses
// "実行 >>" with a road centre line shapefile (Shift_JIS attributes, as
// the basic-map download gives them) chosen; the lines are read through the
// shapefile reader, expressways left out, and saved as a ".nav" layer.
#include "../../support/basemap_road_files.h"
#include "ui/gui/qy_file_dialogs.h"
#include "walk_road_job.h"

namespace acceptance_walk {
namespace {

TEST_F(AcceptanceWalk, RoadNetworkFromBasicMapShapefile) {
  if (std::system("ogr2ogr --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr is not installed";
  const std::string data = scratch.Path("shp");
  fs::create_directories(data);
  // The columns of a road centre line part in the class's order.
  const auto road = [](const char* roadClass, double x0, double y0, double x1, double y1) {
    return std::string(R"({"type":"Feature","properties":{"rID":"R","lfSpanFr":"2014-03-31","lfSpanTo":"",)") +
           R"("tmpFlg":"0","orgGILvl":"2500","ftCode":"2701","admCode":"13101","devDate":"","type":"通常部",)" +
           R"("rdCtg":")" + roadClass + R"("},"geometry":{"type":"LineString","coordinates":[[)" +
           std::to_string(x0) + "," + std::to_string(y0) + "],[" + std::to_string(x1) + "," + std::to_string(y1) +
           "]]}}";
  };
  std::ofstream(data + "/roads.geojson", std::ios::binary)
      << R"({"type":"FeatureCollection","features":[)" << road("国道", 139.0, 35.0, 139.1, 35.1) << ","
      << road("高速自動車国道等", 139.1, 35.1, 139.0, 35.3) << "," << road("都道府県道", 139.1, 35.1, 139.2, 35.2)
      << "," << road("市区町村道", 139.2, 35.2, 139.25, 35.3) << "]}";
  const std::string shp = data + "/FG-GML-5339-RdCL-20140331.shp";
  ASSERT_EQ(std::system(("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=CP932 -a_srs EPSG:6668 '" + shp + "' '" + data +
                         "/roads.geojson' > /dev/null 2>&1")
                            .c_str()),
            0);
  const std::u16string target = plat::FromUtf8(scratch.Path("RNet-shp.nav"));
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    if (request.kind == QyPickKind::kSaveFile) return target;
    return plat::FromUtf8(shp) + u"\n";
  });

  RunProgram([&](CVelunorDlg& dialog) {
    OnRoadNetworkPage(dialog, [](CKanriSheet& sheet, QWidget* run) {
      Click(run);
      ShotOfDialog(sheet, "road-shapefile-1-done");
    });
  });
  QySetPickerHook(previous);

  int completed = 0;
  for (const std::u16string& text : boxes.texts) completed += text == u"道路ネットワーク 保存完了";
  EXPECT_EQ(completed, 1);
  OrvLayer layer;
  int code = 0;
  ASSERT_EQ(layer.OpenFile(target, &code, nullptr), 1);
  const RoadNetworkSummary saved = SummariseRoadNetwork(layer);
  EXPECT_EQ(saved.classes, (std::multiset<int>{1, 2, 3})) << "the expressway left out, the classes read from Shift_JIS";
  EXPECT_TRUE(saved.endsShareNodes);
}

}  // namespace
}  // namespace acceptance_walk
