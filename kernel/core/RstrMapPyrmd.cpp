// RstrMapPyrmd: pyramid level layout and the fill of pyramid pages.
#include "kernel/core/RstrMapPyrmd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void RstrMapPyrmd::InitLayout() {
  SetSizedFile(false);
  vLvlStart.clear();
  vLvlCols.clear();
  int cols = iPagesPerRow, rows = iPagesPerCol;
  do {
    vLvlStart.push_back(iNumPages);
    cols = (cols - 1) / 4 + 1;
    rows = (rows - 1) / 4 + 1;
    vLvlCols.push_back(cols);
    iNumPages += cols * rows;
  } while (cols > 4 || rows > 4);
  iNumLvls = static_cast<int>(vLvlStart.size());
  bUpdt.Create(iNumPages);
  bUpdt.RmvAll();
}

int RstrMapPyrmd::GetLvlOf(int pageNo) const {
  return static_cast<int>(std::upper_bound(vLvlStart.begin(), vLvlStart.end(), pageNo) - vLvlStart.begin());
}

void RstrMapPyrmd::FillPage(CachePage* page) {
  int n = static_cast<int>(page->GetPageNum());
  int lvl = GetLvlOf(n);
  if (lvl == 0) {
    RstrMap<Hndl32>::FillPage(page);
    return;
  }
  int index = n - GetLvlStart(lvl);
  int cols = GetLvlCols(lvl);
  int x0 = (index % cols) * iPgW, y0 = (index / cols) * iPgH;
  int width = iPgW, height = iPgH;
  // The level's size rounded up, so that the pixels of a last, partial 4^L
  // block have a cell too (their samples are clamped to the raster).
  int round = (1 << (2 * lvl)) - 1;
  int restW = static_cast<int>((static_cast<int64_t>(iSizeX) + round) >> (2 * lvl)) - x0;
  int restH = static_cast<int>((static_cast<int64_t>(iSizeY) + round) >> (2 * lvl)) - y0;
  bool edge = false;
  if (restW <= width) {
    width = restW;
    edge = true;
  }
  if (restH <= height) {
    height = restH;
    edge = true;
  }
  if (edge) std::memset(page->GetData(), 0, static_cast<size_t>(iValsPerPage) * sizeof(Hndl32));
  if (width <= 0 || height <= 0) return;
  // The page stays pinned while the finer level is read into it.
  pCache->LockPage(page);
  try {
    int shift = 2 * lvl;
    RstrMap<Hndl32>::RsmplBlock(x0 << shift, y0 << shift, width << shift, height << shift,
                                reinterpret_cast<Hndl32*>(page->GetData()), width, height, iPgW - width,
                                2 * (lvl - 1), 0, 0, 0, 1, 1.0);
  } catch (...) {
    pCache->UnlockPage(page);
    throw;
  }
  pCache->UnlockPage(page);
}

Hndl32 RstrMapPyrmd::GetValLvl(int x, int y, int lvl) {
  if (lvl < 2 || iNumLvls == 0) return *ReadPtr(x, y);
  int k = std::min(lvl / 2, iNumLvls);
  int xs = x >> (2 * k), ys = y >> (2 * k);
  int n = (ys >> iPgHShift) * GetLvlCols(k) + (xs >> iPgWShift) + GetLvlStart(k);
  return FetchPage(n)[ElemOffset(xs, ys)];
}
