#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_utf8.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "project/orv_picture_content.h"
#include "render/symbology/render_params.h"
#include "project/project_file_layout.h"
#include "raster/orv_image.h"
#include "raster/orv_metafile.h"
#include "raster/orv_picture.h"
#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"

namespace {

constexpr uint32_t kPictureSections = 0x1000;

std::vector<uint8_t> Write(OrvMgr& project) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, kPictureSections), 1) << code;
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

void Read(OrvMgr& project, const std::vector<uint8_t>& bytes) {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
  int code = 0;
  project.ReadProjectSections(&file, &code, nullptr, kPictureSections);
}

OrvPicture* ImagePicture(const char16_t* title, int width, uint8_t shade) {
  auto* image = new OrvImage();
  image->CreateDibFilled(width, 3, 24, 0, nullptr, 1, shade * 0x010101u);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title);
  return picture;
}

TEST(ProjectPictures, PicturesAndTheirFoldersRoundTripThroughTheProjectImage) {
  OrvMgr source;
  source.AddPicture(ImagePicture(u"付箋紙R1", 4, 0x20));
  auto* bar = new OrvPicture();
  bar->SetType(kOrvPictureScaleBar, kOrvPictureReleaseOld);
  bar->SetTitle(u"縮尺");
  bar->Level = 3;
  source.AddPicture(bar);
  auto* sub = new OrvFolder<OrvPicture>(kOrvFolderNoAttributeObject);
  sub->SetTitle(u"写真");
  source.GetPictureFolder()->AddSubfolder(sub);
  OrvPicture* third = ImagePicture(u"現況", 7, 0x80);
  sub->AddItem(third);
  third->SetOwnerProject(&source);
  ASSERT_EQ(source.GetPictureCount(), 3);
  // A picture already in the project is not added twice.
  EXPECT_EQ(source.AddPicture(bar), 0u);

  const std::vector<uint8_t> image = Write(source);
  const OrvProjectHeader header = [&] {
    QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
    OrvBlockHeader block;
    OrvProjectHeader h;
    int code = 0;
    EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &h, &code), 1);
    return h;
  }();
  EXPECT_EQ(header.sections[kOrvSectionPictures].count, 3);
  EXPECT_EQ(header.sections[kOrvSectionPictureFolders].count, 2);
  {
    // Every picture is an inline item of kind 2.
    QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
    std::vector<OrvSectionEntry> items;
    ASSERT_EQ(OrvReadItemTable(&file, header.sections[kOrvSectionPictures], 0, &items), 1);
    ASSERT_EQ(items.size(), 3u);
    for (const OrvSectionEntry& item : items) EXPECT_EQ(item.count, 2);
  }

  OrvMgr copy(1);
  Read(copy, image);
  ASSERT_EQ(copy.GetPictureCount(), 3);
  EXPECT_EQ(copy.GetPicture(0)->GetTitle(), u"付箋紙R1");
  EXPECT_EQ(copy.GetPicture(1)->Type, kOrvPictureScaleBar);
  EXPECT_EQ(copy.GetPicture(1)->Level, 3);
  OrvFolder<OrvPicture>* folder = copy.GetPictureFolder()->FindSubfolder(u"写真", 1);
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->CountItems(0), 1);
  OrvPicture* photo = folder->GetItemAt(0);
  EXPECT_EQ(photo->GetTitle(), u"現況");
  ASSERT_NE(photo->GetImage(), nullptr);
  EXPECT_EQ(photo->GetImage()->GetWidth(), 7);
  EXPECT_EQ(photo->GetOwnerProject(), &copy);
  EXPECT_EQ(copy.IsModified(), 0);

  // Removing takes a picture out; the project deletes what it still holds.
  const int id = copy.GetPicture(0)->GetObjectId();
  EXPECT_EQ(copy.RemovePicture(static_cast<uint32_t>(id), 1), 1);
  EXPECT_EQ(OrvFindPicture(id), nullptr);
  EXPECT_EQ(copy.GetPictureCount(), 2);
  EXPECT_EQ(copy.RemovePicture(static_cast<uint32_t>(id), 1), 0);
}

