// ImgChnlCntnr: scene rectangles in the pixels of each layer, subset files cut
// from the layer files, and the export of a box of all layers into one file.
#include "kernel/raster/ImgChnlCntnr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriver.h"
#include "dataif/pxl/PXLSubset.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "kernel/layer/PXLChnl.h"
#include "kernel/raster/RstrMap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------- subsets

int ImgChnlCntnr::FindAndMapChnlIds(const DString& file, DMap<int, int>& map) const {
  int first = -1;
  for (int i = 0; i < GetNumChnl(); ++i) {
    Chnl* layer = GetChnl(i);
    if (ChnlCntnr::IsDfltChnl(layer) || layer->GetFileInfo().GetMoniker() != file) continue;
    map[i] = layer->GetFileIndx();
    if (first < 0) first = i;
  }
  return first;
}

bool ImgChnlCntnr::CalcSubsetRect(int index, DPoint origin, DSize size, DPoint* layerOrigin, DSize* layerSize,
                                  bool noClip) const {
  Chnl* layer = GetChnl(index);
  if (!layer || !layer->IsRstrChnl()) return false;
  const int ox = PXLChnl::NInt(layer->GetOffX()), oy = PXLChnl::NInt(layer->GetOffY());
  const int w = layer->GetSizeX(), h = layer->GetSizeY();
  const double s = GetGeoRes() / layer->GetGeoRes();
  const int x = PXLChnl::NInt(origin.x * s), y = PXLChnl::NInt(origin.y * s);
  const int cx = PXLChnl::NInt(size.cx * s), cy = PXLChnl::NInt(size.cy * s);
  if (noClip && layerOrigin && layerSize) {
    *layerSize = DSize(cx, cy);
    *layerOrigin = DPoint(x - ox, y - oy);
    return true;
  }
  DRect cut;
  if (!cut.IntersectRect(DRect(ox, oy, ox + w, oy + h), DRect(x, y, x + cx, y + cy)) || !layerOrigin || !layerSize)
    return false;
  *layerSize = DSize(cut.Width(), cut.Height());
  *layerOrigin = DPoint(cut.left - ox, cut.top - oy);
  return true;
}

bool ImgChnlCntnr::SubsetData(const DMap<DString, DString>& files, DPoint origin, DSize size, bool noClip) {
  for (const auto& [source, target] : files) {
    DMap<int, int> channels;
    const int first = FindAndMapChnlIds(source, channels);
    // A file that no layer reads is not cut.
    if (first < 0) continue;
    DPoint at;
    DSize extent;
    if (!CalcSubsetRect(first, origin, size, &at, &extent, noClip)) continue;
    PXLSubset subset(NVXMoniker(DFile(source.GetStr())), NVXMoniker(DFile(target.GetStr())));
    for (const auto& entry : channels) subset.OnlyChnl(entry.second);
    if (!subset.CreateSubset(at.x, at.y, extent.cx, extent.cy)) {
      Report::UserWarning("Could not create subset for file '%s'.", source.GetStr());
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- export

bool ImgChnlCntnr::SaveSubsetToFile(PXLDriver* driver, const DFile& file, const BBoxTmpl<MapPos>& box,
                                    const char* options, const PXLGeoPos* geo, double geoX, double geoY,
                                    double geoRes, bool progress, const RstrMap<unsigned char>* mask,
                                    DString& errorText) {
  if (!driver) return false;
  const int layers = GetNumChnl();
  if (layers == 0) {
    errorText = "Scene is empty.";
    return false;
  }
  const VMITypes::PXLDataType type = GetChnl(0)->GetDataType();
  const int bytes = Chnl::GetBytesOfType(type);
  for (int j = 1; j < layers; ++j)
    if (Chnl::GetBytesOfType(GetChnl(j)->GetDataType()) != bytes) {
      errorText = "Scene contains several layers of different bit depth. Cannot export in single image file";
      return false;
    }
  if (bytes == 0) {
    errorText = "Scene is empty.";
    return false;
  }
  const int width = box.GetLast().X() - box.GetFrst().X() + 1;
  const int height = box.GetLast().Y() - box.GetFrst().Y() + 1;
  const DString path = file.GetPhysFile();
  // The mask is read in box coordinates and must cover the box.
  auto* maskMap = const_cast<RstrMap<unsigned char>*>(mask);
  if (maskMap && height > 0 && (maskMap->GetSizeX() < width || maskMap->GetSizeY() < height)) {
    errorText.Format("Mask of %d x %d pixels does not cover the export box of %d x %d pixels for '%s'.",
                     maskMap->GetSizeX(), maskMap->GetSizeY(), width, height, path.GetStr());
    return false;
  }

  // The new file is written beside the target and replaces it only when complete.
  FileBeside temp(path.GetStr());
  void* handle = nullptr;
  if (!temp.Path().IsEmpty()) {
    if (geo) {
      DString csName = geo->GetCSName(), prj = geo->GetPrjStr();
      handle = driver->CreateFileA(temp.Path().GetStr(), layers, width, height, type, options, geoX, geoY, geoRes,
                                   csName.GetStr(), geo->GetCSUnit(), prj.GetStr(), false);
    } else {
      DString csName = GetCSName();
      handle = driver->CreateFileA(temp.Path().GetStr(), layers, width, height, type, options, 0, 0, 1.0,
                                   csName.GetStr(), 1, "", false);
    }
  }
  if (!handle) {
    const char* reason = driver->GetLastError();
    if (reason && *reason) errorText.Format("Can't create file %s\n%s", path.GetStr(), reason);
    else errorText.Format("Can't create file %s.", path.GetStr());
    return false;
  }

  bool ok = true, readOk = true;
  {
    DPrgrsLvl level(DString::Printf("Saving %s...", file.GetPhysFileName().GetStr()).GetStr(),
                    height > 0 ? height : 0, progress);
    std::vector<unsigned char> row(static_cast<size_t>(bytes) * (width > 0 ? width : 0));
    std::vector<unsigned char> keep(width > 0 ? width : 0);
    for (int r = 0; r < height && ok; ++r) {
      if (maskMap) maskMap->GetBlock(0, r, width, 1, keep.data());
      for (int j = 0; j < layers && ok; ++j) {
        PXLChnl* layer = GetRstrChnl(j);
        // A row that cannot be read would leave zeros in the file: the export fails instead.
        readOk = layer && layer->GetScnBlock(box.GetFrst().X(), box.GetFrst().Y() + r, width, 1, row.data(), true);
        if (!readOk) {
          ok = false;
          break;
        }
        if (maskMap)
          for (int k = 0; k < width; ++k)
            if (keep[k] == 0) std::memset(row.data() + static_cast<size_t>(k) * bytes, 0, bytes);
        ok = driver->WriteBlock(handle, j, 0, r, width, 1, row.data());
      }
      if (progress) DPrgrsCntr::Step();
    }
  }
  driver->CloseFile(handle, true);
  if (!readOk) {
    errorText.Format("Error reading layer data for %s.", path.GetStr());
    return false;
  }
  DString reason = driver->GetLastError() ? driver->GetLastError() : "";
  // A driver that writes at closing and fails there leaves the file empty.
  if (ok && height > 0 && GetFileSize64(temp.Path().GetStr()) <= 0) ok = false;
  errno = 0;
  if (ok && !temp.Commit()) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (ok) return true;
  if (!reason.IsEmpty()) errorText.Format("Error while writing '%s': %s", path.GetStr(), reason.GetStr());
  else errorText.Format("Error while writing '%s': Check available disk space", path.GetStr());
  return false;
}
