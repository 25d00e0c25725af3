// A survey layer of 100,000 points packed in a square of a few hundred
// metres around the map's centre: a tap on the cluster opens the chooser of
// overlapping points, a ring grown to its largest over most of the map.
// Escape closes it; a tap inside it, away from its ring, closes it without
// opening another; a drag that starts there closes it and pans the map.
#include "acceptance_walk.h"
#include "mapview/orv_track_m_attr.h"

namespace acceptance_walk {
namespace {

constexpr int kSide = 316;  // points a row and rows: 99,856, and 144 more

OrvTrackMAttr* Chooser() { return dynamic_cast<OrvTrackMAttr*>(OrvTrackGetCurrent()); }

TEST_F(AcceptanceWalk, TheRingOfADenseClusterClosesByEscapeAndATapAndThePanWorks) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer* layer = pane.GetSurveyLayer();
    _FPOINT middle;
    ASSERT_TRUE(map->View()->ClientToData(map->width() / 2, map->height() / 2, &middle));
    const int before = layer->GetCount(kOrvKindPoint, 1);
    for (int n = 0; n < 100000; ++n) {
      _FPOINT at(middle.x + (n % kSide - kSide / 2) * 0.5, middle.y + (n / kSide - kSide / 2) * 0.5);
      ASSERT_GT(layer->AddPoint(1, &at, 0), 0);
    }
    ASSERT_EQ(layer->GetCount(kOrvKindPoint, 1), before + 100000);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QPoint centre(map->width() / 2, map->height() / 2);

    // Opens on a tap; Escape closes it.
    WaitFor([&] { return map->View()->runningPaint == nullptr; });
    Click(map, centre);
    OrvTrackMAttr* ring = Chooser();
    ASSERT_NE(ring, nullptr) << "the tap on the cluster opened no chooser";
    std::printf("%zu candidates, a ring of %d pixels\n", ring->Items().size(), ring->Radius());
    EXPECT_EQ(ring->Radius(), 3 * kMAttrDefaultRadius);
    map->repaint();
    Shot("dense-points-1-ring");
    Key(map, Qt::Key_Escape);
    EXPECT_EQ(Chooser(), nullptr) << "Escape left the ring open";
    EXPECT_EQ(map->ToolOverlay(), nullptr);

    // A tap inside the ring, away from its band, closes it; it opens no
    // other ring.
    Click(map, centre);
    ring = Chooser();
    ASSERT_NE(ring, nullptr);
    POINT c{};
    ASSERT_TRUE(map->View()->DataToClient(ring->Centre(), &c));
    const QPoint inside(c.x + ring->Radius() / 2, c.y);
    ASSERT_TRUE(map->rect().contains(inside));
    Click(map, inside);
    EXPECT_EQ(Chooser(), nullptr) << "a tap inside the ring left it open";
    EXPECT_EQ(map->ToolOverlay(), nullptr);
    map->repaint();
    Shot("dense-points-2-closed-by-a-tap");

    // A drag from inside the ring closes it and pans the map.
    Click(map, centre);
    ASSERT_NE(Chooser(), nullptr);
    _FPOINT was;
    ASSERT_TRUE(map->View()->ClientToData(centre.x(), centre.y(), &was));
    const double pixel = map->View()->PixelsToDataLength(1, 1);
    DragHeld(map, inside, inside + QPoint(-120, 80));
    Release(map, inside + QPoint(-120, 80));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Chooser(), nullptr) << "the drag left the ring open";
    _FPOINT now;
    ASSERT_TRUE(map->View()->ClientToData(centre.x(), centre.y(), &now));
    std::printf("the drag moved the map by %.1f, %.1f pixels\n", (was.x - now.x) / pixel, (now.y - was.y) / pixel);
    EXPECT_NEAR((was.x - now.x) / pixel, -120, 3) << "the drag did not pan the map";
    EXPECT_NEAR((now.y - was.y) / pixel, 80, 3) << "the drag did not pan the map";
    map->repaint();
    Shot("dense-points-3-panned");
  });
}

}  // namespace
}  // namespace acceptance_walk
