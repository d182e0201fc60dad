// InfoNode and InfoTree: trees of named values kept as info rows of workspaces,
// projects, scenes, runs and rule sets.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>
#include <limits>

// One node: a name (its info type), up to three values and owned children.
// When several values are set, the text counts first, then the integer, then
// the double.
class InfoNode {
public:
  static constexpr int64_t kNoInt = std::numeric_limits<int64_t>::min();
  static constexpr double kNoDbl = -std::numeric_limits<double>::infinity();

  explicit InfoNode(const char* name) : sName(name) {}
  InfoNode(const char* name, const char* text) : sName(name) { SetText(text); }
  InfoNode(const char* name, int64_t value) : sName(name), iVal(value) {}
  InfoNode(const char* name, int value) : sName(name), iVal(value) {}
  InfoNode(const char* name, double value) : sName(name), dVal(value) {}
  InfoNode(const InfoNode&) = delete;
  InfoNode& operator=(const InfoNode&) = delete;
  ~InfoNode();

  const DString& GetName() const { return sName; }
  bool HasText() const { return bText; }
  const char* GetText() const { return bText ? sText.GetStr() : nullptr; }
  void SetText(const char* text);
  bool HasInt() const { return iVal != kNoInt; }
  int64_t GetInt() const { return iVal; }
  void SetInt(int64_t value) { iVal = value; }
  bool HasDbl() const { return dVal != kNoDbl; }
  double GetDbl() const { return dVal; }
  void SetDbl(double value) { dVal = value; }

  int GetChldCount() const { return vChld.GetSize(); }
  InfoNode* GetChld(int i) const { return i >= 0 && i < vChld.GetSize() ? vChld[i] : nullptr; }
  // Takes ownership; answers the child (null is ignored).
  InfoNode* AddChld(InfoNode* child);
  // The first child of that name, or null.
  InfoNode* FindChld(const char* name) const;

  // The value as stored in an info row: the text, else the integer in decimal,
  // else the double in the fewest digits that read back to it; false when the
  // node has no value.
  bool GetValueText(DString* out) const;
  // A node read from a row: a null value gives no values; a value gives its
  // text, the integer read as decimal (0 when none) and the number it reads as.
  static InfoNode* FromRow(const char* name, const char* value);
  int CountNodes() const;

private:
  DString sName;
  DString sText;
  bool bText = false;
  int64_t iVal = kNoInt;
  double dVal = kNoDbl;
  DVector<InfoNode*> vChld;
};

// The roots of a tree, one per info type, ordered by the info type; owns them.
class InfoTree {
public:
  InfoTree() = default;
  InfoTree(const InfoTree&) = delete;
  InfoTree& operator=(const InfoTree&) = delete;
  ~InfoTree() { Clear(); }

  const DMap<DString, InfoNode*>& GetRoots() const { return mRoots; }
  InfoNode* Find(const char* type) const;
  int GetRootCount() const { return mRoots.GetSize(); }
  void Clear();

private:
  friend void SetInfoTreeNode(InfoTree* tree, InfoNode* node);
  DMap<DString, InfoNode*> mRoots;
};

// Enters the node under its info type, freeing a root of the same type first.
void SetInfoTreeNode(InfoTree* tree, InfoNode* node);
void FreeInfoNode(InfoNode* node);
// Roots and all their descendants.
int CountInfoNodes(const InfoTree* tree);
