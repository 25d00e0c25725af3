// The SXF library component writing drawings: every table record, assembly
// and feature read from the survey plan is handed back to its write entry
// points (as a writer of drawings hands them), the file written is valid
// exchange-file syntax (a checker of the part 21 grammar written here, with
// the feature comments' instance names unique and their references
// resolved), and reading it back gives the same records and the same
// project.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "exchange/cad/cad_resource_folder.h"
#include "exchange/cad/sxf_import.h"
#include "exchange/cad/sxflib/sxf_clothoid.h"
#include "exchange/cad/sxflib/sxf_layouts.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_resources.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "../../support/raster_layer_images.h"
#include "../../support/test_scratch.h"
#include "sxf_part21_check.h"

namespace sxf_component_write {

using cad_test::CheckPart21;

// The component's entry points of one family, bound from the program's
// folder.
struct Entries {
  // The second argument is 0 to read and 1 to write, the seventh is the level (1 for feature
  // comments, 2 for AP202 entities), and the last four are buffers, 1024 bytes each in every call
  // here. WriteAll takes a negative result as failure.
  int (*open)(const char*, int, double, double, double, int, int, char*, char*, char*, char*);
  // A drawing being written can still fail here: the link test gets 0 from open and a negative
  // result only from close, so the result has to be checked after writing.
  int (*close)();
  // Returns the record's code and sets the last argument once the table is at its end. ReadAll
  // counts a call as a record only when the code is positive.
  int (*readTable)(int, void*, int*);
  // Hands out the head structure through the second argument, and the caller gives it back with
  // deleteAssembly. The features read next belong to this assembly.
  int (*readAssembly)(int, void**, int*);
  // Writes the feature's type name into the first argument and hands out a structure whose layout
  // depends on that name. The same name is needed again for deleteFeature.
  int (*readFeature)(char*, void**, int*);
  int (*deleteAssembly)(int, void**);
  int (*deleteFeature)(const char*, void**);
  // Returns the code the record got, or -1 when the record or the table number is refused.
  int (*writeTable)(int, void*);
  // Returns a positive id and makes this the assembly that the following writeFeature calls fill.
  int (*writeAssembly)(int, void*);
  // Returns 0 on success, and -1 for an unknown type name or when no assembly has been written
  // yet.
  int (*writeFeature)(const char*, void*);
};

// One structure as read, its arrays copied out.
struct Record {
  // Empty for assembly heads, whose layout is found by the assembly type instead.
  std::string typeName;
  int id = 0;
  // The structure as raw bytes, with the array pointers zeroed so that two reads can be compared
  // byte for byte; the array counts stay in place.
  std::vector<uint8_t> bytes;
  // One entry for each double array of the layout, in the layout's field order. Rebuild and
  // SameFields walk the fields in that same order to pair the entries with their fields.
  std::vector<std::vector<double>> doubles;
  std::vector<std::vector<int32_t>> ints;
};
struct Assembly {
  Record head;
  std::vector<Record> features;
};
struct Read {
  // Keyed by table number; each entry is a record's code with its bytes, in the order read.
  std::map<int, std::vector<std::pair<int, std::vector<uint8_t>>>> tables;
  // Keyed by assembly type. The order within a type is the order read, and the tests pair written
  // and reread assemblies by that position.
  std::map<int, std::vector<Assembly>> assemblies;
};

// Takes a deep copy, so the component's structure can be released as soon as this returns. The
// layout has to be the one for the structure's type, since it gives both the size to copy and the
// places of the array pointers.
Record Copy(const char* typeName, int id, const void* structure, const sxflib::FeatureLayout& layout) {
  Record r;
  r.typeName = typeName;
  r.id = id;
  const auto* bytes = static_cast<const uint8_t*>(structure);
  r.bytes.assign(bytes, bytes + layout.size);
  // Only array fields need work here; the plain numbers and texts already came over with the raw
  // bytes.
  for (const sxflib::FieldSpec& f : layout.fields) {
    if (f.kind != sxflib::FieldKind::kDoubleArray && f.kind != sxflib::FieldKind::kIntArray) continue;
    const void* data = nullptr;
    int32_t count = 0;
    std::memcpy(&data, bytes + f.offset, sizeof data);
    // An array field is a pointer with its count 8 bytes further on, so this relies on 64-bit
    // pointers. A null pointer gives an empty array whatever the count says.
    std::memcpy(&count, bytes + f.offset + 8, sizeof count);
    if (f.kind == sxflib::FieldKind::kIntArray)
      r.ints.emplace_back(static_cast<const int32_t*>(data), static_cast<const int32_t*>(data) + (data ? count : 0));
    else
      r.doubles.emplace_back(static_cast<const double*>(data), static_cast<const double*>(data) + (data ? count : 0));
    // The pointer is not part of what is compared.
    std::memset(r.bytes.data() + f.offset, 0, sizeof data);
  }
  return r;
}

// A structure to hand back: the record's bytes with its arrays in place.
struct Rebuilt {
  // The array pointers inside these bytes lead into the two members below, so the object must stay
  // alive, and its arrays must not be resized, until the write call is over.
  std::vector<uint8_t> bytes;
  std::vector<std::vector<double>> doubles;
  std::vector<std::vector<int32_t>> ints;
  void* Data() { return bytes.data(); }
};
// Copies the record first and only then stores the array addresses, so that they point into the
// new object and not into the record. The caller may therefore change array items, as WriteAll
// does with the hole ids, without touching what was read.
std::unique_ptr<Rebuilt> Rebuild(const Record& r, const sxflib::FeatureLayout& layout) {
  auto out = std::make_unique<Rebuilt>();
  out->bytes = r.bytes;
  out->doubles = r.doubles;
  out->ints = r.ints;
  // One running index for each kind of array: in a layout with double, int, double arrays the
  // fields take doubles[0], ints[0] and doubles[1], just as Copy stored them.
  size_t d = 0, i = 0;
  for (const sxflib::FieldSpec& f : layout.fields) {
    const void* data = nullptr;
    if (f.kind == sxflib::FieldKind::kDoubleArray) data = out->doubles[d++].data();
    else if (f.kind == sxflib::FieldKind::kIntArray) data = out->ints[i++].data();
    else continue;
    // Only the pointer is filled in; the count beside it is still the one that was read.
    std::memcpy(out->bytes.data() + f.offset, &data, sizeof data);
  }
  return out;
}

// Loads the component for each test and points the program's process-wide folders and profile at
// test values, then puts them back. The helpers below turn a drawing into a Read, a Read into a
// drawing, and a drawing into a project.
class SxfComponentWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_LOCAL keeps the component's symbols out of the global scope, so they are reached
    // through dlsym on this handle.
    module = dlopen(SXF_COMPONENT_FOLDER "OrvSxf3.dll", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // The store is reset before the settings file is named, so that settings loaded by an earlier
    // test do not carry over into this one.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings.ini").c_str());
    // Each setter returns the value it replaces, which TearDown needs in order to restore it.
    previousFolder = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
    previousResources = CadSetResourceFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
    previousMainFolder = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  }
  void TearDown() override {
    SxfSetLibraryFolder(previousFolder);
    CadSetResourceFolder(previousResources);
    QyResources::SetMainFolder(previousMainFolder);
    QyResetProfileStore();
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the handle can be null
    // here. Unloading comes last, and no bound entry point may be called after it.
    if (module) dlclose(module);
  }
  // Fills a slot passed by reference instead of returning the function, because the ASSERT macros
  // can only be used in functions returning void. The function type is deduced from the slot, so
  // the signature in Entries is the only place it is stated.
  template <class Fn>
  void Bind(Fn*& slot, const std::string& name) {
    slot = reinterpret_cast<Fn*>(dlsym(module, name.c_str()));
    ASSERT_NE(slot, nullptr) << name;
  }
  // The names are not built alike: open and close end in _part21 or _AP202, while the other entry
  // points have no ending at all in the part 21 family and _AP202 in the other.
  Entries Family(bool ap202) {
    Entries e{};
    const std::string tail = ap202 ? "_AP202" : "";
    Bind(e.open, ap202 ? "SXFopen_AP202" : "SXFopen_part21");
    Bind(e.close, ap202 ? "SXFclose_AP202" : "SXFclose_part21");
    Bind(e.readTable, "SXFread_table" + tail);
    Bind(e.readAssembly, "SXFread_assembly_name" + tail);
    Bind(e.readFeature, "SXFread_next_feature" + tail);
    Bind(e.deleteAssembly, "SXFdelete_assembly" + tail);
    Bind(e.deleteFeature, "SXFdelete_feature" + tail);
    Bind(e.writeTable, "SXFwrite_table" + tail);
    Bind(e.writeAssembly, "SXFwrite_assembly_name" + tail);
    Bind(e.writeFeature, "SXFwrite_next_feature" + tail);
    return e;
  }
  // Reads a whole drawing in the order the component gives it: the seven tables, then the
  // assemblies type by type, each with its features right after its head. Everything is copied, so
  // the result stays valid after close.
  Read ReadAll(const Entries& e, const std::string& path) {
    Read out;
    char h[4][1024] = {};
    EXPECT_EQ(e.open(path.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, h[0], h[1], h[2], h[3]), 0) << path;
    for (int code = 1; code <= 7; ++code) {
      const sxflib::FeatureLayout* layout = sxflib::LayoutOfTable(code);
      int end = 0;
      // The end flag may come with a last record or with none, so the record is judged by its code
      // and the loop by the flag.
      while (!end) {
        // The component writes into a buffer larger than the record; it is then cut to the
        // layout's size, so that comparing two records looks at the record's own bytes and no
        // more.
        std::vector<uint8_t> record(4096, 0);
        const int id = e.readTable(code, record.data(), &end);
        record.resize(static_cast<size_t>(layout->size));
        if (id > 0) out.tables[code].emplace_back(id, record);
      }
    }
    for (int type : {sxflib::kAssemblyCurve, sxflib::kAssemblyFigure, sxflib::kAssemblySheet}) {
      int end = 0;
      while (!end) {
        void* head = nullptr;
        const int id = e.readAssembly(type, &head, &end);
        // No structure came with this call, so there is nothing to copy or delete; the end flag
        // decides whether to go on.
        if (head == nullptr) continue;
        Assembly a;
        a.head = Copy("", id, head, *sxflib::LayoutOfAssembly(type));
        // Can be released before the features are read, since Copy has taken all that is needed
        // from it.
        e.deleteAssembly(type, &head);
        int featuresEnd = 0;
        while (!featuresEnd) {
          // Cleared for every feature, and read again after the call: it picks the layout for Copy
          // and names the structure to delete.
          char name[64] = {};
          void* feature = nullptr;
          const int featureId = e.readFeature(name, &feature, &featuresEnd);
          if (feature == nullptr) continue;
          a.features.push_back(Copy(name, featureId, feature, *sxflib::LayoutOfTypeName(name)));
          e.deleteFeature(name, &feature);
        }
        // Kept even when it has no features, so that the counts and positions of assemblies match
        // between two reads.
        out.assemblies[type].push_back(std::move(a));
      }
    }
    e.close();
    return out;
  }
  // Hands everything read back to the write entry points: tables, then the
  // composite curves (whose new ids the areas then name), the figures and
  // the sheets.
  int WriteAll(const Entries& e, const Read& in, const std::string& path, int level = 1) {
    // Returns -1 when the file cannot be opened, otherwise what close returns, which is 0 once the
    // drawing is written. Failures of single records are reported as test failures and do not stop
    // the writing.
    char h[4][1024] = {};
    if (e.open(path.c_str(), 1, 1e-4, 1e-4, 0, 2, level, h[0], h[1], h[2], h[3]) < 0) return -1;
    for (const auto& [code, records] : in.tables)
      for (const auto& [id, bytes] : records) {
        // writeTable takes a pointer to non-const data, while the records read must stay unchanged
        // for the comparison afterwards.
        std::vector<uint8_t> copy = bytes;
        // The code has to be the one it was read with, because the features written later still
        // carry their old layer, colour and other codes.
        EXPECT_EQ(e.writeTable(code, copy.data()), id) << "table " << code;
      }
    // From the id a composite curve was read with to the id it gets on writing. Curves come first
    // in the loop below, so the map is complete before any area in a figure or on the sheet is
    // written.
    std::map<int, int> curveIds;
    for (int type : {sxflib::kAssemblyCurve, sxflib::kAssemblyFigure, sxflib::kAssemblySheet}) {
      // A drawing need not have assemblies of every type, and at() would throw for a missing one.
      if (!in.assemblies.count(type)) continue;
      for (const Assembly& a : in.assemblies.at(type)) {
        std::unique_ptr<Rebuilt> head = Rebuild(a.head, *sxflib::LayoutOfAssembly(type));
        const int id = e.writeAssembly(type, head->Data());
        EXPECT_GT(id, 0);
        if (type == sxflib::kAssemblyCurve) curveIds[a.head.id] = id;
        for (const Record& f : a.features) {
          const sxflib::FeatureLayout& layout = *sxflib::LayoutOfTypeName(f.typeName);
          std::unique_ptr<Rebuilt> feature = Rebuild(f, layout);
          // Areas name the curves by their new ids.
          if (!feature->ints.empty()) {
            // Hatching has its outer curve at an offset of its own; in the other area layouts it
            // is the third field from the end.
            const int32_t outerOffset = f.typeName == "FILL_AREA_STYLE_HATCHING"
                                            ? sxflib::hatching::kOuter
                                            : layout.fields[layout.fields.size() - 3].offset;
            int32_t outer = 0;
            std::memcpy(&outer, feature->bytes.data() + outerOffset, 4);
            // An id that was not among the curves read becomes 0, since operator[] adds a missing
            // entry with that value.
            outer = curveIds[outer];
            std::memcpy(feature->bytes.data() + outerOffset, &outer, 4);
            // The last int array is the hole list. Changing its items in place is enough: the
            // structure already points at this buffer and the number of holes stays the same.
            for (int32_t& hole : feature->ints.back()) hole = curveIds[hole];
          }
          EXPECT_EQ(e.writeFeature(f.typeName.c_str(), feature->Data()), 0) << f.typeName;
        }
      }
    }
    return e.close();
  }
  // Reads the drawing through the program's own importer instead of the component's raw records,
  // with the same settings for each drawing so that two projects can be compared. The caller owns
  // the project returned.
  std::unique_ptr<OrvMgr> Import(const std::string& path) {
    SxfImport reader;
    reader.SetTolerances(1e-6, 1e-6);
    reader.SetPolygonMode(1);
    reader.SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 0);
    reader.SetThinTolerance(0);
    reader.SetErrorPassDefault(1);
    EXPECT_EQ(reader.Read(plat::FromUtf8(path), u"", nullptr), 1) << path;
    return std::unique_ptr<OrvMgr>(reader.BuildProject(0));
  }

  void* module = nullptr;
  RasterLayerImagesScope layerImages;
  TestScratch scratch;
  // What was set before SetUp, kept for TearDown to put back.
  std::u16string previousFolder, previousResources, previousMainFolder;
};

