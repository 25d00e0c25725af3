// Importing a large SXF drawing (lines, polylines, hatched areas with holes
// and placed composite figures) through the stand-in SXF library of the CAD
// tests, and the same drawing written as an SXF file of feature comments
// through the program's own SXF library component, beside "ogr2ogr -f GPKG"
// of the same geometry written as a DXF by ezdxf (sxf_read_ezdxf.py: lines,
// polylines, closed polylines and block inserts), in the same run. Goal:
// faster than GDAL.
// VELUNOR_BENCH_SXF_ELEMENTS sets the number of elements (default 200,000).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "bench_main.h"
#include "bench_scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "exchange/cad/sxf_import.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"

namespace {

namespace fs = std::filesystem;

// One library structure under construction, its arrays kept alive.
struct Structure {
  // The zero fill matters: a field that a record leaves unset reads as 0, and a text shorter than
  // its field is followed by a zero byte.
  explicit Structure(size_t size) : bytes(size, 0) {}
  Structure& Int(int at, int32_t v) { return Put(at, &v, 4); }
  Structure& Double(int at, double v) { return Put(at, &v, 8); }
  Structure& Text(int at, const std::string& t) { return Put(at, t.data(), t.size()); }
  template <class T>
  Structure& Array(int at, const std::vector<T>& values, std::deque<std::vector<T>>& keep) {
    // The record holds only an address, so the values are first copied into keep. A deque does not
    // move its elements when it grows at the end, so addresses handed out earlier stay valid.
    keep.push_back(values);
    const T* data = keep.back().data();
    const int32_t n = static_cast<int32_t>(values.size());
    // Sixteen bytes are written: the address, then the count twice, at offsets 8 and 12. An array
    // at 20 thus fills bytes 20 to 35 and leaves room for the next one at 40.
    Put(at, &data, sizeof data);
    Put(at + 8, &n, 4);
    return Put(at + 12, &n, 4);
  }
  // The caller keeps at + n within the size given to the constructor. Copying bytes allows offsets
  // that are not aligned for the type, such as an address at 20.
  Structure& Put(int at, const void* v, size_t n) {
    std::memcpy(bytes.data() + at, v, n);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

struct Fake {
  // Members are initialised in the order of declaration, so the handle has to stay ahead of the
  // three pointers looked up through it. Opening the same library again yields the copy already
  // loaded, so the Fake of each benchmark reaches the same one.
  void* handle = dlopen(SXF_FAKE_LIBRARY, RTLD_NOW);
  void (*table)(int, int, const void*, int) =
      reinterpret_cast<void (*)(int, int, const void*, int)>(dlsym(handle, "SxfFakeAddTable"));
  void (*assembly)(int, int, const void*, int) =
      reinterpret_cast<void (*)(int, int, const void*, int)>(dlsym(handle, "SxfFakeAddAssembly"));
  void (*feature)(const char*, int, const void*, int) =
      reinterpret_cast<void (*)(const char*, int, const void*, int)>(dlsym(handle, "SxfFakeAddFeature"));
};

struct Drawing {
  // sxf names an empty file whose drawing is fed to the fake library, sfc names the same drawing
  // as text, and dxf names what the Python script writes.
  std::string sxf, sfc, dxf;
  long elements = 0;
};

// The same drawing as feature comments, written as the fake is fed.
struct SfcText {
  std::string text;
  int id = 0;
  void Feature(const std::string& feature) {
    // Numbers rise by ten, so the first feature is #10. After the call id still holds the number
    // just written, which is how later features refer to this one.
    text += "/*SXF\r\n#" + std::to_string(id += 10) + " = " + feature + "\r\nSXF*/\r\n";
  }
  static std::string Q(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "'%.4f'", v);
    return buffer;
  }
  static std::string Q(int v) { return "'" + std::to_string(v) + "'"; }
  // The values 1 and 2.5 give '(1.0000,2.5000)', and an empty list gives '()'.
  static std::string L(const std::vector<double>& values) {
    std::string out = "'(";
    char buffer[32];
    for (size_t i = 0; i < values.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, "%s%.4f", i ? "," : "", values[i]);
      out += buffer;
    }
    return out + ")'";
  }
};

// Square ring of side s at (x, y), closed.
void Ring(double x, double y, double s, std::vector<double>* xs, std::vector<double>* ys) {
  *xs = {x, x + s, x + s, x, x};
  *ys = {y, y, y + s, y + s, y};
}

// The drawing is made once, on the first call, whichever benchmark a filter leaves to run first;
// later calls get the same object and do not use their argument. The benchmarks call this ahead of
// their timed loops, so making the drawing is not measured.
const Drawing& MakeDrawing(Fake& fake) {
  static Drawing drawing = [&] {
    Drawing d;
    d.elements = BenchSize("VELUNOR_BENCH_SXF_ELEMENTS", 200000);
    d.sxf = BenchFolder() + "/large.sfc";
    d.dxf = BenchFolder() + "/large.dxf";
    d.sfc = BenchFolder() + "/large-component.sfc";
    std::fclose(std::fopen(d.sxf.c_str(), "wb"));
    SfcText sfc;
    using Q = SfcText;
    // Static, because the records given to the fake contain addresses into these arrays, which
    // therefore have to outlive this function.
    static std::deque<std::vector<double>> doubles;
    static std::deque<std::vector<int32_t>> ints;
    // The fixed seed gives the same sequence of numbers in each run.
    std::mt19937 random(31);
    // Values run from 0 to 399.9999 in steps of 0.0001, so the four decimals printed into the text
    // files are enough to carry them.
    auto coordinate = [&] { return (random() % 4000000) / 10000.0; };
    // The division drops the remainder, which the last loop picks up: 10 elements give 2 lines, 2
    // polylines, 2 areas and 4 placed figures.
    const long quarter = d.elements / 4;
    // The shapes the DXF writer (ezdxf) is given.
    const std::string shapes = BenchFolder() + "/shapes.txt";
    FILE* out = std::fopen(shapes.c_str(), "wb");

    for (int l = 1; l <= 4; ++l) fake.table(1, l, Structure(264).Text(0, "L" + std::to_string(l)).Int(260, 1).bytes.data(), 264);
    for (int l = 1; l <= 4; ++l) sfc.Feature("layer_feature(\\'L" + std::to_string(l) + "\\','1')");
    // Holds two feature numbers for each area, the outer ring at the even index and the hole after
    // it. The fake counts its curves 1, 2, 3 instead, so the two numberings are kept apart.
    std::vector<int> sfcCurves;
    // Composite curves: the rings of the areas (outer and hole) and of the figure.
    std::vector<double> xs, ys;
    int curve = 1;
    std::vector<std::pair<double, double>> areas;
    // The hatched areas tile the sheet as a plan's lots do, one beside the
    // next on a 12-unit pitch, rather than piling at random thirty deep.
    const long side = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(quarter))));
    for (long i = 0; i < quarter; ++i) {
      // With the default 200,000 elements quarter is 50,000 and side is 224, so area 225 falls in
      // column 1 of row 1, at (12, 12).
      const double x = 12.0 * static_cast<double>(i % side), y = 12.0 * static_cast<double>(i / side);
      areas.emplace_back(x, y);
      for (const double s : {10.0, 4.0}) {
        // The offset of 3 centres the hole, since 3 + 4 + 3 = 10.
        const double at = s == 10.0 ? 0 : 3;
        Ring(x + at, y + at, s, &xs, &ys);
        Structure head(16);
        head.Int(0, 1).Int(4, 1).Int(8, 1).Int(12, 1);
        // The fake is told of the assembly first and then of its members. The text goes the other
        // way round: the polyline comes first and the feature that gathers it follows. The figure
        // and the sheet below keep the same two orders.
        fake.assembly(3, curve++, head.bytes.data(), 16);
        Structure poly(60);
        poly.Int(0, 3).Int(4, 1).Int(8, 1).Int(12, 1).Int(16, 5).Array(20, xs, doubles).Array(40, ys, doubles);
        fake.feature("POLYLINE", curve, poly.bytes.data(), 60);
        sfc.Feature("polyline_feature('3','1','1','1','5'," + Q::L(xs) + "," + Q::L(ys) + ")");
        sfc.Feature("composite_curve_org_feature('1','1','1','1')");
        // The four layers take #10 to #40, so the first area's polylines are #50 and #70 and its
        // curves #60 and #80; the last two are stored.
        sfcCurves.push_back(sfc.id);
      }
    }
    // Taken before curve moves on, as the fill of the figure refers to this ring by its number:
    // 100,001 with the default size.
    const int figureRing = curve;
    Ring(0, 0, 5, &xs, &ys);
    {
      Structure head(16);
      fake.assembly(3, curve++, head.bytes.data(), 16);
      Structure poly(60);
      poly.Int(0, 4).Int(4, 1).Int(8, 1).Int(12, 1).Int(16, 5).Array(20, xs, doubles).Array(40, ys, doubles);
      fake.feature("POLYLINE", 1, poly.bytes.data(), 60);
      sfc.Feature("polyline_feature('4','1','1','1','5'," + Q::L(xs) + "," + Q::L(ys) + ")");
      sfc.Feature("composite_curve_org_feature('1','1','1','1')");
    }
    // Read here, before the next feature changes id.
    const int sfcFigureRing = sfc.id;
    sfc.Feature("line_feature('4','1','1','1','0','0','5','0')");
    sfc.Feature("line_feature('4','1','1','1','0','0','0','5')");
    sfc.Feature("fill_area_style_colour_feature('4','4'," + Q::Q(sfcFigureRing) + ",'0','()')");
    sfc.Feature("sfig_org_feature(\\'PART\\','3')");
    // The composite figure: two lines and a coloured square.
    fake.assembly(2, 1, Structure(264).Text(0, "PART").Int(260, 3).bytes.data(), 264);
    // The start point and the other end coordinate are left to the zero fill, so this line runs
    // from (0, 0) to (5, 0), as in the text.
    fake.feature("LINE", 1, Structure(48).Int(0, 4).Int(4, 1).Int(8, 1).Int(12, 1).Double(32, 5).bytes.data(), 48);
    fake.feature("LINE", 2, Structure(48).Int(0, 4).Int(4, 1).Int(8, 1).Int(12, 1).Double(40, 5).bytes.data(), 48);
    Structure fill(36);
    // The empty list stores a count of 0, the counterpart of '0','()' in the text: the square has
    // no hole.
    fill.Int(0, 4).Int(4, 4).Int(8, figureRing).Array(16, std::vector<int32_t>{}, ints);
    fake.feature("FILL_AREA_STYLE_COLOUR", 3, fill.bytes.data(), 36);

    fake.assembly(1, 1, Structure(276).Text(0, "S").Int(260, 9).Int(268, 400).Int(272, 400).bytes.data(), 276);
    // One running number goes through all four loops below, in the order in which the features are
    // added.
    int fid = 10;
    for (long i = 0; i < quarter; ++i) {
      const double x = coordinate(), y = coordinate();
      fake.feature("LINE", fid++, Structure(48).Int(0, 1).Int(4, 2).Int(8, 1).Int(12, 1).Double(16, x).Double(24, y)
                                      .Double(32, x + 12.5).Double(40, y + 7.25).bytes.data(), 48);
      std::fprintf(out, "L %.4f %.4f %.4f %.4f\n", x, y, x + 12.5, y + 7.25);
      sfc.Feature("line_feature('1','2','1','1'," + Q::Q(x) + "," + Q::Q(y) + "," + Q::Q(x + 12.5) + "," +
                  Q::Q(y + 7.25) + ")");
    }
    for (long i = 0; i < quarter; ++i) {
      const double x = coordinate(), y = coordinate();
      // Both lists still hold the previous shape, and the loop below only appends.
      xs.clear(), ys.clear();
      std::fprintf(out, "P");
      for (int k = 0; k < 8; ++k) {
        xs.push_back(x + k * 3.0), ys.push_back(y + (k % 2) * 2.0);
        std::fprintf(out, " %.4f %.4f", xs.back(), ys.back());
      }
      std::fprintf(out, "\n");
      Structure poly(60);
      poly.Int(0, 2).Int(4, 3).Int(8, 1).Int(12, 1).Int(16, 8).Array(20, xs, doubles).Array(40, ys, doubles);
      fake.feature("POLYLINE", fid++, poly.bytes.data(), 60);
      sfc.Feature("polyline_feature('2','3','1','1','8'," + Q::L(xs) + "," + Q::L(ys) + ")");
    }
    int ring = 1;
    size_t sfcRing = 0;
    for (const auto& [x, y] : areas) {
      Structure hatch(212);
      // Areas come in the order in which their rings were made, so area i finds its outer ring at
      // 2i + 1 and its hole at 2i + 2. A change to the order of either loop would pair areas with
      // the wrong rings.
      hatch.Int(0, 3).Int(4, 1).Int(8, 2).Double(152, 45).Int(184, ring).Array(192, std::vector<int32_t>{ring + 1}, ints);
      ring += 2;
      fake.feature("FILL_AREA_STYLE_HATCHING", fid++, hatch.bytes.data(), 212);
      sfc.Feature("fill_area_style_hatching_feature('3','1','(2,1,1,0,0,1,45)'," + Q::Q(sfcCurves[sfcRing]) + ",'1','(" +
                  std::to_string(sfcCurves[sfcRing + 1]) + ")')");
      sfcRing += 2;
      // An area becomes two closed outlines of four corners each, without the repeated fifth
      // point. With the default size the DXF script therefore gets 250,000 shapes for 200,000
      // elements.
      for (const auto& [at, s] : {std::pair{0.0, 10.0}, {3.0, 4.0}})
        std::fprintf(out, "C %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", x + at, y + at, x + at + s, y + at,
                     x + at + s, y + at + s, x + at, y + at + s);
    }
    for (long i = 0; i < d.elements - 3 * quarter; ++i) {
      const double x = coordinate(), y = coordinate(), angle = random() % 360;
      Structure locate(304);
      locate.Int(0, 4).Text(4, "PART").Double(264, x).Double(272, y).Double(280, angle).Double(288, 1).Double(296, 1);
      fake.feature("SFIG_LOCATE", fid++, locate.bytes.data(), 304);
      sfc.Feature("sfig_locate_feature('4',\\'PART\\'," + Q::Q(x) + "," + Q::Q(y) + "," + Q::Q(angle) + ",'1','1')");
      std::fprintf(out, "I %.4f %.4f %.1f\n", x, y, angle);
    }
    // Closing flushes the buffered shapes, so it has to come before the script reads them.
    std::fclose(out);
    // The script beside this source (a relative source path is taken from
    // the build folder, where the benchmark lies).
    std::string here = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/'));
    if (!here.empty() && here[0] != '/')
      here = fs::read_symlink("/proc/self/exe").parent_path().string() + "/" + here;
    // A failure is only reported here, so the two SXF imports can still run without the DXF.
    if (std::system(("/usr/bin/python3 '" + here + "/sxf_read_ezdxf.py' '" + shapes + "' '" + d.dxf + "'").c_str()) != 0)
      std::fprintf(stderr, "ezdxf did not write the DXF\n");
    sfc.Feature("drawing_sheet_feature(\\'S\\','9','1','400','400')");
    FILE* file = std::fopen(d.sfc.c_str(), "wb");
    const std::string head = "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');\r\n"
                             "FILE_NAME('large.sfc','',(''),(''),'','','');\r\nFILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));"
                             "\r\nENDSEC;\r\nDATA;\r\n";
    std::fwrite(head.data(), 1, head.size(), file);
    std::fwrite(sfc.text.data(), 1, sfc.text.size(), file);
    std::fputs("ENDSEC;\r\nEND-ISO-10303-21;\r\n", file);
    std::fclose(file);
    return d;
  }();
  return drawing;
}

