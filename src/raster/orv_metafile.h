// OrvMetafile: one enhanced metafile (EMF) with a coordinate block and a
// title, the content of metafile pictures. The metafile is kept as the EMF
// bytes its files and block form store, unchanged, and drawn by playing it
// into a rectangle.
//
// Block form (956-byte head, little-endian): 956, the EMF byte count, the
// 692-byte coordinate block and a directory of 32 (length, offset from the
// head) pairs, entry 0 the title; then the EMF bytes and the title as UTF-16
// with its terminator. The older 684-byte head (read only) holds the 420-byte
// coordinate block and an 8-bit title.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "platform/plat_gdi.h"

class OrvMetafile : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  static constexpr int kHeadSize = 956;
  static constexpr int kOldHeadSize = 684;

  OrvMetafile();
  ~OrvMetafile() override;

  const OrvRuntimeClass* GetRuntimeClass() const override;
  // The block form first, else an EMF file; the path is kept on success.
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  // An EMF file, or a Windows metafile translated into one; anything else
  // (a Windows metafile with a record the translator does not know too)
  // leaves the metafile as it was.
  int LoadFromPath(const std::u16string& path);
  // Writes the EMF bytes beside the path and renames them over it, so that
  // an old file stays whole when the write fails; 0 without a metafile.
  int SaveEmfFile(const std::u16string& path) const;
  // The header's bounds (device units, inclusive); 0 without a metafile.
  int GetBounds(RECT* rect) const;
  const std::vector<uint8_t>& GetEmf() const { return m_emf; }
  // Takes bytes that form an EMF; 0 (nothing changed) for others.
  int SetEmf(std::vector<uint8_t> bytes);
  int HasMetafile() const { return m_emf.empty() ? 0 : 1; }
  // The clipboard's enhanced metafile replaces this one's; title and place
  // stay. 0 (nothing changed) when the clipboard holds none.
  int PasteFromClipboard();
  // Plays the metafile into the rectangle of the device context.
  int Draw(HDC dc, const RECT& rect) const;

  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int ReadBinaryOld(CFile* file, int* code, QyProgress* progress);

  // <OrvMetafile> with title, coordinate block and the EMF file exported
  // into the writer's images folder (its <MetafilePath>, left out when the
  // export failed). Reading takes a MetafilePath only inside the document's
  // folder.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;

 private:
  std::vector<uint8_t> m_emf;
};
