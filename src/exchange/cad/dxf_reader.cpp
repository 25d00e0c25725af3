// The reader frame: options and settings, the file-level group reading, the
// HEADER section, unit conversion and the finishing of the project.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <iterator>
#include <memory>

#include "attrdb/orv_db.h"
#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_line_reader.h"
#include "exchange/cad/dxf_text.h"
#include "exchange/cad/dxf_thin_batch.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"
#include "render/symbology/symbol_records.h"

namespace {

// Each minimum has an even number and its maximum the next one. ReadHeader relies on this: the
// numbers index headerRanges, and 3 shifted left by the minimum masks both bits of a pair. For
// kHeaderLimMin (2) the mask is 12, the bits of 2 and 3.
constexpr int kHeaderExtMin = 0, kHeaderExtMax = 1, kHeaderLimMin = 2, kHeaderLimMax = 3, kHeaderPLimMin = 4,
              kHeaderPLimMax = 5;
// Counted in groups read from the file; groups played back from a block do not count.
constexpr int kProgressEvery = 4096;
// Column of the entity handle in the arc, point and polygon tables; the column after it holds the
// group names. ApplyGroupName in dxf_tables.cpp fills that column using the same numbers, so both
// places must agree.
constexpr int kArcHandleField = 3, kPointHandleField = 6, kPolygonHandleField = 2;

// The file name without folder and extension.
std::u16string FileTitle(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  // Only the last extension goes, and a leading dot is kept: "site.v2.dxf" gives "site.v2", while
  // ".dxf" stays ".dxf".
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name;
}

// Reads the group code straight from the raw line: blanks and control characters in front are
// passed over, then an optional sign, then digits up to the first other printable character. " 10"
// gives 10 and "-5" gives -5. A line without digits gives 0, which the section readers take like
// any other 0 group.
long ParseCode(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || static_cast<unsigned char>(line[i]) < 32)) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  long value = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (static_cast<unsigned char>(c) < 32) continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // The value was at most 100000000 before this digit, so it can reach 1000000009 at most, which
    // still fits a 32-bit long.
    if (value > 100000000) break;
  }
  return negative ? -value : value;
}

// Widens a value line of plain ASCII (no control character, no backslash:
// nearly every one) into out as it is: such a value has nothing to decode,
// strip or unescape. False for any other line (out then holds nothing of
// use).
bool WidenPlainValue(std::string_view line, std::u16string& out) {
  out.resize(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 32 || c >= 0x80 || c == '\\') return false;
    out[i] = static_cast<char16_t>(c);
  }
  return true;
}

}  // namespace

DxfImport::DxfImport() {
  ankFontSizeFlag = QyGetProfileInt(u"DxfIn", u"AnkFontSizeFlag", 1);
  fontSizeFlag = QyGetProfileInt(u"DxfIn", u"FontSizeFlag", 1);
  hatchLayerFlag = QyGetProfileInt(u"DxfIn", u"HatchLayer", 1);
  noBulge = QyGetProfileInt(u"DxfIn", u"NoBulge", 0);
  circleVertices = QyGetProfileInt(u"DxfIn", u"CirVertex", 90);
  // coordType is a copy of the block's type, kept for ConvertUnits. Whoever changes the type in
  // coordInfo has to refresh it, as SetCoordinateSystem does.
  coordType = coordInfo.GetBlock().Type;
}

DxfImport::~DxfImport() {
  // The helpers read arcs of the project: they stop first.
  DropThinning();
  delete project;
}

