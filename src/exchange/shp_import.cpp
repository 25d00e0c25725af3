// Shapefile reader: the main file's header and records, through the index
// when there is one, into point, line and ring lists.
#include "exchange/shp_import.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <span>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_system_info.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_utf8.h"
#include "net/qy_xml_object.h"
#include "raster/qy_gdal.h"

namespace {

constexpr int32_t kMaxCount = 10000000;
// A larger main file is read a window at a time, so that its bytes are not
// held beside the shapes parsed from them.
constexpr size_t kMainWindow = size_t(1) << 20;

int32_t BigEndian(const unsigned char* b) {
  return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
}

}  // namespace

bool ShpLoadFile(const std::u16string& path, std::string& bytes) {
  const std::filesystem::path file(plat::ToUtf8(path));
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::error_code error;
  const uintmax_t size = std::filesystem::is_regular_file(file, error) ? std::filesystem::file_size(file, error) : 0;
  // A read the system refuses (a folder opens but cannot be read) is a file
  // that cannot be read.
  try {
    bytes.clear();
    // A plain file is read in one piece of its size, then to its end should
    // it have grown; anything else (a pipe) is read to its end.
    if (!error && size > 0 && size < static_cast<uintmax_t>(std::numeric_limits<std::streamsize>::max())) {
      bytes.resize(static_cast<size_t>(size));
      in.read(bytes.data(), static_cast<std::streamsize>(size));
      bytes.resize(static_cast<size_t>(in.gcount()));
      if (bytes.size() < size) return true;
    }
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    bytes.clear();
    return false;
  }
  return true;
}

const char16_t* ShpTypeName(int type) {
  switch (type) {
    case 1: return u"Point";
    case 3: return u"PolyLine";
    case 5: return u"Polygon";
    case 8: return u"MPoint";
    case 11: return u"PointZ";
    case 13: return u"PolyLineZ";
    case 15: return u"PolygonZ";
    case 18: return u"MPointZ";
    case 21: return u"PointM";
    case 23: return u"PolyLineM";
    case 25: return u"PolygonM";
    case 28: return u"MPointM";
    case 31: return u"MPatch";
    default: return u"Unknown";
  }
}

ShpImport2::ShpImport2() {
  useShx_ = QyGetProfileInt(u"ShpImport2", u"UseShx", 1);
  jnode_ = QyGetProfileInt(u"ShpImport2", u"JNode", 0);
  fixPol_ = QyGetProfileInt(u"ShpImport2", u"FixPol", 3);
  utf8Auto_ = QyGetProfileInt(u"ShpImport2", u"UTF8Auto", 1);
  c254_ = QyGetProfileInt(u"ShpImport2", u"C254", 0);
}

ShpImport2::~ShpImport2() {
  delete template_;
  if (!gdalCopy_.empty()) {
    const QySplitPath copy(gdalCopy_);
    for (const char16_t* ext : {u".shp", u".shx", u".dbf", u".prj", u".cpg"}) QyDeleteFile(copy.WithExt(ext), 0);
  }
}

void ShpImport2::SetTarget(uint8_t kind, uint8_t datum, int zone, double scale) {
  CoordBlock& block = coord_.Block();
  block.Type = kind;
  block.JGD = datum;
  unitScale_ = scale;
  if (kind == 4) {
    block.UtmZone = zone;
    block.RectKei = 0;
    block.Type = 1;
  } else {
    block.RectKei = zone;
    block.UtmZone = 0;
  }
}

int ShpImport2::HasZ() const {
  return shapeType_ == 11 || shapeType_ == 13 || shapeType_ == 15 || shapeType_ == 18 || shapeType_ == 31;
}

long long ShpReadInto(std::istream& in, uint64_t offset, void* out, size_t count) {
  try {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return -1;
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<long long>(in.gcount());
  } catch (const std::ios_base::failure&) {
    return -1;
  }
}

bool ShpReadAt(std::istream& in, uint64_t offset, size_t count, std::string& bytes) {
  bytes.resize(count);
  const long long got = ShpReadInto(in, offset, bytes.data(), count);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return got >= 0;
}

