// The round-trip optimiser: its worked cases, 4,096 places with a cancel,
// and a small round trip solved well.
#include "geometry/qy_tsp_ga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace {

// Straight-line distances over places, the start and end point at `home`;
// an exchange is tried when the two edges cross, as the route ordering does.
class PlaneTsp : public QyTspGa {
 public:
  PlaneTsp(std::vector<std::pair<double, double>> places, std::pair<double, double> home)
      : places_(std::move(places)), home_(home) {}
  // Any index outside the list, negative or past the last place, stands for home: with three
  // places both -1 and 3 give home_. Callers can therefore pass the ends of a tour without a case
  // of their own.
  std::pair<double, double> At(int city) const {
    return city < 0 || city >= static_cast<int>(places_.size()) ? home_ : places_[static_cast<size_t>(city)];
  }
  double CityDistance(int a, int b) override {
    // Counted on each call, so the caching test can tell a remembered distance from one asked for
    // again.
    ++asked;
    const auto p = At(a), q = At(b);
    return std::hypot(p.first - q.first, p.second - q.second);
  }
  int OnGeneration(int generation) override {
    // Noted before the cancel is decided, so the generation that stops the run is in the list too:
    // cancelAt = 2 leaves {0, 1, 2}. A negative cancelAt lets the run go on to its end.
    generations.push_back(generation);
    return cancelAt < 0 || generation < cancelAt;
  }
  int AcceptExchange(int b, int c, int d, int e) override {
    // Counts offers, whether or not the exchange is then accepted.
    ++offered;
    // The sign tells on which side of the line from o to p the point q lies; 0 means all three are
    // in line.
    auto cross = [](std::pair<double, double> o, std::pair<double, double> p, std::pair<double, double> q) {
      return (p.first - o.first) * (q.second - o.second) - (q.first - o.first) * (p.second - o.second);
    };
    const auto B = At(b), C = At(c), D = At(d), E = At(e);
    // Each edge must have the other's ends strictly on opposite sides. For B(0,0), C(2,2), D(0,2),
    // E(2,0) the cross values are 4 and -4, then -4 and 4, so both products are -16 and the
    // exchange is taken. Edges that only touch or lie in one line give 0 and are refused.
    return cross(B, C, D) * cross(B, C, E) < 0 && cross(D, E, B) * cross(D, E, C) < 0;
  }
  int cancelAt = -1;
  long asked = 0, offered = 0;
  std::vector<int> generations;

 private:
  std::vector<std::pair<double, double>> places_;
  std::pair<double, double> home_;
};

// The same n and seed give the same places within a run, which the cancel test relies on when it
// builds its second solver. No test expects particular coordinates.
std::vector<std::pair<double, double>> RandomPlaces(int n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, 1000);
  std::vector<std::pair<double, double>> places;
  for (int i = 0; i < n; ++i) places.emplace_back(u(rng), u(rng));
  return places;
}

// Sorts a copy, so the tour keeps its order; entry i must then be i. A repeated city fails, as {0,
// 2, 2} does at index 1, and an empty tour passes.
bool IsPermutation(const std::vector<int32_t>& tour) {
  std::vector<int32_t> sorted = tour;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != static_cast<int32_t>(i)) return false;
  return true;
}

}  // namespace

TEST(QyTspGa, InitAcceptsThreeTo4096Cities) {
  for (const auto& [n, ok] : std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {4096, 1}, {4097, 0}}) {
    QyTspGa solver;
    solver.SetParameters(2, 1, 1);
    EXPECT_EQ(ok, solver.Init(n)) << n;
  }
}

TEST(QyTspGa, TheBareSolverStopsAfterTheFirstSort) {
  QyTspGa solver;
  solver.SetSeed(1);
  ASSERT_EQ(1, solver.Init(10));
  EXPECT_EQ(0, solver.Run(50));
  // A null buffer is allowed when only the length is wanted.
  EXPECT_EQ(0, solver.GetBestTour(nullptr));  // every distance is 0
}

TEST(QyTspGa, ThreeCitiesOfferThreeExchanges) {
  PlaneTsp solver({{0, 0}, {1, 0}, {2, 0}}, {5, 5});
  solver.SetSeed(3);
  solver.SetParameters(4, 2, 0);
  ASSERT_EQ(1, solver.Init(3));
  solver.TwoOptPass(0);
  // Three cities between two home ends make four edges, and three pairs of these do not follow one
  // another: 1-3, 1-4 and 2-4.
  EXPECT_EQ(solver.offered, 3);
}

TEST(QyTspGa, DistancesAreCachedAndUnknownAnswersAskedAgain) {
  struct Unknown : PlaneTsp {
    using PlaneTsp::PlaneTsp;
    double CityDistance(int a, int b) override {
      // Called only for its count; the distance it returns is dropped.
      PlaneTsp::CityDistance(a, b);
      // For the solver -10000 means no answer, so the pair 0 to 1 is not remembered, while the 1
      // given for other pairs is.
      return a == 0 && b == 1 ? -10000 : 1;
    }
  } solver({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 0});
  solver.SetSeed(5);
  ASSERT_EQ(1, solver.Init(4));
  solver.Distance(1, 2);
  solver.Distance(1, 2);
  solver.Distance(2, 1);
  // The exact count also requires that Init asks for no distance itself.
  EXPECT_EQ(solver.asked, 2);  // each direction once
  solver.Distance(0, 1);
  solver.Distance(0, 1);
  EXPECT_EQ(solver.asked, 4);
}