// Must run before Read, because the header range and the coordinates are converted by the units
// and type set here. A positive zone selects the plane system, anything else paper. Mode 1 prefers
// the header's $EXTMIN/$EXTMAX, mode 2 takes the extent from the data after the read, and other
// modes prefer the limits.
void DxfImport::SetCoordinateSystem(int units, int zone, int mode, double scale) {
  coordUnits = units;
  extentMode = mode;
  CoordBlock block = coordInfo.GetBlock();
  if (zone > 0) {
    block.Type = kCoordPlane;
    block.RectKei = zone;
    // A starting value: ReadHeader replaces it when the header gives a usable range and the mode
    // is not 2.
    block.RectResolution = block.RectResolutionY = 1000.0;
    block.RectScaleDenomi = scale;
  } else {
    block.Type = kCoordPaper;
    block.PaperResolution = block.PaperResolutionY = 1000.0;
    block.PaperScaleDenomi = scale;
  }
  coordInfo.SetBlock(block);
  coordType = coordInfo.GetBlock().Type;
}

void DxfImport::SetCurveThresholds(double curveThreshold, double splineThreshold) {
  // One tolerance serves the arc thinning and the curve-fit smoothing; the
  // spline threshold is the one kept (both default to the same value).
  (void)curveThreshold;
  curveTolerance = splineThreshold;
}

void DxfImport::SetScale(double x, double y) {
  xScale = x;
  yScale = y;
}

double DxfImport::MetresPerUnit(int code) {
  // The units of $INSUNITS, from the DXF reference.
  static const double kMetres[] = {
      0,                       // 0 unitless
      0.0254,                  // 1 inches
      0.3048,                  // 2 feet
      1609.344,                // 3 miles
      0.001,                   // 4 millimetres
      0.01,                    // 5 centimetres
      1,                       // 6 metres
      1000,                    // 7 kilometres
      0.0254e-6,               // 8 microinches
      0.0254e-3,               // 9 mils
      0.9144,                  // 10 yards
      1e-10,                   // 11 angstroms
      1e-9,                    // 12 nanometres
      1e-6,                    // 13 microns
      0.1,                     // 14 decimetres
      10,                      // 15 decametres
      100,                     // 16 hectometres
      1e9,                     // 17 gigametres
      149597870700.0,          // 18 astronomical units
      9460730472580800.0,      // 19 light years
      30856775814913673.0,     // 20 parsecs
      1200.0 / 3937,           // 21 US survey feet
      100.0 / 3937,            // 22 US survey inches
      3600.0 / 3937,           // 23 US survey yards
      6336000.0 / 3937,        // 24 US survey miles
  };
  // Zero means either unitless or a code outside the table; ApplyInsUnits tells the two apart by
  // looking at the code itself.
  return code >= 0 && code < static_cast<int>(std::size(kMetres)) ? kMetres[code] : 0;
}

// Gives millimetres for a paper system and metres for a plane one. With coordUnits 0 (metres
// assumed) and a drawing in millimetres, unitFactor is 0.001, so 2500 becomes 2.5 and then 2500 on
// paper or 2.5 in a plane system. Being a plain factor, it serves lengths and coordinates alike.
double DxfImport::ConvertUnits(double v) const {
  // A drawing that names its unit is taken in it (unitFactor); a unitless
  // one in the unit the caller assumes.
  v *= unitFactor;
  const bool paper = coordType == kCoordPaper;
  switch (coordUnits) {
    case 0: return paper ? v * 1000 : v;
    case 1: return paper ? v : v / 1000;
    case 2: return paper ? v * 25.4 : v * 25.4 / 1000;
    case 3: return paper ? v * 10 : v / 100;
    default: return v;
  }
}

void DxfImport::ConvertPoint(_FPOINT& p) const {
  p.x = ConvertUnits(p.x);
  p.y = ConvertUnits(p.y);
}

void DxfImport::ConvertLength(double& v) const { v = ConvertUnits(v); }

void DxfImport::ConvertRect(QyDRect& r) const {
  r.x1 = ConvertUnits(r.x1);
  r.y1 = ConvertUnits(r.y1);
  r.x2 = ConvertUnits(r.x2);
  r.y2 = ConvertUnits(r.y2);
}

// Puts one group back for the next ReadGroup. There is a single slot, so a second call before that
// read overwrites the first group.
void DxfImport::UnreadGroup(int code, const std::u16string& value) {
  pushedBack = 1;
  pushedCode = code;
  pushedValue = value;
}

