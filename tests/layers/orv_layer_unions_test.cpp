/*
 * Checks how a layer keeps unions, numbered lists of member records filed by the kind of their
 * members. The early tests add unions by hand and follow them through lookup, choice of pilot,
 * deletion of members and clearing. The fixture at the end writes key texts into the point table,
 * has the layer build unions from them and reads the result back as plain lists. Record and union
 * numbers start at 1, so 0 serves as the answer for refused or not found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layer_test_network.h"
#include "layers/orv_layer.h"

namespace {

// Reads the stored list as it stands, so members keep the order they were added in. The record is
// used without a null check: the union must exist.
std::vector<int> Members(const OrvLayer& layer, int kind, int u) {
  const OrvUnionRecord* onion = layer.GetAuxRecord(kind, u, 1);
  return std::vector<int>(onion->Members, onion->Members + onion->MemberCount);
}

// Asks the layer for the list instead, which puts the pilot first and leaves deleted members out.
std::vector<int> AuxMembers(const OrvLayer& layer, int kind, int u) {
  QyArray<int> list;
  layer.GetAuxMembers(kind, u, list);
  return std::vector<int>(list.GetData(), list.GetData() + list.GetSize());
}

void AddPoints(OrvLayer& layer, int count) {
  for (int i = 0; i < count; ++i) {
    const _FPOINT at(i, i);
    layer.AddPoint(1, &at, 0);
  }
}

TEST(OrvLayerUnionsTest, AddAndFind) {
  OrvLayer layer;
  AddPoints(layer, 5);
  const int32_t first[] = {2, 3};
  const int32_t second[] = {3};
  // A count of 0 and the unknown kind 7 are both refused and use up no number: the next union
  // added still gets 1.
  EXPECT_EQ(0, layer.AddUnion(kOrvKindPoint, 1, 0, first));
  EXPECT_EQ(0, layer.AddUnion(7, 1, 2, first));
  EXPECT_EQ(1, layer.AddUnion(kOrvKindPoint, 1, 2, first));
  EXPECT_EQ(2, layer.AddUnion(kOrvKindPoint, 1, 1, second));
  EXPECT_EQ(std::vector<int>({2, 3}), Members(layer, kOrvKindPoint, 1));
  EXPECT_EQ(0, layer.GetAuxRecord(kOrvKindPoint, 1, 0)->Pilot);

  int pilot = -1;
  EXPECT_EQ(1, layer.FindLinkRecord(kOrvKindPoint, 3, &pilot));  // the lower union
  EXPECT_EQ(0, pilot);
  EXPECT_EQ(0, layer.FindLinkRecord(kOrvKindPoint, 4, &pilot));
  // With union 1 marked invalid the search for point 3 moves on to union 2.
  layer.GetAuxRecord(kOrvKindPoint, 1, 0)->Valid = 0;
  EXPECT_EQ(2, layer.FindLinkRecord(kOrvKindPoint, 3, &pilot));
  EXPECT_EQ(1, pilot);  // a single member counts as the pilot
}

// Clearing one kind's unions empties that kind only and marks the layer.
TEST(OrvLayerUnionsTest, ClearUnionsEmptiesOneKindAndMarksTheLayer) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  AddPoints(layer, 3);
  const int32_t members[] = {1, 2};
  ASSERT_EQ(1, layer.AddUnion(kOrvKindPoint, 1, 2, members));
  ASSERT_EQ(1, layer.AddUnion(kOrvKindArc, 1, 2, members));
  // Building the layer may have marked it already. Resetting the mark here means the check below
  // sees the effect of ClearUnions alone.
  layer.ClearModified();
  layer.ClearUnions(kOrvKindPoint);
  EXPECT_EQ(1, layer.IsModified());
  EXPECT_EQ(0, layer.GetCount(kOrvKindPointUnion, 1));
  EXPECT_EQ(1, layer.GetCount(kOrvKindArcUnion, 1));
  EXPECT_EQ(0, layer.FindLinkRecord(kOrvKindPoint, 1, nullptr));
}

TEST(OrvLayerUnionsTest, MembersPilotFirstAndValidOnly) {
  OrvLayer layer;
  AddPoints(layer, 5);
  const int32_t list[] = {1, 2, 3, 4};
  const int u = layer.AddUnion(kOrvKindPoint, 1, 4, list);
  EXPECT_EQ(std::vector<int>({1, 2, 3, 4}), AuxMembers(layer, kOrvKindPoint, u));
  // The new pilot moves to the front while the others keep their order: 1, 2, 3, 4 becomes 3, 1,
  // 2, 4.
  EXPECT_EQ(1, layer.SetUnionPilot(kOrvKindPoint, u, 3, 0));
  EXPECT_EQ(3, layer.GetAuxRecord(kOrvKindPoint, u, 0)->Pilot);
  EXPECT_EQ(std::vector<int>({3, 1, 2, 4}), AuxMembers(layer, kOrvKindPoint, u));
  layer.DeletePoint(2);
  EXPECT_EQ(std::vector<int>({3, 1, 4}), AuxMembers(layer, kOrvKindPoint, u));
  layer.DeletePoint(3);
  EXPECT_EQ(std::vector<int>({1, 4}), AuxMembers(layer, kOrvKindPoint, u));
  int pilot = 0;
  // Deleting point 3 took it out of the listed members, but the union still stores it, so the
  // lookup finds it and reports it as the pilot.
  layer.FindLinkRecord(kOrvKindPoint, 3, &pilot);
  EXPECT_EQ(1, pilot);
}

TEST(OrvLayerUnionsTest, SetUnionPilotRefusals) {
  OrvLayer layer;
  AddPoints(layer, 3);
  const int32_t list[] = {1, 2};
  const int u = layer.AddUnion(kOrvKindPoint, 1, 2, list);
  // A planted value: the refused calls must leave it at 5, and the accepted one at the end must
  // replace it.
  layer.GetAuxRecord(kOrvKindPoint, u, 0)->TM = 5;
  EXPECT_EQ(0, layer.SetUnionPilot(kOrvKindPoint, u, 3, 0));
  EXPECT_EQ(0, layer.SetUnionPilot(kOrvKindPoint, u, 0, 0));
  EXPECT_EQ(0, layer.SetUnionPilot(kOrvKindPoint, u, 3, 1));
  EXPECT_EQ(0, layer.SetUnionPilot(kOrvKindPoint, 9, 1, 1));
  EXPECT_EQ(0, layer.GetAuxRecord(kOrvKindPoint, u, 0)->Pilot);
  EXPECT_EQ(5, layer.GetAuxRecord(kOrvKindPoint, u, 0)->TM);
  EXPECT_EQ(1, layer.SetUnionPilot(kOrvKindPoint, u, 2, 1));
  EXPECT_NE(5, layer.GetAuxRecord(kOrvKindPoint, u, 0)->TM);
}

class BuildUnionsByKeyTest : public ::testing::Test {
 protected:
  // Points with the texts of two key fields.
  void Fill(const std::vector<std::pair<std::u16string, std::u16string>>& keys) {
    // Fields count from 0 but table rows from 1, like the points, hence i + 1 for the row.
    OrvDb* table = layer.GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(kOrvFieldString, u"A", 0, 16);
    table->AddFieldNamed(kOrvFieldString, u"B", 0, 16);
    AddPoints(layer, static_cast<int>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
      table->SetCellParsed(0, static_cast<int32_t>(i + 1), keys[i].first.c_str(), 0);
      table->SetCellParsed(1, static_cast<int32_t>(i + 1), keys[i].second.c_str(), 0);
    }
  }
  std::vector<std::vector<int>> Unions() {
    std::vector<std::vector<int>> all;
    // Goes up to the raw count and skips numbers whose record comes back null, so that Members
    // gets an existing union.
    for (int u = 1; u <= layer.RawCount(kOrvKindPointUnion); ++u)
      if (layer.GetAuxRecord(kOrvKindPoint, u, 0)) all.push_back(Members(layer, kOrvKindPoint, u));
    return all;
  }
  OrvLayer layer;
};

TEST_F(BuildUnionsByKeyTest, SeparatorKeepsFieldsApart) {
  // Joined without a separator both rows would read "abc" and fall into one union.
  Fill({{u"a", u"bc"}, {u"ab", u"c"}});
  EXPECT_EQ(1, layer.BuildUnionsByKey(kOrvKindPoint, {0, 1}, 0));
  EXPECT_EQ((std::vector<std::vector<int>>{{1}, {2}}), Unions());
}

TEST_F(BuildUnionsByKeyTest, GroupsInKeyOrderWithRowOrderInside) {
  Fill({{u"x", u""}, {u"y", u""}, {u"x", u""}, {u"w", u""}});
  // A union left from before must not survive: the build replaces the kind's unions.
  const int32_t stale[] = {4};
  layer.AddUnion(kOrvKindPoint, 1, 1, stale);
  // The last argument 1 leaves out groups of one row, so just rows 1 and 3 with key x remain. With
  // 0 the groups come in the order w, x, y: {4}, {1, 3}, {2}.
  EXPECT_EQ(1, layer.BuildUnionsByKey(kOrvKindPoint, {0}, 1));
  EXPECT_EQ((std::vector<std::vector<int>>{{1, 3}}), Unions());
  EXPECT_EQ(1, layer.BuildUnionsByKey(kOrvKindPoint, {0}, 0));
  EXPECT_EQ((std::vector<std::vector<int>>{{4}, {1, 3}, {2}}), Unions());
}

TEST_F(BuildUnionsByKeyTest, EmptyKeysFormOneGroup) {
  Fill({{u"", u""}, {u"", u""}, {u"", u""}});
  // Three rows with equal keys make one group, which the last argument 1 keeps because it has more
  // than one member.
  EXPECT_EQ(1, layer.BuildUnionsByKey(kOrvKindPoint, {0, 1}, 1));
  EXPECT_EQ((std::vector<std::vector<int>>{{1, 2, 3}}), Unions());
}

TEST_F(BuildUnionsByKeyTest, Refusals) {
  const int32_t kept[] = {1};
  AddPoints(layer, 1);
  // This union must outlive the refused builds, which shows that the arguments are checked before
  // old unions are cleared.
  layer.AddUnion(kOrvKindPoint, 1, 1, kept);
  EXPECT_EQ(0, layer.BuildUnionsByKey(kOrvKindPoint, {0}, 0));  // no field
  EXPECT_EQ(0, layer.BuildUnionsByKey(kOrvKindPoint, {}, 0));
  EXPECT_EQ(0, layer.BuildUnionsByKey(9, {0}, 0));
  EXPECT_EQ((std::vector<std::vector<int>>{{1}}), Unions());
}

}  // namespace
