// InfoNode and InfoTree: building, freeing and the value form of info rows.
#include "store/datastore/InfoTree.h"

#include <charconv>
#include <cstdlib>

InfoNode::~InfoNode() {
  for (InfoNode* child : vChld) delete child;
}

void InfoNode::SetText(const char* text) {
  bText = text != nullptr;
  sText = text ? text : "";
}

InfoNode* InfoNode::AddChld(InfoNode* child) {
  if (child) vChld.Add(child);
  return child;
}

InfoNode* InfoNode::FindChld(const char* name) const {
  for (InfoNode* child : vChld)
    if (child->sName == (name ? name : "")) return child;
  return nullptr;
}

bool InfoNode::GetValueText(DString* out) const {
  if (bText) {
    *out = sText;
    return true;
  }
  char buf[64];
  if (iVal != kNoInt) {
    auto res = std::to_chars(buf, buf + sizeof(buf) - 1, static_cast<long long>(iVal));
    *res.ptr = 0;
    *out = buf;
    return true;
  }
  if (dVal != kNoDbl) { // a NaN counts as a value
    auto res = std::to_chars(buf, buf + sizeof(buf) - 1, dVal);
    *res.ptr = 0;
    *out = buf;
    return true;
  }
  return false;
}

InfoNode* InfoNode::FromRow(const char* name, const char* value) {
  InfoNode* node = new InfoNode(name);
  if (value) {
    node->SetText(value);
    node->iVal = std::strtoll(value, nullptr, 10);
    node->dVal = std::strtod(value, nullptr);
  }
  return node;
}

int InfoNode::CountNodes() const {
  int n = 1;
  for (const InfoNode* child : vChld) n += child->CountNodes();
  return n;
}

InfoNode* InfoTree::Find(const char* type) const { return mRoots.FindValue(DString(type)); }

void InfoTree::Clear() {
  for (auto& entry : mRoots) delete entry.second;
  mRoots.clear();
}

void SetInfoTreeNode(InfoTree* tree, InfoNode* node) {
  if (!tree || !node) return;
  auto it = tree->mRoots.find(node->GetName());
  if (it != tree->mRoots.end()) {
    if (it->second == node) return;
    FreeInfoNode(it->second);
    it->second = node;
    return;
  }
  tree->mRoots[node->GetName()] = node;
}

void FreeInfoNode(InfoNode* node) { delete node; }

int CountInfoNodes(const InfoTree* tree) {
  if (!tree) return 0;
  int n = 0;
  for (const auto& entry : tree->GetRoots()) n += entry.second->CountNodes();
  return n;
}