int DxfImport::ReadGroup(std::u16string& value) {
  // The slot is asked before the block and the file, so a group put back is delivered next even if
  // a block playback began or ended in between.
  if (pushedBack) {
    pushedBack = 0;
    value = pushedValue;
    return pushedCode;
  }
  // The end of a block comes back as -1 without setting endOfFile, so that the caller can leave
  // the block and go on with the file.
  if (currentBlock) return currentBlock->ReadGroup(value);
  if (!textReader) {
    endOfFile = 1;
    return -1;
  }
  // The count is tested before it is raised, so the first report comes with the second group and
  // then every 4096 groups. A nonzero answer from SetProgress cancels the read; the section loops
  // stop on the -1.
  if (progress && groupCount % kProgressEvery == 1) {
    if (progress->SetProgress(static_cast<int64_t>(textReader->GetPosition()), fileLength)) {
      cancelled = 1;
      return -1;
    }
  }
  ++groupCount;
  // A line's bytes last until the next line is read: the code is taken first.
  std::string_view codeLine, valueLine;
  if (!textReader->ReadRawLine(codeLine)) {
    endOfFile = 1;
    return -1;
  }
  const int code = static_cast<int>(ParseCode(codeLine));
  if (!textReader->ReadRawLine(valueLine)) {
    endOfFile = 1;
    return -1;
  }
  // The slow path keeps its order: the bytes are decoded by the drawing's code page first, then
  // control characters are removed, and escapes are resolved last, on the finished text.
  if (!WidenPlainValue(valueLine, value)) {
    DxfLineReader::DecodeLine(valueLine, value, codePage);
    DxfStripControlChars(value);
    DxfDecodeUnicodeEscapes(value);
  }
  return code;
}

// Names are compared in upper case (ASCII letters only) and by their first 64 characters, so
// "Mesh" and "MESH" share one count.
void DxfImport::CountSkipped(const std::u16string& name) {
  std::u16string upper = name.substr(0, 64);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  for (auto& [known, count] : skippedEntities)
    if (known == upper) {
      ++count;
      return;
    }
  // A hostile drawing may name any number of kinds: the first ones are
  // named, the rest counted together.
  constexpr size_t kNamedKinds = 32;
  if (skippedEntities.size() >= kNamedKinds) upper = u"その他";
  // Looked up again because the name may just have become the collective one. With 32 kinds
  // listed, the next new kind adds the collective entry and later ones raise its count, so the
  // list stays at 33 entries at most.
  for (auto& [known, count] : skippedEntities)
    if (known == upper) {
      ++count;
      return;
    }
  skippedEntities.emplace_back(upper, 1);
}

std::u16string DxfImport::ReadMessage() const {
  std::u16string parts;
  // Parts with a zero count are left out, so an empty list at the end means that nothing was
  // skipped.
  auto add = [&](const std::u16string& what, int count) {
    if (count <= 0) return;
    if (!parts.empty()) parts += u"、";
    parts += what + u" " + plat::FromUtf8(std::to_string(count)) + u" 件";
  };
  for (const auto& [name, count] : skippedEntities) add(name, count);
  add(u"ブロック挿入 (入れ子が深すぎる・自分自身を挿入する・配列や図面全体の上限を超える)", cutInserts);
  add(u"画像 (図面のフォルダーの外・通常のファイルでない・開けない)", missingPictures);
  // Indexed by $INSUNITS and therefore in the same order as the table in MetresPerUnit; a unit
  // added to one has to be added to the other.
  static const char16_t* const kUnitNames[] = {
      u"単位なし", u"インチ", u"フィート", u"マイル", u"ミリメートル", u"センチメートル", u"メートル", u"キロメートル",
      u"マイクロインチ", u"ミル", u"ヤード", u"オングストローム", u"ナノメートル", u"マイクロメートル", u"デシメートル",
      u"デカメートル", u"ヘクトメートル", u"ギガメートル", u"天文単位", u"光年", u"パーセク", u"米国測量フィート",
      u"米国測量インチ", u"米国測量ヤード", u"米国測量マイル"};
  std::u16string message;
  // A drawing taken in a unit other than the one assumed says so: a header
  // template's unit that does not fit the drawing shows at once.
  if (!unknownUnits && unitFactor != 1.0 && insUnits > 0 && insUnits < static_cast<int>(std::size(kUnitNames)))
    message = u"DXF " + path + u": 図面の単位 ($INSUNITS = " + plat::FromUtf8(std::to_string(insUnits)) + u"、" +
              kUnitNames[insUnits] + u") で読みました";
  if (unknownUnits)
    message = u"DXF " + path + u": 単位 $INSUNITS = " + plat::FromUtf8(std::to_string(insUnits)) +
              u" は不明な単位のため、単位なしとして読みました";
  if (parts.empty()) return message;
  if (!message.empty()) message += u"\n";
  return message + u"DXF " + path + u": 描画できない図形を読み飛ばしました: " + parts;
}

