// What the KML readers and writers of the shapes share: the tuples of a
// coordinates text, a walker over the reader's elements, and the copy of a
// document built in memory into its file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

class CFile;
class QyMemFile;
class QyXmlReader;

// Split at blanks, tabs, CR and LF into tuples, each at commas into x, y
// and an optional z (0 when absent); a tuple without y is skipped.
std::vector<_FPOINT> KmlParseCoordinates(const std::u16string& text);

// Copies the whole memory file into the file: 1, or 0 when the copy fell
// short.
int KmlCopyDocument(QyMemFile& memory, CFile* file);

class KmlElementWalker {
 protected:
  explicit KmlElementWalker(QyXmlReader& reader) : r_(reader) {}

  // Element names compare without regard to case.
  static bool Is(const std::u16string& name, const char16_t* want);
  static double Number(const std::u16string& text);
  static int Integer(const std::u16string& text);
  static uint32_t Colour(const std::u16string& text);  // hexadecimal
  // The text (or CDATA section) of a leaf element; empty for an empty one.
  std::u16string Text();
  // The next start element inside the container of that name: 1 (its name
  // in *name), 0 at the container's end tag, -1 when the input ended.
  int NextIn(const char16_t* container, std::u16string* name);
  // Calls visit(name) at every start element until the input ends, fails or
  // an element's name cannot be had.
  template <class Visit>
  void EachStart(Visit visit) {
    for (std::u16string name; NextStart(&name);) visit(name);
  }

  QyXmlReader& r_;

 private:
  bool NextStart(std::u16string* name);
};
