// The 8 x 8 cells of the 53 GDI+ hatch styles for the stand-in: line,
// percentage, diagonal, dashed and pictorial patterns, drawn from what each
// style's name describes.
#include <array>
#include <cstdint>

#include "platform/plat_gdiplus_impl.h"

namespace {

using Cell = std::array<std::uint8_t, 8>;

// The 8 x 8 ordered-dither index matrix; a percentage style lights the
// pixels whose index lies below its share of the 64 pixels.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

template <class Lit>
Cell FromPredicate(Lit lit) {
  Cell c{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (lit(x, y)) c[y] |= static_cast<std::uint8_t>(0x80 >> x);
  return c;
}

int Mod(int v, int m) { return ((v % m) + m) % m; }

Cell Percent(int lit) {
  return FromPredicate([lit](int x, int y) { return kBayer[y][x] < lit; });
}

std::array<Cell, HatchStyleMax + 1> Build() {
  std::array<Cell, HatchStyleMax + 1> t{};
  t[0] = FromPredicate([](int, int y) { return y == 0; });                    // horizontal
  t[1] = FromPredicate([](int x, int) { return x == 0; });                    // vertical
  t[2] = FromPredicate([](int x, int y) { return x == y; });                  // forward diagonal
  t[3] = FromPredicate([](int x, int y) { return x + y == 7; });              // backward diagonal
  t[4] = FromPredicate([](int x, int y) { return x == 0 || y == 0; });        // cross
  t[5] = FromPredicate([](int x, int y) { return x == y || x + y == 7; });    // diagonal cross
  const int percents[] = {3, 6, 13, 16, 19, 26, 32, 38, 45, 48, 51, 58};      // 5% ... 90%
  for (int i = 0; i < 12; ++i) t[6 + i] = Percent(percents[i]);
  t[18] = FromPredicate([](int x, int y) { return Mod(x - y, 4) == 0; });     // light downward
  t[19] = FromPredicate([](int x, int y) { return Mod(x + y, 4) == 3; });     // light upward
  t[20] = FromPredicate([](int x, int y) { return Mod(x - y, 4) < 2; });      // dark downward
  t[21] = FromPredicate([](int x, int y) { return Mod(x + y, 4) < 2; });      // dark upward
  t[22] = FromPredicate([](int x, int y) { return Mod(x - y, 8) < 3; });      // wide downward
  t[23] = FromPredicate([](int x, int y) { return Mod(x + y, 8) < 3; });      // wide upward
  t[24] = FromPredicate([](int x, int) { return x % 4 == 0; });               // light vertical
  t[25] = FromPredicate([](int, int y) { return y % 4 == 0; });               // light horizontal
  t[26] = FromPredicate([](int x, int) { return x % 2 == 0; });               // narrow vertical
  t[27] = FromPredicate([](int, int y) { return y % 2 == 0; });               // narrow horizontal
  t[28] = FromPredicate([](int x, int) { return x % 4 < 2; });                // dark vertical
  t[29] = FromPredicate([](int, int y) { return y % 4 < 2; });                // dark horizontal
  t[30] = FromPredicate([](int x, int y) { return y % 4 < 2 && Mod(x - y, 4) == 0; });  // dashed down
  t[31] = FromPredicate([](int x, int y) { return y % 4 < 2 && Mod(x + y, 4) == 3; });  // dashed up
  t[32] = FromPredicate([](int x, int y) { return (y == 0 && x < 4) || (y == 4 && x >= 4); });
  t[33] = FromPredicate([](int x, int y) { return (x == 0 && y < 4) || (x == 4 && y >= 4); });
  t[34] = Cell{0x80, 0x04, 0x20, 0x01, 0x10, 0x02, 0x40, 0x08};  // small confetti
  t[35] = Cell{0xC0, 0xCC, 0x0C, 0x30, 0x33, 0x03, 0x60, 0x06};  // large confetti
  t[36] = FromPredicate([](int x, int y) { return y % 4 == (x < 4 ? x : 7 - x); });     // zig-zag
  t[37] = Cell{0x00, 0x18, 0xA4, 0x03, 0x00, 0x18, 0xA4, 0x03};  // wave
  t[38] = FromPredicate([](int x, int y) {                          // diagonal brick
    return x + y == 7 || (x > 3 && x - 4 == y - 4 && y > 3);
  });
  t[39] = FromPredicate([](int x, int y) {                          // horizontal brick
    return y == 0 || y == 4 || (y < 4 && x == 0) || (y > 4 && x == 4);
  });
  t[40] = Cell{0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51};  // weave
  t[41] = FromPredicate([](int x, int y) { return y < 4 ? (x + y) % 2 == 0 : y == 4 || x < 4; });  // plaid
  t[42] = Cell{0x00, 0x20, 0x10, 0x20, 0x00, 0x02, 0x04, 0x02};  // divot
  t[43] = FromPredicate([](int x, int y) { return (y == 0 && x % 2 == 0) || (x == 0 && y % 2 == 0); });
  t[44] = Cell{0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00};  // dotted diamond
  t[45] = Cell{0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01};  // shingle
  t[46] = FromPredicate([](int x, int y) { return y % 2 == 0 ? true : (x + (y / 2) * 2) % 4 < 2; });
  t[47] = Cell{0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8};  // sphere
  t[48] = FromPredicate([](int x, int y) { return x % 4 == 0 || y % 4 == 0; });  // small grid
  t[49] = FromPredicate([](int x, int y) { return (x / 2 + y / 2) % 2 == 0; });  // small checkers
  t[50] = FromPredicate([](int x, int y) { return (x / 4 + y / 4) % 2 == 0; });  // large checkers
  t[51] = FromPredicate([](int x, int y) {                                       // outlined diamond
    const int d = (x < 4 ? 3 - x : x - 4) + (y < 4 ? 3 - y : y - 4);
    return d == 3;
  });
  t[52] = FromPredicate([](int x, int y) {                                       // solid diamond
    const int d = (x < 4 ? 3 - x : x - 4) + (y < 4 ? 3 - y : y - 4);
    return d <= 3;
  });
  return t;
}

}  // namespace

namespace plat_gdiplus {

const std::uint8_t* HatchBits(int style) {
  static const std::array<Cell, HatchStyleMax + 1> kTable = Build();
  if (style < 0 || style > HatchStyleMax) style = 0;
  return kTable[static_cast<std::size_t>(style)].data();
}

}  // namespace plat_gdiplus
