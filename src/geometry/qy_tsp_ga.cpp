/*
 * Searches for a short tour in one table whose rows are permutations of the city numbers. Init
 * must succeed first: it fills the population rows at random. Run then repeats sort, hook,
 * breeding and mutation, and ends on one more sort. The sort packs distinct short tours into the
 * first rows, while breeding and mutation change population rows only from the elite count on, so
 * the best tour outlives each generation. The second half of the table is scratch space: the sort
 * gathers tours there, and its first row holds the trial tour of 2-opt and mutation.
 */
#include "geometry/qy_tsp_ga.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <new>
#include <utility>

int QyRandomBelow(std::mt19937& generator, int k) {
  if (k <= 0) return 0;
  return static_cast<int>(generator() % static_cast<uint32_t>(k));
}

int QyRandomBetween(std::mt19937& generator, int a, int b) {
  return b - a + 1 > 0 ? a + QyRandomBelow(generator, b - a + 1) : a;
}

void QyShuffle(std::mt19937& generator, int32_t* values, int n) {
  for (int i = 1; i < n; ++i) {
    // The draw includes i itself, so an element can also stay in its place.
    const int j = QyRandomBelow(generator, i + 1);
    if (j != i) std::swap(values[i], values[j]);
  }
}

QyTspGa::QyTspGa() = default;

void QyTspGa::SetParameters(int population, int elite, int mutants) {
  population_ = population;
  elite_ = elite;
  mutants_ = mutants;
}

void QyTspGa::SetSeed(uint32_t seed) {
  seeded_ = true;
  seed_ = seed;
}

int QyTspGa::Init(int n) {
  if (n < kMinCities || n > kMaxCities || population_ < 1) return 0;
  try {
    tours_.assign(2 * static_cast<size_t>(n) * static_cast<size_t>(population_), 0);
    cache_.assign(static_cast<size_t>(n + 2) * static_cast<size_t>(n + 2), kNotComputed);
  } catch (const std::bad_alloc&) {
    tours_.clear();
    cache_.clear();
    return 0;
  }
  n_ = n;
  // One seeded generator serves the whole life of the solver, so that no
  // two generations draw the same numbers.
  generator_.seed(seeded_ ? seed_
                          : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int r = 0; r < population_; ++r) {
    int32_t* row = TourRow(r);
    for (int i = 0; i < n; ++i) row[i] = i;
    QyShuffle(generator_, row, n);
  }
  return 1;
}

double QyTspGa::Distance(int a, int b) {
  // The shift by one makes room for -1 and n: with n = 3 the table is 5 by 5, and the way from the
  // start to city 0 lies in cell 0 * 5 + 1 = 1. Each direction has its own cell, so a->b and b->a
  // may differ.
  double& cell = cache_[static_cast<size_t>(a + 1) * static_cast<size_t>(n_ + 2) + static_cast<size_t>(b + 1)];
  if (cell <= kNotComputed) cell = CityDistance(a, b);
  return cell;
}

double QyTspGa::TourLength(int row) {
  const int32_t* t = TourRow(row);
  double length = Distance(-1, t[0]);
  for (int i = 0; i + 1 < n_; ++i) length += Distance(t[i], t[i + 1]);
  return length + Distance(t[n_ - 1], n_);
}

double QyTspGa::GetBestTour(int32_t* out) const {
  if (out && n_ > 0) std::copy(tours_.begin(), tours_.begin() + n_, out);
  return bestLength_;
}

