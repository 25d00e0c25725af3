/*
 * Loads a GDAL shared library at run time and calls its C functions through a table of pointers,
 * so the program can start without one. The constructor finds the library, sets the environment
 * and fills the table; the conversions then turn EPSG codes, ESRI text or PROJ strings into WKT,
 * and MakeTransform builds a transform from two WKT texts. Each of these answers 0 when the
 * library or a function it needs is absent. Transforms belong to the loaded library and must be
 * destroyed before this object is.
 */
#include "raster/qy_gdal_lib.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/qy_folder_tree.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/qy_gdal.h"

namespace {

using VersionInfo = const char* (*)(const char*);
using NewSrs = void* (*)(const char*);
using DestroySrs = void (*)(void*);
using ImportEpsg = int (*)(void*, int);
using ImportEsri = int (*)(void*, char**);
using ImportProj = int (*)(void*, const char*);
using ExportWkt = int (*)(void*, char**);
using IsGeographic = int (*)(void*);
using NewTransform = void* (*)(void*, void*);
using DestroyTransformFn = void (*)(void*);
using Transform = int (*)(void*, int, double*, double*, double*);
using SetAxisStrategy = void (*)(void*, int);
using FreeText = void (*)(void*);

// From GDAL 3 on a system may put latitude first, as its authority defines it; this strategy keeps
// x as longitude or easting.
constexpr int kTraditionalGisOrder = 0;  // OAMS_TRADITIONAL_GIS_ORDER

// The library's version number ("VERSION_NUM"), 0 without one.
int VersionOf(void* module) {
  auto info = reinterpret_cast<VersionInfo>(dlsym(module, "GDALVersionInfo"));
  if (!info) return 0;
  const char* text = info("VERSION_NUM");
  // GDAL writes the number as major, minor and revision in pairs of digits: 3.6.2 gives 3060200.
  return text ? std::atoi(text) : 0;
}

// "libgdal*.so*" without a folder.
bool IsLibraryName(const std::string& name) {
  // "libgdal.so.32" passes. A name with a slash is refused, so dlopen looks it up in the loader's
  // own search path and not at a given place.
  return name.rfind("libgdal", 0) == 0 && name.find(".so") != std::string::npos && name.find('/') == std::string::npos;
}

}  // namespace

// A pointer stays null when the library lacks the function, so a method must test those it calls.
struct QyGDALLib::Entries {
  Transform transform = nullptr;
  IsGeographic isGeographic = nullptr;
  NewSrs newSrs = nullptr;
  DestroySrs destroySrs = nullptr;
  NewTransform newTransform = nullptr;
  DestroyTransformFn destroyTransform = nullptr;
  ImportEpsg importEpsg = nullptr;
  ImportEsri importEsri = nullptr;
  ImportProj importProj = nullptr;
  ExportWkt exportWkt = nullptr;
  SetAxisStrategy setAxisStrategy = nullptr;
  FreeText freeText = nullptr;
};

void* QyGDALLib::FindDll(const std::u16string& folder, std::vector<std::u16string>* tried) {
  std::vector<std::u16string> names;
  QyListFiles(folder + u"/libgdal*.so*", names, 0);
  // Sorted as text and walked from the end, so "libgdal.so.32" is tried before "libgdal.so.30".
  std::sort(names.begin(), names.end());
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    // A listed name may come with or without its folder; both end up as a path with one.
    const std::u16string path = it->find(u'/') == std::u16string::npos ? folder + u"/" + *it : *it;
    // Noted before loading, so the list also names the files that would not load.
    if (tried) tried->push_back(path);
    // RTLD_NOW resolves the library's functions at once, so one with unmet dependencies fails here
    // and the next is tried, not later in the middle of a call. RTLD_LOCAL keeps its symbols from
    // serving libraries loaded afterwards.
    void* module = dlopen(plat::ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) continue;
    // Version 2.0.0 is exactly 2000000 and is refused; 2.0.1, with 2000100, is the first to pass.
    if (VersionOf(module) > 2000000) return module;
    dlclose(module);
  }
  return nullptr;
}