// Resets the state of an earlier read, runs the sections, ends the thinning and only then judges
// the result. On failure the project is deleted and left null, so a caller never finds a partial
// drawing.
int DxfImport::Read(const std::u16string& filePath, int* errorCode, QyProgress* progressObject) {
  // The drawing is read from its file in order, a piece at a time.
  std::unique_ptr<CFile> file(QyOpenMemFile(filePath));
  if (!file) {
    if (errorCode) *errorCode = kDxfErrorOpen;
    return 0;
  }
  path = filePath;
  textReader = std::make_unique<DxfLineReader>(std::move(file));
  fileLength = static_cast<int64_t>(textReader->GetLength());
  groupCount = 0;
  progress = progressObject;
  skippedEntities.clear();
  missingPictures = 0;
  cutInserts = 0;
  placedBlocks = 0;
  mlinesPending.clear();
  mlineStyles.clear();
  insUnits = 0;
  unitFactor = 1.0;
  unknownUnits = false;
  codePage = DxfLineReader::kDefaultCodePage;
  readFailed = 0;
  // The helpers may still be reading arcs of the previous project, so they stop before it is
  // deleted.
  DropThinning();
  thinAtOnce_ = DxfThinBatch::HelpersFor(kThinBatch, false) == 0;
  delete project;
  // The cache points at layers of the project just deleted.
  layerCache_.clear();
  project = OrvNewProject();
  project->SetTitle(FileTitle(path).c_str());

  ReadSections();
  // After a cancel the outstanding thinning is thrown away instead of being waited for and
  // applied.
  if (cancelled) DropThinning();
  FinishThinning();
  // Asked before the reader is destroyed, since the failure is known only to it.
  if (textReader->ReadFailed()) readFailed = 1;
  textReader.reset();

  // A drawing that ends inside a section or before its "EOF" group was cut
  // short: what was read of it is only part of the drawing.
  const bool cutShort = drawingBegun && !eofRead;
  // A file in which no section ever began does not count as cut short: it passes here with an
  // empty project and ends as kDxfErrorNoData below.
  if (cancelled || readFailed || cutShort) {
    delete project;
    project = nullptr;
    if (errorCode) *errorCode = cancelled ? kDxfErrorCancelled : kDxfErrorReadFailed;
    return 0;
  }
  FinishProject();
  // FinishProject deletes the project and sets it to null when it holds neither a layer nor a
  // picture.
  if (!project) {
    if (errorCode) *errorCode = kDxfErrorNoData;
    return 0;
  }
  return 1;
}