int QyTspGa::SortPopulation(int elite) {
  std::vector<std::pair<double, int>> records(static_cast<size_t>(population_));
  for (int r = 0; r < population_; ++r) records[static_cast<size_t>(r)] = {TourLength(r), r};
  std::sort(records.begin(), records.end(),
            [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
  bestLength_ = records.front().first;
  std::vector<int> taken{records.front().second};
  for (size_t k = 1; k < records.size() && static_cast<int>(taken.size()) < elite; ++k) {
    const int32_t* candidate = TourRow(records[k].second);
    // Compared city by city, since different tours can share a length; the same path run backwards
    // counts as another tour.
    const bool repeated = std::any_of(taken.begin(), taken.end(), [&](int row) {
      return std::equal(candidate, candidate + n_, TourRow(row));
    });
    if (!repeated) taken.push_back(records[k].second);
  }
  // Through the working rows, since the taken rows may overlap their targets.
  for (size_t k = 0; k < taken.size(); ++k)
    std::copy(TourRow(taken[k]), TourRow(taken[k]) + n_, TourRow(population_ + static_cast<int>(k)));
  // With taken rows 3 and 0, copying row 3 straight to row 0 would destroy the tour meant for row
  // 1.
  for (size_t k = 0; k < taken.size(); ++k)
    std::copy(TourRow(population_ + static_cast<int>(k)), TourRow(population_ + static_cast<int>(k)) + n_,
              TourRow(static_cast<int>(k)));
  return static_cast<int>(taken.size());
}

void QyTspGa::Breed(int elite) {
  for (int i = elite; i < population_; ++i) {
    // Both parents come from rows this loop never writes. With elite = 1 both draws give 0, and
    // every row stays as it was.
    const int a = QyRandomBelow(generator_, elite);
    int b = a;
    for (int tries = 0; tries < 11 && b == a; ++tries) b = QyRandomBelow(generator_, elite);
    if (a == b) continue;
    Crossover(i, a, b);
    TwoOpt(i);
  }
}

// Grows a list from a random city, leftwards along the first parent and rightwards along the
// second, each side stopping at its first repeated city. With A = 0 1 2 3 4, B = 2 4 1 0 3 and t =
// 2, the list becomes 1 2 4, then 0 1 2 4, where both sides meet known cities; the missing 3 is
// appended. Adding the missing cities in random order makes the child a full permutation again.
void QyTspGa::Crossover(int child, int first, int second) {
  const int32_t* A = TourRow(first);
  const int32_t* B = TourRow(second);
  const int t = QyRandomBelow(generator_, n_);
  int pa = static_cast<int>(std::find(A, A + n_, t) - A);
  int pb = static_cast<int>(std::find(B, B + n_, t) - B);
  std::vector<char> inList(static_cast<size_t>(n_), 0);
  std::deque<int32_t> list{t};
  inList[static_cast<size_t>(t)] = 1;
  bool left = true, right = true;
  for (int step = 0; step < 2 * n_ && (left || right); ++step) {
    pa = pa == 0 ? n_ - 1 : pa - 1;
    pb = pb == n_ - 1 ? 0 : pb + 1;
    if (left) {
      const int city = A[pa];
      if (inList[static_cast<size_t>(city)]) {
        left = false;
      } else {
        list.push_front(city);
        inList[static_cast<size_t>(city)] = 1;
      }
    }
    if (right) {
      const int city = B[pb];
      if (inList[static_cast<size_t>(city)]) {
        right = false;
      } else {
        list.push_back(city);
        inList[static_cast<size_t>(city)] = 1;
      }
    }
  }
  std::vector<int32_t> missing;
  for (int c = 0; c < n_; ++c)
    if (!inList[static_cast<size_t>(c)]) missing.push_back(c);
  while (!missing.empty()) {
    const int k = QyRandomBelow(generator_, static_cast<int>(missing.size()));
    list.push_back(missing[static_cast<size_t>(k)]);
    missing.erase(missing.begin() + k);
  }
  std::copy(list.begin(), list.end(), TourRow(child));
}

bool QyTspGa::TwoOptPass(int row) {
  int32_t* tour = TourRow(row);
  int32_t* work = TourRow(population_);
  double length = TourLength(row);
  bool improved = false;
  for (int i = -1; i < n_; ++i) {
    const int b = i < 0 ? -1 : tour[i];
    const int c = i + 1 < n_ ? tour[i + 1] : n_;
    for (int j = i + 2; j < n_; ++j) {
      const int d = tour[j];
      const int e = j + 1 < n_ ? tour[j + 1] : n_;
      if (!AcceptExchange(b, c, d, e)) continue;
      std::copy(tour, tour + n_, work);
      // Turns b c ... d e into b d ... c e: in 0 1 2 3 4 with i = 0 and j = 2 the result is 0 2 1
      // 3 4.
      std::reverse(work + i + 1, work + j + 1);
      // The whole tour is measured, because the reversed stretch is now travelled the other way
      // and its distances may differ.
      const double candidate = TourLength(population_);
      if (candidate < length) {
        std::copy(work, work + n_, tour);
        length = candidate;
        improved = true;
        // c was read before the tour changed, so the scan must go on from the next i.
        break;
      }
    }
  }
  return improved;
}

bool QyTspGa::TwoOpt(int row) {
  if (!TwoOptPass(row)) return false;
  for (int pass = 0; pass < 100 && TwoOptPass(row); ++pass) {
  }
  return true;
}

void QyTspGa::Mutate(int elite, int mutants) {
  for (int m = 0; m < mutants; ++m) {
    const int r = QyRandomBetween(generator_, elite, population_ - 1);
    // When the elite fills the population the range is empty and the draw answers population_,
    // which is a scratch row.
    if (r >= population_) continue;
    double length = TourLength(r);
    int32_t* work = TourRow(population_);
    for (int attempt = 0; attempt < swapTries_; ++attempt) {
      const int u = QyRandomBelow(generator_, n_), v = QyRandomBelow(generator_, n_);
      if (u == v) continue;
      std::copy(TourRow(r), TourRow(r) + n_, work);
      std::swap(work[u], work[v]);
      const double candidate = TourLength(population_);
      if (candidate < length) {
        std::copy(work, work + n_, TourRow(r));
        length = candidate;
      }
    }
  }
}

int QyTspGa::Run(int generations) {
  if (n_ == 0) return 0;
  const int elite = std::clamp(elite_, 1, population_);
  for (int g = 0; g < generations; ++g) {
    SortPopulation(elite);
    if (!OnGeneration(g)) return 0;
    Breed(elite);
    Mutate(elite, mutants_);
  }
  SortPopulation(elite);
  // The closing call reports the final sort; its answer does not change the result.
  OnGeneration(generations);
  return 1;
}
