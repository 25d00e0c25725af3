// The content of pictures in the version-500 and version-400 blocks of older
// project files: a metafile read at once in its older form; in version 500 a
// palette, a table and a nested project carried as stored and made by their
// own readers, which know their older forms, when the picture is drawn; in
// version 400 a palette read with its head.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_mgr.h"
#include "project/orv_picture_content.h"
#include "raster/orv_metafile.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "legacy_project_writer.h"
#include "version6_project_sample.h"

namespace project_version6_test {
namespace {

using Bytes = std::vector<uint8_t>;

// A version-500 picture block: the head, its 8-bit title (entry 0) and its
// content (entry 2), offsets from the head's start.
Bytes Picture500With(int32_t kind, const std::u16string& title, const Bytes& content) {
  Bytes b = legacy_project::Picture500(kind, title);
  legacy_project::PutI32(b, 484 + 16, static_cast<int32_t>(content.size()));
  legacy_project::PutI32(b, 484 + 20, static_cast<int32_t>(b.size()));
  legacy_project::Append(b, content);
  return b;
}

// A metafile of the older block: the 684-byte head (its size, the EMF's
// byte count, the 420-byte coordinate block), then the EMF.
Bytes OldMetafile(const Bytes& emf) {
  Bytes b(684, 0);
  legacy_project::PutI32(b, 0, 684);
  legacy_project::PutI32(b, 4, static_cast<int32_t>(emf.size()));
  legacy_project::PutI32(b, 8, 420);
  legacy_project::Append(b, emf);
  return b;
}

int ReadPicture(OrvPicture& picture, const Bytes& bytes, int* error) {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
  return picture.ReadBinary(&file, error, nullptr, u"");
}

TEST(ProjectOlderPictures, TheContentOfEachKindReadsInItsOlderForm) {
  const OrvPictureContentServices previous = SetOrvPictureContentServices(OrvProjectPictureContent());
  const Bytes emf = TestScratch::ReadBytes(std::string(VELUNOR_SOURCE_DIR) + "/tests/data/raster/metafile_shapes.emf");
  ASSERT_FALSE(emf.empty());

  // The oldest palette layout, shaped as a DXF palette.
  const Bytes palette = older_symbology::DxfRenderShaped();
  // A legacy table of two records.
  legacy_fixture::Body body;
  body.title = u"旧表";
  body.fields = {{u"幅員", 1, 16}};
  body.recordCount = 2;
  body.columns.push_back(legacy_fixture::PlainColumn<int32_t>({0, 6, 12}));
  // A legacy project of one inline layer.
  legacy_project::Project nested;
  nested.title = u"入れ子";
  legacy_project::Member layer;
  layer.inlineBytes = legacy_layer::WriteV5(SmallLayer(u"入れ子の層"));
  nested.layers.push_back(layer);

  OrvMgr owner(1);
  struct Case {
    const char* name;
    Bytes block;
    int32_t kind;
    int version;
    std::function<void(OrvPicture&)> check;
  };
  const Case cases[] = {
      {"a metafile of version 500", Picture500With(kOrvPictureMetafile, u"旧図", OldMetafile(emf)), kOrvPictureMetafile,
       500,
       [&](OrvPicture& p) {
         ASSERT_NE(p.GetMetafile(), nullptr);
         EXPECT_EQ(p.GetMetafile()->GetEmf(), emf);
       }},
      {"a palette of version 500", Picture500With(kOrvPicturePalette, u"旧凡例", palette), kOrvPicturePalette, 500,
       [&](OrvPicture& p) {
         EXPECT_EQ(p.GetContent(), nullptr) << "made when it is drawn";
         RenderParams* params = p.GetPalette();
         ASSERT_NE(params, nullptr);
         EXPECT_EQ(params->GetTitle(), u"DXF");
         EXPECT_EQ(params->GetArcPenCount(), 25);
         EXPECT_EQ(params->GetDataVersion(), 400);
       }},
      {"a table of version 500", Picture500With(kOrvPictureDb, u"旧表図", body.Bytes()), kOrvPictureDb, 500,
       [&](OrvPicture& p) {
         OrvDb* table = p.GetDb();
         ASSERT_NE(table, nullptr);
         EXPECT_EQ(table->GetTitle(), u"旧表");
         EXPECT_EQ(table->GetCount(0), 2);
         EXPECT_EQ(table->GetCellInt(0, 2, 0), 12);
       }},
      {"a project of version 500", Picture500With(kOrvPictureProject, u"旧計画図", legacy_project::Write(nested)),
       kOrvPictureProject, 500,
       [&](OrvPicture& p) {
         OrvMgr* project = p.GetProject();
         ASSERT_NE(project, nullptr);
         EXPECT_EQ(project->GetTitle(), u"入れ子");
         ASSERT_EQ(project->GetLayerCount(), 1);
         EXPECT_EQ(project->GetLayerAt(0)->GetTitle(), u"入れ子の層");
       }},
      {"a metafile of version 400",
       [&] {
         Bytes b(96, 0);
         legacy_project::PutI32(b, 0, 96);
         legacy_project::PutI32(b, 4, kOrvPictureMetafile);
         legacy_project::PutI32(b, 12, 3);  // Status
         legacy_project::Append(b, OldMetafile(emf));
         return b;
       }(),
       kOrvPictureMetafile, 400,
       [&](OrvPicture& p) {
         EXPECT_EQ(p.Status, 3);
         ASSERT_NE(p.GetMetafile(), nullptr);
         EXPECT_EQ(p.GetMetafile()->GetEmf(), emf);
       }},
      {"a palette of version 400",
       [&] {
         Bytes b(96, 0);
         legacy_project::PutI32(b, 0, 96);
         legacy_project::PutI32(b, 4, kOrvPicturePalette);
         legacy_project::Append(b, palette);
         return b;
       }(),
       kOrvPicturePalette, 400,
       [&](OrvPicture& p) {
         ASSERT_NE(p.GetContent(), nullptr) << "read with its head";
         RenderParams* params = p.GetPalette();
         ASSERT_NE(params, nullptr);
         EXPECT_EQ(params->GetTitle(), u"DXF");
         EXPECT_EQ(params->GetArcPenCount(), 25);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvPicture picture;
    picture.SetOwnerProject(&owner);
    int error = -1;
    ASSERT_EQ(ReadPicture(picture, c.block, &error), 1) << error;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(picture.Type, c.kind);
    EXPECT_EQ(picture.GetDataVersion(), c.version);
    c.check(picture);
    EXPECT_EQ(picture.EnsureContent(), 1);
    // Cut inside its content, the block is refused.
    if (c.version == 500) {
      Bytes cut(c.block.begin(), c.block.end() - 40);
      OrvPicture shorter;
      EXPECT_EQ(ReadPicture(shorter, cut, &error), 0);
    }
  }
  SetOrvPictureContentServices(previous);
}

}  // namespace
}  // namespace project_version6_test
