// QyTspGa: orders n cities into a short path from a start point through
// every city once to an end point (one place for a round trip) by a genetic
// algorithm: elite parents, greedy subtour crossover, 2-opt improvement of
// every child and random-swap mutation, over a cached distance matrix. A
// subclass supplies the distances, a progress hook that may stop the run and
// the test that admits a 2-opt exchange.
//
// City numbers run 0 ... n - 1; -1 stands for the start point and n for the
// end point. The solver owns its pseudo-random generator (seeded from the
// clock unless a seed is given) and leaves every other generator alone.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

// The generator's next value modulo k (0 when k <= 0); a + that below
// b - a + 1 (a when the range is empty); the shuffle from the second element
// on, each swapping with one drawn at or before it.
int QyRandomBelow(std::mt19937& generator, int k);
int QyRandomBetween(std::mt19937& generator, int a, int b);
void QyShuffle(std::mt19937& generator, int32_t* values, int n);

class QyTspGa {
 public:
  static constexpr int kMinCities = 3;
  static constexpr int kMaxCities = 4096;
  static constexpr double kNotComputed = -9999;

  QyTspGa();
  virtual ~QyTspGa() = default;
  QyTspGa(const QyTspGa&) = delete;
  QyTspGa& operator=(const QyTspGa&) = delete;

  // The distance from a to b (each -1 ... n); 0 here.
  virtual double CityDistance(int /*a*/, int /*b*/) { return 0.0; }
  // Called after each generation's sort; 0 stops the run (here always).
  virtual int OnGeneration(int /*generation*/) { return 0; }
  // Whether the 2-opt exchange of the edges b->c and d->e is tried; 0 here.
  virtual int AcceptExchange(int /*b*/, int /*c*/, int /*d*/, int /*e*/) { return 0; }

  // Population, elite and mutant counts; before Init.
  void SetParameters(int population, int elite, int mutants);
  // The generator's seed instead of the clock; before Init.
  void SetSeed(uint32_t seed);
  // 1, or 0 when n lies outside 3 ... 4096 or memory fails.
  int Init(int n);
  // 1 after the generations, 0 when OnGeneration stopped the run (row 0
  // then holds the best tour of the last completed sort).
  int Run(int generations);
  // Copies row 0 (the best tour after a run) when asked; the best length.
  double GetBestTour(int32_t* out) const;

  double Distance(int a, int b);
  double TourLength(int row);
  int32_t* TourRow(int row) { return &tours_[static_cast<size_t>(row) * static_cast<size_t>(n_)]; }
  int CityCount() const { return n_; }

  // The steps of a generation, for subclasses and tests.
  // Sorts by length and gathers up to `elite` distinct best tours into the
  // first rows; answers how many it gathered.
  int SortPopulation(int elite);
  void Breed(int elite);
  void Crossover(int child, int first, int second);
  bool TwoOpt(int row);
  bool TwoOptPass(int row);
  void Mutate(int elite, int mutants);

 private:
  int n_ = 0;
  int population_ = 100, elite_ = 20, mutants_ = 5;
  std::vector<int32_t> tours_;
  std::vector<double> cache_;
  double bestLength_ = 0;
  int swapTries_ = 16;
  bool seeded_ = false;
  uint32_t seed_ = 0;
  std::mt19937 generator_;
};