bool ShpImport2::OpenMain(const std::u16string& path) {
  main_.clear();
  mainBase_ = mainLength_ = mainRead_ = 0;
  mainIn_.reset();
  const std::filesystem::path file(plat::ToUtf8(path));
  std::error_code failed;
  const uint64_t length =
      std::filesystem::is_regular_file(file, failed) ? std::filesystem::file_size(file, failed) : 0;
  if (!failed && length > kMainWindow) {
    auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (*in) {
      mainIn_ = std::move(in);
      mainLength_ = length;
      return true;
    }
  }
  if (!ShpLoadFile(path, main_)) return false;
  mainLength_ = main_.size();
  return true;
}

bool ShpImport2::WindowMain(size_t bytes, void* out, bool* direct) {
  *direct = false;
  if (pos_ >= mainBase_ && pos_ - mainBase_ <= main_.size() && main_.size() - (pos_ - mainBase_) >= bytes)
    return true;
  if (!mainIn_) return false;
  if (bytes > kMainWindow / 2) {
    // A large array goes straight to its place.
    *direct = true;
    return ShpReadInto(*mainIn_, pos_, out, bytes) == static_cast<long long>(bytes);
  }
  if (mainRead_ >= mainLength_) {
    // Windows enough to have read the file once: the rest from all of it.
    std::string whole;
    if (!ShpReadAt(*mainIn_, 0, static_cast<size_t>(mainLength_), whole)) return false;
    main_.swap(whole);
    mainBase_ = 0;
    mainIn_.reset();
  } else {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kMainWindow, mainLength_ - pos_));
    // Only bytes the last window did not hold count towards a whole read:
    // a plain front-to-back read re-reads each window's unused tail.
    const uint64_t oldEnd = static_cast<uint64_t>(mainBase_) + main_.size();
    const uint64_t overlap = pos_ >= mainBase_ && pos_ < oldEnd ? oldEnd - pos_ : 0;
    if (!ShpReadAt(*mainIn_, pos_, count, main_)) return false;
    mainBase_ = pos_;
    mainRead_ += count > overlap ? count - overlap : 0;
  }
  return pos_ >= mainBase_ && pos_ - mainBase_ <= main_.size() && main_.size() - (pos_ - mainBase_) >= bytes;
}

bool ShpImport2::Read(void* out, size_t bytes) {
  bool direct = false;
  if (Left() < bytes || !WindowMain(bytes, out, &direct)) {
    pos_ = mainLength_;
    return false;
  }
  if (!direct) std::memcpy(out, main_.data() + (pos_ - mainBase_), bytes);
  pos_ += bytes;
  return true;
}

bool ShpImport2::Skip(size_t bytes) {
  if (Left() < bytes) {
    pos_ = mainLength_;
    return false;
  }
  pos_ += bytes;
  return true;
}

int ShpImport2::Open(const std::u16string& input, uint32_t flags, QyProgress* progress) {
  path_ = input;
  std::u16string path = input;
  if (flags & kReprojectByGdalFirst) {
    QyGDAL gdal;
    const QySplitPath split(input);
    const std::u16string copy = gdal.Locate() ? QyMakeUniquePath(split.Name(), split.Ext()) : std::u16string();
    if (!copy.empty() && gdal.Reproject(input, copy, QyGDAL::kCapture) == 1 && gdal.GetExitCode() == 0 &&
        QyFileExists(copy)) {
      gdalCopy_ = copy;
      path = copy;
    }
  }
  errno = 0;
  if (!OpenMain(path)) {
    // The system's own words for why, when it gives any.
    std::u16string cause = errno != 0 ? QyGetSystemErrorText(errno) : std::u16string();
    errorText_ = path + u"\t\n" + (cause.empty() ? std::u16string(u"ファイルを開けません") : cause);
    return 0;
  }
  // The main file is closed whether or not its records could be read, so
  // that a refused set holds no handle on it.
  const bool parsed = ReadMain(path, progress);
  CloseMain();
  if (!parsed) return 0;
  // The metadata beside the set given (a reprojected copy has none).
  shpXml_ = std::make_unique<QyXmlObject>(u"SHP");
  if (!shpXml_->LoadXmlFile(QySplitPath(input).WithExt(u".shp.xml"))) shpXml_.reset();
  if (mercator_) ConvertMercator();
  else if (polar_) ConvertPolarStereographic();
  else if (proj_.primeLon != 0) ShiftToGreenwich();
  if (points_.empty() && lines_.empty() && rings_.empty()) return 0;
  SetExtent();
  ReadDbf(QySplitPath(path).WithExt(u".dbf"), nullptr);
  return 1;
}