// An image whose section 16 holds one item of kind 1: the counted path of
// a picture file.
std::vector<uint8_t> ImageWithPicturePath(const std::u16string& path) {
  QyMemFile file;
  OrvProjectHeader header;
  const uint8_t marks[4] = {};
  const uint64_t headerAt = OrvWriteProjectImageHead(&file, marks, 0, u"", header);
  OrvSectionEntry& pictures = header.sections[kOrvSectionPictures];
  OrvBeginSection(&file, 0, &pictures);
  {
    OrvItemListWriter items(&file, 0, 1);
    items.BeginItem(0, 1);
    OrvWriteCountedString(&file, &path, 0);
    items.EndItem(0);
    items.Finish();
  }
  OrvEndSection(&file, 0, &pictures, 1);
  file.Seek(static_cast<int64_t>(headerAt), CFile::begin);
  header.WriteTo(&file);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// A picture kept in a file of its own that is not there stays in the
// project with its path, named among the members that did not load, and
// saving the project keeps it.
TEST(ProjectPictures, APictureWhoseFileIsMissingIsKeptWithItsPath) {
  TestScratch scratch;
  const std::u16string gone = scratch.Wide("gone.png");
  OrvMgr project(1);
  Read(project, ImageWithPicturePath(gone));
  ASSERT_EQ(project.GetPictureCount(), 1);
  EXPECT_EQ(project.GetPicture(0)->GetPathName(), gone);
  EXPECT_EQ(project.GetPicture(0)->GetOwnerProject(), &project);
  EXPECT_EQ(project.GetUnloadedMembers().size(), 1u);

  OrvMgr again(1);
  Read(again, Write(project));
  ASSERT_EQ(again.GetPictureCount(), 1);
  EXPECT_EQ(again.GetPicture(0)->GetPathName(), gone);
}

TEST(ProjectPictures, APictureOfAFileLoadsWhenTheCacheIsTouched) {
  TestScratch dir;
  const std::u16string png = plat::FromUtf8(dir.Path("note.png"));
  {
    OrvImage image;
    image.CreateDibFilled(5, 5, 24, 0, nullptr, 1, 0x0000FF);
    int code = 0;
    ASSERT_EQ(image.SaveFile(png, &code, nullptr), 1);
  }
  OrvMgr source;
  auto* picture = new OrvPicture();
  ASSERT_EQ(picture->OpenFile(png, nullptr, nullptr), 1);
  picture->MemFixMode = 1;
  source.AddPicture(picture);
  const std::vector<uint8_t> image = Write(source);

  OrvMgr copy(1);
  Read(copy, image);
  ASSERT_EQ(copy.GetPictureCount(), 1);
  OrvPicture* read = copy.GetPicture(0);
  EXPECT_EQ(read->GetContent(), nullptr);
  EXPECT_EQ(copy.TouchPictureCache(read), 1);
  ASSERT_NE(read->GetContent(), nullptr);
  read->UnloadCachedImage();
  EXPECT_EQ(read->GetContent(), nullptr);
}

}  // namespace