// Turns $INSUNITS into a factor relative to the unit the caller assumes, since ConvertUnits
// applies that assumption afterwards. A drawing in inches read with millimetres assumed gets
// 0.0254 / 0.001 = 25.4.
void DxfImport::ApplyInsUnits() {
  // The metres of the unit the caller assumes a drawing to be in.
  double assumed = 1;
  switch (coordUnits) {
    case 1: assumed = 0.001; break;
    case 2: assumed = 0.0254; break;
    case 3: assumed = 0.01; break;
    default: break;
  }
  const double metres = MetresPerUnit(insUnits);
  unitFactor = metres > 0 ? metres / assumed : 1.0;
  // Code 0 is a valid "unitless"; a code such as 99 has no entry in the table, so the factor stays
  // 1 and ReadMessage tells the user.
  unknownUnits = insUnits != 0 && metres == 0;
}

// Hands each known section to its reader, which consumes the groups up to ENDSEC. Input ending
// inside a section sets endOfFile there and leaves eofRead at 0, by which Read recognises a
// drawing that was cut short.
void DxfImport::ReadSections() {
  cancelled = 0;
  endOfFile = 0;
  drawingBegun = 0;
  eofRead = 0;
  std::u16string value;
  for (;;) {
    const int code = ReadGroup(value);
    if (cancelled || endOfFile) break;
    if (code == 0 && DxfEqualNoCase(value, u"EOF")) {
      eofRead = 1;
      break;
    }
    if (code == 0 && DxfEqualNoCase(value, u"SECTION")) drawingBegun = 1;
    if (code == 999) {
      // Kept for ZoneOverride, which looks for a zone in them once everything is read.
      comments.push_back(value);
    } else if (code == 2) {
      // A group 2 with any other value is passed over, so the groups of an unknown section run
      // through this loop one by one until the next known name.
      if (DxfEqualNoCase(value, u"HEADER")) ReadHeader();
      else if (DxfEqualNoCase(value, u"CLASSES")) SkipSection();
      else if (DxfEqualNoCase(value, u"TABLES")) ReadTables();
      else if (DxfEqualNoCase(value, u"BLOCKS")) ReadBlocks();
      else if (DxfEqualNoCase(value, u"OBJECTS")) ReadObjects();
      else if (DxfEqualNoCase(value, u"ENTITIES")) ReadEntities(nullptr);
      else continue;
      drawingBegun = 1;
      if (cancelled || endOfFile) break;
    }
  }
  // (MLINEs drawn after the styles were read)
  BuildMLineStyles();
}

// A negative code is the end of input or a cancel and must end the loop too, or it would never
// return.
void DxfImport::SkipSection() {
  std::u16string value;
  for (;;) {
    const int code = ReadGroup(value);
    if (code < 0 || (code == 0 && DxfEqualNoCase(value, u"ENDSEC"))) return;
  }
}

