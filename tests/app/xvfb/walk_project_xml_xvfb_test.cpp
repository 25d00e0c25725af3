// The office's exchange form of a project: the sample project saved as an
// ".orvex" file (the XML form, which xmllint accepts) is chosen in the
// management tool as the project to open at the next start — the browse
// button of 次回起動時に開くプロジェクト offers ".orvex" files — and the
// program then starts on it, showing the survey layer's points and records
// as the sample holds them, and saves it back in the same form.
#include <cmath>
#include <cstdlib>
#include <map>
#include <fstream>
#include <iterator>

#include "acceptance_walk.h"
#include "app/app_services.h"
#include "raster/orv_wai.h"
#include "render/symbology/render_params.h"
#include "walk_next_start.h"
#include "walk_record_list.h"

namespace acceptance_walk {
namespace {

int Xmllint(const fs::path& path) { return std::system(("xmllint --noout '" + path.string() + "'").c_str()); }

// What the survey layer shows of one point: its position and the texts of
// the stored fields of its record (computed ones follow the position, which
// travels in whole view units).
struct PointSeen {
  _FPOINT position;
  std::vector<std::u16string> texts;
};

std::map<int, PointSeen> PointsOf(OrvLayer& layer) {
  std::map<int, PointSeen> points;
  OrvDb& table = *layer.GetKindDb(kOrvKindPoint);
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
    const OrvPointRecord* point = layer.GetPoint(n, 0);
    if (point == nullptr) continue;
    PointSeen& seen = points[n];
    seen.position = _FPOINT(point->P[0], point->P[1], point->P[2]);
    for (int field = 0; field < table.GetFieldCount(); ++field)
      if (!table.IsFieldComputed(field)) seen.texts.push_back(table.CellText(field, n));
  }
  return points;
}

// What each symbology table holds: its pen, brush and point-pattern counts,
// and how many of its records carry pattern data.
std::map<std::u16string, std::vector<int>> SymbologyOf(OrvMgr& project) {
  std::map<std::u16string, std::vector<int>> tables;
  for (int i = 0; i < project.GetRenderParamsCount(); ++i) {
    RenderParams* table = project.GetRenderParamsAt(i);
    if (table == nullptr) continue;
    int withData = 0;
    for (int k = 0; k < table->GetPntPatCount(); ++k) withData += table->GetPntPatAt(k)->Rec.PatternData != nullptr;
    for (int k = 0; k < table->GetPolBrushCount(); ++k) withData += table->GetPolBrushAt(k)->Rec.PatternData != nullptr;
    tables[table->GetTitle()] = {table->GetArcPenCount(), table->GetPolBrushCount(), table->GetPntPatCount(),
                                 table->GetArcArrowCount(), table->GetTextBoxCount(), withData};
  }
  return tables;
}

// The wide-area background images, in layer order: each file with the
// corners of its extent (the layers' positions differ: reading appends).
std::vector<std::pair<std::u16string, std::vector<double>>> BackgroundImagesOf(OrvMgr& project) {
  std::vector<std::pair<std::u16string, std::vector<double>>> images;
  OrvWai* set = project.GetWai();
  for (int i = 0; set != nullptr && i < set->GetLayerCount(); ++i) {
    OrvWaiLayer* layer = set->GetLayer(i);
    for (int k = 0; k < layer->GetImageCount(); ++k) {
      const _OrvWaiImage* entry = layer->GetImage(k);
      std::vector<double> corners;
      for (const auto& corner : entry->f.coord.RectQP) corners.insert(corners.end(), {corner.x, corner.y});
      const char16_t* path = layer->GetImagePath(entry);
      images.emplace_back(path ? path : u"", corners);
    }
  }
  return images;
}

OrvLayer* SurveyLayerOf(OrvMgr& project) {
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i))
      if (layer->GetParamInt(u"@SurveyLayer", 0) > 0) return layer;
  return nullptr;
}

