#include "tools/project_def_template.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "tools/project_def_symbols.h"

namespace {

constexpr int kJgd2011 = 2;

// The template point symbols: three plain patterns of class codes 1 to 3.
RenderParams* MakeSurveySymbols() {
  auto* params = new RenderParams;
  params->SetTitle(u"Survey");
  for (int code = 1; code <= 3; ++code) {
    PntPat pattern{};
    SetPatternCaption(pattern, u"Survey");
    pattern.Range0 = pattern.Range1 = code;
    pattern.Factor = 1;
    params->AppendPntPats(&pattern, 1, 0);
  }
  return params;
}

OrvLayer* MakeSurveyLayer() {
  auto* layer = new OrvLayer;
  layer->SetTitle(u"Survey");
  layer->SetCoordType(kCoordPlane);
  layer->Block().RectKei = 9;
  layer->SetDatum(kJgd2011);
  layer->Recompute();
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger64, kSurveyUidNumberField, 0, 0);
  table->AddFieldNamed(kOrvFieldInteger, kSurveyUidBranchField, 0, 0);
  table->AddFieldNamed(kOrvFieldString, kSurveyUidField, 0, 0);
  table->AddFieldNamed(kOrvFieldInteger, kSurveyStaffField, 0, 0);
  layer->SetKindDb(kOrvKindPoint, table, 1);
  layer->SetKindTitle(kOrvKindPoint, u"Survey");
  return layer;
}

}  // namespace

std::u16string SurveyUidText(int64_t number, int branch) {
  return branch > 0 ? plat::Format(u"%lld-%d", static_cast<long long>(number), branch)
                    : plat::Format(u"%lld", static_cast<long long>(number));
}

int AddSurveyTemplate(OrvMgr& project) {
  int added = 0;
  if (!project.FindLayer(u"Survey")) {
    project.AddLayer(MakeSurveyLayer());
    ++added;
  }
  if (!project.FindRenderParams(u"Survey")) {
    project.AddRenderParams(MakeSurveySymbols());
    ++added;
  }
  if (!project.FindRenderParams(u"@Velunor")) {
    auto* memo = new RenderParams;
    memo->SetTitle(u"@Velunor");
    project.AddRenderParams(memo);
    ++added;
  }
  if (!project.FindDb(u"M_Staff")) {
    auto* staff = new OrvDb;
    staff->SetTitle(u"M_Staff");
    staff->AddFieldNamed(kOrvFieldInteger, u"Code", 0, 0);
    staff->AddFieldNamed(kOrvFieldString, u"Name", 0, 0);
    project.AddDb(staff);
    ++added;
  }
  return added;
}
