// The least-squares fits against numpy: every fit of a group is solved again
// by numpy.linalg.lstsq (rows scaled by the square root of the weight), the
// rigid Helmert fit by the SVD of the weighted cross-covariance, the
// four-point solutions by numpy.linalg.solve; the residual report is
// compared line by line with one built in Python from numpy's results.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "geometry/qy_lsq_transform.h"
#include "python_check.h"

namespace {

// Input is a run of blocks: a header of tag, kind, flags and count, then one row per point. An F
// row holds x y w X Y, and its block is answered by a K line (coefficients), an R line
// (residuals), L lines (the expected report) and E. An S row holds x y X Y, and its block gets a K
// line alone. Flag bit 1 turns weights on, bit 2 holds the scale at 1, bit 4 the rotation at 0.
// With 2 and 4 together the SVD branch runs and the rotation is still solved, leaving 3 unknowns.
constexpr const char* kScript = R"PY(
import sys
import numpy as np

def fmt3(v):
    t = '%.3f' % v
    t = t.rstrip('0').rstrip('.')
    return '0' if t in ('-0', '') else t

def rows_of(kind, flags, x, y, X, Y, mx, my):
    if kind == 'H':
        if flags & 4 and not flags & 2:
            return [[x, 1, 0], [y, 0, 1]], [X, Y]
        return [[x, y, 1, 0], [y, -x, 0, 1]], [X, Y]
    if kind == 'A':
        return [[x, y, 1, 0, 0, 0], [0, 0, 0, x, y, 1]], [X, Y]
    if kind == 'B':
        return [[x * y, x, y, 1, 0, 0, 0, 0], [0, 0, 0, 0, x * y, x, y, 1]], [X, Y]
    return [[x, y, 1, 0, 0, 0, -x * X, -y * X], [0, 0, 0, x, y, 1, -x * Y, -y * Y]], [X, Y]

def apply(kind, k, x, y):
    if kind == 'H':
        return k[0] * x + k[1] * y + k[2], -k[1] * x + k[0] * y + k[3]
    if kind == 'A':
        return k[0] * x + k[1] * y + k[2], k[3] * x + k[4] * y + k[5]
    if kind == 'B':
        return k[0] * x * y + k[1] * x + k[2] * y + k[3], k[4] * x * y + k[5] * x + k[6] * y + k[7]
    den = k[6] * x + k[7] * y + 1
    return (k[0] * x + k[1] * y + k[2]) / den, (k[3] * x + k[4] * y + k[5]) / den

lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
i = 0
while i < len(lines):
    head = lines[i]
    kind, flags, n = head[1], int(head[2]), int(head[3])
    pts = np.array([[float(v) for v in l] for l in lines[i + 1:i + 1 + n]])
    i += 1 + n
    if head[0] == 'S':  # four-point solution: x y X Y
        A, b = [], []
        for x, y, X, Y in pts:
            r, t = rows_of(kind, 0, x, y, X, Y, 0, 0)
            A += r
            b += t
        if kind == 'P':  # the X rows first, then the Y rows
            A = A[0::2] + A[1::2]
            b = b[0::2] + b[1::2]
        print('K ' + ' '.join('%.17g' % v for v in np.linalg.solve(np.array(A), np.array(b))))
        continue
    x, y, w, X, Y = pts.T
    if not flags & 1:
        w = np.ones(n)
    sw = w.sum()
    mx, my = (w * x).sum() / sw, (w * y).sum() / sw
    if kind == 'H' and flags & 2:
        u, v = x - mx, y - my
        tx, ty = (w * X).sum() / sw, (w * Y).sum() / sw
        H = np.zeros((2, 2))
        for k in range(n):
            H += w[k] * np.outer([u[k], v[k]], [X[k] - tx, Y[k] - ty])
        U, S, Vt = np.linalg.svd(H)
        R = Vt.T @ np.diag([1, np.linalg.det(Vt.T @ U.T)]) @ U.T
        a, b = R[0, 0], R[0, 1]
        k = [a, b, tx - (a * mx + b * my), ty - (-b * mx + a * my)]
    else:
        A, rhs = [], []
        for j in range(n):
            r, t = rows_of(kind, flags, x[j], y[j], X[j], Y[j], mx, my)
            s = np.sqrt(w[j])
            A += [[s * e for e in row] for row in r]
            rhs += [s * e for e in t]
        k = list(np.linalg.lstsq(np.array(A), np.array(rhs), rcond=None)[0])
        if kind == 'H' and flags & 4:
            k = [k[0], 0.0, k[1], k[2]]
    res = np.array([apply(kind, k, x[j], y[j]) for j in range(n)]) - np.array([X, Y]).T
    sq = (res ** 2).sum()
    unknowns = {'H': 3 if flags & 6 else 4, 'A': 6, 'B': 8, 'P': 8}[kind]
    limit = {'H': 2, 'A': 3, 'B': 4, 'P': 4}[kind]
    rms = np.sqrt(sq / n)
    sigma = np.sqrt(sq / (2 * n - unknowns)) if n > limit else 0.0
    print('K ' + ' '.join('%.17g' % v for v in k))
    print('R ' + ' '.join('%.17g %.17g' % (r[0], r[1]) for r in res))
    keys = {'H': ['a=', 'b=', 'x0=', 'y0='], 'A': ['a=', 'b=', 'c=', 'd=', 'e=', 'f=']}
    if kind in keys:
        for key, val in zip(keys[kind], k):
            print('L ' + key + '%.17g' % val)
    else:
        print('L aa=' + ','.join('%.17g' % v for v in k))
    print('L n=%d' % n)
    if sw != n:
        print('L nWeight=%.17g' % sw)
    print('L sqrt(残差平方和/n)=' + fmt3(rms))
    print('L ')
    print("L '残差標準偏差")
    print('L s=' + fmt3(sigma))
    print('L ')
    print('E')
)PY";

