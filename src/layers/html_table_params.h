// HtmlTableParams: the request for an HTML attribute table, written as a
// short text of at-sign keys ("@HtmlTable2@Size=80@BG=ff0000@QD=3"): the
// layer option "@HtmlAttr" of point layers, and the style text handed to the
// attribute-text builder as its separator.
#pragma once
#include <cstdint>
#include <string>

struct HtmlTableParams {
  int32_t Table = 0;       // the digits right after "@HtmlTable": most images shown
  int32_t Size = 0;        // table width in millimetres (0: the builder's default)
  int32_t Background = 0;  // RGB, red in the high byte as written in hex; 0: none
  int32_t Quadrant = 0;    // "@QD=", 1 when the text gives none

  // 1 when the text holds "@HtmlTable" and the record was read from it;
  // otherwise 0 with the record untouched. Keys missing from the text leave
  // Size and Background as they were.
  static int Parse(const char16_t* text, HtmlTableParams* record);
  // "@HtmlTable%d", then "@Size=%d" when Size is not 0 and "@BG=%06x" when
  // Background is not 0.
  static std::u16string Format(const HtmlTableParams& record);
};