// A palette-slave picture finds the rendering parameters it follows by the
// remembered id, else by the stored "\\project\folder\title": in its own
// project when that one has the title, else in the open project that has.
TEST(ProjectPictures, ASlavePictureFindsItsMasterPaletteByIdOrByName) {
  const OrvPictureContentServices previous = SetOrvPictureContentServices({});
  SetOrvPictureContentServices(OrvProjectPictureContent());
  OrvMgr own, other;
  own.SetTitle(u"A");
  other.SetTitle(u"Other");
  auto* folder = new OrvFolder<RenderParams>(kOrvFolderNoAttributeObject);
  folder->SetTitle(u"C");
  own.GetRenderParamsFolder()->AddSubfolder(folder);
  auto* inFolder = new RenderParams();
  inFolder->SetTitle(u"B");
  folder->AddItem(inFolder);
  inFolder->SetOwnerProject(&own);
  auto* elsewhere = new RenderParams();
  elsewhere->SetTitle(u"B");
  other.AddRenderParams(elsewhere);
  elsewhere->SetOwnerProject(&other);

  OrvPicture slave;
  slave.SetType(kOrvPicturePaletteSlave, kOrvPictureReleaseOld);
  slave.SetOwnerProject(&own);
  slave.MasterPaletteName = u"\\\\A\\C\\B";
  EXPECT_EQ(inFolder, slave.GetMasterPalette());
  EXPECT_EQ(inFolder->GetObjectId(), slave.MasterPaletteId);
  // Found by the id from now on, the stored name following the table.
  slave.MasterPaletteName = u"\\\\A\\nowhere";
  EXPECT_EQ(inFolder, slave.GetMasterPalette());
  EXPECT_EQ(std::u16string(u"\\\\A\\C\\B"), slave.MasterPaletteName);

  // Another project's palette by its title; names that match nothing.
  OrvPicture loose;
  loose.SetType(kOrvPicturePaletteSlave, kOrvPictureReleaseOld);
  loose.MasterPaletteName = u"\\\\Other\\B";
  EXPECT_EQ(elsewhere, loose.GetMasterPalette());
  for (const char16_t* name : {u"\\\\Other\\Missing", u"\\\\Nobody\\B", u"B", u""}) {
    OrvPicture none;
    none.SetType(kOrvPicturePaletteSlave, kOrvPictureReleaseOld);
    none.MasterPaletteName = name;
    EXPECT_EQ(nullptr, none.GetMasterPalette());
    EXPECT_EQ(0, none.MasterPaletteId);
  }
  // Only a palette slave follows a master.
  OrvPicture image;
  image.MasterPaletteName = u"\\\\A\\C\\B";
  EXPECT_EQ(nullptr, image.GetMasterPalette());
  SetOrvPictureContentServices(previous);
}

// A legend picture whose symbology is stored inside it comes back from the
// project image with that symbology, read when the picture cache asks.
TEST(ProjectPictures, ALegendPictureKeepsItsSymbologyThroughTheProjectImage) {
  const OrvPictureContentServices previous = SetOrvPictureContentServices({});
  SetOrvPictureContentServices(OrvProjectPictureContent());
  RenderParams params;
  PolBrush brush{};
  brush.Range0 = brush.Range1 = 5;
  brush.Caption[0] = u'F';
  params.AppendPolBrushes(&brush, 1, 0);
  params.SetTitle(u"凡例");
  QyMemFile stored;
  ASSERT_EQ(1, params.SaveBinary(&stored, nullptr, nullptr));
  OrvMgr source;
  auto* legend = new OrvPicture();
  legend->SetType(kOrvPicturePalette, kOrvPictureReleaseOld);
  legend->carriedContent.resize(static_cast<size_t>(stored.GetLength()));
  stored.SeekToBegin();
  stored.Read(legend->carriedContent.data(), static_cast<unsigned>(legend->carriedContent.size()));
  source.AddPicture(legend);

  OrvMgr read;
  Read(read, Write(source));
  ASSERT_EQ(1, read.GetPictureCount());
  OrvPicture* back = read.GetPicture(0);
  ASSERT_EQ(kOrvPicturePalette, back->Type);
  EXPECT_EQ(1, read.TouchPictureCache(back));
  RenderParams* shown = back->GetPalette();
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(std::u16string(u"凡例"), shown->GetTitle());
  ASSERT_EQ(1, shown->GetPolBrushCount());
  EXPECT_EQ(5, shown->GetPolBrushAt(0)->Rec.Range0);
  SetOrvPictureContentServices(previous);
}