TEST_F(SxfComponentWrite, TheSurveyPlanWrittenAgainIsValidAndReadsBackTheSame) {
  for (bool ap202 : {false, true}) {
    SCOPED_TRACE(ap202 ? "AP202 family" : "part 21 family");
    const Entries e = Family(ap202);
    const Read original = ReadAll(e, SXF_DATA_FOLDER "survey_plan.sfc");
    const std::string path = scratch.Path(ap202 ? "written.p21" : "written.sfc");
    ASSERT_EQ(WriteAll(e, original, path), 0);
    EXPECT_EQ(CheckPart21(TestScratch::ReadFile(path)), "");
    const Read again = ReadAll(e, path);

    // Each entry is a pair of code and bytes, so this also fails when records are right but in
    // another order.
    EXPECT_EQ(again.tables, original.tables) << "every table record with its code";
    ASSERT_EQ(again.assemblies.size(), original.assemblies.size());
    for (const auto& [type, list] : original.assemblies) {
      ASSERT_EQ(again.assemblies.at(type).size(), list.size()) << type;
      for (size_t i = 0; i < list.size(); ++i) {
        const Assembly& a = list[i];
        const Assembly& b = again.assemblies.at(type)[i];
        // The bytes are compared but not the head's id, which is given anew on writing.
        EXPECT_EQ(b.head.bytes, a.head.bytes) << type << " " << i;
        ASSERT_EQ(b.features.size(), a.features.size()) << type << " " << i;
        for (size_t k = 0; k < a.features.size(); ++k) {
          const Record& x = a.features[k];
          const Record& y = b.features[k];
          SCOPED_TRACE(x.typeName);
          EXPECT_EQ(y.typeName, x.typeName);
          EXPECT_EQ(y.doubles, x.doubles);
          // Without int arrays a feature names no curves, so its bytes must match exactly.
          // Features with them hold renumbered curve ids, and for those only the double arrays and
          // the sizes of the lists are compared.
          if (x.ints.empty()) {
            EXPECT_EQ(y.bytes, x.bytes) << "fields, texts included";
          } else {
            EXPECT_EQ(y.ints.size(), x.ints.size()) << "hole lists (the curves were numbered anew)";
            EXPECT_EQ(y.ints.back().size(), x.ints.back().size());
          }
        }
      }
    }
    // And the project read from it holds the same objects (the photo the
    // drawing names beside it).
    std::filesystem::copy_file(SXF_DATA_FOLDER "photo.png", scratch.Path("photo.png"),
                               std::filesystem::copy_options::overwrite_existing);
    // Both projects are built with the photo beside the drawing, the original in the data folder
    // and the copy in the scratch folder, so a missing picture cannot be the cause of a
    // difference.
    std::unique_ptr<OrvMgr> before = Import(SXF_DATA_FOLDER "survey_plan.sfc");
    std::unique_ptr<OrvMgr> after = Import(path);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->GetLayerCount(), before->GetLayerCount());
    for (int i = 0; i < before->GetLayerCount(); ++i) {
      OrvLayer* x = before->GetLayerAt(i);
      // Layers are matched by title and not by position, so the order of layers may differ between
      // the projects.
      OrvLayer* y = after->FindLayerInFolders(x->GetTitle().c_str());
      ASSERT_NE(y, nullptr) << plat::ToUtf8(x->GetTitle());
      for (int kind : {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint})
        EXPECT_EQ(y->GetCount(kind, 0), x->GetCount(kind, 0)) << plat::ToUtf8(x->GetTitle()) << " kind " << kind;
      // Object numbers start at 1, hence the inclusive upper bound.
      for (int n = 1; n <= x->GetCount(kOrvKindPoint, 0); ++n) {
        EXPECT_EQ(y->GetPoint(n, 0)->P[0], x->GetPoint(n, 0)->P[0]);
        EXPECT_EQ(y->GetKindDb(kOrvKindPoint)->CellText(1, n), x->GetKindDb(kOrvKindPoint)->CellText(1, n))
            << "the texts";
      }
    }
    EXPECT_EQ(after->GetPictureCount(), before->GetPictureCount());
  }
}

