// Chnl: reference counting, shared attribute tables, scene records, display
// names and the section reads of 3D and 4D scenes.
#include "kernel/layer/Chnl.h"

#include "dataif/tbx/CnvrTbl.h"
#include "dataif/tbx/TBXDrvr.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "kernel/core/MemMngr.h"
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/layer/ThmChnlCntnr.h"
#include "kernel/map/Map.h"
#include "store/model/Layer.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

DVector<Chnl*> Chnl::vChnlCache;
DMap<CnvrTbl*, int> Chnl::mapCnvrTblCache;

Chnl::Chnl(ChnlCntnr* cntnr, EThemType type, CnvrTbl* table) : pCntnr(cntnr), eThemType(type), pCnvrTbl(table) {}

Chnl::Chnl(const Chnl& other)
    : PXLChnlMap(other), pCntnr(other.pCntnr), eThemType(other.eThemType), mFile(other.mFile),
      iFileIndx(other.iFileIndx), sFileOptions(other.sFileOptions), pCnvrTbl(other.pCnvrTbl), pCache(other.pCache),
      mNoData(other.mNoData), iCntnrIndx(other.iCntnrIndx), eStoreType(other.eStoreType), bTemp(other.bTemp),
      pChnlIndirect(other.pChnlIndirect) {
  // Both layers now use the table: the cache counts the copy's use too.
  if (pCnvrTbl) {
    auto it = mapCnvrTblCache.Find(pCnvrTbl);
    if (it != mapCnvrTblCache.end()) ++it->second;
    else mapCnvrTblCache[pCnvrTbl] = 2;
  }
  if (pChnlIndirect) pChnlIndirect->AddRef();
}

Chnl::~Chnl() {
  if (pCnvrTbl) ReleaseCnvrTbl(pCnvrTbl);
  pCnvrTbl = nullptr;
  if (iNumRef > 0) RmvFromCache(this);
  if (pChnlIndirect) pChnlIndirect->Release();
  pChnlIndirect = nullptr;
  pCntnr = nullptr;
  pCache = nullptr;
}

void Chnl::ReleaseCnvrTbl(CnvrTbl* table) {
  auto it = mapCnvrTblCache.Find(table);
  if (it != mapCnvrTblCache.end() && it->second > 1) {
    --it->second;
    return;
  }
  if (it != mapCnvrTblCache.end()) mapCnvrTblCache.erase(it);
  delete table;
}

void Chnl::RmvFromCache(Chnl* layer) {
  int i = vChnlCache.Find(layer);
  if (i >= 0) vChnlCache.RmvAt(i);
}

void Chnl::AddRef() {
  if (iNumRef == 0) vChnlCache.Add(this);
  ++iNumRef;
}

void Chnl::Release() {
  // A release without a reference would delete a layer its owner still holds.
  if (iNumRef <= 0) return;
  if (--iNumRef == 0) {
    RmvFromCache(this);
    delete this;
  }
}

bool Chnl::HasNoDataVal(const MapPos&) const { return false; }

bool Chnl::IsNoDataEntry(const NoDataInfo& info, const CnvrTblEntry* entry) {
  if (!info.IsSet()) return false;
  double v = info.GetVal();
  int id = static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
  if (id == -1) return entry == nullptr;
  return entry && entry->GetMaskID() == id;
}

bool Chnl::RsmplBlock3D(int, int, int, int, int, int, int, int, void*, int, int, int, int, int, int, double) const {
  return false;
}

void Chnl::SetEntry(int, int, CnvrTblEntry*) {}

bool Chnl::CreateData() { return false; }

bool Chnl::ToFile(const DFile&, const char*, const DFile&, const char*, DString&, bool) { return false; }

bool Chnl::IsThemChnl() const { return false; }

CnvrTbl* Chnl::GetCnvrTbl() const { return pCnvrTbl; }

void Chnl::SetCnvrTbl(CnvrTbl* table) { pCnvrTbl = table; }

void Chnl::SetChnlIndirect(Chnl* source) {
  if (source) source->AddRef();
  if (pChnlIndirect) pChnlIndirect->Release();
  pChnlIndirect = source;
  if (!source) return;
  iFileIndx = source->iFileIndx;
  bTemp = source->bTemp;
  mFile = source->mFile;
  sFileOptions = source->sFileOptions;
}

void Chnl::SetFile(const NVXMoniker* file) { mFile = file ? *file : NVXMoniker(); }

void Chnl::SetLayer(const Layer* layer) {
  eStoreType = layer ? static_cast<VyrStore::EDataType>(layer->GetDataType()) : VyrStore::eNoType;
}

DString Chnl::GetDfltChnlName() const { return DString::Printf("Layer %d", iCntnrIndx + 1); }

// ---------------------------------------------------------------- scene records

