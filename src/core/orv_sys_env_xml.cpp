// The <SystemEnvParams> form of the system environment: <ENV1> with the view
// and text limits, <ENV2> with aperture, marks, units and status bar, <ENV3>
// with the attribute tips and their font. Some <ENV2> values are written for
// other readers but not taken back.
#include <string>

#include "core/orv_sys_env.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

namespace {

std::u16string D(double value) { return QyFormatDoubleCompact(value); }
// Free texts need this: a double quote or ampersand in a separator or unit text would otherwise
// end or corrupt the quoted attribute it is placed in.
std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }

// A null name matches nothing, so a nameless element is skipped instead of being compared.
bool Is(const char16_t* name, const char16_t* want) { return name != nullptr && XmlEqualsNoCase(name, want); }

// Runs apply only when the attribute is present. All the field readers below go through here, so
// an absent attribute leaves its field at the value it already had; nothing is reset to a default
// before reading.
template <class Apply>
void Attr(const COXParserElement* element, const char16_t* name, Apply apply) {
  if (const COXAttribute* a = element->FindAttributeNoCase(name)) apply(a);
}

void Int(const COXParserElement* e, const char16_t* name, int32_t* field) {
  Attr(e, name, [&](const COXAttribute* a) { *field = QyXmlAttrInt(a); });
}
void Dbl(const COXParserElement* e, const char16_t* name, double* field) {
  Attr(e, name, [&](const COXAttribute* a) { *field = QyXmlAttrDouble(a); });
}
// Reads the number as a double and drops the fraction towards zero, so a value of 2.9 stores 2 and
// -2.9 stores -2. The cast needs a value within the int32_t range.
void Truncated(const COXParserElement* e, const char16_t* name, int32_t* field) {
  Attr(e, name, [&](const COXAttribute* a) { *field = static_cast<int32_t>(QyXmlAttrDouble(a)); });
}
void Text(const COXParserElement* e, const char16_t* name, std::u16string* field) {
  Attr(e, name, [&](const COXAttribute* a) { *field = QyXmlAttrText(a); });
}

}  // namespace

