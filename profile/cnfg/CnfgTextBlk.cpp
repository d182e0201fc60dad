// CnfgLdr: text blocks drawn on the application bitmaps, their colours and the iterator.
#include "profile/cnfg/CnfgLdr.h"
#include "profile/cnfg/CnfgXml.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb; // 0xRRGGBB
};

// The sixteen basic colour keywords of HTML 4.
constexpr NamedColor kColors[] = {
    {"black", 0x000000},  {"silver", 0xC0C0C0}, {"gray", 0x808080},  {"white", 0xFFFFFF},
    {"maroon", 0x800000}, {"red", 0xFF0000},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF},
    {"green", 0x008000},  {"lime", 0x00FF00},   {"olive", 0x808000}, {"yellow", 0xFFFF00},
    {"navy", 0x000080},   {"blue", 0x0000FF},   {"teal", 0x008080},  {"aqua", 0x00FFFF},
};

// The leading decimal integer of the text, as atoi reads it (clamped to int).
int LeadingInt(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

} // namespace

uint32_t CnfgLdr::ColorFromText(const char* text) {
  if (!text || !*text) return 0;
  uint32_t rgb = 0;
  if (text[0] == '#') {
    rgb = static_cast<uint32_t>(LeadingInt(text + 1));
  } else {
    for (const NamedColor& color : kColors)
      if (std::strcmp(color.name, text) == 0) rgb = color.rgb;
  }
  return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

bool CnfgLdr::LoadBmpInfo(XMLNode* bitmaps) {
  if (!bitmaps) return true;
  XMLNode::ChldItr bitmap(bitmaps);
  for (bitmap.Frst(); bitmap.Cont(); bitmap.Next()) {
    if (!CnfgIsNamed(bitmap.Crnt(), "Bitmap")) continue;
    DString key = bitmap->GetAttrStr("name");
    XMLNode::ChldItr block(bitmap.Crnt());
    for (block.Frst(); block.Cont(); block.Next())
      if (CnfgIsNamed(block.Crnt(), "Block")) LoadTxtBlk(key, block.Crnt());
  }
  return true;
}

bool CnfgLdr::LoadTxtBlk(const char* key, XMLNode* block) {
  if (!block) return false;
  TextBlock text;
  text.ptPos = DPoint(block->GetAttrInt("x"), block->GetAttrInt("y"));
  XMLNode* font = block->GetChldNode("Font", false);
  if (!font) return false;
  text.sFace = font->GetAttrStr("face", "Arial");
  text.iWeight = font->GetAttrInt("weight", 700);
  text.iSize = font->GetAttrInt("size", 40);
  text.uColor = ColorFromText(font->GetAttrStr("color", "white"));

  bool hasLine = false;
  XMLNode::ChldItr line(block);
  for (line.Frst(); line.Cont(); line.Next()) {
    if (!CnfgIsNamed(line.Crnt(), "Line")) continue;
    hasLine = true;
    if (!text.sText.IsEmpty()) text.sText += "\r\n";
    text.sText += line->GetText() ? line->GetText() : "";
  }
  if (hasLine) mTextBlocks.emplace(DString(key ? key : ""), text);
  return true;
}

// ---- iterator ----

CnfgLdr::TextBlockMap& CnfgLdr::ItrTextBlock::GetMap() { return CnfgLdr::Instance()->mTextBlocks; }

CnfgLdr::ItrTextBlock::ItrTextBlock(const char* key) : sKey(key ? key : "") { Frst(); }

void CnfgLdr::ItrTextBlock::Frst() {
  TextBlockMap& map = GetMap();
  itCrnt = sKey.IsEmpty() ? map.begin() : map.lower_bound(sKey);
}

void CnfgLdr::ItrTextBlock::Next() {
  if (itCrnt != GetMap().end()) ++itCrnt;
}

bool CnfgLdr::ItrTextBlock::Cont() const {
  if (itCrnt == GetMap().end()) return false;
  return sKey.IsEmpty() || itCrnt->first == sKey;
}