Layer* Chnl::FindLayer(const Project* project, const DString& path, int pos, int fileIndx, bool image) {
  if (!project) return nullptr;
  DString wanted = DFile(path).GetPhysFileName();
  int type = image ? VyrStore::eImgLayer : VyrStore::eThmLayer;
  int n = 0;
  DataInst::ChldItr itr(project, type, false);
  for (itr.Frst(); itr.Cont(); itr.Next(), ++n) {
    if (n != pos) continue;
    auto* layer = dynamic_cast<Layer*>(itr.Crnt());
    if (!layer || layer->GetChnlIndx() != fileIndx) return nullptr;
    return DFile(layer->GetFilePath()).GetPhysFileName().EqualNoCase(wanted) ? layer : nullptr;
  }
  return nullptr;
}

Layer* Chnl::FindLayer(const Project* project, ChnlCntnr* cntnr, const DString& path, int cntnrIndx, int fileIndx,
                       bool image) {
  // Temporary layers have no record: count only the layers that found one.
  if (cntnr && cntnr->GetNumChnl() != cntnr->GetNumPermChnl()) {
    int j = 0;
    for (int i = 0; i < cntnr->GetNumChnl(); ++i) {
      Chnl* layer = cntnr->GetChnl(i);
      if (layer->GetCntnrIndx() == cntnrIndx) {
        if (Layer* found = FindLayer(project, path, j, fileIndx, image)) return found;
        break;
      }
      if (FindLayer(project, layer->GetFileInfo().GetMoniker(), j, layer->GetFileIndx(), image)) ++j;
    }
  }
  return FindLayer(project, path, cntnrIndx, fileIndx, image);
}

Layer* Chnl::FindSceneLayer(const Project* project) const {
  if (!project) return nullptr;
  return FindLayer(project, pCntnr, mFile.GetMoniker(), iCntnrIndx, iFileIndx, eStoreType == VyrStore::eImgLayer);
}

Layer* Chnl::GetLayer() const {
  if (!pCntnr || eStoreType == VyrStore::eNoType || !pCntnr->GetMap()) return nullptr;
  return FindSceneLayer(pCntnr->GetMap()->GetScene());
}

Layer* Chnl::GetWkspLayer() const {
  if (!pCntnr || eStoreType == VyrStore::eNoType || !pCntnr->GetMap()) return nullptr;
  return FindSceneLayer(pCntnr->GetMap()->GetWkspScene());
}

void Chnl::SyncWithLayer() {
  if (IsDfltChnl()) return;
  Layer* layer = GetLayer();
  if (!layer) return;
  GeoInfo::Copy(layer->GetGeoInfo());
  if (!(mNoData == layer->GetNoDataInfo())) mNoData = layer->GetNoDataInfo();
  Map* map = pCntnr->GetMap();
  if (pCntnr == map->GetThmChnlCntnr() && pCnvrTbl) {
    ThmLayer::AliasItr itr(dynamic_cast<ThmLayer*>(layer));
    for (itr.Frst(); itr.Cont(); itr.Next()) pCnvrTbl->SetAttrAlias(itr.GetColName(), itr.GetAlias());
  }
  pCntnr->UpdtChnlMap(this);
}

// ---------------------------------------------------------------- attribute tables

bool Chnl::LoadAttr(TBXDrvr* driver, void* tableFile, int table, bool genClr) {
  if (!pCnvrTbl) return false;
  if (pChnlIndirect) return true;
  const DString& own = pCnvrTbl->GetAttrFile()->GetMoniker();
  DString driverId = driver ? driver->GetDriverId() : DString();
  for (auto& [other, uses] : mapCnvrTblCache) {
    if (other == pCnvrTbl || own.IsEmpty() || own != other->GetAttrFile()->GetMoniker()) continue;
    if (pCnvrTbl->GetIDColHead() != other->GetIDColHead()) continue;
    if (driver && driverId != other->GetDriver()) continue;
    ++uses;
    ReleaseCnvrTbl(pCnvrTbl);
    pCnvrTbl = other;
    return true;
  }
  if (!pCnvrTbl->LoadTBX(driver, tableFile, genClr, table, FreeMinimalMem)) return false;
  // A table shared with a copy keeps its count.
  mapCnvrTblCache.try_emplace(pCnvrTbl, 1);
  return true;
}

// ---------------------------------------------------------------- display names

bool Chnl::GetFileNameGUI(int levels, DString& name) const {
  const DString& text = mFile.GetMoniker();
  DString path = text;
  DString suffix;
  if (!mFile.IsPhysFilePath()) {
    path = mFile.GetPathOnDisk();
    if (path.IsEmpty()) {
      name = text;
      return true;
    }
  }
  int n = path.GetLength();
  if (text.GetLength() >= n && text.Left(n).EqualNoCase(path)) suffix = text.Mid(n);
  name = DFile(path).GetPhysFileName();
  DString folder = DFile(path).GetPhysFilePath();
  for (; levels > 1; --levels) {
    if (folder.GetLength() > 2) folder = folder.Left(folder.GetLength() - 1);
    DString part = StripPath(folder);
    if (part.IsEmpty()) return false;
    DString parent = StripLastDir(folder);
    if (parent == folder) return false;
    name = part + "/" + name;
    folder = parent;
  }
  name += suffix;
  return true;
}

