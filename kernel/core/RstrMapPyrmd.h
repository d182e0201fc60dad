// RstrMapPyrmd: the paged object-handle map with a pyramid of coarser levels
// behind its base pages; level k samples the map every 4^k pixels. All levels
// share the map's page numbering and temporary file.
#pragma once

#include "kernel/core/BitArr.h"
#include "kernel/core/Hndl32.h"
#include "kernel/raster/RstrMap.h"

#include <vector>

class RstrMapPyrmd : public RstrMap<Hndl32> {
public:
  RstrMapPyrmd() = default;

  // Appends the pyramid levels' pages after the base pages.
  void InitLayout() override;
  // A base page takes the fill value; a pyramid page samples the next finer level.
  void FillPage(CachePage* page) override;
  // Shift 0 or 1 reads the base pixel; shift 2k reads cell (x >> 2k, y >> 2k)
  // of pyramid level k.
  Hndl32 GetValLvl(int x, int y, int lvl) override;

  // Number of pyramid levels above the base.
  int GetNumLvls() const { return iNumLvls; }
  // First page and page columns of pyramid level k (1 .. GetNumLvls).
  int GetLvlStart(int k) const { return vLvlStart[k - 1]; }
  int GetLvlCols(int k) const { return vLvlCols[k - 1]; }
  // The level of a page number (0 for a base page).
  int GetLvlOf(int pageNo) const;

protected:
  std::vector<int> vLvlStart; // entry k: first page of level k + 1
  std::vector<int> vLvlCols;  // entry k: page columns of level k + 1
  int iNumLvls = 0;
  BitArr bUpdt; // update marks, one per page of all levels
};