void ImportSxf(benchmark::State& state) {
  Fake fake;
  const Drawing& drawing = MakeDrawing(fake);
  const std::string folder = BenchFolder() + "/lib";
  fs::create_directories(folder);
  std::error_code ignored;
  // A link left by an earlier call makes this fail, which is harmless and ignored. The link leads
  // to the library file that Fake has already opened and filled.
  fs::create_symlink(SXF_FAKE_LIBRARY, folder + "/OrvSxf3.dll", ignored);
  QyResetProfileStore();
  QySetProfileFile(plat::FromUtf8(BenchFolder() + "/settings.ini").c_str());
  const std::u16string previous = SxfSetLibraryFolder(plat::FromUtf8(folder + "/"));
  long polygons = 0;
  for (auto _ : state) {
    SxfImport reader;
    reader.SetErrorPassDefault(1);
    reader.SetPolygonMode(1);
    // SkipWithError does not leave the loop body, so the lines below still run; that is why the
    // layer loop tests project again.
    if (!reader.Read(plat::FromUtf8(drawing.sxf), u"", nullptr)) state.SkipWithError("read failed");
    // The project and the reader are destroyed at the end of the loop body, so the measured time
    // includes freeing them.
    std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
    if (!project) state.SkipWithError("no project");
    for (int i = 0; project && i < project->GetLayerCount(); ++i)
      polygons += project->GetLayerAt(i)->GetCount(kOrvKindPolygon, 1);
    benchmark::DoNotOptimize(project.get());
  }
  // Puts back the folder that was set before, so the choice does not reach the next benchmark.
  SxfSetLibraryFolder(previous);
  state.counters["elements"] = static_cast<double>(drawing.elements);
  state.counters["polygons"] = static_cast<double>(polygons);
  state.counters["peak_RSS_MB"] = BenchPeakMegabytes();
}

