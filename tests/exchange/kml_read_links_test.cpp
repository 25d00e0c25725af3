// Network links of the KML reader: listed folder links, kept region links,
// linked documents and KMZ archives read and taken over, image links, and
// the address helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/loopback_http_server.h"
#include "../support/test_scratch.h"
#include "foundation/qy_unzip.h"
#include "exchange/kml_read.h"
#include "platform/plat_utf8.h"

namespace {

std::string Kml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">" + body +
         "</kml>\n";
}

const std::string kLinked = Kml(
    "<Document><name>inner doc</name><visibility>1</visibility>"
    "<Style id=\"shared\"><LineStyle><width>5</width></LineStyle></Style>"
    "<Style id=\"own\"><LineStyle><width>7</width></LineStyle></Style>"
    "<Placemark><name>far</name><Point><coordinates>140,36</coordinates></Point></Placemark>"
    "<GroundOverlay><name>g</name><Icon><href>img.png</href></Icon></GroundOverlay>"
    "<ScreenOverlay><name>s</name></ScreenOverlay>"
    "<NetworkLink><Link><href>http://example.com/tiles/</href></Link></NetworkLink>"
    "</Document>");

// The scratch file's full path as the link resolver gives it (links
// followed).
std::u16string Canonical(const TestScratch& scratch, const std::string& name) {
  return plat::FromUtf8(std::filesystem::weakly_canonical(scratch.Path(name)).string());
}

// Zips the files (name -> bytes) into an archive with Python's zipfile.
bool Zip(const TestScratch& scratch, const std::string& archive, const std::vector<std::string>& names) {
  std::string command = "cd '" + scratch.Path() + "' && /usr/bin/python3 -c 'import sys,zipfile\n"
                        "z=zipfile.ZipFile(sys.argv[1],\"w\")\n"
                        "[z.write(n) for n in sys.argv[2:]]\nz.close()' '" + archive + "'";
  for (const std::string& name : names) command += " '" + name + "'";
  return std::system(command.c_str()) == 0;
}

TEST(KmlReadLinks, FolderLinksAreListedRegionLinksKept) {
  TestScratch scratch;
  const std::string path = scratch.Write(
      "doc.kml",
      Kml("<Document><name>top</name>"
          "<NetworkLink><name>dir</name><Link><href>http://example.com/dir/</href></Link></NetworkLink>"
          "<NetworkLink><name>tile</name><Region><LatLonAltBox><north>36</north><south>35</south><east>140</east>"
          "<west>139</west></LatLonAltBox><Lod><minLodPixels>128</minLodPixels></Lod></Region>"
          "<Link><href>sub/../t1.kml</href></Link></NetworkLink>"
          "<NetworkLink><Region><Lod><minLodPixels>128</minLodPixels></Lod></Region>"
          "<Link><href>missing.kml</href></Link></NetworkLink>"
          "</Document>"));
  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  EXPECT_EQ(reader.folderLinks, std::vector<std::u16string>{u"http://example.com/dir/"});
  ASSERT_EQ(reader.regionLinks.size(), 2u);
  const KmlNetworkLink& kept = reader.regionLinks[0];
  EXPECT_EQ(kept.name, u"tile");
  EXPECT_EQ(kept.minLodPixels, 128);
  EXPECT_EQ(kept.maxLodPixels, -1);
  EXPECT_DOUBLE_EQ(kept.region.x1, 139);
  EXPECT_DOUBLE_EQ(kept.region.y2, 36);
  // Kept as the file inside the document's folder.
  EXPECT_EQ(kept.href, Canonical(scratch, "t1.kml"));
  // Without a box (and none on the container) the link is fetched at once
  // and still kept, with an empty address.
  EXPECT_EQ(reader.regionLinks[1].href, u"");
  EXPECT_EQ(reader.regionLinks[1].name, u"top");
  std::vector<std::u16string> links;
  EXPECT_EQ(reader.GetFolderLinks(links), u"top");
  EXPECT_EQ(links.size(), 1u);
  std::vector<KmlNetworkLink> regions;
  EXPECT_EQ(reader.GetRegionLinks(regions), 2);
}

TEST(KmlReadLinks, RelativeLinkIsReadAndTakenOver) {
  TestScratch scratch;
  scratch.Write("sub/linked.kml", kLinked);
  const std::string path = scratch.Write(
      "doc.kml",
      Kml("<Document><name>top</name><Style id=\"shared\"><LineStyle><width>1</width></LineStyle></Style>"
          "<Folder><name>holder</name><visibility>1</visibility>"
          "<NetworkLink><name>the link</name><visibility>0</visibility><Link><href>sub/linked.kml</href></Link>"
          "</NetworkLink></Folder></Document>"));
  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  ASSERT_EQ(reader.folders.size(), 3u);
  const KmlFolder& taken = reader.folders[0];
  const KmlFolder& holder = reader.folders[1];
  EXPECT_EQ(holder.name, u"holder");
  EXPECT_EQ(taken.name, u"the link");
  EXPECT_EQ(taken.parentId, holder.id);
  EXPECT_EQ(taken.level, holder.level + 1);
  EXPECT_EQ(taken.visibility, 0);  // the link's
  ASSERT_EQ(taken.placemarks.size(), 1u);
  EXPECT_EQ(taken.placemarks[0].name, u"far");
  ASSERT_EQ(reader.groundOverlays.size(), 1u);
  EXPECT_EQ(reader.groundOverlays[0].linkName, u"the link");
  EXPECT_TRUE(reader.screenOverlays.empty());
  EXPECT_FLOAT_EQ(reader.styles.at(u"shared").lineWidth, 1);  // this reader's own stays
  EXPECT_FLOAT_EQ(reader.styles.at(u"own").lineWidth, 7);
  EXPECT_EQ(reader.folderLinks, std::vector<std::u16string>{u"http://example.com/tiles/"});
}

