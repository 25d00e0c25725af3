// OrvGsiMesh: the numerical elevation meshes published by the Geospatial
// Information Authority of Japan read into an elevation mesh. Each kind fixes
// its grid, cell size, height step, coordinate system and file form:
//   OrvGsiMesh5A    5 m laser mesh, a list of points in packed DDDMMSS.ss;
//   OrvGsiMesh5     5 m mesh, fixed-width text lines with a CSV header file;
//   OrvGsiMesh10    10 m mesh, the same in degrees with row flags;
//   OrvGsiMesh50, OrvGsiMesh250, OrvGsiMesh1000
//                   fixed-length records after a header record, over one
//                   standard grid square.
// Heights are whole numbers of HeightFactor metres; -9999 becomes the sea
// marker and cells without a value hold the no-data marker.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster/mesh/orv_hmesh.h"

class OrvGsiMesh : public OrvHMesh {
 public:
  OrvGsiMesh();

  // Opens the path, parses it and titles the mesh "%d %s" (MeshCode,
  // MeshName), even when the parse fails; 1 read, 0 not.
  int ImportFile(const std::u16string& path) override;
  // Parses one file of the kind from its start; 1 read, 0 not.
  virtual int ParseFile(CFile* file);
  // The values of a CSV header file: the second field of every line when
  // more than 19 lines give one (answers 1), else every field of the first
  // line (answers 2); 0 when the file cannot be read.
  static int ReadHeaderList(const std::u16string& path, std::vector<std::u16string>* values);

  std::u16string MeshName;
  int32_t MeshCode = 0;

 protected:
  // The path being imported (the text kinds find their header beside it).
  std::u16string sourcePath_;
  // The first header of the candidates (folder relative to the data file's
  // folder, "" for the same one) that exists, named like the data file.
  std::u16string FindHeader(const std::vector<std::u16string>& folders) const;
  // Cells of width x height, all no data; 0 for a grid beyond kMaxCells
  // (about five times a published 5 m tile of 2,250 x 1,500 cells), which a
  // damaged header or point list must not make.
  int AllocateGrid(int64_t width, int64_t height);
  static constexpr int64_t kMaxCells = int64_t{1} << 24;
  // Stores a height read from a file: -9999 the sea marker, else the value.
  void StoreHeight(size_t index, int32_t value, bool* first);
};

class OrvGsiMesh5A : public OrvGsiMesh {
 public:
  static const OrvHMeshClass kRuntimeClass;
  const OrvHMeshClass* GetRuntimeClass() const override { return &kRuntimeClass; }
  OrvGsiMesh5A();
  int ImportFile(const std::u16string& path) override;
  int ParseFile(CFile* file) override;
  double CellSeconds = 0.2;
};

class OrvGsiMesh5 : public OrvGsiMesh {
 public:
  static const OrvHMeshClass kRuntimeClass;
  const OrvHMeshClass* GetRuntimeClass() const override { return &kRuntimeClass; }
  OrvGsiMesh5();
  int ImportFile(const std::u16string& path) override;
  int ParseFile(CFile* file) override;
};

class OrvGsiMesh10 : public OrvGsiMesh {
 public:
  static const OrvHMeshClass kRuntimeClass;
  const OrvHMeshClass* GetRuntimeClass() const override { return &kRuntimeClass; }
  OrvGsiMesh10();
  int ImportFile(const std::u16string& path) override;
  int ParseFile(CFile* file) override;
};

// The fixed-record kinds: a header record of 1,011 bytes (or 1,010 ending in
// LF alone), then one record of 9 + 5 x Width + 2 bytes per flagged row.
class OrvGsiMeshRecords : public OrvGsiMesh {
 public:
  int ParseFile(CFile* file) override;

 protected:
  OrvGsiMeshRecords(int columns, double upp, int codeDigits);
  int codeDigits_;
};

class OrvGsiMesh50 : public OrvGsiMeshRecords {
 public:
  static const OrvHMeshClass kRuntimeClass;
  const OrvHMeshClass* GetRuntimeClass() const override { return &kRuntimeClass; }
  OrvGsiMesh50();
};

class OrvGsiMesh250 : public OrvGsiMeshRecords {
 public:
  static const OrvHMeshClass kRuntimeClass;
  const OrvHMeshClass* GetRuntimeClass() const override { return &kRuntimeClass; }
  OrvGsiMesh250();
};

class OrvGsiMesh1000 : public OrvGsiMeshRecords {
 public:
  static const OrvHMeshClass kRuntimeClass;
  const OrvHMeshClass* GetRuntimeClass() const override { return &kRuntimeClass; }
  OrvGsiMesh1000();
};

namespace gsi_mesh {

// The integer of a fixed-width field of the line (leading blanks skipped);
// false when the field starts beyond the line or holds no digits.
bool FieldValue(std::string_view line, size_t start, size_t width, int32_t* out);

}  // namespace gsi_mesh
