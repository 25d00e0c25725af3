// A project's map services as the web-map module's clients: the items of
// the WMS and WMTS sections are the clients' texts, read back into clients
// and written again byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_scoped_hook.h"
#include "project/orv_map_service_member.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "webmap/project_map_services.h"
#include "webmap/wms_client.h"
#include "webmap/wmts_client.h"
#include "../project/project_image_sections.h"

namespace {

const std::string kWmsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMSclient><Title>基盤地図</Title><BaseUrl>"
    "http://127.0.0.1:9/wms</BaseUrl><Version>1.3.0</Version><SRS>EPSG:4326</SRS><Format>image/png</Format>"
    "<Options display=\"1\" Tp=\"1\" TpCol=\"255,255,255\"/><LayerName>道路</LayerName></OrvWMSclient>";
const std::string kWmtsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMTSclient><Title>標準地図</Title><BaseUrl>"
    "http://127.0.0.1:9/wmts</BaseUrl><Options display=\"1\" transparent=\"1\" tpcolor=\"255,255,255\"/>"
    "<Layer><id>std</id><style>default</style><Image>image/png</Image></Layer><TileSet><sid>gm</sid>"
    "<Tile><sid>0</sid><nx>1</nx><ny>1</ny><topLeftCorner.x>-20037508.34278925</topLeftCorner.x>"
    "<topLeftCorner.y>20037508.34278925</topLeftCorner.y><ScaleDenominator>559082264.0287178"
    "</ScaleDenominator></Tile><crs>EPSG:3857</crs></TileSet></OrvWMTSclient>";

OrvWMSclient* WmsOf(OrvMgr& project, int index) {
  auto* service = dynamic_cast<ProjectMapService*>(project.GetMapService(kOrvSectionWms, index));
  return service ? service->GetWmsClient() : nullptr;
}

// Every project here holds its map services as the web-map module's clients.
class ProjectMapServices : public ::testing::Test {
 protected:
  QyScopedHook<OrvMapServiceMaker> maker{&OrvSetMapServiceMaker, &MakeProjectMapService};
};

}  // namespace

// Each item of sections 39 and 43 is the client's XML text, kind 1; read
// back, the clients hold what the texts say, and an item that is not a
// client's text still joins the list and goes back unchanged.
TEST_F(ProjectMapServices, TheItemsAreTheClientsTextsAndComeBackByteForByte) {
  OrvMgr source;
  source.AddMapService(Service(kOrvSectionWms, kWmsXml));
  source.AddMapService(Service(kOrvSectionWms, "not a client"));
  source.AddMapService(Service(kOrvSectionWmts, kWmtsXml));
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvProjectHeader header = ProjectHeaderOf(image);
  EXPECT_EQ(header.sections[kOrvSectionWms].count, 2);
  EXPECT_EQ(header.sections[kOrvSectionWmts].count, 1);
  const std::vector<OrvSectionEntry> wms = ItemsOf(image, kOrvSectionWms);
  ASSERT_EQ(wms.size(), 2u);
  EXPECT_EQ(wms[0].count, 1);
  EXPECT_EQ(ItemBytes(image, wms[0]), Bytes(kWmsXml));
  EXPECT_EQ(ItemBytes(image, wms[1]), Bytes("not a client"));
  // The items follow their table directly, in order.
  EXPECT_EQ(wms[0].offset, header.sections[kOrvSectionWms].offset + 2 * 24);
  EXPECT_EQ(wms[1].offset, wms[0].offset + wms[0].length);
  EXPECT_EQ(ItemBytes(image, ItemsOf(image, kOrvSectionWmts)[0]), Bytes(kWmtsXml));

  std::unique_ptr<OrvMgr> copy = ReadImage(image);
  EXPECT_TRUE(copy->GetCarriedMembers().empty());
  ASSERT_EQ(copy->GetMapServiceCount(kOrvSectionWms), 2);
  ASSERT_EQ(copy->GetMapServiceCount(kOrvSectionWmts), 1);
  ASSERT_NE(WmsOf(*copy, 0), nullptr);
  EXPECT_EQ(WmsOf(*copy, 0)->Title, u"基盤地図");
  EXPECT_EQ(WmsOf(*copy, 0)->Version, u"1.3.0");
  ASSERT_EQ(WmsOf(*copy, 0)->LayerName.size(), 1u);
  EXPECT_EQ(WmsOf(*copy, 0)->LayerName[0], u"道路");
  auto* wmts = dynamic_cast<ProjectMapService*>(copy->GetMapService(kOrvSectionWmts, 0));
  ASSERT_NE(wmts, nullptr);
  ASSERT_NE(wmts->GetWmtsClient(), nullptr);
  EXPECT_EQ(wmts->GetWmtsClient()->Title, u"標準地図");
  // The renderer's items are the stored texts.
  std::vector<const std::vector<uint8_t>*> items;
  EXPECT_EQ(copy->GetMapServiceItems(kOrvSectionWms, &items), 2);
  EXPECT_EQ(*items[0], Bytes(kWmsXml));
  ExpectStableSections(source, {kOrvSectionWms, kOrvSectionWmts});

  // A changed client is written from its settings, and reads back with them.
  WmsOf(*copy, 0)->Title = u"道路地図";
  copy->GetMapService(kOrvSectionWms, 0)->SetModified(1);
  std::vector<uint8_t> changed = ProjectImage(*copy);
  const std::vector<uint8_t> rewritten = ItemBytes(changed, ItemsOf(changed, kOrvSectionWms)[0]);
  EXPECT_NE(rewritten, Bytes(kWmsXml));
  std::unique_ptr<OrvMgr> again = ReadImage(changed);
  ASSERT_NE(WmsOf(*again, 0), nullptr);
  EXPECT_EQ(WmsOf(*again, 0)->Title, u"道路地図");
  EXPECT_EQ(WmsOf(*again, 0)->LayerName, WmsOf(*copy, 0)->LayerName);
  EXPECT_EQ(ItemBytes(changed, ItemsOf(changed, kOrvSectionWms)[1]), Bytes("not a client"));
}

// Without the web-map module's maker the sections are carried as stored.
TEST_F(ProjectMapServices, WithoutAMakerTheSectionsAreCarried) {
  OrvMgr source;
  source.AddMapService(Service(kOrvSectionWms, kWmsXml));
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvMapServiceMaker previous = OrvSetMapServiceMaker(nullptr);
  std::unique_ptr<OrvMgr> copy = ReadImage(image);
  EXPECT_EQ(copy->GetMapServiceCount(kOrvSectionWms), 0);
  ASSERT_EQ(copy->GetCarriedSection(kOrvSectionWms).size(), 1u);
  std::vector<uint8_t> again = ProjectImage(*copy);
  OrvSetMapServiceMaker(previous);
  EXPECT_EQ(ItemBytes(again, ItemsOf(again, kOrvSectionWms)[0]), Bytes(kWmsXml));
}
