// The importer's streaming reader: the pull reader of the program, with one
// step of look-back. Reading an element's text reads one node forward; when
// that node is a tag (the element has children, or no text), the tag is
// handed back by the next NextElement instead of being lost to the element
// walks.
#pragma once
#include "net/qy_xml_reader.h"

class FgdXmlReader : public QyXmlReader {
 public:
  int NextElement() override {
    if (replay_) {
      replay_ = false;
      if (GetNodeType() == QyXmlReaderElement) return 1;
      if (GetNodeType() == QyXmlReaderEndElement) return 2;
    }
    return QyXmlReader::NextElement();
  }
  // The current node is to be met again by NextElement.
  void Replay() { replay_ = true; }
  bool Replaying() const { return replay_; }
  // True, and no longer pending, when the current node was to be met again.
  bool TakeReplay() {
    const bool was = replay_;
    replay_ = false;
    return was;
  }

 private:
  bool replay_ = false;
};