// At level 2 the drawing is written as AP202 entities: valid exchange-file
// syntax whose instances are unique and whose references all resolve; read
// back, its lines, curves, texts, areas and placed figures are those of the
// feature comments, and what AP202 is not written with here is listed.
TEST_F(SxfComponentWrite, AtLevelTwoTheDrawingIsWrittenAsAp202Entities) {
  const Entries e = Family(true);
  const Read original = ReadAll(e, SXF_DATA_FOLDER "survey_plan.sfc");
  const std::string path = scratch.Path("written.p21");
  // Created empty, so that it can be read below even if nothing were added to it.
  const std::string errors = scratch.Write("errors.txt", "");
  void (*setErrorListFile)(const char*) = nullptr;
  Bind(setErrorListFile, "SetErrorListFile_AP202");
  // Set before the drawing is opened, so that notes from the whole write land in the file; the
  // null afterwards takes the setting off again.
  setErrorListFile(errors.c_str());
  ASSERT_EQ(WriteAll(e, original, path, 2), 0);
  setErrorListFile(nullptr);
  const std::string text = TestScratch::ReadFile(path);
  EXPECT_NE(text.find("FILE_DESCRIPTION(('SCADEC level2 AP202_mode'),'2;1');"), std::string::npos);
  EXPECT_EQ(text.find("/*SXF"), std::string::npos) << "entities, no feature comments";
  EXPECT_EQ(CheckPart21(text), "");
  // The list is in code page 932 and is converted before it is searched for Japanese text.
  const std::u16string listed = QyMultiByteToWideStr(TestScratch::ReadFile(errors), 932);
  EXPECT_NE(listed.find(u"clothoid_feature: AP202 の形にクロソイドはありません。折れ線で書きました"), std::u16string::npos)
      << plat::ToUtf8(listed);
  // None of these may have a line of its own in the list, where an entry starts with the feature's
  // name and a colon as the clothoid's does.
  for (const char16_t* feature : {u"linear_dim_feature", u"curve_dim_feature", u"angular_dim_feature",
                                  u"radius_dim_feature", u"diameter_dim_feature", u"label_feature", u"balloon_feature", u"point_marker_feature",
                                  u"externally_defined_symbol_feature", u"externally_defined_hatch_feature",
                                  u"drawing_attribute_feature", u"drawing_sheet_feature",
                                  u"fill_area_style_tiles_feature"})
    EXPECT_EQ(listed.find(std::u16string(feature) + u":"), std::u16string::npos)
        << plat::ToUtf8(feature) << " is written\n" << plat::ToUtf8(listed);

  std::filesystem::copy_file(SXF_DATA_FOLDER "photo.png", scratch.Path("photo.png"),
                             std::filesystem::copy_options::overwrite_existing);
  std::unique_ptr<OrvMgr> before = Import(SXF_DATA_FOLDER "survey_plan.sfc");
  std::unique_ptr<OrvMgr> after = Import(path);
  ASSERT_TRUE(before && after);
  struct Same {
    const char16_t* layer;
    int kind;
    std::vector<int> indices;  // in the feature-comment drawing, in order
    // Object numbers start at 1, so the default 0 matches no object and leaves every one fully
    // compared.
    int pointsOnly = 0;        // the one compared by its points only
  };
  const Same cases[] = {
      // Line to spline, the clothoid (a polyline of its points), the
      // dimension, the label and the balloon.
      {u"道路中心線", kOrvKindArc, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 8},
      {u"構造物", kOrvKindArc, {1, 2, 3, 4, 5}},          // the figure placed twice, the attribute figure
      {u"文字", kOrvKindPoint, {1, 2}},
      {u"構造物", kOrvKindPoint, {1}},
  };
  for (const Same& c : cases) {
    OrvLayer* x = before->FindLayerInFolders(c.layer);
    OrvLayer* y = after->FindLayerInFolders(c.layer);
    ASSERT_TRUE(x && y) << plat::ToUtf8(c.layer);
    // The count comes first, since the objects are then paired by position and a missing one would
    // shift all those after it.
    ASSERT_EQ(y->GetCount(c.kind, 1), static_cast<int>(c.indices.size())) << plat::ToUtf8(c.layer);
    for (size_t k = 0; k < c.indices.size(); ++k) {
      // The number in the original comes from the list, the number in the reread drawing is simply
      // the place in that list. With indices {1, 2}, k = 1 compares object 2 with object 2.
      const int i = c.indices[k], j = static_cast<int>(k + 1);
      SCOPED_TRACE(plat::ToUtf8(c.layer) + " " + std::to_string(i));
      if (c.kind == kOrvKindArc) {
        const OrvArcRecord* a = x->GetArc(i, 0);
        const OrvArcRecord* b = y->GetArc(j, 0);
        ASSERT_EQ(b->PointCount, a->PointCount);
        for (int v = 0; v < a->PointCount; ++v) {
          // Points are stored as three doubles each, so point 2 starts at AP[6]; the first two of
          // the three are compared.
          EXPECT_NEAR(b->AP[3 * v], a->AP[3 * v], 1e-6);
          EXPECT_NEAR(b->AP[3 * v + 1], a->AP[3 * v + 1], 1e-6);
        }
        // The clothoid is written as a polyline, so only its points can be expected to match, not
        // its table fields.
        for (int field : {1, 2, 3, 4, 5})
          if (i != c.pointsOnly)
            EXPECT_EQ(y->GetKindDb(kOrvKindArc)->CellText(field, j), x->GetKindDb(kOrvKindArc)->CellText(field, i))
                << "field " << field;
      } else {
        EXPECT_NEAR(y->GetPoint(j, 0)->P[0], x->GetPoint(i, 0)->P[0], 1e-6);
        EXPECT_NEAR(y->GetPoint(j, 0)->P[1], x->GetPoint(i, 0)->P[1], 1e-6);
        EXPECT_EQ(y->GetKindDb(kOrvKindPoint)->CellText(1, j), x->GetKindDb(kOrvKindPoint)->CellText(1, i));
      }
    }
  }
  OrvLayer* areas = after->FindLayerInFolders(u"構造物-POL");
  ASSERT_NE(areas, nullptr);
  ASSERT_EQ(areas->GetCount(kOrvKindPolygon, 1), 6)
      << "the coloured area and the hatched one, their holes, the externally hatched one and the tiled one";
  // The area of a polygon comes without its hole: 10000 less 1600 leaves 8400.
  EXPECT_NEAR(areas->GetPolygonArea(1, 1, 0), 100 * 100 - 40 * 40, 1e-6);
  EXPECT_NEAR(areas->GetPolygonArea(3, 1, 0), before->FindLayerInFolders(u"構造物-POL")->GetPolygonArea(3, 1, 0), 1e-6);
  EXPECT_EQ(areas->GetKindDb(kOrvKindPolygon)->GetCellInt(1, 3, 1), 21);
  EXPECT_NEAR(areas->GetPolygonArea(4, 1, 0), 40 * 30, 1e-6) << "the hatch's hole";
  ASSERT_NE(before->FindLayerInFolders(u"photo.png"), nullptr);
  EXPECT_NE(after->FindLayerInFolders(u"photo.png"), nullptr) << "the image of the photo's frame figure";
}

