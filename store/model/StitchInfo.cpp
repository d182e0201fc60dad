// StitchInfo: the "stitch-info" element.
#include "store/model/StitchInfo.h"

#include "found/xml/XMLNode.h"

#include <iterator>

namespace {

const char* const kTypeNames[] = {"Tiles", "Intersection", "Union"};

} // namespace

XMLNode* StitchInfo::ToXMLNode() const {
  auto* node = new XMLNode("stitch-info");
  node->AddAttr("type", kTypeNames[eType >= eStitchTiles && eType <= eStitchUnion ? eType : eStitchTiles]);
  node->AddAttr("ignore-failed", bIgnoreFailed);
  XMLNode* classInfo = node->AddChld("class-info");
  if (!sClssHrchy.IsEmpty()) {
    XMLNode* hierarchy = classInfo->AddChld("class-hierarchy");
    auto* doc = new XMLNode;
    if (doc->Load(sClssHrchy.GetStr(), nullptr)) hierarchy->AddChld(doc);
    else delete doc;
    classInfo->AddAttr("class-id", static_cast<int>(iClssID));
  }
  XMLNode* subsets = node->AddChld("subsets");
  for (const SubsetInfo& subset : vSubsets) {
    XMLNode* child = subsets->AddChld("subset");
    child->AddAttr("X", static_cast<int>(subset.iX));
    child->AddAttr("Y", static_cast<int>(subset.iY));
    child->AddAttr("File", subset.sFile.GetStr());
  }
  return node;
}

void StitchInfo::FromXMLNode(XMLNode* node) {
  if (!node) return;
  XMLNode* elem = node->GetChldNode("stitch-info", false);
  if (!elem) elem = node;

  DString type = elem->GetAttrStr("type", "Tiles");
  for (int i = 0; i < static_cast<int>(std::size(kTypeNames)); ++i)
    if (type == kTypeNames[i]) eType = static_cast<EStitchType>(i);
  bIgnoreFailed = elem->GetAttrBool("ignore-failed");

  if (XMLNode* classInfo = elem->GetChldNode("class-info", false)) {
    XMLNode* hierarchy = classInfo->GetChldNode("class-hierarchy", false);
    XMLNode* first = hierarchy ? hierarchy->GetChldAt(0) : nullptr;
    sClssHrchy = first ? first->Save() : DString("");
    iClssID = classInfo->GetAttrInt("class-id", -1);
  }

  vSubsets.Clear();
  if (XMLNode* subsets = elem->GetChldNode("subsets", false)) {
    XMLNode::ChldItr it(subsets);
    for (it.Frst(); it.Cont(); it.Next()) {
      SubsetInfo subset;
      subset.iX = it->GetAttrInt("X");
      subset.iY = it->GetAttrInt("Y");
      subset.sFile = it->GetAttrStr("File", "");
      vSubsets.Add(subset);
    }
  }
}