// The feature-comment file through the program's own SXF library component,
// bound from the build folder beside the program.
void ImportSfcThroughTheComponent(benchmark::State& state) {
  Fake fake;
  const Drawing& drawing = MakeDrawing(fake);
  QyResetProfileStore();
  QySetProfileFile(plat::FromUtf8(BenchFolder() + "/settings.ini").c_str());
  const std::u16string previous = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
  long polygons = 0, arcs = 0;
  for (auto _ : state) {
    SxfImport reader;
    reader.SetErrorPassDefault(1);
    reader.SetPolygonMode(1);
    if (!reader.Read(plat::FromUtf8(drawing.sfc), u"", nullptr)) state.SkipWithError("read failed");
    std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
    if (!project) state.SkipWithError("no project");
    for (int i = 0; project && i < project->GetLayerCount(); ++i) {
      polygons += project->GetLayerAt(i)->GetCount(kOrvKindPolygon, 1);
      arcs += project->GetLayerAt(i)->GetCount(kOrvKindArc, 1);
    }
    benchmark::DoNotOptimize(project.get());
  }
  SxfSetLibraryFolder(previous);
  state.counters["elements"] = static_cast<double>(drawing.elements);
  state.counters["arcs"] = static_cast<double>(arcs);
  state.counters["polygons"] = static_cast<double>(polygons);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(drawing.sfc)) / (1 << 20);
  state.counters["peak_RSS_MB"] = BenchPeakMegabytes();
}

void GdalDxfToGpkg(benchmark::State& state) {
  Fake fake;
  const Drawing& drawing = MakeDrawing(fake);
  const std::string out = BenchFolder() + "/large.gpkg";
  for (auto _ : state) {
    // ogr2ogr does not write over an existing GeoPackage unless told to, so the old one goes
    // first. Removing a file that is not there is no error.
    fs::remove(out);
    const std::string command = "ogr2ogr -f GPKG '" + out + "' '" + drawing.dxf + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
}

// Wall time is the measure because the processor time of ogr2ogr is spent in a child process,
// outside this one's own count.
BENCHMARK(ImportSxf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ImportSfcThroughTheComponent)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GdalDxfToGpkg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return BenchMainInScratch(argc, argv); }
