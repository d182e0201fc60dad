// The XML form of a file reference: an element "DFile" with the moniker.
#include "found/file/DFile.h"
#include "found/xml/XMLNode.h"

#include <cstring>

namespace {

// A stored path may come from Windows: its backslashes become separators here.
DString StoredPath(XMLNode* element) {
  DString path = element->GetAttrStr("Moniker");
  path.Replace('\\', '/');
  return path;
}

} // namespace

XMLNode* DFile::ToXMLNode() const {
  auto* node = new XMLNode("DFile");
  node->AddAttr("Moniker", GetMoniker().GetStr());
  return node;
}

XMLNode* DFile::ToXMLNode(const char* id) const {
  auto* node = new XMLNode("DFile");
  node->AddAttr("id", id);
  node->AddAttr("Moniker", GetMoniker().GetStr());
  return node;
}

void DFile::FromXMLNode(XMLNode* node) {
  if (!node) return;
  XMLNode* element = node->GetChldNode("DFile", false);
  if (!element) element = node;
  SetMoniker(StoredPath(element).GetStr());
}

namespace {

bool IsDFileWithId(XMLNode* node, const char* id) {
  const char* name = node->GetName();
  if (!name || std::strcmp(name, "DFile") != 0) return false;
  const char* value = node->GetAttrVal("id");
  if (!id) return !value || !*value;
  return value && std::strcmp(value, id) == 0;
}

} // namespace

void DFile::FromXMLNode(XMLNode* node, const char* id) {
  if (!node) return;
  if (IsDFileWithId(node, id)) {
    SetMoniker(StoredPath(node).GetStr());
    return;
  }
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next())
    if (IsDFileWithId(it, id)) SetMoniker(StoredPath(it).GetStr());
}