void DxfImport::ReadHeader() {
  // The position of a name is its index in headerRanges, so the order has to match the kHeader
  // constants.
  static const char16_t* const kRangeNames[6] = {u"$EXTMIN", u"$EXTMAX", u"$LIMMIN",
                                                 u"$LIMMAX", u"$PLIMMIN", u"$PLIMMAX"};
  enum { kNoVariable = -1, kTextSize = 6, kAcadVer = 7, kInsUnits = 8, kCodePage = 9 };
  int variable = kNoVariable;
  double x = 0, y = 0, number = 0;
  int integer = 0;
  std::u16string text;
  // A header variable is its name in group 9 followed by its values, so it is complete only when
  // the next name or 0 group arrives. The values are gathered until then and stored under the name
  // remembered in variable.
  auto store = [&]() {
    if (variable >= 0 && variable < 6) {
      headerRanges[variable] = _FPOINT(x, y);
      headerRangeFlags |= 1 << variable;
    } else if (variable == kTextSize) {
      defaultTextHeight = number;
    } else if (variable == kAcadVer) {
      acadVersion = text;
    } else if (variable == kInsUnits) {
      insUnits = integer;
    } else if (variable == kCodePage) {
      // "ANSI_1252", "DOS932" and the like: the number names the code page.
      size_t digits = text.find_first_of(u"0123456789");
      const int page = digits == std::u16string::npos ? 0 : DxfToInt(text.substr(digits));
      if (page > 0 && page < 65536) codePage = static_cast<unsigned>(page);
    }
  };
  std::u16string value;
  for (;;) {
    const int code = ReadGroup(value);
    // Input that ends here leaves the last variable unstored and the units unapplied.
    if (code < 0) return;
    if (code == 9 || code == 0) {
      store();
      variable = kNoVariable;
      // Cleared so that a point without a 20 group gets y = 0 and not the y of the variable before
      // it.
      x = y = number = 0;
      text.clear();
      if (code == 0 && DxfEqualNoCase(value, u"ENDSEC")) break;
      for (int i = 0; i < 6; ++i)
        if (DxfEqualNoCase(value, kRangeNames[i])) variable = i;
      if (DxfEqualNoCase(value, u"$TEXTSIZE")) variable = kTextSize;
      if (DxfEqualNoCase(value, u"$ACADVER")) variable = kAcadVer;
      if (DxfEqualNoCase(value, u"$INSUNITS")) variable = kInsUnits;
      if (DxfEqualNoCase(value, u"$DWGCODEPAGE")) variable = kCodePage;
    } else if (code == 10) {
      x = DxfToDouble(value);
    } else if (code == 20) {
      y = DxfToDouble(value);
    } else if (code == 40) {
      number = DxfToDouble(value);
    } else if (code == 1 || code == 3) {
      text = value.substr(0, 1000);
    } else if (code == 70) {
      integer = DxfToInt(value);
    }
  }
  // Waits for the end of the section because $INSUNITS may follow the ranges; the conversions
  // further down already need the factor.
  ApplyInsUnits();
  auto complete = [&](int low) { return (headerRangeFlags & (3 << low)) == (3 << low); };
  for (const int low : {kHeaderLimMin, kHeaderExtMin, kHeaderPLimMin}) {
    if (!complete(low)) continue;
    const _FPOINT& a = headerRanges[low];
    const _FPOINT& b = headerRanges[low + 1];
    // Drops a pair without positive width or with its corners reversed, such as the 1e20 and -1e20
    // written for an empty drawing. Zero height is accepted. The negated test in x also catches a
    // NaN.
    if (!(a.x < b.x) || a.y > b.y) headerRangeFlags &= ~(3 << low);
  }
  // When the extents compete with the limits, or failing those with the paper limits, the mode
  // decides and the bits of all other pairs are cleared. The choice below then finds just one
  // complete pair.
  if (complete(kHeaderExtMin) && complete(kHeaderLimMin)) {
    headerRangeFlags = extentMode == 1 ? (3 << kHeaderExtMin) : (3 << kHeaderLimMin);
  } else if (complete(kHeaderExtMin) && complete(kHeaderPLimMin)) {
    headerRangeFlags = extentMode == 1 ? (3 << kHeaderExtMin) : (3 << kHeaderPLimMin);
  }
  int chosen = -1;
  if (complete(kHeaderLimMin)) chosen = kHeaderLimMin;
  else if (complete(kHeaderPLimMin)) chosen = kHeaderPLimMin;
  else if (complete(kHeaderExtMin)) chosen = kHeaderExtMin;
  if (chosen < 0) return;
  dxfRange[0] = headerRanges[chosen].x;
  dxfRange[1] = headerRanges[chosen].y;
  dxfRange[2] = headerRanges[chosen + 1].x;
  dxfRange[3] = headerRanges[chosen + 1].y;
  // The raw range stays available in dxfRange, but the coordinate block waits for
  // SetExtentFromData at the end of the read.
  if (extentMode == 2) return;
  QyDRect range(dxfRange[0], dxfRange[1], dxfRange[2], dxfRange[3]);
  ConvertRect(range);
  double width = dxfRange[2] - dxfRange[0], height = dxfRange[3] - dxfRange[1];
  ConvertLength(width);
  ConvertLength(height);
  const double m = std::max(std::fabs(width), std::fabs(height));
  double res = maxResolution;
  // Picks a power of ten that keeps extent times resolution within 10^9. For an extent of 35000
  // the logarithm rounds up to 5, giving 10^4 steps per unit and 3.5 * 10^8 steps in all. Small
  // extents are capped by maxResolution.
  if (m > 0) res = std::min(maxResolution, std::round(std::pow(10.0, 9 - std::ceil(std::log10(m)))));
  CoordBlock block = coordInfo.GetBlock();
  if (block.Type == kCoordPaper) {
    block.PaperWidth = range.x2 - range.x1;
    block.PaperHeight = range.y2 - range.y1;
    // The paper corner is in millimetres and the origin in metres on the ground: 100 mm at a
    // denominator of 2500 gives 250.
    block.PaperOrigin = _FPOINT(range.x1 * block.PaperScaleDenomi / 1000, range.y1 * block.PaperScaleDenomi / 1000);
    block.PaperResolution = block.PaperResolutionY = res;
  } else {
    block.RectQP[0] = _FPOINT(range.x1, range.y1);
    block.RectQP[2] = _FPOINT(range.x2, range.y2);
    block.RectResolution = block.RectResolutionY = res;
  }
  coordInfo.SetBlock(block);
}

