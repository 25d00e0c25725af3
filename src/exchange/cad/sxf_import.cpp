/*
 * Reads an SXF drawing through the bound library and turns each sheet into a project. ReadFile
 * runs the passes in a fixed order, tables, composite curves, composite figures, sheets, because a
 * sheet refers by name or id to what was stored before it. The curve, figure and sheet passes take
 * one assembly at a time, copy its fields, delete it and then walk its features. Vertices go to a
 * shared point store, a file with a tail and a read window in memory, and are named by index. A
 * request to stop travels through the cancelled flag, which skips the passes still to come.
 */
#include "exchange/cad/sxf_import.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <vector>

#include "exchange/exchange_formats.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "project/orv_mgr.h"

namespace {

constexpr unsigned kUtf8CodePage = 65001;
constexpr char kAttributeFigureMark[] = "$$ATRF$$";

std::string ToAnsi(const std::u16string& text) {
  std::vector<char> buffer(kSxfHeaderBufferSize, 0);
  QyWideToAnsiBuf(text.c_str(), buffer.data(), kSxfHeaderBufferSize);
  return std::string(buffer.data());
}

// Reports a position out of 100; true when the answer asks to stop.
bool Report(QyProgress* progress, int position) {
  // Without a progress object nothing can ask to stop, and the read runs to its end.
  return progress != nullptr && progress->SetProgress(position, 100) != 0;
}

// Splits a text at any of the given bytes, skipping empty tokens.
std::vector<std::string> SplitAtBytes(const std::string& text, const char* separators) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (std::strchr(separators, c) != nullptr) {
      // Testing for empty tokens makes neighbouring separators count as one: "A--B" split at "-"
      // gives "A" and "B".
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// A token read as a number: its value when the whole token is a number.
bool ReadNumber(const std::string& token, double* value) {
  char* end = nullptr;
  *value = std::strtod(token.c_str(), &end);
  // The first test refuses an empty token, the second one with trailing text such as "12pt". The
  // value is written in either case, so a caller must not use it after false.
  return end != token.c_str() && *end == 0;
}

}  // namespace

SxfImport::SxfImport() = default;

SxfImport::~SxfImport() {
  library.Unload();
  compositeCurves.clear();
  figures.clear();
  // Projects still in the list are owned here, so pointers to them end with the importer.
  for (OrvMgr* project : projects) delete project;
  projects.clear();
  pointStore.reset();
}

void SxfImport::SetCoordinateSettings(double scale, double resolutionValue, int useZoneFlag, double originX,
                                      double originY, int zoneNumber) {
  scaleDenominator = scale;
  resolution = resolutionValue;
  useZone = useZoneFlag;
  origin = _FPOINT(originX, originY);
  zone = zoneNumber;
}

// ---- The point store ----

// Appended points wait in memory and go to the file in large writes; reads
// of the file go through a window of consecutive points, since elements are
// read back mostly in the order they were stored.
namespace {
// Both limits count points, not bytes: 65536 of them.
constexpr size_t kPointTailLimit = 1 << 16;
constexpr int kPointWindow = 1 << 16;
}  // namespace

// A store other than the one the cache was filled from is noticed by its address; the cache then
// starts afresh, with its tail beginning at the end of the new file. Methods that use the cache
// call this first.
void SxfImport::SyncPointCache() {
  if (pointCache.store == pointStore.get()) return;
  pointCache = PointCache();
  pointCache.store = pointStore.get();
  pointCache.tailFirst = pointStore ? pointStore->SeekPoint(0, CFile::end) : 0;
  if (pointCache.tailFirst < 0) pointCache.tailFirst = 0;
}

// Moving tailFirst on by the number of points written keeps the indexes already handed out valid:
// with tailFirst 100 and 20 waiting, the next index is 120 before and after. The window can stay,
// as it covers only points before the old tailFirst.
void SxfImport::FlushPoints() {
  SyncPointCache();
  if (!pointStore || pointCache.tail.empty()) return;
  pointStore->WritePoints(pointCache.tailFirst, pointCache.tail.data(), static_cast<int>(pointCache.tail.size()));
  pointCache.tailFirst += static_cast<int>(pointCache.tail.size());
  pointCache.tail.clear();
}

// Returns the index of the first point added. For a null or empty list that is the index the next
// point will get, and without a store it is 0.
int SxfImport::AppendPoints(const _FPOINT* points, int count) {
  if (!pointStore) return 0;
  SyncPointCache();
  const int first = pointCache.tailFirst + static_cast<int>(pointCache.tail.size());
  if (points != nullptr && count > 0) pointCache.tail.insert(pointCache.tail.end(), points, points + count);
  if (pointCache.tail.size() >= kPointTailLimit) FlushPoints();
  return first;
}

int SxfImport::AppendPoints(const QyArray<_FPOINT>& list) {
  return AppendPoints(list.GetSize() > 0 ? list.GetData() : nullptr, static_cast<int>(list.GetSize()));
}

// Returns how many points were read, which can be fewer than asked, while the list has count
// entries whenever count is positive. A range may cross from file to tail: with 100000 points in
// the file and 10 waiting, reading 15 from 99990 takes 10 through the window and 5 from the tail.
int SxfImport::ReadPoints(int first, int count, QyArray<_FPOINT>& list) {
  list.SetSize(count > 0 ? count : 0);
  if (!pointStore || count <= 0 || first < 0) return 0;
  SyncPointCache();
  PointCache& c = pointCache;
  _FPOINT* out = list.GetData();
  int done = 0;
  // The part in the file.
  while (done < count && first + done < c.tailFirst) {
    const int at = first + done;
    const int inFile = std::min(count - done, c.tailFirst - at);
    const int windowEnd = c.windowFirst + static_cast<int>(c.window.size());
    if (at >= c.windowFirst && at < windowEnd) {
      const int n = std::min(inFile, windowEnd - at);
      std::copy_n(c.window.data() + (at - c.windowFirst), n, out + done);
      done += n;
    } else if (inFile > kPointWindow) {
      // A range larger than the window goes straight to the caller's list and leaves the window as
      // it was.
      const int got = pointStore->ReadPoints(at, out + done, inFile);
      done += got;
      if (got < inFile) return done;
    } else {
      // This branch only refills the window from the wanted point on; the next turn of the loop
      // does the copying. The size stops at tailFirst, so the window never covers points that are
      // still in the tail.
      c.window.resize(static_cast<size_t>(std::min(kPointWindow, c.tailFirst - at)));
      const int got = pointStore->ReadPoints(at, c.window.data(), static_cast<int>(c.window.size()));
      // Shrinking to what was really read keeps windowEnd true after a short read.
      c.window.resize(static_cast<size_t>(std::max(got, 0)));
      c.windowFirst = at;
      if (got <= 0) return done;
    }
  }
  // The part still in memory.
  const int fromTail = std::min(count - done, c.tailFirst + static_cast<int>(c.tail.size()) - (first + done));
  // Zero or negative when the range is finished or starts beyond the last stored point.
  if (fromTail > 0) {
    std::copy_n(c.tail.data() + (first + done - c.tailFirst), fromTail, out + done);
    done += fromTail;
  }
  return done;
}

// Overwrites points already stored. The tail is flushed first so that the range is wholly in the
// file, and the window is dropped because it may hold the old values. The range must end within
// the stored points: tailFirst does not move here, so a later append would land on anything
// written past it.
int SxfImport::WritePoints(int first, const QyArray<_FPOINT>& list) {
  if (!pointStore || list.GetSize() == 0 || first < 0) return 0;
  FlushPoints();
  pointCache.window.clear();
  return pointStore->WritePoints(first, list.GetData(), static_cast<int>(list.GetSize()));
}

// The index the next appended point will get; ReadCompositeCurves takes it as the start of a
// curve.
int SxfImport::CurrentPointIndex() {
  if (!pointStore) return 0;
  SyncPointCache();
  return pointCache.tailFirst + static_cast<int>(pointCache.tail.size());
}

// ---- Binding ----

int SxfImport::LoadLibrary(int ap202) {
  const int bound = library.Load(SxfLibraryFolder(), ap202);
  library.SetErrorPass(QyGetProfileInt(kSxfSettingsSection, u"ErrorPass", errorPassDefault ? -1 : 0));
  library.SetRuleCheckFlag(QyGetProfileInt(kSxfSettingsSection, u"RuleCheckFlags", 0));
  fontSizeMode = QyGetProfileInt(kSxfSettingsSection, u"FontSizeMode", 0);
  return bound;
}

// ---- Reading ----

int SxfImport::Read(const std::u16string& path, const std::u16string& errorListPath, QyProgress* progress) {
  try {
    return ReadFile(path, errorListPath, progress);
  } catch (CFileException&) {
    // The drive message is shown only when a store exists but is not open.
    if (progress != nullptr && pointStore && !pointStore->IsOpen()) {
      const std::u16string drive = QySplitPath(pointStore->GetFilePath()).Drive();
      progress->SetLabel1F(u"一時ファイルの処理ができません、%sドライブの空き容量を確認してください", drive.c_str());
    }
    // The exception has jumped over the closing steps of ReadFile, so they are made up for here.
    // Projects built from earlier sheets stay in the list.
    library.SetErrorListFile(nullptr);
    library.Close();
    return 0;
  }
}

// Gives 1 only when the reading ran to its end; failure to bind, to get a store or to open the
// file, and a stop by the user, all give 0.
int SxfImport::ReadFile(const std::u16string& path, const std::u16string& errorListPath, QyProgress* progress) {
  isAp202 = ExchangeIs(path, ExchangeFormatId::kSxfP21) ? 1 : 0;
  if (!LoadLibrary(isAp202)) return 0;

  pointStore = std::make_unique<QyDataBufFile<_FPOINT>>();
  // Indexes begin anew with the new store, so nothing cached from an earlier read may remain.
  pointCache = PointCache();
  SyncPointCache();
  if (!pointStore->IsOpen()) return 0;
  sourcePath = path;

  const std::string errorList = ToAnsi(errorListPath);
  library.SetErrorListFile(errorList.c_str());

  // The file name crosses to the library in the system's own encoding of
  // paths; the texts inside the structures stay in the ANSI code page.
  std::vector<char> file(kSxfHeaderBufferSize, 0);
  const std::string utf8 = QyWideToMultiByteStr(path, kUtf8CodePage);
  // Copying at most one byte less than the buffer leaves its zero fill to end the name.
  std::memcpy(file.data(), utf8.data(), std::min<size_t>(utf8.size(), kSxfHeaderBufferSize - 1));
  // One block serves as four equal buffers, starting at 0, 1, 2 and 3 times the size.
  std::vector<char> headers(4 * kSxfHeaderBufferSize, 0);
  const int opened = library.Open(file.data(), 0, tolerance1, tolerance2, 0.0, 2, isAp202 ? 2 : 1, &headers[0],
                                  &headers[kSxfHeaderBufferSize], &headers[2 * kSxfHeaderBufferSize],
                                  &headers[3 * kSxfHeaderBufferSize]);
  if (opened < 0) {
    library.SetErrorListFile(nullptr);
    return 0;
  }

  // The passes report a stop through this flag and their return values are not used. After a stop
  // the library is still detached and closed, and the error list is still read.
  bool cancelled = Report(progress, 1);
  if (!cancelled) ReadTables(progress, &cancelled);
  if (!cancelled) ReadCompositeCurves(progress, &cancelled);
  if (!cancelled) ReadFigures(progress, &cancelled);
  if (!cancelled) ReadSheets(progress, &cancelled);

  // Detaching and closing come before ReadErrorList, which opens the same file itself.
  library.SetErrorListFile(nullptr);
  library.Close();
  ReadErrorList(errorListPath);
  if (!cancelled && progress != nullptr) cancelled = progress->SetProgress(100, 100) != 0;
  return cancelled ? 0 : 1;
}

void SxfImport::ReadErrorList(const std::u16string& errorListPath) {
  // Cleared before the early returns, so errors of an earlier read do not linger when there is no
  // list this time.
  libraryErrors.clear();
  if (errorListPath.empty()) return;
  // Only a regular file, read to the size it has.
  const std::string path = QyWideToMultiByteStr(errorListPath, kUtf8CodePage);
  // With an error code these calls report failure by value; a filesystem exception would pass the
  // handler in Read, which catches only CFileException.
  std::error_code failed;
  if (!std::filesystem::is_regular_file(path, failed)) return;
  const auto size = std::filesystem::file_size(path, failed);
  if (failed) return;
  std::string bytes(static_cast<size_t>(size), '\0');
  std::ifstream file(path, std::ios::binary);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cuts the text to the bytes that arrived; a file that could not be opened gives 0 and so no
  // lines.
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  std::istringstream list(bytes);
  std::string line;
  while (std::getline(list, line)) {
    // Binary mode keeps the carriage return of CRLF line ends. It goes first, so that a line
    // holding nothing else counts as empty and is skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::u16string text;
    QyAnsiToCString(text, line.c_str());
    libraryErrors.push_back(std::move(text));
  }
}

int SxfImport::ReadTables(QyProgress* progress, bool* cancelled) {
  static const int kCodes[] = {kSxfTableLayers,        kSxfTablePredefinedColours, kSxfTableUserColours,
                               kSxfTableUserLineTypes, kSxfTableLineWidths,        kSxfTableTextFonts};
  // The six tables report 2 to 7, and the curve pass goes on from 7.
  int report = 2;
  for (int code : kCodes) {
    int end = 0;
    do {
      // A fresh zeroed record for each call keeps bytes of the previous one out of fields the
      // library does not fill. A record with an id of 0 or less is passed over, and only the end
      // flag finishes a table.
      std::vector<uint8_t> record(kSxfTableRecordSize, 0);
      const int id = library.ReadTable(code, record.data(), &end);
      if (id > 0) StoreTableRecord(code, id, record.data());
    } while (!end);
    if (Report(progress, report++)) return *cancelled = true, 0;
  }
  return 1;
}

// Entries are kept by the library's id. A repeated id replaces the earlier entry, except for text
// fonts.
void SxfImport::StoreTableRecord(int code, int id, const uint8_t* record) {
  const SxfBytes fields(record);
  switch (code) {
    case kSxfTableLayers:
      layers[id] = SxfLayerEntry{fields.Text(0), fields.Int(sxf_offsets::kLayerFlag)};
      break;
    case kSxfTableUserColours:
      userColours[id] = SxfUserColour{fields.Int(0), fields.Int(4), fields.Int(8)};
      break;
    case kSxfTableUserLineTypes: {
      SxfUserLineType type;
      type.name = fields.Text(0);
      type.segmentCount = fields.Int(sxf_offsets::kLineTypeSegments);
      // All eight pitch slots are copied, whatever the segment count.
      for (int i = 0; i < 8; ++i) type.pitch[i] = fields.Double(sxf_offsets::kLineTypePitch + 8 * i);
      userLineTypes[id] = type;
      break;
    }
    case kSxfTableLineWidths:
      lineWidths[id] = fields.Double(0);
      break;
    case kSxfTableTextFonts: {
      if (textFonts.count(id)) break;  // the first record of an id stays
      const std::string name = fields.Text(0);
      // "MS Gothic-12-4" and the like: the face, then two numbers whose
      // quotient is the intended width-to-height ratio.
      const std::vector<std::string> tokens = SplitAtBytes(name, "\x81\x7C\x2D");
      double first = 0, second = 0;
      SxfTextFont font;
      if (tokens.size() >= 3 && ReadNumber(tokens[1], &first) && ReadNumber(tokens[2], &second) && first > 0 &&
          second > 0) {
        font.faceName = tokens[0];
      } else {
        // Both numbers are set again because ReadNumber may have left a value in either. The whole
        // name becomes the face, so a hyphen inside a plain face name does not cut it; a name made
        // only of separators gives an empty face.
        first = 15.0;
        second = 3.0;
        font.faceName = tokens.empty() ? std::string() : name;
      }
      font.aspect = SxfFontAspect(font.faceName, first, second);
      textFonts[id] = font;
      break;
    }
    default:
      break;  // the predefined colours are read through and not used
  }
}

// A structure returned with an id of 0 or more belongs to the caller, who must give it back
// through DeleteAssembly. The last assembly may arrive together with the end flag, so callers
// handle the structure before they test the flag.
void* SxfImport::NextAssembly(int type, int* id, int* end, bool* negative) {
  void* structure = nullptr;
  *id = library.ReadAssemblyName(type, &structure, end);
  *negative = false;
  if (structure != nullptr && *id < 0) {
    library.DeleteAssembly(type, &structure);
    *negative = true;
  }
  return structure;
}

// Walks the features of the assembly read last and gives false only when the visit asked to stop.
// Features then remain unread, so the callers that test the result abandon their whole pass.
bool SxfImport::ForEachFeature(const std::function<bool(const char*, const void*, int)>& visit) {
  int end = 0;
  while (!end) {
    char typeName[kSxfTypeNameSize] = {};
    void* feature = nullptr;
    const int id = library.ReadNextFeature(typeName, &feature, &end);
    if (feature == nullptr) continue;
    const bool going = visit(typeName, feature, id);
    // Deleted before the visit's answer is looked at, so a stop also releases the feature. A visit
    // must copy what it keeps, since the pointer ends here.
    library.DeleteFeature(typeName, &feature);
    if (!going) return false;
  }
  return true;
}

int SxfImport::ReadCompositeCurves(QyProgress* progress, bool* cancelled) {
  int steps = 0;
  auto step = [&]() {
    ++steps;
    // Progress is reported at steps 1, 257, 513 and so on, to spare the display. The position
    // grows by one per 1024 steps and stops at 50: step 2049 reports 9.
    if ((steps & 255) == 1 && Report(progress, std::min(7 + steps / 1024, 50))) *cancelled = true;
    return !*cancelled;
  };
  int end = 0;
  while (!end) {
    int id = 0;
    bool negative = false;
    void* structure = NextAssembly(kSxfAssemblyCurve, &id, &end, &negative);
    if (!step()) {
      if (structure) library.DeleteAssembly(kSxfAssemblyCurve, &structure);
      return 0;
    }
    if (structure == nullptr) continue;
    auto curve = std::make_unique<SxfCompositeCurve>();
    curve->id = id;
    const SxfBytes fields(structure);
    for (int i = 0; i < 4; ++i) curve->values[i] = fields.Int(4 * i);
    // Taken before the features are read. Their points are appended one feature after another, so
    // this index and pointCount describe the curve as one unbroken run; any other append in
    // between would break it.
    curve->firstPoint = CurrentPointIndex();
    // The values are copied by now; fields reads from this structure and must not be used below.
    library.DeleteAssembly(kSxfAssemblyCurve, &structure);

    const bool read = ForEachFeature([&](const char* typeName, const void* feature, int) {
      if (!step()) return false;
      // The parameters are needed only for the call; a composite curve keeps points alone.
      QyArray<_FPOINT> points, parameters;
      int tessellated = 0;
      if (std::strcmp(typeName, "ARC") == 0) tessellated = ReadArc(feature, points, parameters);
      else if (std::strcmp(typeName, "ELLIPSE_ARC") == 0) tessellated = ReadEllipseArc(feature, points, parameters);
      else if (std::strcmp(typeName, "POLYLINE") == 0) tessellated = ReadPolyline(feature, points);
      else if (std::strcmp(typeName, "SPLINE") == 0) tessellated = ReadSpline(feature, points, parameters);
      if (tessellated) {
        AppendPoints(points);
        curve->pointCount += static_cast<int>(points.GetSize());
      }
      return true;
    });
    if (!read) return 0;
    // A curve of two points or fewer is not kept, though its points remain in the store and the
    // indexes after them do not shift.
    if (curve->pointCount > 2) compositeCurves[id] = std::move(curve);
  }
  Report(progress, 50);
  return 1;
}

int SxfImport::ReadFigures(QyProgress* progress, bool* cancelled) {
  int steps = 0;
  // Assemblies and features both count here, and features count once more in after, on the same
  // counter. This position wraps within 50 to 89, while the one in after stops at 90.
  auto before = [&]() {
    ++steps;
    if ((steps & 255) == 1 && Report(progress, 50 + (steps / 1024) % 40)) *cancelled = true;
    return !*cancelled;
  };
  auto after = [&]() {
    ++steps;
    if ((steps & 255) == 1 && Report(progress, std::min(50 + steps / 1024, 90))) *cancelled = true;
    return !*cancelled;
  };
  int end = 0;
  while (!end) {
    int id = 0;
    bool negative = false;
    void* structure = NextAssembly(kSxfAssemblyFigure, &id, &end, &negative);
    if (!before()) {
      if (structure) library.DeleteAssembly(kSxfAssemblyFigure, &structure);
      return 0;
    }
    if (structure == nullptr) continue;
    auto figure = std::make_unique<SxfFigure>();
    const SxfBytes fields(structure);
    // Copied out because the attribute mark is looked for long after the structure is deleted.
    const std::string ansiName = fields.Text(0);
    figure->featureId = id;
    figure->kind = 1;
    figure->figureType = fields.Int(sxf_offsets::kFigureType);
    QyAnsiToCString(figure->name, ansiName.c_str());
    library.DeleteAssembly(kSxfAssemblyFigure, &structure);

    const bool read = ForEachFeature([&](const char* typeName, const void* feature, int featureId) {
      if (!before()) return false;
      // Caught inside the visit, so ForEachFeature still deletes the feature and goes on to the
      // next one.
      try {
        if (featureId > 0) ReadFeature(figure.get(), typeName, feature, featureId, 0);
      } catch (CException&) {
        // A feature that cannot be read is skipped.
      }
      return after();
    });
    if (!read) return 0;
    if (ansiName.find(kAttributeFigureMark) != std::string::npos) {
      // The figure is not in the list yet, so its number is the present size plus one: with four
      // figures stored it gets index 4 and number 5, matching the k + 1 of PlaceFigure.
      const int n = static_cast<int>(figures.size()) + 1;
      for (int i = 0; i < figure->lines.GetSize(); ++i) {
        _LineSt& line = figure->lines[i];
        // A line that already has an attribute figure number keeps both its numbers; areas, texts
        // and points below are renumbered without a test.
        if (line.attributeFigureNumber == 0) line.figureNumber = line.attributeFigureNumber = n;
      }
      for (int i = 0; i < figure->areas.GetSize(); ++i) figure->areas[i].figureNumber = n;
      for (int i = 0; i < figure->texts.GetSize(); ++i) figure->texts[i].figureNumber = n;
      for (int i = 0; i < figure->points.GetSize(); ++i) figure->points[i].figureNumber = n;
    }
    // The size is the new figure's index only until push_back, so the order of these two lines
    // matters.
    figureIndex.emplace(figure->name, static_cast<int>(figures.size()));
    figures.push_back(std::move(figure));
  }
  Report(progress, 90);
  return 1;
}

void SxfImport::ReadSheets(QyProgress* progress, bool* cancelled) {
  int end = 0;
  while (!end) {
    int id = 0;
    bool negative = false;
    void* structure = NextAssembly(kSxfAssemblySheet, &id, &end, &negative);
    if (negative) return;  // a negative sheet id ends the reading
    if (structure == nullptr) continue;
    // The sheet lives for one turn of the loop, so a project must not keep references into it.
    SxfFigure sheet;
    {
      const SxfBytes fields(structure);
      sheet.featureId = id;
      sheet.kind = 0;
      sheet.paperSize = fields.Int(sxf_offsets::kSheetPaperSize);
      sheet.orientation = fields.Int(sxf_offsets::kSheetOrientation);
      sheet.width = fields.Int(sxf_offsets::kSheetWidth);
      sheet.height = fields.Int(sxf_offsets::kSheetHeight);
      QyAnsiToCString(sheet.name, fields.Text(0).c_str());
    }
    library.DeleteAssembly(kSxfAssemblySheet, &structure);
    // Elements name placements by their index in this list, so it restarts with each sheet, before
    // its features are read.
    placements.clear();
    std::memset(drawingAttributes, 0, sizeof drawingAttributes);

    // Nothing is caught here: a file error leaves the whole reading and ends in Read.
    ForEachFeature([&](const char* typeName, const void* feature, int featureId) {
      if (featureId > 0) ReadFeature(&sheet, typeName, feature, featureId, 1);
      return true;
    });
    if (OrvMgr* project = BuildLayers(&sheet, progress)) {
      // The list takes ownership. A null project without buildCancelled only passes over this
      // sheet, while a cancelled build ends the loop and keeps the projects of earlier sheets.
      projects.push_back(project);
    } else if (buildCancelled) {
      *cancelled = true;
      return;
    }
  }
}
