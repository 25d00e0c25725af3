// Opening a picture's content from a file: metafiles by their extension,
// a server-linked project's pictures from its server, and pictures at a web
// address through a temporary file. Fixtures: the metafiles LibreOffice
// wrote (see orv_metafile_test.cpp) and web_pictures/ from ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_metafile.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "../support/fake_project_server.h"
#include "../support/loopback_http_server.h"
#include "../support/test_scratch.h"

namespace {

const std::string kData = VELUNOR_TEST_DATA_DIR;

std::u16string PathText(const std::string& s) { return plat::FromUtf8(s); }

// The "pic" files in the temporary folder.
std::vector<std::string> PicFiles() {
  std::vector<std::string> names;
  const std::string folder = plat::ToUtf8(QyGetTempFolder());
  if (folder.empty() || !std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pic", 0) == 0) names.push_back(name);
  }
  return names;
}

// The server queries and the owner project (an image stands for it) for a
// test, put back afterwards.
struct ServerProject {
  explicit ServerProject(const std::string& folder) {
    FakeProjectServer::folder = folder;
    FakeProjectServer::copies.clear();
    FakeProjectServer::openFlags.clear();
    OrvWaiProjectQueries queries;
    queries.isNetwork = &FakeProjectServer::IsNetwork;
    queries.openNetworkFile = &FakeProjectServer::Open;
    queries.copyNetworkFileToTemp = &FakeProjectServer::Copy;
    previous = OrvSetWaiProjectQueries(queries);
    project.SetObjectId(4343);
    FakeProjectServer::project = &project;
    previousFinder = OrvSetProjectFinder(&FakeProjectServer::Find);
  }
  ~ServerProject() {
    OrvSetProjectFinder(previousFinder);
    OrvSetWaiProjectQueries(previous);
    FakeProjectServer::project = nullptr;
  }
  OrvImage project;
  OrvWaiProjectQueries previous;
  OrvProjectFinder previousFinder = nullptr;
};

// An image picture of one of the web_pictures fixtures (12 pixels wide);
// the palette one's transparent entry is #808080.
void ExpectFixtureImage(OrvPicture& picture, int transparent) {
  EXPECT_EQ(kOrvPictureImage, picture.Type);
  OrvImage* image = picture.GetImage();
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(12, image->GetWidth());
  EXPECT_EQ(transparent, picture.Transparent);
  if (transparent) EXPECT_EQ(0x808080u, picture.TpColor);
}

}  // namespace

