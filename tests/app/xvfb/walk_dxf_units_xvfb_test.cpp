// The walk: a new project on DXF drawings that name their unit ($INSUNITS).
// From the window's system menu the user opens 新規プロジェクト生成... and
// drops a drawing written by ezdxf in millimetres, then the same drawing in
// metres and in feet: each project's lines lie where the millimetre one puts
// them (the project on paper takes drawings in millimetres), and the notice
// names the unit taken whenever it is not the one assumed.
#include <cmath>
#include <cstdio>

#include "../../support/run_command.h"
#include "layers/orv_layer.h"
#include "walk_cad_base.h"

namespace acceptance_walk {
namespace {

// The street in millimetres.
const double kStreet[][2] = {{0, 0}, {120500, 40250}, {200000, 0}};

TEST_F(WalkCadBase, ADrawingInEachUnitBecomesTheSameBaseAndTheNoticeNamesTheUnit) {
  struct Case {
    int code;
    double millimetres;  // in one drawing unit
    const char16_t* told;
  };
  const Case cases[] = {{4, 1, nullptr}, {6, 1000, u"メートル"}, {2, 304.8, u"フィート"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto number = [](double v) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", v);
      return std::string(text);
    };
    std::string points;
    for (const auto& p : kStreet)
      points += "(" + number(p[0] / c.millimetres) + "," + number(p[1] / c.millimetres) + "),";
    const std::string dxf = scratch.Path("plan" + std::to_string(c.code) + ".dxf");
    const std::string script = scratch.Write(
        "write.py", "import ezdxf\n"
                    "d = ezdxf.new('R2000', units=" + std::to_string(c.code) + ")\n"
                    "d.modelspace().add_lwpolyline([" + points + "], dxfattribs={'layer': '道路'})\n"
                    "d.saveas('" + dxf + "')\n");
    RunCommand("/usr/bin/python3 '" + script + "' 2>&1");
    ASSERT_TRUE(fs::exists(dxf)) << "ezdxf could not write the drawing";
    fs::remove(scratch.Path("made.orv"));
    RunProgram([&](CVelunorDlg& window) {
      OnNewProjectDialog(window, [&](QDialog& dialog) {
        RunWithBase(dialog, QString::fromStdString(dxf), "dxf-units-" + std::to_string(c.code) + "-base");
        EXPECT_TRUE(WaitFor([&] { return fs::exists(scratch.Path("made.orv")); }));
        if (c.told) {
          EXPECT_TRUE(WaitFor([&] { return LastPopupNoticeText().find(c.told) != std::u16string::npos; }))
              << plat::ToUtf8(LastPopupNoticeText());
          EXPECT_NE(LastPopupNoticeText().find(u"図面の単位"), std::u16string::npos);
        }
      });
      if (c.told) Shot("dxf-units-" + std::to_string(c.code) + "-notice");
    });
    auto made = std::make_unique<OrvMgr>(1);
    int code = 0;
    ASSERT_TRUE(made->OpenFile(scratch.Wide("made.orv"), &code, nullptr)) << code;
    OrvLayer* street = made->FindLayer(u"道路");
    ASSERT_NE(street, nullptr);
    std::vector<_FPOINT> vertices;
    ASSERT_GT(street->GetArcVertices(1, vertices), 0);
    ASSERT_EQ(vertices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(vertices[i].x, kStreet[i][0], 1e-6);
      EXPECT_NEAR(vertices[i].y, kStreet[i][1], 1e-6);
    }
  }
}

}  // namespace
}  // namespace acceptance_walk