// Builds each element from several WriteLine calls, so the calls must stay in order: the tag stays
// open until the call that ends in a closing bracket. The strings made by D and Esc are
// temporaries that live until the end of their own WriteLine statement, so their c_str pointers
// must not be kept beyond it. A null writer writes nothing.
void OrvSysEnv::WriteXml(OrvXmlWrite* writer, int level) const {
  if (writer == nullptr) return;
  const int L = level;
  writer->WriteLine(L, u"<SystemEnvParams>");
  writer->WriteLine(L, u"<ENV1 MinViewScaleDenomi=\"%s\" MaxViewScaleDenomi=\"%s\"", D(MinViewScaleDenomi).c_str(),
                    D(MaxViewScaleDenomi).c_str());
  writer->WriteLine(L,
                    u"      CrossHair1=\"%d\" CrossHair2=\"%d\" MinTextSize=\"%s\" MaxTextSize=\"%s\" "
                    u"MinTextFix=\"%d\" MaxTextFix=\"%d\"",
                    CrossHair1, CrossHair2, D(MinTextSize).c_str(), D(MaxTextSize).c_str(), MinTextFix, MaxTextFix);
  // This call closes ENV1, so a new ENV1 attribute has to go before it.
  writer->WriteLine(L, u"      Separator=\"%s\" />", Esc(Separator).c_str());
  // The six attributes of this call are the ones ReadEnvElement does not look up; after a round
  // trip those fields hold whatever the reading object had.
  writer->WriteLine(L,
                    u"<ENV2 AttrInqMode=\"%d\" MinScaleDenomi=\"%s\" MinScaleRate=\"%s\" ApertureSize=\"%s\" "
                    u"ApertureMode=\"%d\" DispAperture=\"%d\"",
                    AttrInqMode, D(MinScaleDenomi).c_str(), D(MinScaleRate).c_str(), D(ApertureSize).c_str(),
                    ApertureMode, DispAperture);
  writer->WriteLine(L,
                    u"      RotSymbol=\"%d\" RotText=\"%d\" VertexMetric=\"%s\" ArrowMetric=\"%s\" NodeMetric=\"%s\" "
                    u"PntMetric=\"%s\"",
                    RotSymbol, RotText, D(markSizes[0]).c_str(), D(markSizes[1]).c_str(), D(markSizes[2]).c_str(),
                    D(markSizes[3]).c_str());
  writer->WriteLine(L,
                    u"      VertexPattern=\"%d\" ArrowPattern=\"%d\" TNodePattern=\"%d\" JNodePattern=\"%d\" "
                    u"PntPattern=\"%d\"",
                    markPatterns[0], markPatterns[1], markPatterns[2], markPatterns[3], markPatterns[4]);
  writer->WriteLine(L, u"     LengthDecimal=\"%d\" LengthUnit=\"%s\" LengthUnitText=\"%s\" LengthRound=\"%d\"",
                    LengthDecimal, D(LengthUnit).c_str(), Esc(LengthUnitText).c_str(), LengthRound);
  // The height decimals, rounding, unit and unit text have no attribute in this form; only length
  // and area are carried.
  writer->WriteLine(L, u"     AreaDecimal=\"%d\" AreaUnit=\"%s\" AreaUnitText=\"%s\" AreaRound=\"%d\"", AreaDecimal,
                    D(AreaUnit).c_str(), Esc(AreaUnitText).c_str(), AreaRound);
  writer->WriteLine(L,
                    u"     StatusBar1=\"%d\" StatusBar2=\"%d\" StatusBar3=\"%d\" StatusBar1_Decimal=\"%d\" "
                    u"StatusBar2_Decimal=\"%d\" StatusBar3_Decimal=\"%d\"",
                    StatusBar1, StatusBar2, StatusBar3, StatusBar1_Decimal, StatusBar2_Decimal, StatusBar3_Decimal);
  // SnapFlag goes out as eight hexadecimal digits, so 0x1F becomes 0000001F, and must be read back
  // as hexadecimal.
  writer->WriteLine(L, u"     ImageDrawMode=\"%d\" DrawAttrWnd=\"%d\" LupeWnd=\"%d\" SnapFlag=\"%08X\" />",
                    ImageDrawMode, DrawAttrWnd, LupeWnd, SnapFlag);
  writer->WriteLine(L, u"<ENV3 AttrTip=\"%d\" AttrTipBk=\"%d\" AttrTipQShape=\"%d\"", AttrTip, AttrTipBk,
                    AttrTipQShape);
  // Unlike ENV1 and ENV2, this tag ends without a slash, because the font is written as a child
  // element and ENV3 is closed on its own line.
  writer->WriteLine(L, u"     Tip1=\"%d\" Tip2=\"%d\" Tip3=\"%d\" Tip4=\"%d\">", tips[0], tips[1], tips[2], tips[3]);
  writer->WriteFont(L + 1, tipFont, tipFontColor);
  writer->WriteLine(L, u"</ENV3>");
  writer->WriteLine(L, u"</SystemEnvParams>");
}

// Passes each child element on in document order, so when an ENV element occurs twice, the later
// one wins for the attributes it has. Other node types, such as text between the elements, are
// skipped. The answer is 1 even when no ENV child was found.
int OrvSysEnv::ReadXml(const COXParserElement* element) {
  if (element == nullptr || !Is(element->GetName(), u"SystemEnvParams")) return 0;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object != nullptr && object->GetType() == QyXmlNodeElement)
      ReadEnvElement(static_cast<const COXParserElement*>(object));
  }
  // Must follow the loop, since it works from the unit texts just read. A text that names a known
  // unit therefore overrides the numeric LengthUnit or AreaUnit attribute, and the number read
  // counts only when the text names none.
  UpdateUnitFactors();
  return 1;
}

