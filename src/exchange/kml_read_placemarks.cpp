// KmlReader: placemarks and their geometry (points, lines, rings, polygons
// with holes, multi-geometries and gx tracks), attributes and links; the
// coordinate texts of KML.
#include "exchange/kml_read.h"

#include "net/xml_text_compare.h"

namespace {

bool Is(const std::u16string& name, const char16_t* wanted) { return XmlEqualsNoCase(name, wanted); }

// XML white space.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Cuts the text at any of the separators, dropping empty parts.
std::vector<std::u16string> Cut(const std::u16string& text, const std::u16string& separators) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t c : text) {
    if (separators.find(c) != std::u16string::npos) {
      if (!part.empty()) parts.push_back(std::move(part));
      // The moved-from string holds an unspecified value, so it is cleared before the next part is
      // gathered.
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::u16string WithoutHash(std::u16string text) {
  if (!text.empty() && text[0] == u'#') text.erase(0, 1);
  return text;
}

}  // namespace

// Appends to points and returns the size of the whole vector, so points already there count too.
// "1,2 3 , 4,5" gives two points: after the 2 comes a blank and no comma, which ends the first
// tuple at (1, 2, 0); the blanks around the next comma are skipped, so the second is (3, 4, 5).
int KmlParseCoordinates(const std::u16string& text, std::vector<_FPOINT>& points) {
  // Tuples are separated by white space; inside a tuple the numbers are
  // joined by commas, with white space allowed on either side of a comma.
  const size_t n = text.size();
  size_t i = 0;
  auto skipBlanks = [&](size_t at) {
    while (at < n && IsBlank(text[at])) ++at;
    return at;
  };
  while ((i = skipBlanks(i)) < n) {
    std::vector<std::u16string> parts;
    for (;;) {
      const size_t start = i;
      while (i < n && !IsBlank(text[i]) && text[i] != u',') ++i;
      if (i > start) parts.push_back(text.substr(start, i - start));
      const size_t next = skipBlanks(i);
      // Blanks end the tuple only when no comma follows them. The position is left right after the
      // last number, and the outer loop skips the blanks.
      if (next >= n || text[next] != u',') break;
      i = skipBlanks(next + 1);
    }
    // A tuple with fewer than two numbers gives no point, and reading goes on behind it.
    if (parts.size() < 2) continue;
    points.emplace_back(KmlTextToReal(parts[0]), KmlTextToReal(parts[1]), parts.size() > 2 ? KmlTextToReal(parts[2]) : 0);
  }
  return static_cast<int>(points.size());
}

// Reads one tuple in which blanks alone may separate the numbers. It returns 0 and leaves the
// point untouched when there are fewer than two. With exactly two, z keeps the value the caller
// passed in.
int KmlParseCoord(const std::u16string& text, _FPOINT& point) {
  const std::vector<std::u16string> parts = Cut(text, u" \t,\r\n");
  if (parts.size() < 2) return 0;
  point.x = KmlTextToReal(parts[0]);
  point.y = KmlTextToReal(parts[1]);
  if (parts.size() > 2) point.z = KmlTextToReal(parts[2]);
  return 1;
}

// Stores the placemark's own style among the shared ones, so the placemark refers to it by id like
// any other. A style without an id gets one from a counter that moves only in that case: with the
// counter at 4 the id is "PM5". The id has no leading '#', which matches what WithoutHash makes of
// a styleUrl.
void KmlReader::ReadInlineStyle(const std::u16string& elementName, KmlPlacemark& placemark) {
  KmlStyle style;
  if (ReadStyle(elementName, style) != 1) return;
  if (style.id.empty()) style.id = u"PM" + [](int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }(++inlineStyleCount);
  styles.emplace(style.id, style);
  placemark.styleUrl = style.id;
}

// Handles the children that ReadPlacemark and ReadMultiGeometry have in common. True means the
// element was dealt with, false that the caller should try its geometry names. ownTexts is true
// only for direct children of the placemark, so a name inside a multi-geometry replaces the text
// without setting hasName. A longitude raises the caller's position flag, which lets a point
// without coordinates be stored.
bool KmlReader::ReadPlacemarkChild(const std::u16string& name, KmlPlacemark& placemark, const KmlFieldMap& fields,
                                   bool ownTexts, bool* position) {
  if (Is(name, u"name")) {
    placemark.name = ReadValue();
    if (ownTexts) placemark.hasName = 1;
  } else if (Is(name, u"description")) {
    placemark.description = ReadValue();
    if (ownTexts) placemark.hasDescription = 1;
  } else if (Is(name, u"longitude")) {
    placemark.point.x = ReadRealValue();
    *position = true;
  } else if (Is(name, u"latitude")) {
    placemark.point.y = ReadRealValue();
  } else if (Is(name, u"altitude")) {
    placemark.point.z = ReadRealValue();
  } else if (Is(name, u"Style")) {
    ReadInlineStyle(name, placemark);
  } else if (Is(name, u"styleUrl")) {
    placemark.styleUrl = WithoutHash(ReadValue());
  } else if (Is(name, u"ExtendedData")) {
    ReadExtendedData(name, placemark);
  } else if (fields.count(name)) {
    // fieldValues and fieldNames run in parallel, so each addition must push to both.
    placemark.fieldValues.push_back(ReadValue());
    placemark.fieldNames.push_back(name);
  } else {
    return false;
  }
  return true;
}

// Gives the next start or end node and swallows text nodes on the way. Callers take 2 as an end, a
// negative result as a failed read, and anything else as a start. lastStart belongs to the caller
// because it must last from one call to the next.
int KmlReader::NextPlacemarkNode(KmlPlacemark& placemark, std::u16string& lastStart, std::u16string& name) {
  for (;;) {
    const int node = ReadNode();
    if (node < 0) return -1;
    name = GetQualifiedName();
    if (node == 3) {
      // A description given as CDATA, or ending with it.
      if (lastStart == u"description") placemark.description = GetValue();
      continue;
    }
    if (node == 1) lastStart = name;
    return node;
  }
}

// Walks the children without regard to depth: Point or LineString match nothing here, and their
// coordinates turn up in the same loop. Returns 1 at the placemark's end tag and -1 on cancel or a
// failed read, in which case the placemark itself is not stored.
int KmlReader::ReadPlacemark(const std::u16string& elementName, KmlFolder& folder, KmlPlacemark& placemark,
                             const KmlFieldMap& fields) {
  ReportProgress();
  if (cancelled) return -1;
  // An empty placemark element holds nothing to store.
  if (IsEmptyElement()) return 1;
  bool hasGeometry = false;
  std::u16string lastStart, name;
  for (;;) {
    const int node = NextPlacemarkNode(placemark, lastStart, name);
    if (node < 0) return -1;
    if (node == 2) {
      if (!Is(name, elementName.c_str())) continue;
      // Only geometry read directly sets the flag. Multi-geometries and tracks have put their own
      // copies into the folder by now, so a placemark with nothing else is not stored again.
      if (hasGeometry) folder.placemarks.push_back(placemark);
      return 1;
    }
    // The empty branch is intended: the child has been consumed, and the geometry names must not
    // be tried on it.
    if (ReadPlacemarkChild(name, placemark, fields, true, &hasGeometry)) {
    } else if (Is(name, u"Polygon")) {
      hasGeometry = true;
      placemark.isPolygon = 1;
      ReadPolygonBoundaries(name, placemark);
    } else if (Is(name, u"coordinates")) {
      KmlParseCoordinates(ReadValue(), placemark.coordinates);
      hasGeometry = true;
    } else if (Is(name, u"MultiGeometry")) {
      // All parts stored during the call carry this number, which marks them as one group. It goes
      // back to 0 afterwards, so geometry read directly stays outside the group.
      placemark.multiGeometry = ++multiGeometryCount;
      ReadMultiGeometry(name, folder, placemark, fields);
      placemark.multiGeometry = 0;
    } else if (Is(name, u"gx:MultiTrack") || Is(name, u"gx:Track")) {
      // A bare track reads as a multi-track of one.
      placemark.multiGeometry = ++multiGeometryCount;
      // ReadTrack writes its times into the last field value, so this pair has to be pushed right
      // before the call.
      placemark.fieldNames.push_back(u"TIME");
      placemark.fieldValues.emplace_back();
      ReadTrack(name, folder, placemark);
      placemark.multiGeometry = 0;
    } else if (Is(name, u"Link")) {
      ReadPlacemarkLink(placemark);
    }
  }
}

// Stores one copy of the placemark per part, with the texts, style and fields read up to then.
// What is read later does not reach copies already in the folder.
int KmlReader::ReadMultiGeometry(const std::u16string& elementName, KmlFolder& folder, KmlPlacemark& placemark,
                                 const KmlFieldMap& fields) {
  // The method calls itself for nested elements, so the document decides the depth. The check
  // comes before anything is read.
  if (!NestingAllowed()) return -1;
  ReportProgress();
  if (cancelled) return -1;
  if (IsEmptyElement()) return 1;
  bool pending = false;
  std::u16string lastStart, name;
  for (;;) {
    const int node = NextPlacemarkNode(placemark, lastStart, name);
    if (node < 0) return -1;
    if (node == 2) {
      if (pending && (Is(name, u"Point") || Is(name, u"LineString") || Is(name, u"LinearRing") || Is(name, u"Polygon"))) {
        // A point or line part is no polygon, whatever part came before it.
        folder.placemarks.push_back(placemark);
        if (!Is(name, u"Polygon")) folder.placemarks.back().isPolygon = 0;
        // KmlParseCoordinates appends, so without this the next part would begin with the points
        // of this one.
        placemark.coordinates.clear();
        pending = false;
      }
      if (Is(name, elementName.c_str())) return 1;
      continue;
    }
    if (ReadPlacemarkChild(name, placemark, fields, false, &pending)) {
    } else if (Is(name, u"Polygon")) {
      placemark.isPolygon = 1;
      ReadPolygonBoundaries(name, placemark);
      // ReadPolygonBoundaries has read through to the polygon's end, so the part is stored here
      // and not at an end tag. Outline and holes are then emptied for the next part.
      folder.placemarks.push_back(placemark);
      placemark.coordinates.clear();
      placemark.innerRings.clear();
      pending = false;
    } else if (Is(name, u"coordinates")) {
      KmlParseCoordinates(ReadValue(), placemark.coordinates);
      pending = true;
    } else if (Is(name, u"MultiGeometry")) {
      // The same placemark is passed on, so nested parts keep the group number of the outermost
      // multi-geometry.
      ReadMultiGeometry(name, folder, placemark, fields);
    }
  }
}

// Coordinates before the first innerBoundaryIs go to the outline; each coordinates text after it
// becomes a hole of its own, even when two stand in one innerBoundaryIs.
int KmlReader::ReadPolygonBoundaries(const std::u16string& elementName, KmlPlacemark& placemark) {
  ReportProgress();
  if (IsEmptyElement()) return 1;
  int inner = 0;
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    if (Is(name, u"innerBoundaryIs")) {
      ++inner;
    } else if (Is(name, u"coordinates")) {
      const std::u16string text = ReadValue();
      if (inner == 0) {
        KmlParseCoordinates(text, placemark.coordinates);
      } else {
        std::vector<_FPOINT> ring;
        KmlParseCoordinates(text, ring);
        placemark.innerRings.push_back(std::move(ring));
      }
    }
  }
  return 1;
}