TEST(KmlReadLinks, KmzLinkIsUnpacked) {
  TestScratch scratch;
  scratch.Write("a.kml", kLinked);
  scratch.Write("img.png", "\x89PNG\r\n\x1a\nrest");
  ASSERT_TRUE(Zip(scratch, "pack.kmz", {"img.png", "a.kml"}));
  const std::string path = scratch.Write(
      "doc.kml", Kml("<Document><name>top</name><NetworkLink><Link><href>pack.kmz</href></Link></NetworkLink>"
                     "</Document>"));
  std::vector<std::u16string> files;
  {
    KmlReader reader;
    ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
    ASSERT_EQ(reader.folders.size(), 2u);
    EXPECT_EQ(reader.folders[0].name, u"top");  // the link has no name: the container's
    EXPECT_EQ(reader.folders[0].parentId, reader.folders[1].id);
    EXPECT_EQ(reader.folders[0].placemarks.size(), 1u);
    // The archive's own extraction folder holds what was extracted.
    ASSERT_EQ(reader.tempFiles.size(), 1u);
    const std::u16string folder = *reader.tempFiles.begin();
    EXPECT_EQ(QyIsInExtractFolder(folder), 1);
    // The overlay image resolves to the extracted entry.
    ASSERT_EQ(reader.groundOverlays.size(), 1u);
    const std::u16string image = reader.groundOverlays[0].href;
    EXPECT_EQ(image, folder + u"img.png");
    files.assign(reader.tempFiles.begin(), reader.tempFiles.end());
    for (const std::u16string& file : files) EXPECT_TRUE(TestScratch::Exists(plat::ToUtf8(file)));
  }
  // They go with the reader.
  for (const std::u16string& file : files) EXPECT_FALSE(TestScratch::Exists(plat::ToUtf8(file)));
}

TEST(KmlReadLinks, ImageLinkIsNotRead) {
  TestScratch scratch;
  scratch.Write("tile.png", "\x89PNG\r\n\x1a\nrest");
  const std::string path = scratch.Write(
      "doc.kml", Kml("<Document><name>top</name><NetworkLink><Region><Lod><minLodPixels>10</minLodPixels></Lod>"
                     "</Region><Link><href>tile.png</href></Link></NetworkLink></Document>"));
  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  EXPECT_EQ(reader.folders.size(), 1u);
  // Fetched (no box), found to be an image: kept with the image's address.
  ASSERT_EQ(reader.regionLinks.size(), 1u);
  EXPECT_EQ(reader.regionLinks[0].href, Canonical(scratch, "tile.png"));
}

TEST(KmlReadLinks, DocumentLinkingToItselfEnds) {
  TestScratch scratch;
  const std::string path = scratch.Write(
      "self.kml", Kml("<Document><name>loop</name><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>"
                      "<NetworkLink><Link><href>self.kml</href></Link></NetworkLink></Document>"));
  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  // The document once: a link to a document already read is not followed,
  // and the message counts it.
  EXPECT_EQ(reader.folders.size(), 1u);
  EXPECT_NE(reader.messages.find(u"self.kml: 読み込み済みの文書へのリンク 1 件は読み直しませんでした"), std::u16string::npos)
      << plat::ToUtf8(reader.messages);
}

TEST(KmlReadLinks, LoadKeptLink) {
  TestScratch scratch;
  scratch.Write("sub/linked.kml", kLinked);
  KmlReader reader;
  reader.filePath = scratch.Wide("doc.kml");
  ASSERT_EQ(reader.LoadNetworkLink(u"sub/linked.kml", nullptr), 1);
  ASSERT_EQ(reader.folders.size(), 1u);
  EXPECT_EQ(reader.folders[0].name, u"inner doc");
  KmlReader none;
  EXPECT_EQ(none.LoadNetworkLink(u"nowhere.kml", nullptr), 0);
}

