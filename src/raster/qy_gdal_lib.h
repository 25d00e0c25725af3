// QyGDALLib: the installed GDAL library (Debian's libgdal), loaded at run
// time, for its coordinate-system services: a WKT text for an EPSG code or
// an ESRI ".prj" text, and transformations of point arrays between two
// systems. Both systems of a transformation read and write points in the
// traditional GIS order (longitude or easting first), so points go in and
// come out that way and nothing is swapped.
//
// The library is loaded by its file name, through the system's library
// search: the setting "GDAL"/"DLL" (default "libgdal.so.32") when it is a
// plain "libgdal*.so*" name, else the newest "libgdal*.so*" beside the
// program, else the newest in the installation folder "GDAL"/"Root", whose
// variables (GDAL_DATA, PROJ_LIB, ...) are then set. A runner of the tools
// (QyGDAL) lives with the object.
#pragma once
#include <memory>
#include <string>
#include <vector>

class QyGDAL;

struct QyGdalTransform {
  void* transform = nullptr;
  void* source = nullptr;
  void* target = nullptr;
};

class QyGDALLib {
 public:
  QyGDALLib();
  virtual ~QyGDALLib();
  QyGDALLib(const QyGDALLib&) = delete;
  QyGDALLib& operator=(const QyGDALLib&) = delete;

  // 1 for GDAL 2.0 or later.
  int IsAvailable() const { return version_ > 2000000 ? 1 : 0; }
  int Version() const { return version_; }

  int EpsgToWkt(int code, std::u16string* wkt);
  int EsriToWkt(const std::u16string& prj, std::u16string* wkt);
  // The same for a PROJ string ("+proj=...").
  int ProjToWkt(const std::u16string& proj, std::u16string* wkt);
  int MakeTransform(const std::u16string& sourceWkt, const std::u16string& targetWkt, QyGdalTransform* out);
  // Transforms count points of three doubles (x, y, z) in place: one call
  // of the library per point below 11 points, one call for all from 11.
  void TransformPoints(const QyGdalTransform& transform, double* points, int count);
  void DestroyTransform(QyGdalTransform* transform);
  // The library calls TransformPoints made so far.
  int TransformCalls() const { return calls_; }

  // The newest GDAL library of 2.0 or later among the "libgdal*.so*" files
  // of a folder, trying the names from the last in name order to the first;
  // null when none qualifies. The names tried are added to `tried`.
  static void* FindDll(const std::u16string& folder, std::vector<std::u16string>* tried = nullptr);

  struct Entries;  // the library's entry points

 private:
  void Bind();

  std::unique_ptr<QyGDAL> runner_;
  void* module_ = nullptr;
  int version_ = 0;
  int calls_ = 0;
  Entries* entry_;
};