TEST_F(AcceptanceWalk, TheSampleProjectTravelsAsOrvexAndOpensAgain) {
  const fs::path exchange = site / (project.stem().string() + ".orvex");
  std::u16string title;
  std::map<int, PointSeen> points;
  std::map<std::u16string, std::vector<int>> symbology;
  std::vector<std::pair<std::u16string, std::vector<double>>> background;
  // The office's copy of the program writes the exchange file, its
  // symbology's pattern bitmaps beside it, with the program's services.
  VelunorInstallServices();
  // The program's save writes the form its path names.
  {
    OrvMgr sample(1);
    int code = 0;
    ASSERT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
    title = sample.GetTitle();
    OrvLayer* survey = SurveyLayerOf(sample);
    ASSERT_NE(survey, nullptr);
    survey->LoadDeferred(0, nullptr);
    points = PointsOf(*survey);
    ASSERT_GE(points.size(), 5u);
    symbology = SymbologyOf(sample);
    ASSERT_FALSE(symbology.empty());
    background = BackgroundImagesOf(sample);
    ASSERT_FALSE(background.empty());
    ASSERT_EQ(sample.SaveFile(plat::FromUtf8(exchange.string()), &code, nullptr), 1) << code;
  }
  ASSERT_EQ(Xmllint(exchange), 0);

  std::u16string filter;
  RunProgram([&](CVelunorDlg& dialog) {
    ChooseNextStartProject(dialog, plat::FromUtf8(exchange.string()), "project-xml-1-next-start", &filter);
  });
  EXPECT_NE(filter.find(u"*.orvex"), std::u16string::npos) << plat::ToUtf8(filter);
  EXPECT_EQ(QyGetProfileString(u"App", u"Project", u""), plat::FromUtf8(exchange.string()));

  // The next start opens the exchange file: the survey layer travels in it
  // with its points and their records.
  std::ifstream in(exchange, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<OrvLayer>"), std::string::npos);
  RunProgram([&](CVelunorDlg& dialog) {
    OrvMgr* opened = dialog.GetProject();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPathName(), plat::FromUtf8(exchange.string()));
    EXPECT_EQ(opened->GetTitle(), title);
    // The symbology travels with its pattern bitmaps,
    EXPECT_EQ(SymbologyOf(*opened), symbology);
    // and the background image lies over the same extent.
    EXPECT_EQ(BackgroundImagesOf(*opened), background);
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer& layer = *pane.GetSurveyLayer();
    const std::map<int, PointSeen> shown = PointsOf(layer);
    ASSERT_EQ(shown.size(), points.size());
    // Positions travel in whole view units of the layer.
    _FPOINT origin, step;
    layer.ViewToCoord(_FPOINT(0, 0, 0), origin);
    layer.ViewToCoord(_FPOINT(1, 1, 0), step);
    const double unit = std::max(std::fabs(step.x - origin.x), std::fabs(step.y - origin.y));
    ASSERT_GT(unit, 0);
    for (const auto& [number, seen] : points) {
      SCOPED_TRACE(number);
      auto it = shown.find(number);
      ASSERT_NE(it, shown.end());
      EXPECT_NEAR(it->second.position.x, seen.position.x, unit);
      EXPECT_NEAR(it->second.position.y, seen.position.y, unit);
      EXPECT_EQ(it->second.texts, seen.texts);
    }
    // The record pane lists the survey layer's points.
    const std::vector<int> listed = ListedRecords(pane);
    EXPECT_FALSE(listed.empty());
    for (int record : listed) EXPECT_EQ(points.count(record), 1u) << record;
    Shot("project-xml-2-opened");
    EXPECT_EQ(dialog.SaveProject(nullptr, 1, 0), 1);
  });
  EXPECT_EQ(Xmllint(exchange), 0);
  OrvMgr again(1);
  int code = 0;
  ASSERT_EQ(again.OpenFile(plat::FromUtf8(exchange.string()), &code, nullptr), 1) << code;
  EXPECT_EQ(again.GetTitle(), title);
  OrvLayer* survey = SurveyLayerOf(again);
  ASSERT_NE(survey, nullptr);
  const std::map<int, PointSeen> saved = PointsOf(*survey);
  ASSERT_EQ(saved.size(), points.size());
  for (const auto& [number, seen] : points) EXPECT_EQ(saved.at(number).texts, seen.texts) << number;
}

}  // namespace
}  // namespace acceptance_walk