struct FitCase {
  char kind;  // H Helmert, A affine, B bilinear, P projective
  // Goes unchanged to the C++ fit and to the script, so both must read the bits alike.
  int flags;
  std::vector<_FPOINT> source, target;  // the weight in the source's z
};

// Targets of a model of the kind with noise, so that the fit is not exact.
FitCase MakeCase(std::mt19937_64& rng, char kind, int flags, int n) {
  // Weights start at 0.5, so the weight sum that the centroids are divided by stays positive.
  std::uniform_real_distribution<double> coord(0, 1000), weight(0.5, 3), noise(-0.8, 0.8), unit(-1, 1);
  FitCase c{kind, flags, {}, {}};
  // The angle covers 3 radians either way and the scale 0.5 to 1.5, so fits that hold one of them
  // face targets they cannot match. Both solvers must still find the same constrained optimum.
  const double angle = 3 * unit(rng), scale = 1 + 0.5 * unit(rng);
  // The last two values stay within 2e-4 so that the projective denominator cannot reach zero:
  // with x and y up to 1000 it lies between 1 - 0.4 = 0.6 and 1.4. In the bilinear case they
  // multiply x * y and add up to 200 to a coordinate.
  const double k[8] = {1 + 0.2 * unit(rng), 0.3 * unit(rng), 500 * unit(rng), 0.3 * unit(rng),
                       1 + 0.2 * unit(rng), 500 * unit(rng), 2e-4 * unit(rng), 2e-4 * unit(rng)};
  for (int i = 0; i < n; ++i) {
    const double x = coord(rng), y = coord(rng);
    double X = 0, Y = 0;
    switch (kind) {
      case 'H':
        // With a = scale * cos and b = scale * sin this is X = a x + b y + x0, Y = -b x + a y +
        // y0, the sign convention in which the script returns a and b.
        X = scale * (std::cos(angle) * x + std::sin(angle) * y) + k[2];
        Y = scale * (-std::sin(angle) * x + std::cos(angle) * y) + k[5];
        break;
      case 'A':
        X = k[0] * x + k[1] * y + k[2];
        Y = k[3] * x + k[4] * y + k[5];
        break;
      case 'B':
        X = k[6] * x * y + k[0] * x + k[1] * y + k[2];
        Y = k[7] * x * y + k[3] * x + k[4] * y + k[5];
        break;
      default: {
        // The constant term is fixed at 1 because scaling numerators and denominator together
        // would not change the image; that leaves eight unknowns.
        const double den = k[6] * x + k[7] * y + 1;
        X = (k[0] * x + k[1] * y + k[2]) / den;
        Y = (k[3] * x + k[4] * y + k[5]) / den;
      }
    }
    // The weight is stored even where flag bit 1 is clear. The script then uses ones instead, so a
    // fit that applied the weight unasked would disagree.
    c.source.emplace_back(x, y, weight(rng));
    c.target.emplace_back(X + noise(rng), Y + noise(rng));
  }
  return c;
}