DString Chnl::GetPhysclFileNameGUI(const ChnlCntnr* cntnr) const {
  if (!cntnr) return DString();
  if (bTemp) {
    int before = 0;
    for (int i = 0; i < cntnr->GetNumChnl() && cntnr->GetChnl(i) != this; ++i)
      if (cntnr->GetChnl(i)->IsTempChnl()) ++before;
    return DString::Printf("Temporary Channel %d", before + 1);
  }
  int levels = 1;
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i < cntnr->GetNumChnl(); ++i) {
      const Chnl* other = cntnr->GetChnl(i);
      if (other == this || other->iFileIndx != iFileIndx || other->mFile.GetMoniker() == mFile.GetMoniker())
        continue;
      DString mine, theirs;
      if (!GetFileNameGUI(levels, mine) || !other->GetFileNameGUI(levels, theirs)) break;
      if (mine == theirs) {
        ++levels;
        again = true;
        break;
      }
    }
  }
  DString name;
  GetFileNameGUI(levels, name);
  return iFileIndx >= 0 ? DString::Printf("%s [%d]", name.GetStr(), iFileIndx + 1) : name;
}

// ---------------------------------------------------------------- 3D sections

bool Chnl::RsmplScnBlock3D(int x, int y, int width, int height, void* buffer, int targetWidth, int targetRows,
                           int orientation) const {
  if (!pCntnr) return false;
  if (orientation == GeoInfo::eOrientXY)
    return RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetRows, true);
  if (orientation != GeoInfo::eOrientXZ && orientation != GeoInfo::eOrientYZ) return false;
  const GeoInfo& scene = *pCntnr;
  const int slices = scene.GetSliceCount(), sliceSX = scene.GetSliceSizeX(), sliceSY = scene.GetSliceSizeY();
  // A geometry without slices or pixels has no section to read.
  if (slices < 1 || sliceSX < 1 || sliceSY < 1 || width < 1 || targetWidth < 0 || targetRows < 0) return false;
  const double zPix = scene.GetSliceSizeZPix();
  const int size = IsThemChnl() ? 8 : GetBytesOfType(GetDataType());
  const double factor = double(targetWidth) / width;

  int frame, col0, row0, band0;
  if (orientation == GeoInfo::eOrientXZ) {
    frame = x / sliceSX;
    col0 = x % sliceSX;
    row0 = y / slices;
    band0 = y % slices;
  } else {
    frame = x / sliceSY;
    col0 = y / slices;
    row0 = sliceSY - 1 - (x % sliceSY);
    band0 = y % slices;
  }

  if (!IsThemChnl()) {
    const int layerSX = GetSliceSizeX(), layerSY = GetSliceSizeY();
    if (layerSX > 0 && layerSY > 0) {
      int px = frame * sliceSX + col0, py = sliceSY * band0 + row0;
      int ix = static_cast<int>(GetDblImgX(px)), iy = static_cast<int>(GetDblImgY(py));
      int x0 = ix % layerSX, t0 = ix / layerSX;
      int y0 = layerSY - 1 - (iy % layerSY), z0 = GetSliceCount() - 1 - iy / layerSY;
      int zw = static_cast<int>(GetZoom() * width), zh = static_cast<int>(height * GetZoom());
      bool read = orientation == GeoInfo::eOrientXZ
                      ? RsmplBlock3D(x0, y0, z0, t0, zw, 1, zh, 1, buffer, targetWidth, 1, targetRows, 1, layerSX,
                                     layerSY, GetSliceSizeZPix())
                      : RsmplBlock3D(x0, y0, z0, t0, 1, zw, zh, 1, buffer, 1, targetWidth, targetRows, 1, layerSX,
                                     layerSY, GetSliceSizeZPix());
      if (read) return true;
    }
  }

  // Line by line: one scene row (or column) per target row, highest slice first.
  const double perSlice = factor * zPix;
  const double total = std::max(1.0, slices * factor * zPix);
  const int start = static_cast<int>(band0 * perSlice);
  const size_t rowBytes = size_t(size) * size_t(targetWidth);
  if (rowBytes == 0) return true;
  std::vector<unsigned char> row(rowBytes);
  auto* target = static_cast<unsigned char*>(buffer);
  int last = -1;
  for (int i = 0; i < targetRows; ++i) {
    int z = perSlice > 0 ? std::max(0, static_cast<int>((total - (start + i) - 1) / perSlice)) : 0;
    int px = frame * sliceSX + col0;
    if (orientation == GeoInfo::eOrientXZ) {
      int py = sliceSY * (slices - z - 1) + row0;
      if (py != last) {
        if (!RsmplScnBlock(px, py, width, 1, row.data(), targetWidth, 1, true)) return false;
        last = py;
      }
    } else {
      int py = sliceSY * (slices - z - 1) + (row0 - width + 1);
      if (py != last) {
        if (!RsmplScnBlock(px, py, 1, width, row.data(), 1, targetWidth, true)) return false;
        for (int a = 0, b = targetWidth - 1; a < b; ++a, --b)
          std::swap_ranges(row.data() + size_t(a) * size, row.data() + size_t(a + 1) * size,
                           row.data() + size_t(b) * size);
        last = py;
      }
    }
    if (target) {
      std::memcpy(target, row.data(), rowBytes);
      target += rowBytes;
    }
  }
  return true;
}