QyGDALLib::QyGDALLib() : entry_(new Entries) {
  // The runner locates the installation and prepares its environment.
  runner_ = std::make_unique<QyGDAL>();
  const std::u16string root = QyGetProfileString(u"GDAL", u"Root", u"");
  const bool installation = !root.empty() && !plat::EqualIgnoreCase(root, u"Conda");
  const std::string name = plat::ToUtf8(QyGetProfileString(u"GDAL", u"DLL", u"libgdal.so.32"));
  // The search goes from the configured name to the program's folder and last to the
  // installation's root; the first library that loads ends it.
  if (IsLibraryName(name)) module_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    std::u16string program = plat::GetModuleFileName();
    const size_t slash = program.find_last_of(u'/');
    if (slash != std::u16string::npos) module_ = FindDll(program.substr(0, slash));
  }
  if (!module_ && installation) module_ = FindDll(root);
  if (module_) {
    // The installation's variables from the root as the settings give it;
    // without an installation folder the system's own data are left alone.
    if (installation) {
      std::string folder = plat::ToUtf8(root);
      if (folder.back() != '/') folder += '/';
      // PATH matters only for starting tools, which the runner has dealt with, so it is left alone
      // here. The data folders must be set before the conversions look up their files.
      QySetGdalEnvironment(folder, false);
    }
    version_ = VersionOf(module_);
    Bind();
  }
}

QyGDALLib::~QyGDALLib() {
  // The table's pointers lead into the library and may not be called after this.
  if (module_) dlclose(module_);
  delete entry_;
}

void QyGDALLib::Bind() {
  // dlsym gives null for an unknown symbol, which is stored as it is.
  auto get = [this](const char* symbol) { return dlsym(module_, symbol); };
  entry_->transform = reinterpret_cast<Transform>(get("OCTTransform"));
  entry_->isGeographic = reinterpret_cast<IsGeographic>(get("OSRIsGeographic"));
  entry_->newSrs = reinterpret_cast<NewSrs>(get("OSRNewSpatialReference"));
  entry_->destroySrs = reinterpret_cast<DestroySrs>(get("OSRDestroySpatialReference"));
  entry_->newTransform = reinterpret_cast<NewTransform>(get("OCTNewCoordinateTransformation"));
  entry_->destroyTransform = reinterpret_cast<DestroyTransformFn>(get("OCTDestroyCoordinateTransformation"));
  entry_->importEpsg = reinterpret_cast<ImportEpsg>(get("OSRImportFromEPSG"));
  entry_->importEsri = reinterpret_cast<ImportEsri>(get("OSRImportFromESRI"));
  entry_->importProj = reinterpret_cast<ImportProj>(get("OSRImportFromProj4"));
  entry_->exportWkt = reinterpret_cast<ExportWkt>(get("OSRExportToWkt"));
  entry_->setAxisStrategy = reinterpret_cast<SetAxisStrategy>(get("OSRSetAxisMappingStrategy"));
  entry_->freeText = reinterpret_cast<FreeText>(get("VSIFree"));
}

namespace {

// The reference's WKT, freed by the library's own allocator.
int ExportText(const QyGDALLib::Entries* e, void* srs, std::u16string* wkt) {
  char* text = nullptr;
  const int error = e->exportWkt(srs, &text);
  // The text is released whether or not the export succeeded, since the library may have allocated
  // it before an error. A null `wkt` turns the call into a mere check.
  if (text) {
    if (wkt) *wkt = plat::FromUtf8(text);
    if (e->freeText) e->freeText(text);
  }
  return error == 0 ? 1 : 0;
}

}  // namespace

int QyGDALLib::EpsgToWkt(int code, std::u16string* wkt) {
  const Entries* e = entry_;
  if (!module_ || !e->newSrs || !e->destroySrs || !e->importEpsg || !e->exportWkt) return 0;
  // Starts from an empty reference that the import fills; once made, it is destroyed on success
  // and failure alike.
  void* srs = e->newSrs(nullptr);
  if (!srs) return 0;
  int ok = 0;
  // GDAL's import functions answer 0 for success, the opposite of the methods here. When the
  // import fails, `wkt` is left untouched.
  if (e->importEpsg(srs, code) == 0) ok = ExportText(e, srs, wkt);
  e->destroySrs(srs);
  return ok;
}