// Appends, so the list must be empty on entry for its indices to match the vector's; Fit passes
// new lists.
void ToArray(const std::vector<_FPOINT>& points, QyArray<_FPOINT>& list) {
  for (const _FPOINT& p : points) list.Add(p);
}

int Fit(const FitCase& c, QyLsqTransform* r, QyArray<_FPOINT>* residuals) {
  QyArray<_FPOINT> s, t;
  ToArray(c.source, s);
  ToArray(c.target, t);
  switch (c.kind) {
    case 'H':
      return QyLsqFitHelmert(s, t, r, residuals, c.flags);
    case 'A':
      return QyLsqFitAffine(s, t, r, residuals, c.flags);
    case 'B':
      return QyLsqFitBilinear(s, t, r, residuals, c.flags);
    // The script solves the projective case linearised: each equation is multiplied by the
    // denominator and that error is minimised, while the residuals come from the true quotient.
    // With noisy points, minimising the quotient's error directly would give other coefficients.
    default:
      return QyLsqFitProjective(s, t, r, residuals, c.flags);
  }
}

// The coefficients in the order numpy solved for.
std::vector<double> Coefficients(const QyLsqTransform& r) {
  // a holds two rows of three, a b x0 and -b a y0, so entries 3 and 4 repeat the first two and are
  // left out.
  if (r.kind == kQyLsqHelmert) return {r.a[0], r.a[1], r.a[2], r.a[5]};
  if (r.kind == kQyLsqAffine) return {r.a, r.a + 6};
  return {r.c, r.c + 8};
}