// A table picture reads the table stored inside it; a linked-table picture
// finds an open table by its folder path or title in its project, else by
// its title or full name among all tables.
TEST(ProjectPictures, TablePicturesFindTheirTables) {
  const OrvPictureContentServices previous = SetOrvPictureContentServices({});
  SetOrvPictureContentServices(OrvProjectPictureContent());
  OrvDb stored;
  stored.SetTitle(u"Stored");
  stored.AttachField(new OrvDbField(1));
  stored.SetRecordCount(2);
  stored.SetCellInt(0, 2, 42);
  QyMemFile bytes;
  ASSERT_EQ(1, stored.SaveBinary(&bytes, nullptr, nullptr));
  OrvPicture own;
  own.SetType(kOrvPictureDb, kOrvPictureReleaseOld);
  own.carriedContent.resize(static_cast<size_t>(bytes.GetLength()));
  bytes.SeekToBegin();
  bytes.Read(own.carriedContent.data(), static_cast<unsigned>(own.carriedContent.size()));
  OrvDb* read = own.GetDb();
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(2, read->GetCount(0));
  EXPECT_EQ(42, read->GetCellInt(0, 2, 0));
  EXPECT_EQ(read, own.GetDb()) << "read once";
  EXPECT_EQ(1, own.EnsureContent());

  OrvMgr project(1);
  project.SetTitle(u"P");
  auto* folder = new OrvFolder<OrvDb>(kOrvFolderNoAttributeObject);
  folder->SetTitle(u"F");
  project.GetDbFolder()->AddSubfolder(folder);
  auto* poles = new OrvDb();
  poles->SetTitle(u"Poles");
  folder->AddItem(poles);
  poles->SetOwnerProject(&project);
  OrvPicture linked;
  linked.SetType(kOrvPictureDb2, kOrvPictureReleaseOld);
  linked.SetOwnerProject(&project);
  for (const char16_t* name : {u"Poles", u"\\F\\Poles"}) {
    linked.LinkedDbName = name;
    EXPECT_EQ(poles, linked.GetLinkedDb()) << plat::ToUtf8(name);
  }
  // Without an owner project: by title among all tables, else by the full
  // name in its project's table folder.
  OrvPicture loose;
  loose.SetType(kOrvPictureDb2, kOrvPictureReleaseOld);
  loose.LinkedDbName = u"Stored";
  EXPECT_EQ(&stored, loose.GetLinkedDb());
  loose.LinkedDbName = u"\\F\\Poles";
  EXPECT_EQ(poles, loose.GetLinkedDb());
  loose.LinkedDbName = u"Missing";
  EXPECT_EQ(nullptr, loose.GetLinkedDb());
  EXPECT_EQ(0, loose.EnsureContent());
  SetOrvPictureContentServices(previous);
}

namespace {

// A project of one shown layer on plane zone IX over (0, 0)-(200, 100),
// saved at the path.
void SaveNestedProject(const std::u16string& path) {
  OrvMgr project;
  project.SetTitle(u"Nested");
  auto* layer = new OrvLayer();
  layer->SetTitle(u"layer");
  layer->SetBlock(TestPlaneBlock(0, 0, 200, 100));
  layer->Recompute();
  project.AddLayer(layer);
  project.SetCurrentLayer(static_cast<uint32_t>(layer->GetObjectId()), 0);
  int code = 0;
  ASSERT_EQ(1, project.SaveFile(path, &code, nullptr)) << code;
}

}  // namespace