int QyGDALLib::EsriToWkt(const std::u16string& prj, std::u16string* wkt) {
  const Entries* e = entry_;
  if (!module_ || !e->newSrs || !e->destroySrs || !e->importEsri || !e->exportWkt) return 0;
  void* srs = e->newSrs(nullptr);
  if (!srs) return 0;
  // The import takes writable char pointers, so it works on a local copy that lives until the call
  // is over.
  std::string text = plat::ToUtf8(prj);
  // The function expects a list of lines ended by a null pointer; the whole text goes in as a
  // single line.
  char* lines[2] = {text.data(), nullptr};
  int ok = 0;
  if (e->importEsri(srs, lines) == 0) ok = ExportText(e, srs, wkt);
  e->destroySrs(srs);
  return ok;
}

int QyGDALLib::ProjToWkt(const std::u16string& proj, std::u16string* wkt) {
  const Entries* e = entry_;
  if (!module_ || !e->newSrs || !e->destroySrs || !e->importProj || !e->exportWkt) return 0;
  void* srs = e->newSrs(nullptr);
  if (!srs) return 0;
  int ok = 0;
  if (e->importProj(srs, plat::ToUtf8(proj).c_str()) == 0) ok = ExportText(e, srs, wkt);
  e->destroySrs(srs);
  return ok;
}

int QyGDALLib::MakeTransform(const std::u16string& sourceWkt, const std::u16string& targetWkt, QyGdalTransform* out) {
  const Entries* e = entry_;
  if (!out || !module_ || !e->newSrs || !e->newTransform || !e->destroySrs) return 0;
  // Unlike in the conversions above, the WKT is handed over at creation, and a text the library
  // cannot read gives null.
  void* source = e->newSrs(plat::ToUtf8(sourceWkt).c_str());
  void* target = e->newSrs(plat::ToUtf8(targetWkt).c_str());
  void* transform = nullptr;
  if (source && target) {
    // Longitude or easting first in both systems, whatever their axes say.
    if (e->setAxisStrategy) {
      e->setAxisStrategy(source, kTraditionalGisOrder);
      e->setAxisStrategy(target, kTraditionalGisOrder);
    }
    transform = e->newTransform(source, target);
  }
  // Either reference may exist without the other, so each is released by itself; `out` is not
  // written.
  if (!transform) {
    if (source) e->destroySrs(source);
    if (target) e->destroySrs(target);
    return 0;
  }
  // From here the caller owns all three and gives them back through DestroyTransform.
  out->transform = transform;
  out->source = source;
  out->target = target;
  return 1;
}

void QyGDALLib::TransformPoints(const QyGdalTransform& t, double* points, int count) {
  const Entries* e = entry_;
  if (!t.transform || !e->transform || !points || count <= 0) return;
  // Ten points make ten calls on the interleaved array in place; eleven make one call, for which
  // the coordinates are split into three arrays, as the function wants them.
  if (count < 11) {
    for (int i = 0; i < count; ++i) {
      double* p = points + 3 * i;
      ++calls_;
      e->transform(t.transform, 1, &p[0], &p[1], &p[2]);
    }
    return;
  }
  std::vector<double> x(static_cast<size_t>(count)), y(x.size()), z(x.size());
  // Point i occupies places 3i to 3i + 2, so point 2 is read from 6, 7 and 8 and written back
  // there.
  for (int i = 0; i < count; ++i) x[i] = points[3 * i], y[i] = points[3 * i + 1], z[i] = points[3 * i + 2];
  ++calls_;
  e->transform(t.transform, count, x.data(), y.data(), z.data());
  for (int i = 0; i < count; ++i) points[3 * i] = x[i], points[3 * i + 1] = y[i], points[3 * i + 2] = z[i];
}

void QyGDALLib::DestroyTransform(QyGdalTransform* t) {
  const Entries* e = entry_;
  if (!t || !e->destroySrs || !e->destroyTransform) return;
  // Members that are null are skipped, and the struct is cleared afterwards, so destroying it a
  // second time does nothing.
  if (t->transform) e->destroyTransform(t->transform);
  if (t->source) e->destroySrs(t->source);
  if (t->target) e->destroySrs(t->target);
  *t = QyGdalTransform();
}
