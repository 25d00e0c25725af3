// Writing an SXF drawing: the table records, assembly headers and features
// a caller hands over (in the library structures of sxf_layouts.h, the same
// table the reader fills) are kept until the file is written. The feature
// comments (level 1, ".sfc") are written bottom up as the reader reads
// them: the tables, each composite curve's features before its record, each
// composite figure's before its record, the sheet's before the sheet
// record, the layers last. The AP202 entities (level 2, ".p21",
// sxf_p21_write.cpp) are those the AP202 reader maps; a clothoid, which
// has none, goes as the polyline of its points and is listed, and what
// cannot be written is left out and listed. Table records get their codes
// as the reader gives them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/cad/sxflib/sxf_drawing.h"
#include "exchange/cad/sxflib/sxf_layouts.h"

namespace sxflib {

class DrawingWriter {
 public:
  // The record's code, or -1 when it cannot be one (an unknown predefined
  // name, an unknown table).
  int Table(int code, const void* record);
  // The assembly's instance number (which a composite curve's areas name);
  // -1 for an unknown type or no header.
  int Assembly(int type, const void* header);
  // 0, or -1 for an unknown type name, no structure or no assembly.
  int Feature(const char* typeName, const void* structure);
  // Writes the file (a new file; a link in its place is not followed) at
  // level 1 (feature comments) or 2 (AP202 entities): 0, or -1 when it
  // cannot be written. What the level cannot hold goes to errors.
  int Write(const std::string& path, const std::string& fileName, int level = 1);
  std::vector<std::u16string> errors;

  // The argument list of one structure, "(...)" without the keyword.
  static std::string Arguments(const FeatureLayout& layout, const uint8_t* bytes);

 private:
  struct Written {
    int32_t id = 0;
    const FeatureLayout* layout = nullptr;
    std::string arguments;
    StoredFeature data;  // the structure with its arrays
    int32_t code = 0;    // a table record's code
  };
  struct Assembled {
    Written head;
    std::vector<Written> members;
  };
  int32_t NextId() { return nextId_ += 10; }
  static StoredFeature Capture(const FeatureLayout& layout, const uint8_t* bytes);
  std::string Part21Header(const std::string& fileName, const char* mode) const;
  std::string Ap202(const std::string& fileName);
  std::vector<Written> tables_;
  std::vector<Assembled> assemblies_[4];
  Assembled* current_ = nullptr;
  int32_t nextId_ = 0;
  int32_t layers_ = 0, fonts_ = 0, userColours_ = 0, userLineTypes_ = 0, userWidths_ = 0;
  std::vector<double> widths_;
  std::vector<int32_t> widthCodes_;
};

}  // namespace sxflib
