// The walk's feature-chart scene: the office has given the survey layer's
// points two counts each (houses and shops) and two chart fields over them,
// a bar chart and a tilted pie; the program opens the project and draws both
// charts beside every point, each in its box with a leader back to the
// point; with the charts' display switches off they are gone.
//
// Run by ctest through xvfb-run; the screenshot goes to VELUNOR_E2E_SHOTS.
#include <cstring>

#include "acceptance_walk.h"
#include "attrdb/orv_chart_def.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"

namespace acceptance_walk {
namespace {

// Series colours (colour references with an opaque alpha).
constexpr uint32_t kHouses = 0xFF2020E0u, kShops = 0xFFE02020u;  // red, blue
constexpr uint32_t kPieHouses = 0xFF20B020u, kPieShops = 0xFF00A0F0u;  // green, orange

std::unique_ptr<OrvChartDef> ChartOf(int type, uint32_t first, uint32_t second, OrvDb* table) {
  auto def = std::make_unique<OrvChartDef>();
  def->ChartType = type;
  def->FieldNames = {u"住宅", u"店舗"};
  def->FieldIndices = {table->FindField(u"住宅"), table->FindField(u"店舗")};
  def->Colors = {first, second};
  def->TextModeFlag = 1;  // a thin dark outline
  def->TextValue = 0x303030;
  def->TextSize = 0.1;
  if (type == 2) {
    def->LineScale = 1.2;  // mm per house
    def->Size = 1.5;
    def->BarDimension1 = 2.5, def->BarDimension2 = 0.8;
    def->BarOption3 = 0;  // boxes
  } else {
    def->PieOption1 = 1;  // fixed radius: the line scale
    def->LineScale = 3.5;
    def->Size = 2.0, def->PieAngle2 = 50, def->PieAngle1 = 0;
  }
  return def;
}

// The line colour of the pie charts' round frames.
constexpr uint32_t kPieFrame = 0xC08000;

// A chart box offset from the point by (dx, dy) mm, aligned by `alignment`,
// filled white in a frame of the kind and line colour, with a grey leader.
std::vector<uint8_t> BoxAt(double dx, double dy, int alignment, int frameKind, uint32_t frameColor) {
  char text[256];
  std::snprintf(text, sizeof text, "%d,0,%u,0.3,1,16777215,1.5,%g,%g,0,%d,0.2,1,1,0,0,0,0,0,0,0.5,0,0,0,0,%d",
                frameKind, frameColor, dx, dy, 0x606060, alignment);
  const std::u16string wide(text, text + std::strlen(text));
  std::vector<uint8_t> record(104);
  OrvParseTextBoxText(wide.c_str(), record.data());
  return record;
}

int SaveProjectWithCharts(const fs::path& path) {
  OrvMgr office(1);
  int code = 0;
  if (office.OpenFile(plat::FromUtf8(path.string()), &code, nullptr) != 1) return 0;
  OrvLayer* layer = office.GetCurrentLayer();
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(kOrvFieldReal, u"住宅", 0, 0);
  table->AddFieldNamed(kOrvFieldReal, u"店舗", 0, 0);
  table->AddFieldNamed(kOrvFieldChart, u"棒グラフ", 0, 0);
  table->AddFieldNamed(kOrvFieldChart, u"円グラフ", 0, 0);
  const int houses = table->FindField(u"住宅"), shops = table->FindField(u"店舗");
  const int bars = table->FindField(u"棒グラフ"), pies = table->FindField(u"円グラフ");
  if (houses < 0 || shops < 0 || bars < 0 || pies < 0) return 0;
  table->GetField(bars)->chartDef = ChartOf(2, kHouses, kShops, table);
  table->GetField(pies)->chartDef = ChartOf(1, kPieHouses, kPieShops, table);
  for (int field : {bars, pies}) table->GetField(field)->DispKeyF = table->GetField(field)->DispKeyB = 1;
  // Bars stand in rectangles, pies in circles.
  const std::vector<uint8_t> barBox = BoxAt(5, 5, 8, 2, 0x606060), pieBox = BoxAt(-5, 5, 10, 3, kPieFrame);
  for (int n = 1; n <= layer->GetCount(kOrvKindPoint, 1); ++n) {
    table->SetCellDouble(houses, n, 2 + n % 5);
    table->SetCellDouble(shops, n, 1 + n % 3);
    table->SetCellRaw(bars, n, barBox.data(), 0);
    table->SetCellRaw(pies, n, pieBox.data(), 0);
  }
  return office.SaveFile(plat::FromUtf8(path.string()), &code, nullptr);
}

bool Near(QRgb c, uint32_t colorRef, int tolerance) {
  return std::abs(qRed(c) - static_cast<int>(colorRef & 0xFF)) <= tolerance &&
         std::abs(qGreen(c) - static_cast<int>((colorRef >> 8) & 0xFF)) <= tolerance &&
         std::abs(qBlue(c) - static_cast<int>((colorRef >> 16) & 0xFF)) <= tolerance;
}

int PixelsOf(const QImage& image, uint32_t colorRef) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += Near(image.pixel(x, y), colorRef, 40);
  return n;
}

}  // namespace

TEST_F(AcceptanceWalk, BarAndPieChartsOfTheSurveyPointsStandOnTheMap) {
  ASSERT_EQ(SaveProjectWithCharts(project), 1) << "the sample project did not take the chart fields";
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvDb* table = dialog.GetProject()->GetCurrentLayer()->GetKindDb(kOrvKindPoint);
    const int bars = table->FindField(u"棒グラフ"), pies = table->FindField(u"円グラフ");
    ASSERT_GE(bars, 0);
    ASSERT_NE(table->GetField(bars)->GetChartDef(), nullptr) << "the bar chart's definition did not travel";
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage drawn = map->grab().toImage();
    const int barFronts = PixelsOf(drawn, kHouses), pieTops = PixelsOf(drawn, kPieHouses);
    std::printf("chart pixels: bars %d/%d, pies %d/%d\n", barFronts, PixelsOf(drawn, kShops), pieTops,
                PixelsOf(drawn, kPieShops));
    EXPECT_GT(barFronts, 2000) << "no bar chart on the map";
    EXPECT_GT(PixelsOf(drawn, kShops), 500);
    EXPECT_GT(pieTops, 2000) << "no pie chart on the map";
    EXPECT_GT(PixelsOf(drawn, kPieShops), 500);
    const int pieFrames = PixelsOf(drawn, kPieFrame);
    std::printf("round frame pixels: %d\n", pieFrames);
    EXPECT_GT(pieFrames, 300) << "the pie charts have no round frames";
    Shot("walk_feature_charts");

    // The charts' display switches off: the map shows neither.
    for (int field : {bars, pies}) table->GetField(field)->DispKeyF = table->GetField(field)->DispKeyB = 0;
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage without = map->grab().toImage();
    // The map's own red lines and green marks stay.
    const int barsLeft = PixelsOf(without, kHouses), piesLeft = PixelsOf(without, kPieHouses);
    std::printf("without charts: %d red, %d green\n", barsLeft, piesLeft);
    EXPECT_GT(barFronts - barsLeft, 1000) << "the bar charts stayed";
    EXPECT_GT(pieTops - piesLeft, 1000) << "the pie charts stayed";
    EXPECT_LT(PixelsOf(without, kShops), PixelsOf(drawn, kShops) / 2);
    EXPECT_LT(PixelsOf(without, kPieShops), PixelsOf(drawn, kPieShops) / 2);
    EXPECT_LT(PixelsOf(without, kPieFrame), pieFrames / 4) << "the round frames stayed";
  });
}

}  // namespace acceptance_walk
