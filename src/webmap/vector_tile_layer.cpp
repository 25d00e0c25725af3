// The completion step of vector-tile downloads and the ".pbf" conversion.
#include "webmap/vector_tile_layer.h"

#include <memory>

#include "exchange/geojson_import.h"
#include "exchange/io_schema.h"
#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "render/backdraw/tile_support.h"
#include "raster/qy_gdal.h"
#include "render/symbology/render_params.h"
#include "webmap/tile_download.h"

// Turns a finished tile file into a layer, converting ".pbf" to GeoJSON first. The loader sets
// this flag before requesting tiles and clears it after collecting them; the completion step reads
// it on entry. That step runs on download threads, or directly in the loader for local files, and
// passes the layer back through the job.
std::atomic<int> g_vectorTileFetchRunning{0};

namespace {

// From Web Mercator into JGD2011 degrees (ConvertToGeoJson's flags without
// a source code or 0x10/0x20), the tool waited for at high priority.
constexpr int kPbfReprojected = QyGDAL::kHighPriority;

// Atomic because the paint installs the runner while download threads may be loading it; the
// pointer is borrowed, never deleted here.
std::atomic<QyGDAL*> g_gdal{nullptr};

}  // namespace

bool TileFileHasExtension(const std::u16string& path, std::u16string_view lowerExtension) {
  std::u16string extension;
  QySplitPathParts(path, nullptr, nullptr, nullptr, &extension);
  // Folds ASCII letters only, which is enough for ".PBF" to match ".pbf"; the extension is
  // compared with its dot.
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return extension == lowerExtension;
}

std::u16string TileFileStem(const std::u16string& path) {
  std::u16string name;
  QySplitPathParts(path, nullptr, nullptr, &name, nullptr);
  return name;
}

QyGDAL* SetVectorTileGdal(QyGDAL* gdal) { return g_gdal.exchange(gdal); }

OrvLayer* PbfTileToGeoJson(const std::u16string& path, int flags) {
  const bool local = (flags & kVectorTileLocalSource) != 0;
  std::u16string source = path;
  if (TileFileHasExtension(path, u".pbf")) {
    QyGDAL* gdal = g_gdal.load();
    if (gdal == nullptr || !gdal->IsReady()) return nullptr;
    std::u16string drive, folder, name;
    QySplitPathParts(path, &drive, &folder, &name, nullptr);
    source = drive + folder + name + u".geojson";
    // The download threads convert at once: each run goes on a runner of
    // its own with the shared one's settings, which keeps its command,
    // output and exit code.
    QyGDAL runner = *gdal;
    const int started = runner.ConvertToGeoJson(path, source, kPbfReprojected);
    // A started run is not enough: the tool must also exit with 0 and have left its output file.
    const bool converted = started > 0 && runner.GetExitCode() == 0 && QyFileExists(source);
    // The downloaded tile goes whether or not the conversion worked; a failed run also removes any
    // partial GeoJSON.
    if (!local) QyDeleteFile(path, 0);
    if (!converted) {
      if (!local) QyDeleteFile(source, 0);
      return nullptr;
    }
  }
  GeoJsonImport reader;
  reader.SetBackgroundReading(true);
  reader.ImportFile(source, nullptr);
  OrvLayer* layer = reader.DetachLayer();
  // The layer is kept; what gets deleted is the separate object ApplyStyles returns, and deleting
  // null is harmless.
  if (layer != nullptr) delete reader.ApplyStyles(layer, nullptr, 1);
  if (!local) QyDeleteFile(source, 0);
  return layer;
}

int VectorTileToLayer(TileDownload& job) {
  // Tested before any file is touched, so a late job leaves its download in place.
  if (g_vectorTileFetchRunning.load() == 0) return kVectorTileNoFetch;
  if (job.targetPath.empty()) return kVectorTileNoData;
  std::unique_ptr<OrvLayer> layer(PbfTileToGeoJson(job.targetPath, job.options));
  if (layer == nullptr) return kVectorTileUnreadable;
  layer->SetScaleDenominator(ScaleDenominatorForZoom(job.zoom));
  if (!job.renderName.empty()) layer->SetKindTitle(0, job.renderName.c_str());
  if (!job.schemaPath.empty()) {
    ImportSchema schema;
    schema.LoadForLayer(job.schemaPath, layer.get());
  }
  // Scale, kind title and schema come before the save because a later paint that opens the ".nav"
  // file sets only its title again.
  if (!job.savePath.empty()) {
    // "16-58210-25803.nav" gives the title "16-58210-25803", the key by which the loader looks for
    // a known tile.
    layer->SetTitle(TileFileStem(job.savePath).c_str());
    if (job.options & kVectorTileNoSaveNav) {
      // No file is written, yet the path is still set, as the loader looks up cached layers by it.
      layer->SetPathName(job.savePath.c_str());
    } else {
      int code = 0;
      layer->SaveFile(job.savePath, &code, nullptr);
    }
  }
  // Ownership passes to the job; whoever collects it must add the layer to a slot or delete it.
  job.result = layer.release();
  return kVectorTileBuilt;
}