TEST(PictureContentFiles, MetafilesOpenAsMetafilePicturesByTheirExtension) {
  TestScratch scratch;
  std::filesystem::copy_file(kData + "/metafile_shapes.emf", scratch.Path("SHAPES.EMF"));
  std::filesystem::copy_file(kData + "/metafile_shapes.emf", scratch.Path(".emf"));
  struct Row {
    std::string path;
    int opened;
    int32_t kind;
  };
  const Row rows[] = {
      {kData + "/metafile_shapes.emf", 1, kOrvPictureMetafile},
      {kData + "/metafile_shapes.wmf", 1, kOrvPictureMetafile},
      {kData + "/metafile_text_image.wmf", 1, kOrvPictureMetafile},
      {scratch.Path("SHAPES.EMF"), 1, kOrvPictureMetafile},
      // Only a dot at the name's start: no extension, tried as an image.
      {scratch.Path(".emf"), 0, kOrvPictureNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    OrvPicture picture;
    EXPECT_EQ(row.opened, picture.OpenFile(PathText(row.path), nullptr, nullptr));
    EXPECT_EQ(row.kind, picture.Type);
    if (row.opened == 0) continue;
    OrvMetafile* metafile = picture.GetMetafile();
    ASSERT_NE(nullptr, metafile);
    EXPECT_EQ(1, metafile->HasMetafile());
    EXPECT_EQ(metafile, picture.GetContent());
    EXPECT_EQ(PathText(row.path), metafile->GetPathName());
  }
}

// An image picture whose stored path names a metafile loads the metafile as
// its content on demand and answers no image (the picture keeps its kind).
TEST(PictureContentFiles, AnImagePictureOfAMetafilePathAnswersNoImage) {
  OrvPicture picture;
  picture.SetType(kOrvPictureImage, kOrvPictureReleaseOld);
  picture.OrvBase::SetPathName(PathText(kData + "/metafile_shapes.emf").c_str());
  EXPECT_EQ(nullptr, picture.GetImage());
  EXPECT_EQ(kOrvPictureImage, picture.Type);
}

TEST(PictureContentFiles, AServerLinkedProjectsPicturesComeFromItsServer) {
  TestScratch scratch;
  const std::string server = scratch.Path("server");
  std::filesystem::create_directories(server);
  std::filesystem::copy_file(kData + "/web_pictures/palette_trns.png", server + "/a.png");
  std::filesystem::copy_file(kData + "/web_pictures/rgb.jpg", server + "/b.JPG");
  std::filesystem::copy_file(kData + "/web_pictures/rgb.tif", server + "/c.tif");
  ServerProject linked(server);
  struct Row {
    const char16_t* path;
    int opened;
    int transparent;
    std::vector<uint32_t> flags;  // of the server reads
    size_t copies;
  };
  const Row rows[] = {
      {u"pics/a.png", 1, 1, {0}, 0},
      {u"pics/b.JPG", 1, 0, {0}, 0},
      {u"pics/c.tif", 1, 0, {}, 1},
      // Neither on the server nor beside the project.
      {u"pics/missing.png", 0, 0, {0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(plat::ToUtf8(row.path));
    FakeProjectServer::openFlags.clear();
    FakeProjectServer::copies.clear();
    OrvPicture picture;
    picture.SetOwnerProject(&linked.project);
    ASSERT_EQ(&linked.project, picture.GetOwnerProject());
    EXPECT_EQ(row.opened, picture.OpenFile(row.path, nullptr, nullptr));
    EXPECT_EQ(row.flags, FakeProjectServer::openFlags);
    ASSERT_EQ(row.copies, FakeProjectServer::copies.size());
    for (const std::string& copy : FakeProjectServer::copies) EXPECT_FALSE(std::filesystem::exists(copy));
    if (row.opened != 0) ExpectFixtureImage(picture, row.transparent);
  }
}

// A metafile, a table or a project that does not open beside a server-linked
// project is asked of its server with the open flag of its kind.
TEST(PictureContentFiles, ContentThatDoesNotOpenLocallyIsAskedOfTheServer) {
  TestScratch scratch;
  ServerProject linked(scratch.Path());
  for (const char16_t* path : {u"gone.emf", u"gone.orv", u"gone.ndv", u"gone.orp"}) {
    SCOPED_TRACE(plat::ToUtf8(path));
    FakeProjectServer::openFlags.clear();
    OrvPicture picture;
    picture.SetOwnerProject(&linked.project);
    EXPECT_EQ(0, picture.OpenFile(path, nullptr, nullptr));
    EXPECT_EQ(kOrvPictureNone, picture.Type);
    // The content's read, then the image's (a name the server lacks).
    const uint32_t flag = std::u16string(path) == u"gone.orp" ? 0u : 1u;
    ASSERT_FALSE(FakeProjectServer::openFlags.empty());
    EXPECT_EQ(flag, FakeProjectServer::openFlags.front());
  }
}

TEST(PictureContentFiles, APictureAtAWebAddressOpensThroughATemporaryFile) {
  auto bytes = [](const std::string& name) {
    const std::vector<uint8_t> read = TestScratch::ReadBytes(kData + "/web_pictures/" + name);
    return std::string(read.begin(), read.end());
  };
  LoopbackHttpServer web;
  web.Route("/p.png", {200, "", bytes("palette_trns.png")});
  web.Route("/map.jpg", {200, "", bytes("rgb.jpg")});
  // Extensions that make no portable file name: tried by every decoder.
  web.Route("/img.cgi?f=tif", {200, "", bytes("rgb.tif")});
  web.Route("/img.cgi?f=png", {200, "", bytes("palette_trns.png")});
  web.Route("/img.cgi?f=text", {200, "", "not a picture"});
  web.Start();
  const std::vector<std::string> before = PicFiles();
  struct Row {
    std::string path;
    int opened;
    int transparent;
  };
  const Row rows[] = {
      {"/p.png", 1, 1},
      {"/map.jpg", 1, 0},
      {"/img.cgi?f=tif", 1, 0},
      {"/img.cgi?f=png", 1, 1},
      {"/img.cgi?f=text", 0, 0},
      {"/missing.png", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::u16string address = PathText(web.Url(row.path));
    OrvPicture picture;
    EXPECT_EQ(row.opened, picture.OpenFile(address, nullptr, nullptr));
    EXPECT_EQ(before, PicFiles()) << "no temporary file is left";
    if (row.opened == 0) {
      EXPECT_EQ(kOrvPictureNone, picture.Type);
      continue;
    }
    ExpectFixtureImage(picture, row.transparent);
  }
}