// Stores a placemark for each point with its time, and one more for the line when a track has at
// least two points. Three good coords give four placemarks. If the second of the three is
// unreadable, coordIndex is {0, 2}, the points take the first and third times, and three
// placemarks result.
int KmlReader::ReadTrack(const std::u16string& elementName, KmlFolder& folder, KmlPlacemark& placemark) {
  ReportProgress();
  if (cancelled) return -1;
  if (IsEmptyElement()) return 1;
  // The "TIME" field the placemark reader added for the track.
  const size_t timeField = placemark.fieldValues.size() - 1;
  // One gx:Track at a time: its n-th "when" belongs to its n-th "gx:coord",
  // in whichever order the two lists are written.
  std::vector<std::u16string> whens;
  std::vector<_FPOINT> line;
  // Per point of the line, the place of its "gx:coord" among the track's
  // (a "gx:coord" that gives no point keeps its "when" from the next one).
  std::vector<size_t> coordIndex;
  size_t coords = 0;
  auto storeTrack = [&] {
    for (size_t n = 0; n < line.size(); ++n) {
      placemark.point = line[n];
      // With fewer times than coords, the points left over get an empty time.
      placemark.fieldValues[timeField] = coordIndex[n] < whens.size() ? whens[coordIndex[n]] : std::u16string();
      folder.placemarks.push_back(placemark);
    }
    if (line.size() > 1) {
      placemark.coordinates = line;
      placemark.fieldValues[timeField] = whens.empty() ? std::u16string() : whens.back();
      folder.placemarks.push_back(placemark);
      // Keeps this line out of the point placemarks of the next track.
      placemark.coordinates.clear();
    }
    whens.clear();
    line.clear();
    coordIndex.clear();
    coords = 0;
  };
  // Lives across the loop, so a coord with two numbers keeps the altitude of the one before.
  _FPOINT point = placemark.point;
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    if (Is(name, u"gx:Track")) {
      // Inside a multi-track, each new track closes the previous one. Before the first, the lists
      // are empty and nothing is stored.
      storeTrack();
    } else if (Is(name, u"when")) {
      whens.push_back(ReadValue());
    } else if (Is(name, u"gx:coord")) {
      if (KmlParseCoord(ReadValue(), point)) {
        line.push_back(point);
        coordIndex.push_back(coords);
      }
      ++coords;
    }
  }
  // No further start follows the last track, so it is stored here.
  storeTrack();
  return 1;
}