// Two records of one layout hold the same values: ints and texts alike,
// doubles within 1e-9 (angles go through their cosine and sine), arrays
// alike; "" when they do, else the first field that differs.
std::string SameFields(const Record& a, const Record& b, const sxflib::FeatureLayout& layout, bool withCurveIds) {
  // Places in the records' array lists; they move on only when an array field is passed, which
  // keeps them in step with the order in which Copy stored the arrays.
  size_t doubles = 0, ints = 0;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const sxflib::FieldSpec& f = layout.fields[i];
    const std::string where = layout.typeName.empty() ? std::string(layout.keyword) : std::string(layout.typeName);
    const std::string field = where + " field " + std::to_string(i);
    // The tolerance grows with the value but never falls below 1e-9: for 500 it is 5e-7, for 0.001
    // still 1e-9. A NaN fails the comparison and so counts as a difference.
    auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x)); };
    switch (f.kind) {
      case sxflib::FieldKind::kInt: {
        int32_t x, y;
        std::memcpy(&x, a.bytes.data() + f.offset, 4);
        std::memcpy(&y, b.bytes.data() + f.offset, 4);
        // Composite curve ids are numbered anew.
        const bool curveId = i + 3 == layout.fields.size() && !a.ints.empty();
        if (x != y && (withCurveIds || !curveId))
          return field + ": " + std::to_string(x) + " against " + std::to_string(y);
        break;
      }
      case sxflib::FieldKind::kDouble: {
        double x, y;
        std::memcpy(&x, a.bytes.data() + f.offset, 8);
        std::memcpy(&y, b.bytes.data() + f.offset, 8);
        if (!near(x, y)) return field + ": " + std::to_string(x) + " against " + std::to_string(y);
        break;
      }
      case sxflib::FieldKind::kText:
        // Compares the whole text field, including what stands after the terminator.
        if (std::memcmp(a.bytes.data() + f.offset, b.bytes.data() + f.offset, sxflib::kTextBytes) != 0)
          return field + ": the texts differ";
        break;
      case sxflib::FieldKind::kDoubleArray: {
        const std::vector<double>& x = a.doubles[doubles];
        const std::vector<double>& y = b.doubles[doubles++];
        if (x.size() != y.size()) return field + ": the arrays' sizes differ";
        for (size_t k = 0; k < x.size(); ++k)
          if (!near(x[k], y[k])) return field + ": item " + std::to_string(k);
        break;
      }
      case sxflib::FieldKind::kIntArray:
        // Only the length is compared, as the items are curve ids that change on writing. This
        // holds whatever withCurveIds says.
        if (a.ints[ints].size() != b.ints[ints].size()) return field + ": the lists' sizes differ";
        ++ints;
        break;
      default:
        // Any other kind of field is compared as 32 raw bytes.
        if (std::memcmp(a.bytes.data() + f.offset, b.bytes.data() + f.offset, 32) != 0) return field;
        break;
    }
  }
  return "";
}

