// KmlReader: shared and inline styles with their icon, label, line and
// polygon parts, style maps and schemas.
#include "exchange/kml_read.h"

#include <string>

#include "foundation/qy_number_parse.h"
#include "net/xml_text_compare.h"
#include "platform/plat_utf8.h"

namespace {

bool Is(const std::u16string& name, const char16_t* wanted) { return XmlEqualsNoCase(name, wanted); }

uint32_t HexValue(const std::u16string& text) { return static_cast<uint32_t>(QyParseHexInt(text.c_str())); }

}  // namespace

// Returns 1 when the style was read and -1 when reading failed. The id is taken first, while the
// reader stands on the style element, so an empty style still gets its id.
int KmlReader::ReadStyle(const std::u16string& elementName, KmlStyle& style) {
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id") {
      style.id = GetAttributeValue(i);
      break;
    }
  if (IsEmptyElement()) return 1;
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    // The part readers run until the end tag of their element and do not check for an empty one
    // themselves. An element such as <LineStyle/> has no end tag, so they would run on into what
    // follows it.
    if (IsEmptyElement()) continue;
    if (Is(name, u"LineStyle")) ReadLineStyle(name, style);
    else if (Is(name, u"PolyStyle")) style.polyColor = ReadPolyColor(name);
    else if (Is(name, u"IconStyle")) ReadIconStyle(name, style);
    else if (Is(name, u"LabelStyle")) ReadLabelStyle(name, style);
    else if (Is(name, u"Model")) return 1;
  }
  return 1;
}

// Children are met at any depth, so the href inside the Icon element is found without a step for
// Icon itself.
int KmlReader::ReadIconStyle(const std::u16string& elementName, KmlStyle& style) {
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    if (Is(name, u"href")) {
      style.iconHref = KmlResolveHref(ReadValue(), baseUrl, filePath);
    } else if (Is(name, u"scale")) {
      style.iconScale = ReadRealValue();
    } else if (Is(name, u"hotSpot")) {
      for (int i = 0; i < GetAttributeCount(); ++i) {
        if (GetAttributeName(i) == u"x") style.hotSpotX = KmlTextToInt(GetAttributeValue(i));
        else if (GetAttributeName(i) == u"y") style.hotSpotY = KmlTextToInt(GetAttributeValue(i));
      }
    }
  }
  return 1;
}

// Gives 0x00FFFFFF when no color is found. There is no error result: a failed read ends the loop
// just as the end tag does.
uint32_t KmlReader::ReadPolyColor(const std::u16string& elementName) {
  uint32_t color = 0x00FFFFFF;
  std::u16string name;
  while (NextStartInside(elementName, name) == 1)
    if (Is(name, u"color")) color = HexValue(ReadValue());
  return color;
}

int KmlReader::ReadLabelStyle(const std::u16string& elementName, KmlStyle& style) {
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    // An empty child leaves the style's present value and does not count as a label style.
    if (IsEmptyElement()) continue;
    if (Is(name, u"color")) {
      style.labelColor = HexValue(ReadValue());
      // Set only once a colour or a scale was given, so a label style with neither leaves the flag
      // as it was.
      style.hasLabelStyle = 1;
    } else if (Is(name, u"scale")) {
      style.labelScale = ReadRealValue();
      style.hasLabelStyle = 1;
    }
  }
  return 1;
}

int KmlReader::ReadLineStyle(const std::u16string& elementName, KmlStyle& style) {
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    if (IsEmptyElement()) continue;
    if (Is(name, u"color")) style.lineColor = HexValue(ReadValue());
    else if (Is(name, u"width")) style.lineWidth = static_cast<float>(ReadRealValue());
  }
  return 1;
}

// Only start elements are reported, so a pair is closed by the start of the next one or by the end
// of the map. Judging it that late lets key and styleUrl come in either order. With highlight
// pointing to #h and then normal to #n, first is "h" and styleId becomes "n".
int KmlReader::ReadStyleMap(const std::u16string& elementName, std::u16string& id, std::u16string& styleId) {
  ReportProgress();
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id") {
      id = GetAttributeValue(i);
      break;
    }
  if (IsEmptyElement()) return 1;
  // Each Pair gives a key and a style; the map draws its "normal" pair's
  // style (the first pair's when no key says "normal").
  std::u16string key, url, first;
  bool normalSeen = false;
  int pairStyles = 0;
  auto endPair = [&] {
    // Also covers the call at the first Pair, when nothing has been gathered yet.
    if (url.empty()) return;
    if (first.empty()) first = url;
    // Of several normal pairs the first one counts.
    if (!normalSeen && key == u"normal") {
      styleId = url;
      normalSeen = true;
    }
    key.clear();
    url.clear();
  };
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    if (Is(name, u"Pair")) {
      endPair();
    } else if (Is(name, u"key")) {
      key = KmlTrimmed(ReadValue());
    } else if (Is(name, u"styleUrl")) {
      url = KmlTrimmed(ReadValue());
      if (!url.empty() && url[0] == u'#') url.erase(0, 1);
    } else if (Is(name, u"Style")) {
      // A pair may hold its style itself: kept under an id of the map's.
      KmlStyle style;
      if (ReadStyle(name, style) != 1) return -1;
      // Replaces any id the style brought along. The second such style in map "m" becomes
      // "m#pair2"; pairs with a styleUrl do not move the count.
      style.id = id + u"#pair" + plat::FromUtf8(std::to_string(++pairStyles));
      url = style.id;
      styles.emplace(style.id, style);
    }
  }
  endPair();
  // If no pair named a style, styleId ends up empty.
  if (!normalSeen) styleId = first;
  return 1;
}

// Collects the simple fields as a map from name to type and stores it under the schema's name. The
// map is stored only at the end tag or for an empty schema, so a failed read leaves no partial
// schema behind.
int KmlReader::ReadSchema(const std::u16string& elementName) {
  std::u16string schemaName;
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"name") schemaName = GetAttributeValue(i);
  KmlFieldMap fields;
  if (IsEmptyElement()) {
    schemas.emplace(schemaName, fields);
    return 1;
  }
  for (;;) {
    const int node = ReadNode();
    if (node < 0) return -1;
    if (node == 3) continue;
    const std::u16string& name = GetQualifiedName();
    if (node == 2) {
      // End tags of inner elements come by here too; only the schema's own finishes it.
      if (!Is(name, elementName.c_str())) continue;
      schemas.emplace(schemaName, fields);
      return 1;
    }
    if (Is(name, u"SimpleField")) ReadSimpleField(fields);
  }
}

void KmlReader::ReadSimpleField(KmlFieldMap& fields) {
  std::u16string type, name;
  for (int i = 0; i < GetAttributeCount(); ++i) {
    if (GetAttributeName(i) == u"type") type = GetAttributeValue(i);
    else if (GetAttributeName(i) == u"name") name = GetAttributeValue(i);
  }
  // The attributes may come in either order, and a field lacking one of them is left out.
  if (!type.empty() && !name.empty()) fields.emplace(name, type);
}