void ShpImport2::CloseMain() {
  std::string().swap(main_);
  mainIn_.reset();
  mainBase_ = mainLength_ = mainRead_ = 0;
  pos_ = recordEnd_ = 0;
  for (auto* scratch : {&xyScratch_, &zScratch_, &mScratch_}) std::vector<double>().swap(*scratch);
  std::vector<int32_t>().swap(startsScratch_);
}

bool ShpImport2::ReadMain(const std::u16string& path, QyProgress* progress) {
  prjRecognised_ = ReadPrj(path);
  if (!prjRefusal_.empty()) {
    // A system whose coordinates cannot be placed: no layer rather than one
    // whose metres pass for degrees.
    errorText_ = path + u"\t\n" + prjRefusal_;
    return false;
  }
  unsigned named = 0;
  std::string cpgName;
  if (const int cpg = ReadCpg(path, &named, &cpgName)) {
    if (cpg == kCpgUnknown) {
      // Texts of a code page nothing here reads would come back garbled.
      errorText_ = path + u"\t\n" + u"コードページ " + plat::FromUtf8(cpgName.substr(0, 100)) +
                   u" の文字を読めません (.cpg)";
      return false;
    }
    codePage_ = cpg;
    cpgCodePage_ = named;
  }

  unsigned char header[100];
  pos_ = 0;
  if (!Read(header, sizeof header)) return false;
  if (BigEndian(header) != 9994) return false;
  std::memcpy(&shapeType_, header + 32, 4);
  std::memcpy(box_, header + 36, sizeof box_);
  double mMin, mMax;
  std::memcpy(&mMin, header + 84, 8);
  std::memcpy(&mMax, header + 92, 8);
  measures_ = mMin > -1e38 && mMax > -1e38;

  std::string index;
  bool useIndex = useShx_ && ShpLoadFile(QySplitPath(path).WithExt(u".shx"), index) && index.size() >= 100;
  size_t indexPos = 100;
  // The lists are sized from the index: one entry a record (a part or point
  // a record in the common case), no more than the main file could hold.
  if (useIndex) {
    const bool pointType = shapeType_ == 1 || shapeType_ == 11 || shapeType_ == 21;
    const bool lineType = shapeType_ == 3 || shapeType_ == 13 || shapeType_ == 23;
    const bool ringType = shapeType_ == 5 || shapeType_ == 15 || shapeType_ == 25;
    // The smallest record of the type: its header, the point, or the box,
    // counts, one part start and one vertex.
    const uint64_t smallest = pointType ? 8 + 20 : 8 + 4 + 32 + 8 + 4 + 16;
    const size_t records = static_cast<size_t>(std::min<uint64_t>((index.size() - 100) / 8, mainLength_ / smallest));
    if (pointType) points_.reserve(records);
    else if (lineType) lines_.reserve(records);
    else if (ringType) rings_.reserve(records);
  }

  int32_t ordinal = 0;
  for (;;) {
    if (useIndex) {
      if (index.size() - indexPos < 8) break;
      const int64_t offset = int64_t(BigEndian(reinterpret_cast<const unsigned char*>(index.data() + indexPos))) * 2;
      indexPos += 8;
      if (offset < 0 || static_cast<uint64_t>(offset) > mainLength_) break;
      pos_ = static_cast<size_t>(offset);
    }
    const size_t start = pos_;
    unsigned char head[12];
    if (!Read(head, sizeof head)) break;
    const int64_t contentLength = int64_t(BigEndian(head + 4)) * 2;
    int32_t type;
    std::memcpy(&type, head + 8, 4);
    ++ordinal;
    recordEnd_ = static_cast<size_t>(std::min<uint64_t>(mainLength_, start + 8 + static_cast<uint64_t>(std::max<int64_t>(contentLength, 0))));
    if (progress && (ordinal & 4095) == 1 && progress->SetProgress(static_cast<int64_t>(start), static_cast<int64_t>(mainLength_)))
      break;
    int parsed = 1;
    switch (type) {
      case 0: break;
      case 1: hasPoints_ = 1; parsed = ParsePoint(ordinal, 0, 0); break;
      case 11: hasPoints_ = 1; parsed = ParsePoint(ordinal, 1, 1); break;
      case 21: hasPoints_ = 1; parsed = ParsePoint(ordinal, 0, 1); break;
      case 8: hasPoints_ = 1; parsed = ParseMultiPoint(ordinal, 0, 0); break;
      case 18: hasPoints_ = 1; parsed = ParseMultiPoint(ordinal, 1, 1); break;
      case 28: hasPoints_ = 1; parsed = ParseMultiPoint(ordinal, 0, 1); break;
      case 3: hasLines_ = 1; parsed = ParsePolyline(ordinal, 0, 0, 0); break;
      case 13: hasLines_ = 1; parsed = ParsePolyline(ordinal, 0, 1, 1); break;
      case 23: hasLines_ = 1; parsed = ParsePolyline(ordinal, 0, 0, 1); break;
      case 5: hasPolygons_ = 1; parsed = ParsePolyline(ordinal, 1, 0, 0); break;
      case 15: hasPolygons_ = 1; parsed = ParsePolyline(ordinal, 1, 1, 1); break;
      case 25: hasPolygons_ = 1; parsed = ParsePolyline(ordinal, 1, 0, 1); break;
      case 31: hasPolygons_ = 1; parsed = ParseMultiPatch(ordinal); break;
      default: parsed = 0; break;
    }
    // Reading resumes at the record's declared end, so that content a parser
    // left unread (an optional M block) or could not parse shifts nothing.
    (void)parsed;
    const uint64_t end = start + 8 + static_cast<uint64_t>(contentLength < 4 ? 4 : contentLength);
    if (!useIndex) {
      if (end > mainLength_) break;
      pos_ = static_cast<size_t>(end);
    }
  }
  return true;
}