// Written at level 2 and read back, every feature of the survey plan comes
// back with its fields, in its figure or on the sheet and in its place
// there, but the clothoid, which has no AP202 entity: it comes back as the
// polyline of its points, in its style; the figures keep their names and
// kinds, the sheet its name and size, the tables their codes.
TEST_F(SxfComponentWrite, AtLevelTwoEveryFeatureComesBackWithItsFields) {
  const Entries e = Family(true);
  const Read original = ReadAll(e, SXF_DATA_FOLDER "survey_plan.sfc");
  const std::string path = scratch.Path("written.p21");
  ASSERT_EQ(WriteAll(e, original, path, 2), 0);
  EXPECT_EQ(CheckPart21(TestScratch::ReadFile(path)), "");
  const Read again = ReadAll(e, path);
  // These four tables are compared whole, codes included; the other tables are left out of the
  // comparison at this level.
  for (int code : {sxflib::kTableLayer, sxflib::kTableUserColour, sxflib::kTableUserLineType, sxflib::kTableTextFont})
    EXPECT_EQ(again.tables.at(code), original.tables.at(code)) << "table " << code;
  // Collects the types that were really compared, for the check after the loop.
  std::set<std::string> kinds;
  // Composite curves are not compared as assemblies of their own.
  for (int type : {sxflib::kAssemblyFigure, sxflib::kAssemblySheet}) {
    const std::vector<Assembly>& before = original.assemblies.at(type);
    const std::vector<Assembly>& after = again.assemblies.at(type);
    ASSERT_EQ(after.size(), before.size()) << type;
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE("assembly " + std::to_string(type) + " " + std::to_string(i));
      EXPECT_EQ(SameFields(before[i].head, after[i].head, *sxflib::LayoutOfAssembly(type), true), "");
      std::vector<const Record*> expected;
      for (const Record& f : before[i].features) expected.push_back(&f);
      ASSERT_EQ(after[i].features.size(), expected.size());
      for (size_t k = 0; k < expected.size(); ++k) {
        // The polyline has to stand at the clothoid's own place among the features, so that the
        // ones after it still pair up.
        if (expected[k]->typeName == "CLOTHOID") {
          const Record& c = *expected[k];
          const Record& p = after[i].features[k];
          ASSERT_EQ(p.typeName, "POLYLINE");
          // Reads one value out of the raw bytes; the type of the last argument gives the type and
          // size to read, its value is overwritten.
          auto field = [](const Record& r, int32_t offset, auto value) {
            std::memcpy(&value, r.bytes.data() + offset, sizeof value);
            return value;
          };
          // The four ints at the start of both layouts, where the layer and style codes stand.
          for (int32_t offset : {0, 4, 8, 12}) EXPECT_EQ(field(p, offset, int32_t{}), field(c, offset, int32_t{}));
          // The expected points are worked out from the clothoid's fields with the library's own
          // function, so this checks that the written polyline follows those points, not that the
          // points lie on the curve.
          const std::vector<sxflib::ClothoidPoint> points = sxflib::ClothoidPoints(
              field(c, 16, 0.0), field(c, 24, 0.0), field(c, 32, 0.0), field(c, 40, int32_t{}), field(c, 48, 0.0),
              field(c, 56, 0.0), field(c, 64, 0.0));
          ASSERT_GE(points.size(), 17u);
          // The polyline's point count sits at offset 16 and has to agree with the lengths of its
          // x and y arrays.
          EXPECT_EQ(field(p, 16, int32_t{}), static_cast<int32_t>(points.size()));
          ASSERT_EQ(p.doubles.size(), 2u);
          ASSERT_EQ(p.doubles[0].size(), points.size());
          for (size_t v = 0; v < points.size(); ++v) {
            EXPECT_NEAR(p.doubles[0][v], points[v].x, 1e-9);
            EXPECT_NEAR(p.doubles[1][v], points[v].y, 1e-9);
          }
          kinds.insert("CLOTHOID");
          continue;
        }
        ASSERT_EQ(after[i].features[k].typeName, expected[k]->typeName) << k;
        kinds.insert(expected[k]->typeName);
        EXPECT_EQ(SameFields(*expected[k], after[i].features[k], *sxflib::LayoutOfTypeName(expected[k]->typeName), false),
                  "");
      }
    }
  }
  // Without this the loop above would pass just as well on a survey plan that lacks some of these
  // features.
  for (const char* kind : {"POINT_MARKER", "EXTERNALLY_DEFINED_SYMBOL", "LINEAR_DIMENSION", "CURVE_DIMENSION",
                           "ANGULAR_DIMENSION", "RADIUS_DIMENSION", "DIAMETER_DIMENSION", "CLOTHOID", "LABEL", "BALLOON",
                           "EXTERNALLY_DEFINED_HATCH", "FILL_AREA_STYLE_TILES", "ATTRIBUTE", "TEXT", "SFIG_LOCATE"})
    EXPECT_TRUE(kinds.count(kind)) << kind << " is among the features compared";
}