// Opened as a picture, a project file makes a project picture by its
// extension in any case: the picture takes the project's title, its current
// layer's placement and its extent as the nested view.
TEST(ProjectPictures, AProjectFileOpensAsAProjectPicture) {
  const OrvPictureContentServices previous = SetOrvPictureContentServices({});
  SetOrvPictureContentServices(OrvProjectPictureContent());
  TestScratch scratch;
  SaveNestedProject(scratch.Wide("nested.ORV"));
  OrvPicture picture;
  ASSERT_EQ(1, picture.OpenFile(scratch.Wide("nested.ORV"), nullptr, nullptr));
  EXPECT_EQ(kOrvPictureProject, picture.Type);
  EXPECT_EQ(std::u16string(u"Nested"), picture.GetTitle());
  EXPECT_EQ(9, picture.GetBlock().RectKei);
  OrvMgr* nested = picture.GetProject();
  ASSERT_NE(nullptr, nested);
  EXPECT_EQ(1, nested->GetLayerCount());
  QyRotRect fit;
  ASSERT_EQ(1, nested->GetFitExtent(&fit));
  EXPECT_DOUBLE_EQ(fit.width, picture.ProjectViewRect.width);
  EXPECT_DOUBLE_EQ(fit.cx, picture.ProjectViewRect.cx);
  EXPECT_EQ(1, picture.EnsureContent());
  SetOrvPictureContentServices(previous);
}

// A project picture keeping only its path loads the project on demand and
// keeps its own frame; an empty nested view becomes the project's extent, a
// set one stays. A file that is no project, or whose name only starts with
// a dot, gives no project and leaves the picture as it was.
TEST(ProjectPictures, AProjectPictureLoadsItsProjectOnDemand) {
  const OrvPictureContentServices previous = SetOrvPictureContentServices({});
  SetOrvPictureContentServices(OrvProjectPictureContent());
  TestScratch scratch;
  SaveNestedProject(scratch.Wide("nested.orv"));
  struct Case {
    const char* file;
    QyRotRect view;
    bool loads;
    QyRotRect expected;
  } cases[] = {
      {"nested.orv", QyRotRect{}, true, QyRotRect{100, 50, 200, 100, 0}},
      {"nested.orv", QyRotRect{10, 20, 30, 40, 0}, true, QyRotRect{10, 20, 30, 40, 0}},
      {"broken.orv", QyRotRect{}, false, QyRotRect{}},
      {".orv", QyRotRect{}, false, QyRotRect{}},
  };
  {
    FILE* broken = std::fopen(scratch.Path("broken.orv").c_str(), "wb");
    ASSERT_NE(nullptr, broken);
    std::fputs("not a project", broken);
    std::fclose(broken);
    // A project file whose name is all extension.
    std::filesystem::copy_file(scratch.Path("nested.orv"), scratch.Path(".orv"));
  }
  for (const Case& c : cases) {
    OrvPicture picture;
    picture.SetType(kOrvPictureProject, kOrvPictureReleaseOld);
    picture.SetTitle(u"frame");
    picture.SetPathName(scratch.Wide(c.file).c_str());
    picture.ProjectViewRect = c.view;
    OrvMgr* nested = picture.GetProject();
    EXPECT_EQ(c.loads, nested != nullptr) << c.file;
    EXPECT_EQ(kOrvPictureProject, picture.Type) << c.file;
    EXPECT_EQ(std::u16string(u"frame"), picture.GetTitle()) << c.file;
    EXPECT_EQ(c.loads ? 1 : 0, picture.EnsureContent()) << c.file;
    if (!c.loads) {
      EXPECT_EQ(nullptr, picture.GetContent()) << c.file;
      continue;
    }
    EXPECT_EQ(nested, picture.GetProject()) << "read once";
    EXPECT_DOUBLE_EQ(c.expected.cx, picture.ProjectViewRect.cx) << c.file;
    EXPECT_DOUBLE_EQ(c.expected.cy, picture.ProjectViewRect.cy) << c.file;
    EXPECT_DOUBLE_EQ(c.expected.width, picture.ProjectViewRect.width) << c.file;
    EXPECT_DOUBLE_EQ(c.expected.height, picture.ProjectViewRect.height) << c.file;
  }
  SetOrvPictureContentServices(previous);
}