// Drops the two-character tag, such as "K ", and reads up to the first token that is not a number.
std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line.substr(2));
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// Blank lines are kept as empty strings, because the report's spacing is part of the comparison.
std::vector<std::string> ReportLines(const std::u16string& text) {
  std::vector<std::string> lines;
  const std::string utf8 = plat::ToUtf8(text);
  size_t start = 0;
  for (size_t end; (end = utf8.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(utf8.substr(start, end - start));
  // start now lies just past the last CR LF. Text after it is in none of the returned lines, so
  // only this check notices it.
  EXPECT_EQ(start, utf8.size()) << "the report ends with CR LF";
  return lines;
}

// "key=number[,number...]" split into the key and its numbers.
bool SplitNumbers(const std::string& line, std::string* key, std::vector<double>* values) {
  // "aa=1,2,3" becomes the key "aa=" and three values. The commas turn into blanks because stream
  // extraction would stop at them.
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = line.substr(0, eq + 1);
  std::string rest = line.substr(eq + 1);
  for (char& ch : rest)
    if (ch == ',') ch = ' ';
  std::istringstream in(rest);
  values->clear();
  for (double v; in >> v;) values->push_back(v);
  return !values->empty();
}

}  // namespace

// All 39 cases (13 kind and flag pairs at three sizes) go to one Python run, whose output is read
// back in the same order through the cursor `line`. A case must consume exactly its own K, R, L
// and E lines, or the later ones are compared with another case's block.
TEST(QyLsqNumpy, FitsResidualsAndReportsAgreeWithLstsq) {
  std::mt19937_64 rng(4104);
  std::vector<FitCase> cases;
  const struct {
    char kind;
    int flags;
  } kinds[] = {{'H', 0}, {'H', 1}, {'H', 2}, {'H', 3}, {'H', 4}, {'H', 5}, {'H', 6},
               {'A', 0}, {'A', 1}, {'B', 0}, {'B', 1}, {'P', 0}, {'P', 1}};
  // Even the smallest size leaves redundancy for sigma: with 5 points, 2 * 5 - 8 = 2 for a
  // bilinear or projective fit and 2 * 5 - 4 = 6 for a free Helmert fit.
  for (const auto& k : kinds)
    for (int n : {5, 9, 30}) cases.push_back(MakeCase(rng, k.kind, k.flags, n));
  std::ostringstream input;
  for (const FitCase& c : cases) {
    input << "F " << c.kind << ' ' << c.flags << ' ' << c.source.size() << '\n';
    for (size_t i = 0; i < c.source.size(); ++i)
      input << ExactText(c.source[i].x) << ' ' << ExactText(c.source[i].y) << ' ' << ExactText(c.source[i].z) << ' '
            << ExactText(c.target[i].x) << ' ' << ExactText(c.target[i].y) << '\n';
  }
  const std::vector<std::string> out = RunPythonCheck(kScript, input.str());
  size_t line = 0;
  for (const FitCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " flags " + std::to_string(c.flags) + " n " +
                 std::to_string(c.source.size()));
    QyLsqTransform r;
    QyArray<_FPOINT> residuals;
    ASSERT_EQ(1, Fit(c, &r, &residuals));
    // Covers both reads that follow, the K line and the R line.
    ASSERT_LT(line + 1, out.size());
    const std::vector<double> want = Numbers(out[line++]);
    const std::vector<double> got = Coefficients(r);
    ASSERT_EQ(want.size(), got.size());
    // Relative above 1, absolute below: 500 may be off by 5e-5, 0.0002 by 1e-7. The residuals test
    // the small denominator terms harder, since 1e-7 at x = 1000 shifts the denominator by 1e-4
    // and an X near 1000 by about 0.1.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 1e-7 * std::max(1.0, std::fabs(want[i]))) << "coefficient " << i;
    const std::vector<double> res = Numbers(out[line++]);
    ASSERT_EQ(res.size(), 2 * c.source.size());
    for (size_t i = 0; i < c.source.size(); ++i) {
      EXPECT_NEAR(residuals[static_cast<ptrdiff_t>(i)].x, res[2 * i], 1e-6);
      EXPECT_NEAR(residuals[static_cast<ptrdiff_t>(i)].y, res[2 * i + 1], 1e-6);
    }
    std::u16string report;
    r.FormatReport(report, 0);
    const std::vector<std::string> lines = ReportLines(report);
    // Each L line loses its tag here, and "L " becomes the empty string that matches a blank
    // report line.
    std::vector<std::string> expected;
    while (line < out.size() && out[line] != "E") expected.push_back(out[line++].substr(2));
    ++line;
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string key, wantKey;
      std::vector<double> values, wantValues;
      // rfind at position 0 is a prefix test, and "a" admits both "a=" and "aa=". Coefficients and
      // the weight sum are compared as numbers because two solvers differ in the last digits; the
      // count and the rms and sigma, rounded to three decimals, must match as text.
      const bool numeric = expected[i].rfind("a", 0) == 0 || expected[i].rfind("b=", 0) == 0 ||
                           expected[i].rfind("c=", 0) == 0 || expected[i].rfind("d=", 0) == 0 ||
                           expected[i].rfind("e=", 0) == 0 || expected[i].rfind("f=", 0) == 0 ||
                           expected[i].rfind("x0=", 0) == 0 || expected[i].rfind("y0=", 0) == 0 ||
                           expected[i].rfind("nWeight=", 0) == 0;
      if (!numeric) {
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
        continue;
      }
      ASSERT_TRUE(SplitNumbers(lines[i], &key, &values)) << lines[i];
      ASSERT_TRUE(SplitNumbers(expected[i], &wantKey, &wantValues));
      EXPECT_EQ(key, wantKey);
      ASSERT_EQ(values.size(), wantValues.size());
      for (size_t v = 0; v < values.size(); ++v)
        EXPECT_NEAR(values[v], wantValues[v], 1e-7 * std::max(1.0, std::fabs(wantValues[v]))) << lines[i];
    }
  }
}

