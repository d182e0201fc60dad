// ExportSpec: the item list and its "export-spec" element.
#include "store/export/ExportSpec.h"

#include "found/xml/XMLNode.h"

#include <cstring>

namespace {
const DVectorSafe<ExportItem>* Items(const DVectorSafe<ExportItem>* items) {
  static const DVectorSafe<ExportItem> none;
  return items ? items : &none;
}
} // namespace

ExportSpec::ItemItr::ItemItr(const ExportSpec* spec) : DVectorSafeItr<ExportItem>(Items(spec ? &spec->vItems : nullptr)) {}

ExportItem* ExportSpec::GetItem(int i) { return i >= 0 && i < vItems.GetSize() ? &vItems[i] : nullptr; }

const ExportItem* ExportSpec::GetItem(int i) const { return i >= 0 && i < vItems.GetSize() ? &vItems.GetAt(i) : nullptr; }

ExportItem* ExportSpec::FindItem(const char* name) {
  for (int i = 0; i < vItems.GetSize(); ++i)
    if (vItems[i].GetName().EqualNoCase(name ? name : "")) return &vItems[i];
  return nullptr;
}

const ExportItem* ExportSpec::FindItem(const char* name) const {
  return const_cast<ExportSpec*>(this)->FindItem(name);
}

void ExportSpec::AddItem(const ExportItem& item) {
  vItems.Add(item);
  iObjID = 0;
}

void ExportSpec::RmvItem(int index) {
  vItems.RmvAt(index);
  iObjID = 0;
}

void ExportSpec::RmvAllItems() {
  vItems.RmvAll();
  iObjID = 0;
}

XMLNode* ExportSpec::ToXMLNode(const char* tag) const {
  auto* node = new XMLNode(tag);
  for (int i = 0; i < vItems.GetSize(); ++i) node->AddChld(vItems.GetAt(i).ToXMLNode());
  return node;
}

bool ExportSpec::FromXMLNode(XMLNode* node, const char* tag) {
  if (!node) return false;
  if (XMLNode* child = node->GetChldNode(tag, false)) node = child;
  if (!node->GetName() || strcmp(node->GetName(), tag) != 0) return false;
  RmvAllItems();
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (!it->GetName() || strcmp(it->GetName(), "item") != 0) continue;
    ExportItem item;
    item.FromXMLNode(it.Crnt());
    AddItem(item);
  }
  return true;
}
