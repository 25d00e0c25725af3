// The importer's entry operations, its read loop and the hand-over of the
// layer.
#include "exchange/basemap/ntxgml_import.h"
#include "exchange/basemap/ntxgml_text.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "attrdb/orv_db.h"
#include "exchange/basemap/ntxgml_class_table.h"
#include "exchange/basemap/ntxgml_feature_reader.h"
#include "exchange/exchange_formats.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_reader.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

// Depth below which element starts report progress.
constexpr int kProgressDepth = 6;

}  // namespace

NtxgmlImport::NtxgmlImport() = default;

// Frees only what was not handed over: DetachLayer and BuildProjectEx set the layer pointer to
// null when they pass it on, and deleting null does nothing.
NtxgmlImport::~NtxgmlImport() {
  delete layer_;
  DeleteCodeTables();
}

int NtxgmlImport::Import(const std::u16string& path, QyProgress* progress) { return ImportPath(path, progress); }

// Reads a whole document, or passes a shapefile on before any XML is touched. Result 0 does not
// mean an empty importer: after a break or a cancel, features already read stay in the layer and
// can still be handed over.
int NtxgmlImport::ImportPath(const std::u16string& path, QyProgress* progress) {
  progress_ = progress;
  path_ = path;
  cancelled_ = 0;
  refused_ = 0;
  readResult_ = kNtxgmlReadComplete;
  std::error_code error;
  const std::filesystem::path file(plat::ToUtf8(path));
  if (!std::filesystem::is_regular_file(file, error)) {
    readResult_ = kNtxgmlReadNoFile;
    return 0;
  }
  const uintmax_t size = std::filesystem::file_size(file, error);
  // The extra tenth keeps the fraction below 1 while reading: for 1000 bytes the denominator is
  // 1100, so the end of the file reports about 0.91.
  progressDenominator_ = (error ? 1.0 : static_cast<double>(size)) * 1.1;
  // An empty file would otherwise lead to a division by zero in ReportProgress.
  if (progressDenominator_ <= 0) progressDenominator_ = 1.0;

  if (ExchangeIs(path, ExchangeFormatId::kShapefile)) return ImportShapefile(path, progress);

  BuildElementMap();
  InitAttributeNames();
  if (!QyXmlReaderAvailable()) {
    readResult_ = kNtxgmlReadNotOpened;
    return 0;
  }
  reader_ = std::make_unique<QyXmlReader>();
  reader_->Init(0, nullptr);
  if (!reader_->Open(path, -1)) {
    readResult_ = kNtxgmlReadNotOpened;
    return 0;
  }
  // HandleElement consumes a feature with this same reader, so the loop goes on after that
  // feature.
  for (;;) {
    if (reader_->Read() <= 0) break;
    if (reader_->GetNodeType() == QyXmlReaderElement && HandleElement() < 0) break;
  }
  const uint32_t last = reader_->GetLastResult();
  // Tested before the reader's result, because a cancelled run stops between elements and the
  // reader itself may report no error.
  if (cancelled_) {
    readResult_ = kNtxgmlReadCancelled;
    return 0;
  }
  if (last != QyXmlResultOk && last != QyXmlResultEnd) {
    readResult_ = kNtxgmlReadBroken;
    return 0;
  }
  return 1;
}

int NtxgmlImport::HandleElement() {
  // ReportProgress sets the flag further down, so the element at which the user cancels is still
  // handled and the run stops at the next one.
  if (cancelled_) return -1;
  const std::u16string& qualified = reader_->GetQualifiedName();
  if (qualified.empty()) return -1;
  ReportProgress();
  const size_t colon = qualified.find(u':');
  const std::u16string_view local =
      colon == std::u16string::npos ? std::u16string_view(qualified) : std::u16string_view(qualified).substr(colon + 1);
  auto found = elementMap_.find(std::u16string(local));
  // Wrapper elements and other unknown names are not errors; the loop simply goes on into them.
  if (found == elementMap_.end()) return 1;
  const NtxgmlClassRow& row = *found->second;
  // The first known feature decides the class of the layer, and with it the fields.
  if (!layer_) SetupFeatureClass(row.ftCodeLow, row.kind);
  if (!layer_) return 1;
  // The layer's fields are those of the class that set it up: a feature of
  // another class would put its values into columns that mean something
  // else, so it is counted and left out.
  if (row.ftCodeLow != layerFtCode_) {
    ++refused_;
    return 1;
  }
  // A new reader per feature makes the counts of repeated attributes start at zero.
  NtxgmlFeatureReader feature(*this, row);
  switch (row.kind) {
    // The results are not needed here: after an early end, the next Read in ImportPath stops the
    // loop.
    case kNtxgmlLine: feature.ReadCurveFeature(); break;
    case kNtxgmlArea: feature.ReadSurfaceFeature(true); break;
    case kNtxgmlPoint: feature.ReadPointFeature(); break;
    default: break;
  }
  return 1;
}

void NtxgmlImport::ReportProgress() {
  if (!progress_ || !reader_) return;
  if (reader_->GetDepth() > kProgressDepth) return;
  const double fraction = static_cast<double>(reader_->GetPosition()) / progressDenominator_;
  if (progress_->OnProgress(fraction) != 0) cancelled_ = 1;
}

int NtxgmlImport::HasValidObjects(OrvLayer* layer) const {
  return layer && (layer->ContainsArcs() || layer->ContainsPoints()) ? 1 : 0;
}

// The caller owns the returned layer. The code tables stay with the importer, unlike in
// BuildProjectEx, and without arcs or points nothing is handed over.
OrvLayer* NtxgmlImport::DetachLayer() {
  if (!HasValidObjects(layer_)) return nullptr;
  FinishLayer(layer_);
  OrvLayer* layer = layer_;
  layer_ = nullptr;
  return layer;
}

OrvMgr* NtxgmlImport::BuildProject(int first, int second) { return BuildProjectEx(0, first, second); }

OrvMgr* NtxgmlImport::BuildProjectEx(int zero, int first, int second) {
  (void)zero, (void)first, (void)second;
  if (!HasValidObjects(layer_)) return nullptr;
  OrvMgr* project = OrvNewProject();
  if (!project) return nullptr;
  // Finishing waits until the project exists, so a failed creation leaves the layer as it was,
  // still owned by the importer.
  FinishLayer(layer_);
  project->AddLayer(layer_);
  layer_ = nullptr;
  // The loop variable is a reference to the pointer, so that clearing it takes the table out of
  // the importer's own list once the project has it.
  for (OrvDb*& table : codeTables_) {
    if (!table) continue;
    project->AddDb(table);
    table = nullptr;
  }
  return project;
}

// Gives up to two lines, the reason for a failed read and the number of refused features. A
// complete read without refusals gives an empty text.
std::u16string NtxgmlImport::GetReport() const {
  std::u16string text;
  switch (readResult_) {
    case kNtxgmlReadNoFile: text = u"ファイルが見つかりません"; break;
    case kNtxgmlReadNotOpened: text = u"ファイルを開けません"; break;
    case kNtxgmlReadBroken: text = u"GMLの形式に誤りがあります。誤りの前までを読み込みました"; break;
    case kNtxgmlReadCancelled: text = u"中止しました"; break;
    case kNtxgmlReadNoShapefile: text = u"シェープファイルを読み込めません"; break;
    default: break;
  }
  if (refused_ > 0) {
    if (!text.empty()) text += u"\n";
    const std::string count = std::to_string(refused_);
    text += u"別の地物クラスの地物 " + std::u16string(count.begin(), count.end()) + u" 件は読み込みませんでした";
  }
  return text;
}