int ShpImport2::ParsePoint(int32_t ordinal, int z, int m) {
  double xy[2];
  if (!Read(xy, sizeof xy)) return 0;
  PointRec rec{ordinal, {xy[0], xy[1], 0.0}};
  if (z) {
    // A PointZ whose Z is cut short fails; its M is optional.
    double zv, mv = 0;
    if (!Room(8) || !Read(&zv, 8)) return 0;
    const bool hasM = measures_ && Room(8) && Read(&mv, 8);
    rec.p.z = Value(measureAsZ_ && hasM ? mv : zv);
  } else if (m && measures_) {
    // Without measures in the header a PointM is a plain point, whether or
    // not its record holds an M.
    double mv = 0;
    if (!Room(8) || !Read(&mv, 8)) return 0;
    rec.p.z = Value(mv);
  }
  points_.push_back(rec);
  return 1;
}

int ShpImport2::ParseMultiPoint(int32_t ordinal, int z, int m) {
  int32_t count;
  if (!Skip(32) || !Read(&count, 4) || count < 1 || count > kMaxCount) return 0;
  if (Left() / 16 < static_cast<size_t>(count)) return 0;
  std::vector<_FPOINT> points(count);
  for (_FPOINT& p : points) {
    double xy[2];
    if (!Read(xy, sizeof xy)) return 0;
    p = {xy[0], xy[1], 0.0};
  }
  if (z) {
    if (!Skip(16)) return 0;
    for (_FPOINT& p : points) {
      double v;
      if (!Read(&v, 8)) return 0;
      p.z = Value(v);
    }
  }
  if (m && measures_ && (!z || measureAsZ_) && Room(16 + 8 * size_t(count))) {
    if (Skip(16))
      for (_FPOINT& p : points) {
        double v;
        if (!Read(&v, 8)) break;
        p.z = Value(v);
      }
  }
  for (const _FPOINT& p : points) points_.push_back({ordinal, p});
  return 1;
}

