// Filtered exact predicates. Exact evaluation scales the coordinates of one
// test by a common power of two into integers: 128-bit arithmetic when they
// are small enough, GMP integers otherwise.
#include "raster/tin/tin_predicates.h"

#include <gmp.h>

#include <cmath>

#include "foundation/qy_point.h"

namespace {

// The smallest power-of-two exponent e such that every value is an integer
// multiple of 2^e, and the largest magnitude after scaling by 2^-e (as a
// binary exponent).
void CommonScale(const double* values, int count, int* scale, int* magnitude) {
  // Both stay 0 when all values are zero, so such a test runs on small zeros in 128 bits.
  int low = 0, high = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    // Zero is a multiple of every power of two and has no lowest set bit, so it must not influence
    // the scale.
    if (values[i] == 0) continue;
    int e;
    std::frexp(values[i], &e);
    // The lowest set bit of the 53-bit mantissa.
    const double mantissa = std::ldexp(values[i], 53 - e);
    long long m = static_cast<long long>(std::fabs(mantissa));
    int trailing = m == 0 ? 0 : __builtin_ctzll(static_cast<unsigned long long>(m));
    // For 6, frexp gives e = 3, the mantissa is 3 * 2^51 and trailing is 51, so lowBit is 1: 6 = 3
    // * 2^1. With 0.5 beside it (lowBit -1), the scaled values are 12 and 1, both below 2^4, the
    // magnitude returned.
    const int lowBit = e - 53 + trailing;
    if (!any || lowBit < low) low = lowBit;
    if (!any || e > high) high = e;
    any = true;
  }
  *scale = any ? low : 0;
  *magnitude = any ? high - low : 0;
}

using I128 = __int128;

int Sign(I128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Owns one GMP integer, initialised to zero and freed on scope exit. Copying is barred because two
// owners of the same limbs would free them twice.
struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
};

// mpz_set_d drops fractions, so scale must not exceed the value's own lowest bit.
void SetScaled(mpz_t out, double value, int scale) { mpz_set_d(out, std::ldexp(value, -scale)); }

}  // namespace

int TinOrientExact(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  const double values[6] = {a.x, a.y, b.x, b.y, c.x, c.y};
  int scale, magnitude;
  CommonScale(values, 6, &scale, &magnitude);
  // Scaled values stay below 2^59, differences below 2^60 and products below 2^120, which leaves
  // room in 128 bits for the final subtraction.
  if (magnitude < 60) {
    auto s = [&](double v) { return static_cast<I128>(std::ldexp(v, -scale)); };
    // Subtracting after the conversion to integers matters: the same difference taken in doubles
    // could round.
    const I128 acx = s(a.x) - s(c.x), bcy = s(b.y) - s(c.y);
    const I128 acy = s(a.y) - s(c.y), bcx = s(b.x) - s(c.x);
    return Sign(acx * bcy - acy * bcx);
  }
  Mpz v[6], l, r;
  for (int i = 0; i < 6; ++i) SetScaled(v[i].v, values[i], scale);
  // The differences overwrite a and b in place; c, in v[4] and v[5], must stay intact until all
  // four are taken.
  mpz_sub(v[0].v, v[0].v, v[4].v);  // acx
  mpz_sub(v[3].v, v[3].v, v[5].v);  // bcy
  mpz_sub(v[1].v, v[1].v, v[5].v);  // acy
  mpz_sub(v[2].v, v[2].v, v[4].v);  // bcx
  mpz_mul(l.v, v[0].v, v[3].v);
  mpz_mul(r.v, v[1].v, v[2].v);
  return mpz_cmp(l.v, r.v) > 0 ? 1 : (mpz_cmp(l.v, r.v) < 0 ? -1 : 0);
}

int TinInCircleExactSlow(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d) {
  const double values[8] = {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y};
  int scale, magnitude;
  CommonScale(values, 8, &scale, &magnitude);
  // Limits are tighter than for orientation because the determinant is of fourth degree:
  // differences below 2^28, lifts and cross products below 2^57, the sum below 2^116.
  if (magnitude < 28) {
    auto s = [&](double v) { return static_cast<I128>(std::ldexp(v, -scale)); };
    const I128 adx = s(a.x) - s(d.x), ady = s(a.y) - s(d.y);
    const I128 bdx = s(b.x) - s(d.x), bdy = s(b.y) - s(d.y);
    const I128 cdx = s(c.x) - s(d.x), cdy = s(c.y) - s(d.y);
    const I128 alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
    return Sign(alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady));
  }
  Mpz v[8];
  for (int i = 0; i < 8; ++i) SetScaled(v[i].v, values[i], scale);
  Mpz adx, ady, bdx, bdy, cdx, cdy, t1, t2, lift, det;
  mpz_sub(adx.v, v[0].v, v[6].v);
  mpz_sub(ady.v, v[1].v, v[7].v);
  mpz_sub(bdx.v, v[2].v, v[6].v);
  mpz_sub(bdy.v, v[3].v, v[7].v);
  mpz_sub(cdx.v, v[4].v, v[6].v);
  mpz_sub(cdy.v, v[5].v, v[7].v);
  // Adds (x² + y²)(px * qy - qx * py) to det, using lift and t1 as scratch.
  auto term = [&](mpz_t x, mpz_t y, mpz_t px, mpz_t py, mpz_t qx, mpz_t qy) {
    mpz_mul(lift.v, x, x);
    mpz_addmul(lift.v, y, y);
    mpz_mul(t1.v, px, qy);
    mpz_submul(t1.v, qx, py);
    mpz_addmul(det.v, lift.v, t1.v);
  };
  mpz_set_ui(det.v, 0);
  // The corners rotate cyclically; swapping the last two pairs in a call would flip that term's
  // sign.
  term(adx.v, ady.v, bdx.v, bdy.v, cdx.v, cdy.v);
  term(bdx.v, bdy.v, cdx.v, cdy.v, adx.v, ady.v);
  term(cdx.v, cdy.v, adx.v, ady.v, bdx.v, bdy.v);
  (void)t2;
  return mpz_sgn(det.v);
}