TEST(QyTspGa, EliteGatheringTakesOneRowOfEqualTours) {
  PlaneTsp solver(RandomPlaces(20, 9), {500, 500});
  solver.SetSeed(9);
  solver.SetParameters(10, 5, 0);
  ASSERT_EQ(1, solver.Init(20));
  // Ten copies of one tour: five elite rows are asked for, but only one distinct tour can be
  // gathered.
  for (int r = 1; r < 10; ++r) std::copy(solver.TourRow(0), solver.TourRow(0) + 20, solver.TourRow(r));
  EXPECT_EQ(1, solver.SortPopulation(5));
  // Exchanging two cities in one row makes a second distinct tour, so the count rises to 2.
  std::swap(solver.TourRow(3)[0], solver.TourRow(3)[1]);
  EXPECT_EQ(2, solver.SortPopulation(5));
  // With E = 1 breeding leaves every row unchanged.
  std::vector<int32_t> before(solver.TourRow(0), solver.TourRow(0) + 10 * 20);
  solver.Breed(1);
  // Compares 10 * 20 values from row 0 on, which relies on the rows lying one after another in
  // memory.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), solver.TourRow(0)));
}

TEST(QyTspGa, FourThousandPlacesNeverWorsenAndHonourCancel) {
  const int n = 4096;
  PlaneTsp solver(RandomPlaces(n, 4133), {500, 500});
  solver.SetSeed(4133);
  // One elite row: the work is mutation, cheap enough for 4,096 places.
  solver.SetParameters(12, 1, 8);
  ASSERT_EQ(1, solver.Init(n));
  double start = 1e300;
  // Taken before Run changes the rows: the shortest tour of the starting population is the bound
  // for the results below.
  for (int r = 0; r < 12; ++r) start = std::min(start, solver.TourLength(r));
  ASSERT_EQ(1, solver.Run(6));
  std::vector<int32_t> tour(n);
  const double best = solver.GetBestTour(tour.data());
  EXPECT_TRUE(IsPermutation(tour));
  EXPECT_LE(best, start);
  // Run(6) reports seven generations, as both 0 and 6 are included.
  EXPECT_EQ(solver.generations, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

  // Cancelled at generation 2: the answer 0 and the best tour of that sort.
  PlaneTsp cancelled(RandomPlaces(n, 4133), {500, 500});
  // Same places, seed and parameters as above, so the starting rows are the same and start bounds
  // this run as well.
  cancelled.SetSeed(4133);
  cancelled.SetParameters(12, 1, 8);
  ASSERT_EQ(1, cancelled.Init(n));
  cancelled.cancelAt = 2;
  EXPECT_EQ(0, cancelled.Run(1000));
  EXPECT_EQ(cancelled.generations, (std::vector<int>{0, 1, 2}));
  const double stopped = cancelled.GetBestTour(tour.data());
  EXPECT_TRUE(IsPermutation(tour));
  EXPECT_LE(stopped, start);
  // After the sort row 0 holds the best tour, also when the run was cancelled there.
  EXPECT_NEAR(stopped, cancelled.TourLength(0), 1e-9);
}

TEST(QyTspGa, ARoundTripOfSixtyPlacesIsSolvedWell) {
  // Places on a circle: the best round trip is the circle itself.
  std::vector<std::pair<double, double>> places;
  std::mt19937_64 rng(60);
  std::vector<int> order(60);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  for (int k : order) places.emplace_back(500 + 400 * std::cos(k * M_PI / 30), 500 + 400 * std::sin(k * M_PI / 30));
  // Home lies on the place of k = 0, at (500 + 400, 500), so passing through it adds no length to
  // the circle.
  PlaneTsp solver(places, {900, 500});
  solver.SetSeed(60);
  ASSERT_EQ(1, solver.Init(60));
  double start = 1e300;
  for (int r = 0; r < 100; ++r) start = std::min(start, solver.TourLength(r));
  ASSERT_EQ(1, solver.Run(40));
  const double best = solver.GetBestTour(nullptr);
  // Sixty chords of a circle of radius 400, each about 41.87 long, make about 2512.1; the 2 %
  // allowed below puts the limit near 2562.4.
  const double circle = 60 * 2 * 400 * std::sin(M_PI / 60);
  EXPECT_LE(best, start);
  EXPECT_LT(best, circle * 1.02);
}

TEST(QyTspGa, ItsOwnGeneratorLeavesTheProcessWideOneAlone) {
  // Two solvers seeded alike give the same result; the generator is the
  // solver's own, so the process-wide one is left alone.
  std::srand(77);
  const int expected = std::rand();
  double results[2];
  for (double& result : results) {
    PlaneTsp solver(RandomPlaces(30, 31), {0, 0});
    solver.SetSeed(31);
    // Seeded again just before Init and Run: the next std::rand() is the first value after seed 77
    // only if neither of them drew from it.
    std::srand(77);
    ASSERT_EQ(1, solver.Init(30));
    ASSERT_EQ(1, solver.Run(5));
    EXPECT_EQ(std::rand(), expected);
    result = solver.GetBestTour(nullptr);
  }
  EXPECT_EQ(results[0], results[1]);
  std::mt19937 generator(1);
  std::vector<int32_t> values(50);
  std::iota(values.begin(), values.end(), 0);
  QyShuffle(generator, values.data(), 50);
  EXPECT_TRUE(IsPermutation(values));
  // The edge cases have fixed answers: a bound of 0 gives 0, and a reversed range gives its first
  // argument.
  EXPECT_EQ(QyRandomBelow(generator, 0), 0);
  EXPECT_EQ(QyRandomBetween(generator, 5, 4), 5);
  const int between = QyRandomBetween(generator, 3, 6);
  EXPECT_TRUE(between >= 3 && between <= 6);
}
