// The display commands over single image layers, line slots, pictures,
// display modes, point labels and the symbol palette.
#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "display_command_fixture.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "raster/orv_wai.h"

namespace {

using Args = std::vector<std::u16string>;

// Builds a full command line from a name and the arguments of a test case.
Args With(const char16_t* name, const Args& args) {
  Args command{name};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// Adds three titled layers to the image set: the first without an image, the other two with one
// each.
class DispWaiLayer : public DisplayCommandFixture {
 protected:
  DispWaiLayer() : DisplayCommandFixture(u"DispWaiLayer") {
    project.wai = &wai;
    // A new image set has layers of its own; ours come after them.
    const int first = wai.GetLayerCount();
    // Layers are named by their number in the set, counted from 0. If the set already had 2, these
    // would be "2" to "5", and "5" names nothing because three layers are added.
    for (int i = 0; i < 4; ++i) index[i] = plat::FromUtf8(std::to_string(first + i));
    const char16_t* titles[] = {u"Empty", u"Aerial 2024", u"Old map"};
    for (int i = 0; i < 3; ++i) {
      layers[i] = new OrvWaiLayer;
      layers[i]->SetTitle(titles[i]);
      wai.AddLayer(layers[i]);
      if (i == 0) continue;
      CoordBlock coord{};
      BITMAPINFOHEADER header{};
      header.biWidth = header.biHeight = 16;
      header.biBitCount = 24;
      // EXPECT and not ASSERT: a fatal assertion contains a return with a value, which a
      // constructor does not allow.
      EXPECT_GE(layers[i]->AddImageRecord(u"/site/WAI/back.tif", coord, header, 0), 0);
    }
  }
  OrvWai wai;
  OrvWaiLayer* layers[3] = {};
  std::u16string index[4];  // the argument naming layers[i]; [3] names none
};

// Switching is kept in the layer's Hide, so the sense is reversed: "-off" sets it to 1. Showing a
// layer also turns the general Wai switch on, as the layer would not be seen otherwise, but hiding
// one leaves Wai alone.
TEST_F(DispWaiLayer, SwitchesOneLayerAndItsBlending) {
  struct Case {
    Args args;
    int hideBefore, hideAfter, waiAfter, blend, alpha;
  };
  const Case cases[] = {
      {{index[1]}, 0, 1, 0, 0, 128},                           // flipped: hidden, Wai untouched
      {{index[1]}, 1, 0, 1, 0, 128},                           // flipped: shown turns Wai on
      {{index[1], u"-off"}, 0, 1, 0, 0, 128},
      {{u"-byName", u"aerial 2024", u"-on"}, 1, 0, 1, 0, 128},  // titles without regard to case
      {{index[1], u"-on", u"-Alpha", u"50"}, 0, 0, 1, 1, 127},
      {{u"-BYNAME", u"Aerial 2024", u"-Multi", u"100", u"-off"}, 0, 1, 0, 2, 255},
      {{index[1], u"-Alpha"}, 0, 1, 0, 0, 128},                // no value: nothing applied
  };
  for (const Case& c : cases) {
    // Everything the command can change is reset, so each case stands by itself. Wai starts at 0
    // to show which cases turn it on.
    layers[1]->Hide = c.hideBefore;
    layers[1]->Blend = 0;
    layers[1]->Alpha = 128;
    mode.GetSwitches().Set(kDmWai, 0);
    EXPECT_EQ(Run(With(u"DispWaiLayer", c.args)), 1);
    EXPECT_EQ(layers[1]->Hide, c.hideAfter);
    EXPECT_EQ(mode.GetSwitches().Get(kDmWai), c.waiAfter);
    // Blending is applied even when the same command hides the layer: "-Multi 100" with "-off"
    // gives 100 * 255 / 100 = 255.
    EXPECT_EQ(layers[1]->Blend, c.blend);
    EXPECT_EQ(layers[1]->Alpha, c.alpha);
    EXPECT_EQ(State({index[1]}), c.hideAfter ? 0 : 1);
  }
  // The neighbouring layer has an image too and must have been left alone by all cases.
  EXPECT_EQ(layers[2]->Hide, 0);
}

TEST_F(DispWaiLayer, RefusesLayersWithoutImages) {
  // In order: no argument, a layer without an image, a number past the last layer, an unknown
  // title, and "-byName" with no title after it.
  for (const Args& args : {Args{}, Args{index[0]}, Args{index[3]}, Args{u"-byName", u"Nothing"}, Args{u"-byName"}}) {
    EXPECT_EQ(Run(With(u"DispWaiLayer", args)), -3);
    EXPECT_EQ(State(args), -1);
  }
  // Layer 1 has an image and would be accepted; the hidden view alone refuses it.
  view.visible = false;
  EXPECT_EQ(Run({u"DispWaiLayer", index[1]}), -3);
  EXPECT_EQ(State({index[1]}), -1);
  EXPECT_EQ(view.redraws, 0);
}

class DispWaLine : public DisplayCommandFixture {
 protected:
  DispWaLine() : DisplayCommandFixture(u"DispWaLine") {
    // Each slot has a title, the number of its data and whether it is shown. "Roads" is empty on
    // purpose, and "Rivers" is the one the slot test switches.
    project.lineSlots = {{u"Roads", 0, true}, {u"Rivers", 12, false}, {u"Rails", 3, true}};
  }
};

// Toggles without an option, and the last of "-on" and "-off" wins. The switch covers the line
// data as a whole, so it works as long as any slot holds data.
TEST_F(DispWaLine, SwitchesTheLineDataWhileASlotHoldsData) {
  struct Case {
    Args args;
    int before, after;
  };
  for (const Case& c : {Case{{}, 0, 1}, Case{{}, 1, 0}, Case{{u"-on"}, 1, 1}, Case{{u"-OFF"}, 1, 0},
                        Case{{u"-off", u"-on"}, 0, 1}}) {
    mode.GetSwitches().Set(kDmWaLine, static_cast<uint8_t>(c.before));
    EXPECT_EQ(Run(With(u"DispWaLine", c.args)), 1);
    EXPECT_EQ(State(), c.after);
  }
  // "Roads" holds none from the start, so after this no slot has data and the command is refused
  // and disabled.
  project.lineSlots[1].dataCount = project.lineSlots[2].dataCount = 0;
  EXPECT_EQ(Run({u"DispWaLine"}), -3);
  EXPECT_EQ(State(), -1);
}

// The cases run one after another on the same slots. "Rivers" starts hidden and goes shown,
// hidden, shown, hidden; the refused cases after that must leave it hidden.
TEST_F(DispWaLine, SlotsAreFoundByTheirExactTitle) {
  struct Case {
    Args args;
    int result;
    bool riversAfter;
  };
  const Case cases[] = {
      {{u"Rivers"}, 1, true},          {{u"Rivers"}, 1, false},         {{u"Rivers", u"-on"}, 1, true},
      {{u"Rivers", u"-off"}, 1, false}, {{u"rivers", u"-on"}, -1, false}, {{u"Roads"}, -1, false},
      {{}, -1, false},                  {{u"Lakes"}, -1, false},
  };
  for (const Case& c : cases) {
    // A wrong title, a title in other case, a missing title and an empty slot like "Roads" all
    // answer -1, whereas DispWaLine refuses with -3.
    EXPECT_EQ(Run(With(u"DispWaLineSlot", c.args)), c.result);
    EXPECT_EQ(project.lineSlots[1].visible, c.riversAfter);
  }
  std::vector<std::u16string> tokens = {u"DispWaLineSlot", u"Rails"};
  EXPECT_EQ(query.QueryCommandState(101, tokens), 1);
  // "Roads" is marked as shown, yet without data its state is disabled and not checked.
  tokens = {u"DispWaLineSlot", u"Roads"};
  EXPECT_EQ(query.QueryCommandState(101, tokens), -1);
  EXPECT_EQ(project.lineSlots[2].visible, true);
}

using DispBkPic = MapCommandFixture;

// "-byName" and "-byIndex" choose a picture, and "-on" or "-off" act on the one chosen last. The
// first "-on" comes before any choice and does nothing. A choice that finds nothing drops the
// earlier one: otherwise the "-on" after index 7 would show "north" again.
TEST_F(DispBkPic, ChoosesPicturesFromLeftToRight) {
  project.pictures = {{u"legend", false}, {u"north", true}, {u"logo", false}};
  view.visible = false;  // a hidden view is enough
  EXPECT_EQ(Run({u"DispBkPic", u"-on", u"-byName", u"legend", u"-on", u"-byIndex", u"1", u"-off", u"-byIndex",
                 u"7", u"-on", u"-byName", u"none", u"-on"}),
            1);
  EXPECT_TRUE(project.pictures[0].second);
  EXPECT_FALSE(project.pictures[1].second);
  EXPECT_FALSE(project.pictures[2].second);
  // Two pictures changed, but the command redraws and marks the project once.
  EXPECT_EQ(view.redraws, 1);
  EXPECT_EQ(shell.modified, 1);
  EXPECT_EQ(Run({u"DispBkPic"}), -3);
  // A hidden view was accepted above, but a view without a project is not, even with valid
  // arguments.
  view.attached = false;
  EXPECT_EQ(Run({u"DispBkPic", u"-byIndex", u"0", u"-on"}), -3);
}

class DispMode : public DisplayCommandFixture {
 protected:
  DispMode() : DisplayCommandFixture(u"DispMode") {
    project.dispModeTitle = u"Day";
    project.dispModes = {u"Day", u"Night"};
  }
};

// Choosing the current mode answers -4, and an unknown or missing title -3. Titles are compared
// with their case, so "night" is not found. The redraw numbers are running totals: only the change
// to "Night" adds one.
TEST_F(DispMode, CopiesTheNamedModeUnlessItIsCurrent) {
  struct Case {
    Args args;
    int result;
    const char16_t* titleAfter;
    int redraws;
  };
  const Case cases[] = {
      {{u"Day"}, -4, u"Day", 0},     {{u"Night"}, 1, u"Night", 1}, {{u"night"}, -3, u"Night", 1},
      {{u"Dusk"}, -3, u"Night", 1}, {{}, -3, u"Night", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(With(u"DispMode", c.args)), c.result);
    EXPECT_EQ(project.dispModeTitle, c.titleAfter);
    EXPECT_EQ(view.redraws, c.redraws);
  }
  // The state is checked for the current mode, unchecked for another existing one, and disabled
  // when no mode is named.
  EXPECT_EQ(State({u"Night"}), 1);
  EXPECT_EQ(State({u"Day"}), 0);
  EXPECT_EQ(State(), -1);
}

// Point tables of three layers: label bytes per field (foreground, background).
class AttrDisp : public DisplayCommandFixture {
 protected:
  AttrDisp() : DisplayCommandFixture(u"AttrDisp") {
    for (OrvLayer& layer : layers) {
      OrvDb* table = new OrvDb;
      table->AddFieldNamed(kOrvFieldString, u"name", 0, 16);
      table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
      // One field has just a foreground label and the other just a background label, with
      // different bytes, so a mix-up of the two would be noticed.
      table->GetField(0)->DispKeyF = 3;
      table->GetField(1)->DispKeyB = 5;
      layer.SetKindDb(kOrvKindPoint, table, 1);
      project.allLayers.push_back(&layer);
    }
    // The survey layers are the second and third of the project; layers[0] is an ordinary layer
    // the survey options must not touch.
    shell.surveyLayers = {&layers[1], &layers[2]};
    shell.surveyIndex = 1;  // layers[2]
  }
  OrvDbField* Field(int layer, int field) { return layers[layer].GetKindDb(kOrvKindPoint)->GetField(field); }
  int Foreground() { return mode.GetSwitches().Get(kDmForeground + 11); }
  int Background() { return mode.GetSwitches().Get(kDmBackground + 11); }
  OrvLayer layers[3];
};

// Switching off clears the label bytes of the fields but first stores them as parameters of the
// table. Switching on reads them back, so each field regains its own 3 or 5 and not some common
// value.
TEST_F(AttrDisp, OffAndOnGiveEveryFieldItsLabelBack) {
  mode.GetSwitches().Set(kDmForeground + 11, 1);
  mode.GetSwitches().Set(kDmBackground + 11, 1);
  EXPECT_EQ(Run({u"AttrDisp", u"-off"}), 1);
  EXPECT_EQ(Foreground(), 0);
  EXPECT_EQ(Background(), 0);
  EXPECT_EQ(State(), 0);
  for (int layer = 0; layer < 3; ++layer) {
    EXPECT_EQ(Field(layer, 0)->DispKeyF, 0);
    EXPECT_EQ(Field(layer, 1)->DispKeyB, 0);
    // Field 0 keeps its foreground byte under "@Disp@0@0@", and field 1 its background byte under
    // "@Disp@1@1@".
    EXPECT_EQ(layers[layer].GetKindDb(kOrvKindPoint)->GetParamInt(u"@Disp@0@0@", 0), 3);
    EXPECT_EQ(layers[layer].GetKindDb(kOrvKindPoint)->GetParamInt(u"@Disp@1@1@", 0), 5);
  }
  EXPECT_EQ(Run({u"AttrDisp"}), 1);  // flipped from the foreground switch: on
  EXPECT_EQ(State(), 1);
  for (int layer = 0; layer < 3; ++layer) {
    EXPECT_EQ(Field(layer, 0)->DispKeyF, 3);
    // This field never had a background label, and switching on must not give it one.
    EXPECT_EQ(Field(layer, 0)->DispKeyB, 0);
    EXPECT_EQ(Field(layer, 1)->DispKeyB, 5);
  }
}

// "-SurveyLayer" alone means all survey layers, here layers[1] and layers[2]. A number after it
// picks one by its place in the survey list, counted from 0: "-SurveyLayer1" is layers[2] and
// "-surveylayer0" is layers[1].
TEST_F(AttrDisp, SurveyLayerOptionsChooseLayersAndLeaveTheSwitches) {
  struct Case {
    Args args;
    bool off[3];  // the layers whose foreground labels end off
  };
  const Case cases[] = {
      {{u"-f", u"-off", u"-SurveyLayer"}, {false, true, true}},
      {{u"-f", u"-off", u"-SurveyLayer1"}, {false, false, true}},
      {{u"-f", u"-off", u"-surveylayer0"}, {false, true, false}},
  };
  for (const Case& c : cases) {
    // Without a survey option the command covers all three layers, which undoes the case before.
    EXPECT_EQ(Run({u"AttrDisp", u"-f", u"-on"}), 1);
    mode.GetSwitches().Set(kDmForeground + 11, 1);
    EXPECT_EQ(Run(With(u"AttrDisp", c.args)), 1);
    for (int layer = 0; layer < 3; ++layer) {
      EXPECT_EQ(Field(layer, 0)->DispKeyF, c.off[layer] ? 0 : 3) << layer;
      EXPECT_EQ(Field(layer, 1)->DispKeyB, 5);  // -f leaves the background labels
    }
    // The layers were chosen singly, so the general foreground switch stays at 1 although some
    // labels are off.
    EXPECT_EQ(Foreground(), 1);
  }
}

class PalWnd : public DisplayCommandFixture {
 protected:
  PalWnd() : DisplayCommandFixture(u"PalWnd") {
    // The palette belongs to the point symbols of the survey layer and is found by their title, so
    // the project needs render parameters under that same title.
    survey.SetKindTitle(kOrvKindPoint, u"SurveyMarks");
    shell.surveyLayers = {&survey};
    project.renderParams[u"SurveyMarks"] = 1;
  }
  OrvLayer survey;
};

// The command toggles the palette and its result tells which way: 4 when it opened, 1 when it
// closed. The state is 1 while the palette is open.
TEST_F(PalWnd, OpensAndClosesThePaletteOfTheSurveySymbols) {
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Run({u"PalWnd"}), 4);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(shell.openPalettes.count(u"SurveyMarks"), 1u);
  EXPECT_EQ(Run({u"PalWnd"}), 1);
  EXPECT_EQ(State(), 0);
  EXPECT_TRUE(shell.openPalettes.empty());
  // Without render parameters there are no symbols to show and the command is refused. Having no
  // survey layer refuses it as well, but the state stays 0 and not -1.
  project.renderParams.clear();
  EXPECT_EQ(Run({u"PalWnd"}), -3);
  shell.surveyLayers.clear();
  EXPECT_EQ(Run({u"PalWnd"}), -3);
  EXPECT_EQ(State(), 0);
}

}  // namespace
