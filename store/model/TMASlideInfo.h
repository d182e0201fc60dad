// TMASlideInfo: the annotation tables of a tissue micro-array slide, each cell
// lined up with a grid position, and the slide properties file they are kept in.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>
#include <utility>

class DFile;

class TMASlideInfo {
public:
  // One annotation table: its cells by (row, column), row 0 holding the column names.
  struct MDTable {
    DMap<std::pair<int32_t, int32_t>, DString> mValues;
    DString sFileName;
    DString sName;
    bool bVisible = true;
    bool bNameVisible = true;
  };

  TMASlideInfo() = default;
  TMASlideInfo(const TMASlideInfo& other) = default;
  TMASlideInfo& operator=(const TMASlideInfo& other) = default;
  void Copy(const TMASlideInfo* other) {
    if (other) *this = *other;
  }
  void Clear() { vTables.Clear(); }

  int GetNumMD() const { return vTables.GetSize(); }
  // "" and false for an index outside the tables.
  const char* GetName(int index) const;
  bool IsVsbl(int index) const { return IsIndex(index) && vTables[index].bVisible; }
  bool IsNameVsbl(int index) const { return IsIndex(index) && vTables[index].bNameVisible; }
  // The setters add default tables up to the index; a negative index does nothing.
  void SetName(int index, const char* name);
  void SetVsbl(int index, bool visible);
  void SetNameVsbl(int index, bool visible);
  DString GetMDFileName(int index) const;
  DString GetMDValue(int index, int row, int col) const;
  void RmvMD(int index) { vTables.RmvAt(index); }

  // Adds the first table of an attribute-table file; false when it cannot be
  // read or has no columns.
  bool AddMetadata(const DFile& file, const char* name);
  // The slide properties file "TMA_Slide_Properties".
  bool Save(const DFile& file) const;
  bool Load(const DFile& file);

private:
  bool IsIndex(int index) const { return index >= 0 && index < vTables.GetSize(); }
  MDTable* At(int index) { return index < 0 ? nullptr : &vTables.AtGrow(index); }

  DVectorSafe<MDTable> vTables;
};
