#include "survey/survey_export.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/exchange_formats.h"
#include "exchange/kml_export.h"
#include "exchange/shp_export.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_folders.h"

namespace {

constexpr unsigned kInformationIcon = 0x40;  // the message box's information icon

// Shapefile options of the record pane: points only, one plain set name,
// names kept as the table has them, the kind's own box, and the .prj.
constexpr uint32_t kSurveyShpOptions = 0x1701;

constexpr const char16_t* kNoPointsShpRefusal = u"調査レイヤーに調査点が１つもないため、Shapefile を作成できません\r\n";

constexpr const char16_t* kPaperKmlRefusal =
    u"調査レイヤーは用紙座標（mm）のため経緯度がなく、KML に出力できません\r\n";

// Takes the leading '@' off the point table's field names for the time of an
// export, so that the outside file shows "Memo" for "@Memo"; the names are
// put back when the guard ends, whatever the export answered.
class AtNamesHidden {
 public:
  explicit AtNamesHidden(OrvLayer* layer) : table_(layer->GetKindDb(kOrvKindPoint)) {
    if (!table_) return;
    for (int i = 0; i < table_->GetFieldCount(); ++i) {
      const char16_t* name = table_->GetFieldName(i);
      if (!name || name[0] != u'@' || name[1] == 0) continue;
      std::u16string own(name);
      if (table_->SetFieldName(i, own.c_str() + 1)) renamed_.emplace_back(i, std::move(own));
    }
  }
  ~AtNamesHidden() {
    for (const auto& [index, name] : renamed_) table_->SetFieldName(index, name.c_str());
  }
  AtNamesHidden(const AtNamesHidden&) = delete;
  AtNamesHidden& operator=(const AtNamesHidden&) = delete;

 private:
  OrvDb* table_;
  std::vector<std::pair<int, std::u16string>> renamed_;
};

// Bit 0 for the option -3D (any case) among the command's arguments.
int ThreeDBits(const std::vector<std::u16string>& args) {
  for (const std::u16string& arg : args) {
    if (plat::EqualIgnoreCase(arg, u"-3D")) return 1;
  }
  return 0;
}

}  // namespace

int ReportSave(int written, const std::u16string& path, std::u16string& message) {
  message += path + (written ? u" に保存しました\r\n" : u" への保存に失敗しました\r\n");
  return written ? 1 : 0;
}

std::u16string MakeExportBaseName(OrvLayer* layer, int64_t nowMs) {
  if (!layer) return {};
  std::u16string projectPath;
  if (OrvMgr* project = OrvFindMgrById(layer->GetOwnerProjectId())) projectPath = project->GetPathName();
  const QySplitPath parts(projectPath);
  const std::time_t seconds = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  return parts.Drive() + parts.Folder() + MakeSafeFileName(parts.Name() + layer->GetTitle()) + plat::FromUtf8(stamp);
}

int SaveSurveyKml(OrvLayer* layer, std::u16string& message, int bits, int64_t nowMs) {
  if (!layer) return 0;
  OrvMgr* project = OrvFindMgrById(layer->GetOwnerProjectId());
  const std::u16string path = MakeExportBaseName(layer, nowMs) + ExchangeExtension(ExchangeFormatId::kKml);
  if (!project) return ReportSave(0, path, message);
  // KML holds longitudes and latitudes; a layer in paper millimetres has
  // none, and converting its millimetres as if they were plane coordinates
  // would invent positions. Nothing is written and the user is told why.
  if (layer->IsPaper()) {
    message += kPaperKmlRefusal;
    return ReportSave(0, path, message);
  }
  KMLExport writer;
  writer.SetGeometryOptions(1, 0, (bits & 1) ? 2 : 1);
  writer.SetKindSwitches(1, 0, 1, 0, 0, 0);
  writer.SetDefaultStyle(0xffffff, 0x800080ff, 2);
  writer.SetOverlayOptions(0, 0, 0);
  writer.SetVertexHeightMode(1);
  writer.SetAttributeTable(1);
  QyArray<int> layers;
  layers.Add(project->IndexOfLayer(static_cast<uint32_t>(layer->GetObjectId())));
  AtNamesHidden hidden(layer);
  const int written = writer.Save(path, project, layers, nullptr);
  if (!writer.GetErrorText().empty()) message += writer.GetErrorText() + u"\r\n";
  return ReportSave(written, path, message);
}