int KmlReader::ReadExtendedData(const std::u16string& elementName, KmlPlacemark& placemark) {
  if (IsEmptyElement()) return 1;
  auto nameAttribute = [this] {
    for (int i = 0; i < GetAttributeCount(); ++i)
      if (GetAttributeName(i) == u"name") return GetAttributeValue(i);
    return std::u16string();
  };
  // The name of the "Data" element whose "value" comes next.
  std::u16string dataName;
  std::u16string name;
  for (int step; (step = NextStartInside(elementName, name)) != 0;) {
    if (step < 0) return -1;
    if (Is(name, u"Data")) {
      dataName = nameAttribute();
    } else if (Is(name, u"value")) {
      if (dataName.empty()) continue;
      placemark.fieldNames.push_back(dataName);
      placemark.fieldValues.push_back(ReadValue());
      // A second value in the same Data element finds no name and is skipped.
      dataName.clear();
    } else if (Is(name, u"SimpleData")) {
      // Taken while the reader still stands on SimpleData, before its value is read.
      std::u16string field = nameAttribute();
      if (field.empty()) continue;
      placemark.fieldNames.push_back(std::move(field));
      placemark.fieldValues.push_back(ReadValue());
    }
  }
  return 1;
}

// When several href elements occur, the last one stays.
int KmlReader::ReadPlacemarkLink(KmlPlacemark& placemark) {
  if (IsEmptyElement()) return 1;
  std::u16string name;
  for (int step; (step = NextStartInside(u"Link", name)) != 0;) {
    if (step < 0) return -1;
    if (Is(name, u"href")) placemark.linkHref = ReadValue();
  }
  return 1;
}