// Looks for a plane zone in the drawing's 999 comments. "CoordRectKei = 9" splits into
// "CoordRectKei" and "9" and gives 9. The last matching comment wins, and a zero or negative
// number means no override.
int DxfImport::ZoneOverride() const {
  int zone = 0;
  for (const std::u16string& comment : comments) {
    std::vector<std::u16string> tokens;
    std::u16string token;
    for (const char16_t c : comment) {
      if (c == u' ' || c == u'=' || c == u',' || c == u':' || c == u'\t') {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
      } else {
        token.push_back(c);
      }
    }
    if (!token.empty()) tokens.push_back(token);
    if (tokens.size() >= 2 && DxfEqualNoCase(tokens[0], u"CoordRectKei")) zone = DxfToInt(tokens[1]);
  }
  return zone > 0 ? zone : 0;
}

void DxfImport::FinishProject() {
  // Counting down keeps the indices still to be visited valid while layers are removed.
  for (int i = project->GetLayerCount() - 1; i >= 0; --i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    if (!layer || layer->ContainsArcs() || layer->ContainsPoints()) continue;
    // The layer goes: so does every name that led to it, or the insert
    // points placed after the read would land on the deleted layer.
    std::erase_if(layerCache_, [layer](const auto& entry) { return entry.second == layer; });
    project->RemoveLayer(i, 1, 1);
  }
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    if (!layer) continue;
    layer->RebuildNodes(0, nullptr);
    layer->UpdateBounds();
    layer->SetFlagsAllKinds(1, 0);
    const std::pair<int, int> handleFields[] = {{1, kArcHandleField}, {4, kPointHandleField},
                                                {3, kPolygonHandleField}};
    for (const auto& [kind, field] : handleFields) {
      OrvDb* table = layer->GetKindDb(kind);
      if (!table) continue;
      // The handles served to match group members while OBJECTS was read, so they can go now.
      // Doing this earlier would leave ApplyGroupName nothing to match.
      table->RemoveField(field, 0);
      // Removing the handle moved the group name column to the same index, so this second call
      // removes that one. It stays when at least one entity was given a group name.
      if (!groupsAssigned) table->RemoveField(field, 0);
    }
  }
  const int zone = ZoneOverride();
  if (project->GetLayerCount() == 0) {
    if (project->GetPictureCount() == 0) {
      delete project;
      project = nullptr;
      return;
    }
    AddPictureLayer(zone);
  }
  // A picture layer added above holds no arcs or points, so SetExtentFromData is meant to leave
  // its extent alone.
  if (extentMode != 2) return;
  SetExtentFromData(zone);
}