// The sheet's size and the figures' kinds at level 2: an A size across or
// upright, a free size, and each kind of composite figure.
TEST_F(SxfComponentWrite, AtLevelTwoTheSheetKeepsItsSizeAndEachFigureItsKind) {
  const Entries e = Family(true);
  // Copied as one block to and from offset 260 of the sheet's record, so the order of the four
  // ints matters. They fill 16 bytes, which brings the record to 276.
  struct Sheet {
    int32_t code, orientation, width, height;
  };
  // Code 9 is the free size and the only one here with a width and height; the others leave both
  // 0. The last sheet has a side of 841, which is also a side of A sizes, and must still come back
  // as a free size.
  const Sheet sheets[] = {{3, 1, 0, 0}, {3, 0, 0, 0}, {0, 1, 0, 0}, {4, 0, 0, 0}, {9, 1, 400, 300}, {9, 1, 841, 500}};
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(std::to_string(sheet.code) + " " + std::to_string(sheet.orientation));
    const std::string path = scratch.Path("sheet.p21");
    // Each round writes to the same path, so the file of the round before is taken away first.
    std::filesystem::remove(path);
    char h[4][1024] = {};
    ASSERT_EQ(e.open(path.c_str(), 1, 1e-4, 1e-4, 0, 2, 2, h[0], h[1], h[2], h[3]), 0);
    std::vector<uint8_t> figure(sxflib::LayoutOfAssembly(sxflib::kAssemblyFigure)->size, 0);
    std::vector<uint8_t> line(sxflib::LayoutOfTypeName("LINE")->size, 0);
    for (int32_t kind = 1; kind <= 4; ++kind) {
      const std::string name = "figure" + std::to_string(kind);
      // The record is used again for each figure. The names are all seven characters long, so each
      // one covers the last, terminator included.
      std::memcpy(figure.data(), name.c_str(), name.size() + 1);
      std::memcpy(figure.data() + 260, &kind, 4);
      ASSERT_GT(e.writeAssembly(sxflib::kAssemblyFigure, figure.data()), 0);
      // Gives each figure's line its own end, from 1 for figure1 to 4 for figure4, with all its
      // other fields 0.
      const double end = kind;
      std::memcpy(line.data() + 32, &end, 8);
      ASSERT_EQ(e.writeFeature("LINE", line.data()), 0);
    }
    std::vector<uint8_t> head(sxflib::LayoutOfAssembly(sxflib::kAssemblySheet)->size, 0);
    std::memcpy(head.data(), "plan", 5);
    std::memcpy(head.data() + 260, &sheet, sizeof sheet);
    ASSERT_GT(e.writeAssembly(sxflib::kAssemblySheet, head.data()), 0);
    ASSERT_EQ(e.close(), 0);
    EXPECT_EQ(CheckPart21(TestScratch::ReadFile(path)), "");
    const Read back = ReadAll(e, path);
    ASSERT_EQ(back.assemblies.at(sxflib::kAssemblySheet).size(), 1u);
    const std::vector<uint8_t>& read = back.assemblies.at(sxflib::kAssemblySheet)[0].head.bytes;
    EXPECT_STREQ(reinterpret_cast<const char*>(read.data()), "plan");
    Sheet got{};
    std::memcpy(&got, read.data() + 260, sizeof got);
    EXPECT_EQ(got.code, sheet.code);
    EXPECT_EQ(got.orientation, sheet.orientation);
    EXPECT_EQ(got.width, sheet.width);
    EXPECT_EQ(got.height, sheet.height);
    const std::vector<Assembly>& figures = back.assemblies.at(sxflib::kAssemblyFigure);
    ASSERT_EQ(figures.size(), 4u);
    // The figures are expected in the order they were written, so kind 3 is looked for at index 2.
    for (int32_t kind = 1; kind <= 4; ++kind) {
      const Record& f = figures[static_cast<size_t>(kind - 1)].head;
      int32_t read_kind = 0;
      std::memcpy(&read_kind, f.bytes.data() + 260, 4);
      EXPECT_STREQ(reinterpret_cast<const char*>(f.bytes.data()), ("figure" + std::to_string(kind)).c_str());
      EXPECT_EQ(read_kind, kind);
      ASSERT_EQ(figures[static_cast<size_t>(kind - 1)].features.size(), 1u);
    }
  }
}

