// A saved display mode applied from the background menu: the mode "調査図"
// was saved with the parcel, road and river layers hidden under the survey
// points, and choosing it brings that look back: their lines leave the map,
// the layers read as hidden, and the current display mode takes the saved
// title.
#include "acceptance_walk.h"
#include "core/orv_block_header.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_disp_mode.h"
#include "layers/layer_disp_mode.h"
#include "project/orv_carried_member.h"
#include "project/orv_mgr_disp_mode_layers.h"

namespace acceptance_walk {
namespace {

constexpr int32_t kDispModeSection = 5;

std::vector<uint8_t> BlockOf(OrvDispMode& mode) {
  QyMemFile memory;
  int code = 0;
  mode.SaveBinary(&memory, &code, nullptr);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.Seek(0, CFile::begin);
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

int DifferentPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

TEST_F(AcceptanceWalk, SavedDisplayModeRestoresTheLayersLook) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    ASSERT_NE(project->GetDispMode(), nullptr);
    // The shown layers that hold no survey points: the parcels, roads and
    // rivers under the survey.
    std::vector<OrvLayer*> underneath;
    for (int i = 0; i < project->GetLayerCount(); ++i) {
      OrvLayer* layer = project->GetLayerAt(i);
      if (layer != nullptr && layer->GetStatus() != 0 && !layer->ContainsPoints()) underneath.push_back(layer);
    }
    ASSERT_FALSE(underneath.empty());

    // The saved mode, as saving it with those layers hidden records it.
    OrvMgrDispModeProject layers(*project);
    OrvDispMode saved;
    saved.SetTitle(u"調査図");
    for (OrvLayer* layer : underneath) layer->SetStatus(0);
    saved.TakeLayersFrom(&layers, 0);
    for (OrvLayer* layer : underneath) layer->SetStatus(1);
    ASSERT_GT(saved.GetLayerRecordCount(), 0);
    project->AddCarriedMember(new OrvCarriedMember(kDispModeSection, 1, true, kOrvKindDispMode, BlockOf(saved)));
    map->View()->Redraw(kRedrawNow);
    ASSERT_TRUE(WaitFor([&] { return !map->grab().toImage().isNull(); }));
    const QImage before = map->grab().toImage();
    Shot("disp-mode-1-before");

    QAbstractButton* background = ButtonNamed(&dialog, QString::fromUtf16(u"背景"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"表示モード「調査図」")));
    ASSERT_TRUE(WaitFor([&] { return underneath.front()->GetStatus() == 0; })) << "the saved mode did not reach the layers";
    EXPECT_EQ(project->GetDispMode()->GetTitle(), u"調査図");
    ASSERT_TRUE(WaitFor([&] { return DifferentPixels(before, map->grab().toImage()) > 50; }))
        << "the map did not change";
    Shot("disp-mode-2-applied");
  });
}

}  // namespace
}  // namespace acceptance_walk
