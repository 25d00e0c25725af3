#include "tools/new_project.h"

#include <cmath>
#include <memory>

#include "core/orv_bookmark.h"
#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "exchange/layer_extent.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"

namespace {

constexpr double kMaxKmlSpanDegrees = 10;
constexpr double kInitialAreaPaperMetres = 0.3;  // 300 mm of paper at the page's scale
constexpr double kMetresPerDegree = 111319.49;
constexpr const char16_t* kNetworkLayer = u"@ネットワーク";
constexpr const char16_t* kNetworkFile = u"@RNet.nav";
constexpr uint8_t kJgd2011 = 2;

bool IsProtectedTarget(const std::u16string& path) {
  return project_def::SameText(QySplitPath(path).Ext(), u".orvs");
}

// Every layer receives the longitude/latitude rectangle in its own system,
// and the project opens on it: an initial-view bookmark in degrees, or with
// inCurrentLayer in the current layer's system.
void ApplyArea(OrvMgr& project, const LonLatRect& area, bool inCurrentLayer) {
  CoordInfo degrees;
  degrees.SetCoordType(kCoordDegrees);
  degrees.SetDatum(kJgd2011);
  degrees.Recompute();
  const QyDRect rect{area.x1, area.y1, area.x2, area.y2};
  for (int i = 0; i < project.GetLayerCount(); ++i) {
    OrvLayer* layer = project.GetLayerAt(i);
    if (!layer) continue;
    QyDRect converted = rect;
    if (!layer->IsDegrees()) degrees.TransformRect(rect, *layer, converted);
    SetLayerExtentAround(*layer, converted);
  }
  OrvLayer* current = inCurrentLayer ? project.GetCurrentLayer() : nullptr;
  QyDRect view = rect;
  if (current && !current->IsDegrees()) degrees.TransformRect(rect, *current, view);
  OrvAddInitialView(*project.GetBookmarkList(), QyRotRectOf(view),
                    CoordBlockToEpsg(current ? current->GetBlock() : degrees.GetBlock()));
}

// The square of 300 mm of paper at 1:denominator around the centre.
LonLatRect AreaAround(const _FPOINT& centre, int denominator) {
  const double half = denominator * kInitialAreaPaperMetres / 2;
  const double dy = half / kMetresPerDegree;
  const double dx = half / (kMetresPerDegree * std::cos(centre.y * M_PI / 180));
  return {centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy};
}

}  // namespace

CNewPrjDlg::CNewPrjDlg() {
  defPath = QyGetProfileString(kSection, u"DefPath", u"");
  targetPath = QyGetProfileString(kSection, u"TargetPath", u"");
  kml = QyGetProfileString(kSection, u"KML", u"");
  uid = QyGetProfileString(kSection, u"UID", u"0");
  mapUrl = QyGetProfileString(kSection, u"MapURL", u"");
  dxf = QyGetProfileString(kSection, u"DXF", u"");
  radio = QyGetProfileInt(kSection, u"Radio", kAreaFromMapUrl);
  kei = QyGetProfileInt(kSection, u"Kei", 0);
  autoPrj = QyGetProfileInt(kSection, u"AutoPrj", 0);
  wai = QyGetProfileInt(kSection, u"Wai", 0);
  bkImg = QyGetProfileInt(kSection, u"BkImg", 0);
  tiff = QyGetProfileInt(kSection, u"Tiff", 0);
  rdcl = QyGetProfileInt(kSection, u"Rdcl", 0);
  roadTileBase = QyGetProfileString(kSection, u"RdclURL", roadTileBase.c_str());
  siteUrl = QyGetProfileString(kSection, u"GsiSiteURL", siteUrl.c_str());
}

void CNewPrjDlg::SaveSettings() const {
  QyWriteProfileString(kSection, u"DefPath", defPath.c_str());
  QyWriteProfileString(kSection, u"TargetPath", targetPath.c_str());
  QyWriteProfileString(kSection, u"KML", kml.c_str());
  QyWriteProfileString(kSection, u"UID", uid.c_str());
  QyWriteProfileString(kSection, u"MapURL", mapUrl.c_str());
  QyWriteProfileString(kSection, u"DXF", dxf.c_str());
  QyWriteProfileInt(kSection, u"Radio", radio);
  QyWriteProfileInt(kSection, u"Kei", kei);
  QyWriteProfileInt(kSection, u"AutoPrj", autoPrj);
  QyWriteProfileInt(kSection, u"Wai", wai);
  QyWriteProfileInt(kSection, u"BkImg", bkImg);
  QyWriteProfileInt(kSection, u"Tiff", tiff);
  QyWriteProfileInt(kSection, u"Rdcl", rdcl);
}