// A layer switched off stays off at level 2.
TEST_F(SxfComponentWrite, AtLevelTwoALayerSwitchedOffStaysOff) {
  const Entries e = Family(true);
  const std::string path = scratch.Path("layers.p21");
  char h[4][1024] = {};
  ASSERT_EQ(e.open(path.c_str(), 1, 1e-4, 1e-4, 0, 2, 2, h[0], h[1], h[2], h[3]), 0);
  const sxflib::FeatureLayout* layerLayout = sxflib::LayoutOfTable(sxflib::kTableLayer);
  // Codes follow the order of writing, so "shown" becomes layer 1 and "hidden" layer 2; the checks
  // below rely on that.
  for (const auto& [name, flag] : {std::pair<std::string, int32_t>{"shown", 1}, {"hidden", 0}}) {
    std::vector<uint8_t> layer(static_cast<size_t>(layerLayout->size), 0);
    std::memcpy(layer.data(), name.c_str(), name.size() + 1);
    std::memcpy(layer.data() + 260, &flag, 4);
    EXPECT_GT(e.writeTable(sxflib::kTableLayer, layer.data()), 0);
  }
  std::vector<uint8_t> sheet(sxflib::LayoutOfAssembly(sxflib::kAssemblySheet)->size, 0);
  ASSERT_GT(e.writeAssembly(sxflib::kAssemblySheet, sheet.data()), 0);
  // One line on each layer, through the layer code at the start of the LINE record, so that
  // neither layer is empty.
  for (int32_t code : {1, 2}) {
    std::vector<uint8_t> line(sxflib::LayoutOfTypeName("LINE")->size, 0);
    std::memcpy(line.data(), &code, 4);
    const double end = 10;
    std::memcpy(line.data() + 32, &end, 8);
    ASSERT_EQ(e.writeFeature("LINE", line.data()), 0);
  }
  ASSERT_EQ(e.close(), 0);
  EXPECT_EQ(CheckPart21(TestScratch::ReadFile(path)), "");
  const Read back = ReadAll(e, path);
  ASSERT_EQ(back.tables.at(sxflib::kTableLayer).size(), 2u);
  for (const auto& [code, bytes] : back.tables.at(sxflib::kTableLayer)) {
    int32_t flag = -1;
    std::memcpy(&flag, bytes.data() + 260, 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), code == 1 ? "shown" : "hidden");
    EXPECT_EQ(flag, code == 1 ? 1 : 0) << code;
  }
}

// The hand-written AP202 drawing's arc length, angular, radius and diameter
// dimensions are those of the feature comments, field for field: the
// dimension line, the projection lines, the arrows and the value's text.
TEST_F(SxfComponentWrite, TheHandWrittenAp202DimensionsAreThoseOfTheFeatureComments) {
  const Entries e = Family(true);
  const Read comments = ReadAll(e, SXF_DATA_FOLDER "survey_plan.sfc");
  const Read entities = ReadAll(e, SXF_DATA_FOLDER "survey_plan.p21");
  // Returns the first feature of the type on a sheet, or null when there is none. The pointer
  // leads into the Read given, which has to outlive it.
  auto find = [](const Read& r, const std::string& type) -> const Record* {
    for (const Assembly& a : r.assemblies.at(sxflib::kAssemblySheet))
      for (const Record& f : a.features)
        if (f.typeName == type) return &f;
    return nullptr;
  };
  for (const char* type : {"CURVE_DIMENSION", "ANGULAR_DIMENSION", "RADIUS_DIMENSION", "DIAMETER_DIMENSION"}) {
    SCOPED_TRACE(type);
    const Record* x = find(comments, type);
    const Record* y = find(entities, type);
    ASSERT_TRUE(x && y);
    // The two drawings have separate origins, so the angles and positions are compared within the
    // tolerance of SameFields instead of byte for byte.
    EXPECT_EQ(SameFields(*x, *y, *sxflib::LayoutOfTypeName(type), true), "");
  }
}

// At level 2 every layer of the table is written, those with nothing on
// them too (each holding a point that nothing draws, as the schema wants an
// item), so that read back the layers keep their codes, names and
// visibility and the features stay on theirs.
TEST_F(SxfComponentWrite, AtLevelTwoEveryLayerKeepsItsCode) {
  const Entries e = Family(true);
  const std::string path = scratch.Path("layers.p21");
  char h[4][1024] = {};
  ASSERT_EQ(e.open(path.c_str(), 1, 1e-4, 1e-4, 0, 2, 2, h[0], h[1], h[2], h[3]), 0);
  const sxflib::FeatureLayout* layerLayout = sxflib::LayoutOfTable(sxflib::kTableLayer);
  struct Layer {
    std::string name;
    int32_t shown;
    bool used;
  };
  // A layer's code is its place here counted from 1. Empty layers stand before, between and after
  // the used ones, so leaving any of them out would shift a code: without the first, code 2 would
  // become 1.
  const Layer layers[] = {{"空き", 1, false}, {"道路", 1, true}, {"隠した空き", 0, false}, {"河川", 0, true}, {"末尾", 1, false}};
  for (const Layer& l : layers) {
    std::vector<uint8_t> layer(static_cast<size_t>(layerLayout->size), 0);
    // Names in the records are code page 932 text, while the literals here are UTF-8.
    const std::string name = QyWideToMultiByteStr(plat::FromUtf8(l.name), 932);
    std::memcpy(layer.data(), name.c_str(), name.size() + 1);
    std::memcpy(layer.data() + 260, &l.shown, 4);
    EXPECT_GT(e.writeTable(sxflib::kTableLayer, layer.data()), 0);
  }
  std::vector<uint8_t> sheet(sxflib::LayoutOfAssembly(sxflib::kAssemblySheet)->size, 0);
  ASSERT_GT(e.writeAssembly(sxflib::kAssemblySheet, sheet.data()), 0);
  for (int32_t code = 1; code <= 5; ++code) {
    if (!layers[code - 1].used) continue;
    std::vector<uint8_t> line(sxflib::LayoutOfTypeName("LINE")->size, 0);
    std::memcpy(line.data(), &code, 4);
    // The line's end tells which layer it was put on: 20 for layer 2 and 40 for layer 4.
    const double end = 10 * code;
    std::memcpy(line.data() + 32, &end, 8);
    ASSERT_EQ(e.writeFeature("LINE", line.data()), 0);
  }
  ASSERT_EQ(e.close(), 0);
  EXPECT_EQ(CheckPart21(TestScratch::ReadFile(path)), "");
  const Read back = ReadAll(e, path);
  const auto& table = back.tables.at(sxflib::kTableLayer);
  ASSERT_EQ(table.size(), 5u);
  for (const auto& [code, bytes] : table) {
    ASSERT_GE(code, 1);
    ASSERT_LE(code, 5);
    const Layer& l = layers[code - 1];
    int32_t shown = -1;
    std::memcpy(&shown, bytes.data() + 260, 4);
    EXPECT_EQ(plat::ToUtf8(QyMultiByteToWideStr(reinterpret_cast<const char*>(bytes.data()), 932)), l.name) << code;
    EXPECT_EQ(shown, l.shown) << l.name;
  }
  // Two lines were written, so a placeholder point read back as a feature would make this count
  // five.
  const std::vector<Record>& lines = back.assemblies.at(sxflib::kAssemblySheet).at(0).features;
  ASSERT_EQ(lines.size(), 2u) << "the empty layers' points are no features";
  for (const Record& line : lines) {
    int32_t code = 0;
    double end = 0;
    std::memcpy(&code, line.bytes.data(), 4);
    std::memcpy(&end, line.bytes.data() + 32, 8);
    // Ties each line to its code without relying on the order of the lines: an end of 20 has to
    // come with code 2.
    EXPECT_EQ(end, 10.0 * code) << "the line stays on its layer";
    EXPECT_TRUE(layers[code - 1].used);
  }
}