// The corners of a picture's extent turned by its rotation about the centre
// and their bounding rectangle.
void DxfPictureCorners(const OrvPicture& picture, _FPOINT corners[4], QyDRect* rect) {
  // A picture that cannot give its corners counts as a single point at the origin.
  if (!picture.GetCorners(corners))
    for (int i = 0; i < 4; ++i) corners[i] = _FPOINT(0, 0, 0);
  *rect = QyDRect(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i) {
    rect->x1 = std::min(rect->x1, corners[i].x), rect->y1 = std::min(rect->y1, corners[i].y);
    rect->x2 = std::max(rect->x2, corners[i].x), rect->y2 = std::max(rect->y2, corners[i].y);
  }
}

// A drawing of pictures only: one empty layer "背景ピクチャー" spanning them,
// in the first picture's system (a paper system turned into a plane one).
void DxfImport::AddPictureLayer(int zone) {
  QyDRect all;
  for (int i = 0; i < project->GetPictureCount(); ++i) {
    _FPOINT corners[4];
    QyDRect rect;
    DxfPictureCorners(*project->GetPicture(i), corners, &rect);
    // The first rectangle is taken as it is; joining it to the default one could pull in a point
    // that belongs to no picture.
    if (i == 0) all = rect;
    else all = QyDRect(std::min(all.x1, rect.x1), std::min(all.y1, rect.y1), std::max(all.x2, rect.x2),
                       std::max(all.y2, rect.y2));
  }
  CoordInfo coords;
  // Needs at least one picture, which FinishProject has checked before the call.
  coords.SetBlock(project->GetPicture(0)->GetBlock());
  coords.Recompute();
  if (coords.IsPaper()) coords.ConvertDegreesToPlane(0);
  CoordBlock block = coords.GetBlock();
  if (block.Type == kCoordDegrees) {
    block.DegQP[0] = _FPOINT(all.x1, all.y1, 0);
    block.DegQP[2] = _FPOINT(all.x2, all.y2, 0);
  } else {
    block.RectQP[0] = _FPOINT(all.x1, all.y1, 0);
    block.RectQP[2] = _FPOINT(all.x2, all.y2, 0);
    if (zone > 0) block.RectKei = zone;
  }
  auto* layer = new OrvLayer();
  layer->SetBlock(block);
  layer->Recompute();
  layer->SetTitle(u"背景ピクチャー");
  project->AddLayer(layer);
}

void DxfImport::SetExtentFromData(int zone) {
  QyDRect rect;
  int count = 0;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    if (!layer) continue;
    // The count runs through all calls along with the rectangle, first for arcs (1), then for
    // points (4). If it is still zero at the end, there is no extent to set.
    count = layer->GetBoundingRect(1, 0, count, rect);
    count = layer->GetBoundingRect(4, 0, count, rect);
  }
  if (count == 0) return;
  OrvLayer* current = project->GetCurrentLayer();
  if (!current) return;
  // The current layer's block serves as the pattern: only the extent and, where given, the zone
  // are changed, while scale and resolution carry over.
  CoordBlock block = current->GetBlock();
  if (block.Type == kCoordPaper) {
    block.PaperWidth = rect.x2 - rect.x1;
    block.PaperHeight = rect.y2 - rect.y1;
    block.PaperOrigin = _FPOINT(rect.x1 * block.PaperScaleDenomi / 1000, rect.y1 * block.PaperScaleDenomi / 1000);
  } else if (block.Type == kCoordPlane) {
    // Corners 0 and 2 are the minimum and maximum; 1 shares x with corner 0 and 3 shares y with
    // it.
    block.RectQP[0] = _FPOINT(rect.x1, rect.y1);
    block.RectQP[2] = _FPOINT(rect.x2, rect.y2);
    block.RectQP[1] = _FPOINT(rect.x1, rect.y2);
    block.RectQP[3] = _FPOINT(rect.x2, rect.y1);
    if (zone > 0) block.RectKei = zone;
  } else {
    block.DegQP[0] = _FPOINT(rect.x1, rect.y1);
    block.DegQP[2] = _FPOINT(rect.x2, rect.y2);
  }
  // All layers get the same block, so that they keep sharing one coordinate system and extent.
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    if (layer) layer->SetBlock(block);
  }
}