// Four points give eight equations for eight unknowns, so there is nothing to adjust: the answer
// must equal numpy's and also carry the sources onto the targets.
TEST(QyLsqNumpy, FourPointSolutionsAgreeWithSolve) {
  std::mt19937_64 rng(4105);
  std::uniform_real_distribution<double> jitter(-40, 40);
  struct Four {
    char kind;
    _FPOINT s[4], t[4];
  };
  std::vector<Four> cases;
  for (int i = 0; i < 10; ++i) {
    Four f{i % 2 ? 'P' : 'B', {}, {}};
    // A jitter of at most 40 on a 1000 by 800 rectangle keeps any three corners well off a common
    // line, so the systems stay solvable.
    const double corners[4][2] = {{0, 0}, {1000, 0}, {1000, 800}, {0, 800}};
    for (int k = 0; k < 4; ++k) {
      f.s[k] = _FPOINT(corners[k][0] + jitter(rng), corners[k][1] + jitter(rng));
      f.t[k] = _FPOINT(3000 + 2 * corners[k][0] + 3 * jitter(rng), 9000 - corners[k][1] + 3 * jitter(rng));
    }
    cases.push_back(f);
  }
  std::ostringstream input;
  for (const Four& f : cases) {
    // The 0 and the 4 fill the flags and count fields that the script parses from every header.
    input << "S " << f.kind << " 0 4\n";
    for (int k = 0; k < 4; ++k)
      input << ExactText(f.s[k].x) << ' ' << ExactText(f.s[k].y) << ' ' << ExactText(f.t[k].x) << ' '
            << ExactText(f.t[k].y) << '\n';
  }
  const std::vector<std::string> out = RunPythonCheck(kScript, input.str());
  // An S block prints one line, so out[i] belongs to cases[i].
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    double k[8];
    ASSERT_EQ(1, cases[i].kind == 'P' ? QyLsqSolveProjective4(cases[i].s, cases[i].t, k)
                                      : QyLsqSolve4(cases[i].s, cases[i].t, k));
    const std::vector<double> want = Numbers(out[i]);
    ASSERT_EQ(want.size(), 8u);
    for (int j = 0; j < 8; ++j) EXPECT_NEAR(k[j], want[j], 1e-8 * std::max(1.0, std::fabs(want[j]))) << i << ' ' << j;
    // The four sources land exactly on their targets.
    QyLsqTransform r;
    // Both kinds read the same eight entries of c; the kind decides which formula Apply puts them
    // into.
    r.kind = cases[i].kind == 'P' ? kQyLsqProjective : kQyLsqBilinear;
    for (int j = 0; j < 8; ++j) r.c[j] = k[j];
    for (int p = 0; p < 4; ++p) {
      _FPOINT m;
      ASSERT_EQ(1, r.Apply(cases[i].s[p].x, cases[i].s[p].y, &m));
      EXPECT_NEAR(m.x, cases[i].t[p].x, 1e-6);
      EXPECT_NEAR(m.y, cases[i].t[p].y, 1e-6);
    }
  }
}
