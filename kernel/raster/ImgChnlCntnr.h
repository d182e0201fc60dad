// ImgChnlCntnr: the image layer container of a map: layers opened from raster
// files as internal copies or driver-backed layers, dummy, temporary and
// pre-processed layers, brightness weights, raster access by index, and subsets
// and exports of the layers.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/geom/DGeom.h"
#include "kernel/core/BBoxTmpl.h"
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/map/MapPos.h"

class DFile;
class NVXMoniker;
class PXLChnl;
class PXLDriver;
template <class T>
class RstrMap;

class ImgChnlCntnr : public ChnlCntnr {
public:
  // Walks the layers; a slot that holds no raster layer reads as null.
  class PXLChnlItr : public ChnlCntnr::Itr {
  public:
    explicit PXLChnlItr(const ImgChnlCntnr* cntnr) : ChnlCntnr::Itr(cntnr) {}
    PXLChnl* Crnt() const;
    PXLChnl* operator->() const { return Crnt(); }
    PXLChnl* operator*() const { return Crnt(); }
    operator PXLChnl*() const { return Crnt(); }
  };

  ImgChnlCntnr(Map* map, CacheMngr* cache);
  ~ImgChnlCntnr() override;

  void Reset() override;
  void RmvChnl(const DVector<int>& indices, bool deleteTemp) override;
  void RmvChnl(int index, bool deleteTemp) override;
  // The base's preparation, then default weights for raster layers that have none.
  bool InitAccess(Chnl* layer) override;
  bool InitAccess() override;

  // The process-wide default raster layer.
  static PXLChnl* GetDfltChnl();
  // The raster layer at the index; the default layer outside the container or
  // for an empty slot; null for a layer of another kind.
  PXLChnl* GetRstrChnl(int index) const;

  // Opens the file and adds one channel as a new layer; null with the reason
  // in the error text.
  using ChnlCntnr::AddChnl;
  PXLChnl* AddChnl(const NVXMoniker* source, int channel, const char* fileOptions, const char* name, bool useGeo,
                   bool updateScene, const char* driverId);
  // Adds every channel of the file; the number added.
  int AddAllChnl(const NVXMoniker* source);
  // An empty internal layer named "Layer %d".
  PXLChnl* AddDummyChnl();
  // Runs a pre-processing step on the layer at the index and adds its result file.
  PXLChnl* AddPreProcChnl(int index, int method, double parameter, int number);
  // An empty temporary internal layer of the scene's size; null without an
  // alias container, which comes with the maps.
  PXLChnl* CreateEmptyTempPXLChnl(const char* name, int type);

  // Brightness weights by layer index; the sum counts the positive ones.
  double GetBrghtWght(int index) const {
    return index >= 0 && index < vBrghtWght.GetSize() ? vBrghtWght[index] : 0.0;
  }
  double GetBrghtWghtSum() const { return dBrghtWghtSum; }
  void SetBrghtWght(int index, double weight);
  // "ChnlWghtBrght" with one "BrghtWght" ("val", "chnl") per layer; the caller owns it.
  XMLNode* ChnlWghtBrghtToXMLNode() const;
  void ChnlWghtBrghtFromXMLNode(XMLNode* node);

  // One subset file per source file (source path to target path).
  bool SubsetData(const DMap<DString, DString>& files, DPoint origin, DSize size, bool noClip);
  // Writes every layer inside the box as one channel of a new file, which
  // replaces the file at that path only when it is complete.
  bool SaveSubsetToFile(PXLDriver* driver, const DFile& file, const BBoxTmpl<MapPos>& box, const char* options,
                        const PXLGeoPos* geo, double geoX, double geoY, double geoRes, bool progress,
                        const RstrMap<unsigned char>* mask, DString& errorText);

protected:
  // layer index -> channel in its file for the layers of that file; the first
  // such index, -1 when none.
  int FindAndMapChnlIds(const DString& file, DMap<int, int>& map) const;
  // A scene rectangle in the pixels of the layer at the index.
  bool CalcSubsetRect(int index, DPoint origin, DSize size, DPoint* layerOrigin, DSize* layerSize,
                      bool noClip) const;

private:
  void UpdtBrghtWghtSum();
  // Raster layers beyond the weights get 1 when they hold no negative values, else 0.
  void AddDfltBrghtWghts();

  DVector<double> vBrghtWght{true};
  double dBrghtWghtSum = 0;
};