// Handles one ENV element, chosen by name in any case; an element with another name changes
// nothing. It does not refresh the unit factors, so a caller using it directly has to call
// UpdateUnitFactors afterwards.
void OrvSysEnv::ReadEnvElement(const COXParserElement* e) {
  if (e == nullptr) return;
  const char16_t* name = e->GetName();
  if (Is(name, u"ENV1")) {
    Dbl(e, u"MinViewScaleDenomi", &MinViewScaleDenomi);
    Dbl(e, u"MaxViewScaleDenomi", &MaxViewScaleDenomi);
    Dbl(e, u"MinTextSize", &MinTextSize);
    Dbl(e, u"MaxTextSize", &MaxTextSize);
    Int(e, u"CrossHair1", &CrossHair1);
    Int(e, u"CrossHair2", &CrossHair2);
    Int(e, u"MinTextFix", &MinTextFix);
    Int(e, u"MaxTextFix", &MaxTextFix);
    Text(e, u"Separator", &Separator);
  } else if (Is(name, u"ENV2")) {
    Int(e, u"RotSymbol", &RotSymbol);
    Int(e, u"RotText", &RotText);
    // The name order here is the array order and must match WriteXml. Sizes and patterns do not
    // share indexes: there is one node size but two node patterns, so the point mark has its size
    // at index 3 and its pattern at index 4.
    const char16_t* metrics[] = {u"VertexMetric", u"ArrowMetric", u"NodeMetric", u"PntMetric"};
    for (int i = 0; i < 4; ++i) Dbl(e, metrics[i], &markSizes[i]);
    const char16_t* patterns[] = {u"VertexPattern", u"ArrowPattern", u"TNodePattern", u"JNodePattern", u"PntPattern"};
    for (int i = 0; i < 5; ++i) Int(e, patterns[i], &markPatterns[i]);
    Int(e, u"LengthDecimal", &LengthDecimal);
    Int(e, u"LengthRound", &LengthRound);
    Int(e, u"AreaDecimal", &AreaDecimal);
    Int(e, u"AreaRound", &AreaRound);
    Dbl(e, u"LengthUnit", &LengthUnit);
    Dbl(e, u"AreaUnit", &AreaUnit);
    Text(e, u"LengthUnitText", &LengthUnitText);
    Text(e, u"AreaUnitText", &AreaUnitText);
    Truncated(e, u"StatusBar1", &StatusBar1);
    Truncated(e, u"StatusBar2", &StatusBar2);
    Truncated(e, u"StatusBar3", &StatusBar3);
    Truncated(e, u"StatusBar1_Decimal", &StatusBar1_Decimal);
    Truncated(e, u"StatusBar2_Decimal", &StatusBar2_Decimal);
    Truncated(e, u"StatusBar3_Decimal", &StatusBar3_Decimal);
    Truncated(e, u"ImageDrawMode", &ImageDrawMode);
    Truncated(e, u"DrawAttrWnd", &DrawAttrWnd);
    Truncated(e, u"LupeWnd", &LupeWnd);
    // Read as hexadecimal to match the writer; taken as decimal, a written 00000010 would give 10
    // instead of 16.
    Attr(e, u"SnapFlag", [&](const COXAttribute* a) { SnapFlag = static_cast<uint32_t>(QyXmlAttrHex(a)); });
  } else if (Is(name, u"ENV3")) {
    Int(e, u"AttrTip", &AttrTip);
    Int(e, u"AttrTipBk", &AttrTipBk);
    Int(e, u"AttrTipQShape", &AttrTipQShape);
    const char16_t* tipNames[] = {u"Tip1", u"Tip2", u"Tip3", u"Tip4"};
    for (int i = 0; i < 4; ++i) Int(e, tipNames[i], &tips[i]);
    // Only the first Font child counts. Without one, the tip font and its colour stay as they
    // were.
    for (int i = 0; i < e->NumObjects(); ++i) {
      const COXParserObject* object = e->GetObject(i);
      if (object == nullptr || object->GetType() != QyXmlNodeElement) continue;
      const auto* child = static_cast<const COXParserElement*>(object);
      if (!Is(child->GetName(), u"Font")) continue;
      // Starts from 0 and not from the current tipFontColor, so a font that sets no colour gives 0
      // and does not keep the old one.
      uint32_t colour = 0;
      QyXmlReadFont(child, tipFont.get(), &colour);
      tipFontColor = colour;
      break;
    }
  }
}