int ShpImport2::ParsePolyline(int32_t ordinal, int polygon, int z, int m) {
  int32_t parts, count;
  if (!Skip(32) || !Read(&parts, 4) || !Read(&count, 4)) return 0;
  if (parts < 1 || parts > kMaxCount || count < 1 || count > kMaxCount) return 0;
  // Counts are checked against what is left before anything is allocated.
  const size_t left = Left();
  if (left < size_t(parts) * 4 + size_t(count) * 16) return 0;
  // The record's arrays go to buffers kept from record to record.
  std::vector<int32_t>& starts = startsScratch_;
  starts.resize(size_t(parts));
  if (!Read(starts.data(), 4 * starts.size())) return 0;
  for (int i = 0; i < parts; ++i)
    if (starts[i] < 0 || starts[i] >= count || (i > 0 && starts[i] < starts[i - 1])) return 0;
  std::vector<double>& xy = xyScratch_;
  xy.resize(2 * size_t(count));
  if (!Read(xy.data(), 8 * xy.size())) return 0;
  std::vector<double>& zs = zScratch_;
  std::vector<double>& ms = mScratch_;
  zs.clear();
  ms.clear();
  if (z) {
    zs.resize(count);
    if (!Skip(16) || !Read(zs.data(), 8 * zs.size())) return 0;
  }
  // The M block is optional: read when the header gives measures and the
  // record's content holds it.
  if ((z || m) && measures_ && Room(16 + 8 * size_t(count))) {
    ms.resize(count);
    Skip(16);
    Read(ms.data(), 8 * ms.size());
  }
  if (parts > 1) multiPart_ = 1;
  ShpVertexBlocks& blocks = polygon ? ringVertices_ : lineVertices_;
  std::vector<PartRec>& list = polygon ? rings_ : lines_;
  for (int i = 0; i < parts; ++i) {
    const int32_t from = starts[i], to = i + 1 < parts ? starts[i + 1] : count;
    if (to <= from) continue;
    // A ring that does not end where it starts is closed with its first
    // vertex.
    const bool close = polygon && (std::abs(xy[2 * from] - xy[2 * (to - 1)]) > 1e-12 ||
                                   std::abs(xy[2 * from + 1] - xy[2 * (to - 1) + 1]) > 1e-12);
    const std::span<_FPOINT> run = blocks.Append(size_t(to - from) + (close ? 1 : 0));
    if (run.empty()) return 0;
    const double* third = z && !ms.empty() && measureAsZ_ ? ms.data() : z ? zs.data() : !ms.empty() ? ms.data() : nullptr;
    _FPOINT* out = run.data();
    if (third)
      for (int32_t k = from; k < to; ++k) *out++ = {xy[2 * k], xy[2 * k + 1], Value(third[k])};
    else
      for (int32_t k = from; k < to; ++k) *out++ = {xy[2 * k], xy[2 * k + 1], 0.0};
    if (close) *out = run.front();
    list.push_back({ordinal, polygon ? (i == 0 ? 1 : 2) : 0, run});
  }
  return 1;
}

int ShpImport2::ParseMultiPatch(int32_t ordinal) {
  int32_t parts, count;
  if (!Skip(32) || !Read(&parts, 4) || !Read(&count, 4)) return 0;
  if (parts < 1 || parts > kMaxCount || count < 1 || count > kMaxCount) return 0;
  if (Left() < size_t(parts) * 8 + size_t(count) * 24 + 16) return 0;
  std::vector<int32_t> starts(parts), types(parts);
  if (!Read(starts.data(), 4 * starts.size()) || !Read(types.data(), 4 * types.size())) return 0;
  for (int i = 0; i < parts; ++i)
    if (starts[i] < 0 || starts[i] >= count || (i > 0 && starts[i] < starts[i - 1])) return 0;
  std::vector<double> xy(2 * size_t(count)), zs(count);
  if (!Read(xy.data(), 8 * xy.size()) || !Skip(16) || !Read(zs.data(), 8 * zs.size())) return 0;
  for (int i = 0; i < parts; ++i) {
    const int32_t from = starts[i], to = i + 1 < parts ? starts[i + 1] : count;
    if (to <= from) continue;
    const std::span<_FPOINT> run = ringVertices_.Append(size_t(to - from));
    if (run.empty()) return 0;
    for (int32_t k = from; k < to; ++k) run[k - from] = {xy[2 * k], xy[2 * k + 1], Value(zs[k])};
    rings_.push_back({ordinal, 10 + types[i], run});
  }
  if (parts > 1) multiPart_ = 1;
  return 1;
}