// The setters of legend, nested-project and table pictures, and of metafile
// pictures: the content, the kind, the title and the placement taken unless
// flag 2 keeps the frame; the old content answered or released.
TEST(ProjectPictures, TheContentSettersTakeKindTitleAndFrameByTheirFlags) {
  const OrvPictureContentServices previous = SetOrvPictureContentServices({});
  SetOrvPictureContentServices(OrvProjectPictureContent());
  CoordBlock placed{};
  placed.Type = 1;
  placed.RectKei = 9;

  // Rendering parameters: kind 3 with their title and block.
  OrvPicture legend;
  legend.OrvBase::SetTitle(u"old");
  auto* params = new RenderParams();
  params->SetTitle(u"Legend");
  params->SetBlock(placed);
  EXPECT_EQ(nullptr, legend.SetPalette(params, kOrvPictureReleaseOld));
  EXPECT_EQ(kOrvPicturePalette, legend.Type);
  EXPECT_EQ(params, legend.GetContent());
  EXPECT_EQ(std::u16string(u"Legend"), legend.GetTitle());
  EXPECT_EQ(9, legend.GetBlock().RectKei);
  // Flags 0x1001: the old content released, a kind-13 picture without
  // content following the parameters by their id.
  RenderParams master;
  EXPECT_EQ(nullptr, legend.SetPalette(&master, kOrvPictureSlave | kOrvPictureReleaseOld));
  EXPECT_EQ(kOrvPicturePaletteSlave, legend.Type);
  EXPECT_EQ(nullptr, legend.GetContent());
  EXPECT_EQ(master.GetObjectId(), legend.MasterPaletteId);
  EXPECT_EQ(&master, legend.GetMasterPalette());
  // 0x1000 with flag 2 still makes kind 13; without flag 1 the old content
  // is answered.
  OrvPicture kept;
  auto* first = new RenderParams();
  kept.SetPalette(first, kOrvPictureReleaseOld);
  EXPECT_EQ(first, kept.SetPalette(&master, kOrvPictureSlave | kOrvPictureKeepFrame));
  EXPECT_EQ(kOrvPicturePaletteSlave, kept.Type);
  delete first;

  // A table: kind 102, its title; flag 2 keeps the picture's title and kind.
  OrvPicture table;
  auto* db = new OrvDb();
  db->SetTitle(u"Poles");
  table.SetDb(db, kOrvPictureReleaseOld);
  EXPECT_EQ(kOrvPictureDb, table.Type);
  EXPECT_EQ(std::u16string(u"Poles"), table.GetTitle());
  auto* second = new OrvDb();
  second->SetTitle(u"Other");
  EXPECT_EQ(db, table.SetDb(second, kOrvPictureKeepFrame));
  EXPECT_EQ(std::u16string(u"Poles"), table.GetTitle());
  EXPECT_EQ(second, table.GetContent());
  delete db;

  // A nested project: kind 101, its title, its current layer's block and,
  // with an empty view, its fit extent; flag 4 refits a set view.
  OrvPicture nested;
  auto* project = new OrvMgr(1);
  project->SetTitle(u"Nested");
  auto* layer = new OrvLayer();
  layer->SetBlock(placed);
  project->SetCurrentLayer(project->AddLayer(layer), 0);
  nested.SetProject(project, kOrvPictureReleaseOld);
  EXPECT_EQ(kOrvPictureProject, nested.Type);
  EXPECT_EQ(std::u16string(u"Nested"), nested.GetTitle());
  EXPECT_EQ(9, nested.GetBlock().RectKei);
  EXPECT_EQ(project, nested.GetContent());

  // A metafile: kind 2 with its title and block.
  OrvPicture drawing;
  auto* metafile = new OrvMetafile();
  metafile->SetTitle(u"Drawing");
  metafile->SetBlock(placed);
  drawing.SetMetafile(metafile, kOrvPictureReleaseOld);
  EXPECT_EQ(kOrvPictureMetafile, drawing.Type);
  EXPECT_EQ(std::u16string(u"Drawing"), drawing.GetTitle());
  EXPECT_EQ(9, drawing.GetBlock().RectKei);
  EXPECT_EQ(metafile, drawing.GetMetafile());
  SetOrvPictureContentServices(previous);
}