TEST_F(SxfComponentWrite, RefusedRecordsAndAWriteWithoutAnAssemblyFail) {
  const Entries e = Family(false);
  char h[4][1024] = {};
  const std::string path = scratch.Path("refused.sfc");
  ASSERT_EQ(e.open(path.c_str(), 1, 1e-4, 1e-4, 0, 2, 1, h[0], h[1], h[2], h[3]), 0);
  std::vector<uint8_t> colour(260, 0);
  std::memcpy(colour.data(), "no such colour", 14);
  EXPECT_EQ(e.writeTable(2, colour.data()), -1);
  // Four bytes take in the terminator, which cuts off what is left of the longer name.
  std::memcpy(colour.data(), "Red", 4);
  EXPECT_EQ(e.writeTable(2, colour.data()), 2) << "predefined names without regard to case";
  EXPECT_EQ(e.writeTable(9, colour.data()), -1) << "no such table";
  std::vector<uint8_t> line(48, 0);
  EXPECT_EQ(e.writeFeature("LINE", line.data()), -1) << "a feature before any assembly";
  std::vector<uint8_t> sheet(276, 0);
  EXPECT_GT(e.writeAssembly(1, sheet.data()), 0);
  // A refused feature leaves the assembly open, as the next write to it succeeds.
  EXPECT_EQ(e.writeFeature("NO_SUCH_FEATURE", line.data()), -1);
  EXPECT_EQ(e.writeFeature("LINE", line.data()), 0);
  EXPECT_EQ(e.close(), 0);
  EXPECT_EQ(CheckPart21(TestScratch::ReadFile(path)), "");
  // A link where the file should go is not written through.
  const std::string target = scratch.Write("target.txt", "kept");
  std::filesystem::create_symlink(target, scratch.Path("link.sfc"));
  // Opening succeeds even with a link at the path; the refusal shows only at close, and the file
  // the link points to keeps its text.
  ASSERT_EQ(e.open(scratch.Path("link.sfc").c_str(), 1, 1e-4, 1e-4, 0, 2, 1, h[0], h[1], h[2], h[3]), 0);
  EXPECT_LT(e.close(), 0);
  EXPECT_EQ(TestScratch::ReadFile(target), "kept");
}

TEST(SxfPart21Checker, CatchesWhatIsNoExchangeFile) {
  // The smallest file the checker accepts here. It has a reference that resolves and a doubled
  // quote inside a string, so that each case below can spoil one thing.
  const std::string good =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\nFILE_NAME('a','t',(''),(''),'','','');\n"
      "FILE_SCHEMA(('S'));\nENDSEC;\nDATA;\n#1=A(#2);\n#2=B('it''s');\nENDSEC;\nEND-ISO-10303-21;\n";
  EXPECT_EQ(CheckPart21(good), "");
  struct Case {
    std::string from, to, reason;
  };
  // Each case changes one place in the good text. With 'it's' the string ends after "it", the next
  // quote opens a new one, and that runs into the line break, which is the byte outside printable
  // ASCII the reason speaks of.
  const Case cases[] = {
      {"ISO-10303-21;", "ISO-10303-2;", "no ISO-10303-21; at the start"},
      {"#2=B", "#1=B", "instance #1 twice or badly named"},
      {"A(#2)", "A(#3)", "reference #3 names no instance"},
      {"'it''s'", "'it's'", "data: a byte outside printable ASCII in a string"},
      {"END-ISO-10303-21;\n", "", "no END-ISO-10303-21;"},
      {"'x'", "'\x82\xA0'", "header: a byte outside printable ASCII in a string"},
      {"FILE_NAME", "FILE_NAMES", "header entity FILE_NAME("},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    // Replaces the first occurrence only, so the text to find has to appear first at the place
    // meant.
    bad.replace(bad.find(c.from), c.from.size(), c.to);
    EXPECT_EQ(CheckPart21(bad), c.reason) << c.from;
  }
  // Keeps the good file up to and including DATA; and puts a single feature comment in place of
  // the instances. Its area names curve 20 and no comment defines that curve, so the syntax holds
  // and only the reference fails.
  const std::string comments = good.substr(0, good.find("#1=")) +
                               "/*SXF\n#10 = fill_area_style_colour_feature('1','1','20','0','()')\nSXF*/\n"
                               "ENDSEC;\nEND-ISO-10303-21;\n";
  EXPECT_EQ(CheckPart21(comments), "an area names composite curve #20, which is not there");
}

}  // namespace sxf_component_write