TEST(KmlReadLinks, AddressHelpers) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"http://a/b/../c.kml", u"http://a/c.kml"},
      {u"http://a/b/c/../../d/", u"http://a/d/"},
      {u"/../x", u"/../x"},
      {u"b/../c", u"c"},  // a relative address stays relative
      {u"a/b/../../c", u"c"},
      {u"plain", u"plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(KmlCollapseDotDot(c.in), c.out) << plat::ToUtf8(c.in);
  // A "/" address under a web folder starts at the host's root; a relative
  // one joins the folder.
  EXPECT_EQ(u"http://host/x.png", KmlJoinAddress(u"http://host/dir/", u"/x.png"));
  EXPECT_EQ(u"https://host:8080/tiles/a.png", KmlJoinAddress(u"https://host:8080/dir/sub/", u"/tiles/a.png"));
  EXPECT_EQ(u"http://host/dir/x.png", KmlJoinAddress(u"http://host/dir/", u"x.png"));
  EXPECT_EQ(u"http://host/x.png", KmlJoinAddress(u"http://host/dir/", u"../x.png"));
  EXPECT_EQ(KmlResolveHref(u"", u"", u"/x/doc.kml"), u"");
  EXPECT_EQ(KmlResolveHref(u"http://h/a.png", u"", u"/x/doc.kml"), u"http://h/a.png");
  EXPECT_EQ(KmlResolveHref(u"/abs/a.png", u"", u"/x/doc.kml"), u"/abs/a.png");

  EXPECT_EQ(KmlHttpGet(nullptr, u"ftp://x", u"", u""), 0);
}

// A reader's credentials belong to the web document they were given for:
// its links to the same scheme, host and port get them, a link to any
// other host (here another port of the loopback) never does, nor does a
// link of a reader whose credentials belong to no address.
TEST(KmlReadLinks, CredentialsGoOnlyToTheHostTheyBelongTo) {
  const std::string linked =
      "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
      "<Placemark><name>p</name><Point><coordinates>139,35</coordinates></Point></Placemark></Document></kml>";
  LoopbackHttpServer own, other;
  own.Fallback({200, "Content-Type: application/vnd.google-earth.kml+xml\r\n", linked});
  other.Fallback({200, "Content-Type: application/vnd.google-earth.kml+xml\r\n", linked});
  own.Start();
  other.Start();
  TestScratch scratch;
  auto link = [](const std::string& href) {
    return "<NetworkLink><name>n</name><Link><href>" + href + "</href></Link></NetworkLink>";
  };
  const std::string document = scratch.Write(
      "links.kml", "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" +
                       link(own.Url("/same.kml")) + link(other.Url("/elsewhere.kml")) + "</Document></kml>");
  auto authorised = [](LoopbackHttpServer& server, const std::string& path) {
    for (const std::string& head : server.Heads())
      if (head.find(" " + path + " ") != std::string::npos) return head.find("Authorization: Basic") != std::string::npos;
    ADD_FAILURE() << path << " was not asked for";
    return false;
  };
  {
    KmlReader reader;
    reader.SetCredentials(u"surveyor", u"s3cret");
    reader.credentialOrigin = plat::FromUtf8(own.Url(""));
    ASSERT_EQ(reader.ReadFile(plat::FromUtf8(document), nullptr), 1);
  }
  EXPECT_TRUE(authorised(own, "/same.kml"));
  EXPECT_FALSE(authorised(other, "/elsewhere.kml"));
  {
    // Credentials given for no address go nowhere.
    KmlReader reader;
    reader.SetCredentials(u"surveyor", u"s3cret");
    ASSERT_EQ(reader.ReadFile(plat::FromUtf8(document), nullptr), 1);
  }
  for (const std::string& head : own.Heads()) EXPECT_EQ(head.find("s3cret"), std::string::npos);
  EXPECT_EQ(own.Heads().size(), 2u);
  EXPECT_FALSE(own.Heads().back().find("Authorization") != std::string::npos);
  EXPECT_EQ(KmlAddressOrigin(u"HTTPS://User@Host.example:8443/a/b?c"), u"https://host.example:8443");
  EXPECT_EQ(KmlAddressOrigin(u"ftp://host/x"), u"");
}

}  // namespace


namespace {

// Links over HTTP to a server that answers a byte at a time for ever: the
// download stops at the read's time bound, and the links after it are not
// fetched; the message counts the three links left out.
TEST(KmlReadLinks, AServerThatNeverEndsStopsAtTheReadsTimeBound) {
  LoopbackHttpServer server;
  LoopbackHttpServer::Reply endless;
  endless.body = "<kml>";
  endless.endless = true;
  endless.trickleMs = 50;
  server.Fallback(endless);
  server.Start();
  TestScratch scratch;
  std::string links;
  for (int i = 0; i < 3; ++i)
    links += "<NetworkLink><Link><href>" + server.Url("/slow" + std::to_string(i) + ".kml") + "</href></Link></NetworkLink>";
  const std::string document = scratch.Write(
      "slow.kml", "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><name>p</name>"
                  "<Point><coordinates>139,35</coordinates></Point></Placemark>" +
                      links + "</Document></kml>");
  KmlReader reader;
  reader.budget = std::make_shared<KmlReadBudget>();
  reader.budget->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(document), nullptr), 1);
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_NE(reader.messages.find(u"slow.kml: リンクの読み込みが上限 (時間: "), std::u16string::npos) << plat::ToUtf8(reader.messages);
  EXPECT_NE(reader.messages.find(u"リンク 3 件を読みませんでした"), std::u16string::npos) << plat::ToUtf8(reader.messages);
}

}  // namespace