int CNewPrjDlg::OnCreate(OrvMgr& systemProject, const std::u16string& systemProjectPath, ProjectToolHost& host) {
  SaveSettings();
  std::u16string problems;
  if (defPath.empty()) problems += u"定義ファイルのパス指定がありません\r\n";
  else if (!plat::PathExists(defPath)) problems += u"指定の定義ファイルがありません\r\n";
  if (targetPath.empty()) problems += u"プロジェクトファイル保存先のパス指定がありません\r\n";
  else if (project_def::SameText(targetPath, systemProjectPath))
    problems += u"プロジェクトファイル保存先にシステムプロジェクトを指定することはできません";
  if (IsProtectedTarget(targetPath)) {
    if (password.empty()) {
      problems += u"パスワード保護プロジェクトファイルが指定されていますが、\r\n　パスワードが入力されていません\r\n";
    } else {
      std::u16string confirmation;
      if (!host.ConfirmPassword(&confirmation)) return 0;
      if (confirmation != password) {
        host.Inform(u"パスワードの確認ができませんでした。");
        return 0;
      }
    }
  }
  if (!problems.empty()) {
    host.Inform(problems);
    return 0;
  }
  if (plat::PathExists(targetPath) &&
      !host.AskYesNo(u"指定のプロジェクトファイルはすでに存在しています\r\nこのまま、実行しますか？"))
    return 0;
  std::u16string messages;
  const int built = BuildProject(systemProject, host, messages);
  if (!messages.empty()) host.Inform(messages);
  return built;
}

int CNewPrjDlg::BuildProject(OrvMgr& systemProject, ProjectToolHost& host, std::u16string& messages) {
  const int zone = radio == kAreaFromBase ? -1 : kei;
  std::unique_ptr<OrvMgr> project(project_def::ParseDefinition(systemProject, defPath, uid, zone, messages));
  if (!project) return 0;
  OrvLayer* surveyTemplate = project->FindLayer(u"Survey");
  const uint32_t templateId = surveyTemplate ? static_cast<uint32_t>(surveyTemplate->GetObjectId()) : 0;

  bool areaSet = false;
  LonLatRect area;
  if (radio == kAreaFromKml && !kml.empty()) {
    if (ReadKmlArea(kml, &area, &messages)) {
      if (area.x2 - area.x1 > kMaxKmlSpanDegrees || area.y2 - area.y1 > kMaxKmlSpanDegrees) {
        messages += u"KMLファイルでの範囲指定の領域大きすぎます\r\n";
      } else {
        ApplyArea(*project, area, false);
        areaSet = true;
      }
    }
  } else if (radio == kAreaFromMapUrl && !mapUrl.empty()) {
    _FPOINT centre;
    const int denominator = ParseMapUrl(mapUrl, &centre);
    if (denominator > 0) {
      area = AreaAround(centre, denominator);
      ApplyArea(*project, area, true);
      areaSet = true;
    }
  } else if (radio == kAreaFromBase && !dxf.empty()) {
    ImportCad(*project, dxf, host);
    // A project on a drawing or picture base draws no web tiles under it,
    // whatever the template chose.
    if (OrvDispMode* mode = project->GetDispMode()) mode->GetSwitches().Set(kDmWebTileMode, 0);
  }
  if (bkImg) AddBackgroundImages(*project, messages);
  if (wai && areaSet) AddMapTiles(*project, area, host);
  if (rdcl && areaSet) AddRoadNetwork(*project, area, host);

  if (templateId) project->RemoveLayer(templateId, 0, 1);
  const QySplitPath target(targetPath);
  project->SetTitle(target.Name().c_str());
  if (!password.empty()) project->SetPassword(password.c_str(), 0);
  int code = 0;
  if (OrvLayer* network = project->FindLayer(kNetworkLayer)) {
    project->RemoveLayer(static_cast<uint32_t>(network->GetObjectId()), 0, 0);
    network->SaveFile(target.GetFolder() + kNetworkFile, &code, nullptr);
    delete network;
  }
  if (!project->SaveFile(targetPath, &code, nullptr)) {
    messages += plat::Format(u"\r\n%s への保存に失敗しました\r\n", targetPath.c_str());
    return 0;
  }
  if (autoPrj) QyWriteProfileString(u"App", u"Project", targetPath.c_str());
  messages += plat::Format(u"\r\n%s への新規プロジェクトを生成しました\r\n", targetPath.c_str());
  if (!areaSet && radio != kAreaFromBase) messages += u" 初期表示位置の設定はできませんでした。\r\n";
  return 1;
}