int SaveSurveyShp(OrvLayer* layer, std::u16string& message, int64_t nowMs) {
  if (!layer) return 0;
  const std::u16string path = MakeExportBaseName(layer, nowMs) + ExchangeExtension(ExchangeFormatId::kShapefile);
  // A Shapefile of points needs a point: the user is told why none is made.
  if (layer->GetCount(kOrvKindPoint, 0) == 0) {
    message += kNoPointsShpRefusal;
    return ReportSave(0, path, message);
  }
  ShpExport writer;
  AtNamesHidden hidden(layer);
  const int written = writer.Export(path, layer, kSurveyShpOptions) != 0;
  if (!writer.GetErrorText().empty()) message += writer.GetErrorText() + u"\r\n";
  return ReportSave(written, path, message);
}

int SaveSurveyNav(OrvLayer* layer, std::u16string& message, int64_t nowMs) {
  if (!layer) return 0;
  const std::u16string path = MakeExportBaseName(layer, nowMs) + u".nav";
  // The layer's own save takes the new file as the layer's file and marks
  // the layer saved; the copy leaves the layer as it was: its file, lock and
  // unsaved changes stay with the project.
  const std::u16string ownPath = layer->GetPathName();
  const int lockMode = layer->GetLockModeValue();
  const int wasModified = layer->IsModified();
  int code = 0;
  const int written = layer->SaveFile(path, &code, nullptr);
  layer->LockFile(0);  // lets go of the copy
  layer->SetPathName(ownPath.c_str());
  layer->SetWatchedFile(ownPath.c_str());
  if (!ownPath.empty()) layer->LockFile(lockMode);
  layer->SetLockModeValue(lockMode);
  if (wasModified && !layer->IsModified()) layer->SetModified(1);
  return ReportSave(written, path, message);
}

int SaveSurveyNdv(OrvLayer* layer, std::u16string& message, int64_t nowMs) {
  if (!layer) return 0;
  const std::u16string path = MakeExportBaseName(layer, nowMs) + u".ndv";
  std::unique_ptr<OrvLayer> copy(layer->Dup(1));
  OrvDb* table = copy ? copy->GetKindDb(kOrvKindPoint) : nullptr;
  if (!table) return ReportSave(0, path, message);
  // Calculated, classified and looked-up values are written as they read
  // now, into plain stored fields: the file stands on its own.
  for (int i = 0; i < table->GetFieldCount(); ++i) {
    const OrvDbField* field = table->GetField(i);
    if (!field || !(field->IsCalcReady() || field->IsRankReady() || field->IsDbLinkField())) continue;
    std::unique_ptr<OrvDbField> plain(field->Clone());
    plain->CalcMode = 0;
    if (field->IsDbLinkField()) plain->DbLinkStatus = 0;
    table->ReplaceFieldDef(i, plain.get(), nullptr);
  }
  int code = 0;
  return ReportSave(table->SaveFile(path, &code, nullptr), path, message);
}

int RunSurveyExportCommand(DbListWnd& pane, const std::u16string& name, const std::vector<std::u16string>& args) {
  OrvLayer* layer = pane.GetSurveyLayer();
  const int64_t now = pane.Host().NowMs();
  std::u16string message;
  int saved = 0;
  if (name == u"SaveNav") {
    saved = SaveSurveyNav(layer, message, now);
  } else if (name == u"SaveNdv") {
    saved = SaveSurveyNdv(layer, message, now);
  } else if (name == u"SaveKml") {
    saved = SaveSurveyKml(layer, message, ThreeDBits(args), now);
  } else if (name == u"_SaveShp_") {
    saved = SaveSurveyShp(layer, message, now);
  } else if (name == u"SaveCSV") {
    saved = SaveSurveyCsv(pane.Shell(), layer, args, message, now);
  } else if (name == u"SaveCsvKml") {
    if (!layer) return command_result::kEmptyOrOutOfRange;
    const int csv = SaveSurveyCsv(pane.Shell(), layer, args, message, now);
    saved = csv & SaveSurveyKml(layer, message, ThreeDBits(args), now);
  } else {
    return command_result::kNoSuchCommand;
  }
  if (!message.empty()) {
    if (saved > 0) {
      pane.Shell().ShowPopupNotice(message, kInformationIcon, 7);
    } else {
      pane.Shell().MessageBox(message, kInformationIcon);
    }
  }
  return saved > 0 ? command_result::kDone : command_result::kNotAvailableNow;
}
