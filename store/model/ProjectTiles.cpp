// Project: tiles, subsets and the reload of the sub-workspace file.
#include "found/base/DNumFunc.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "store/export/ExportTmpl.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/model/VyrStore.h"
#include "store/workspace/Wksp.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxTiles = 100000;

// A count of pieces of size along an axis of length n; a rest of up to 4
// joins the last piece.
int PieceCount(int n, int size) { return n / size + (n % size > 4 ? 1 : 0); }

// Size of the piece at index i of count pieces.
int PieceSize(int i, int count, int n, int size) { return i < count - 1 ? size : n - size * i; }

// Rounds half away from zero, then truncates.
int RoundHalf(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

void CollectSubPrjcts(const DataInst* node, DVector<Project*>& out) {
  for (int i = 0; i < node->GetNumChld(); ++i) {
    DataInst* child = node->GetChld(i);
    if (auto* prjct = dynamic_cast<Project*>(child)) out.Add(prjct);
    else CollectSubPrjcts(child, out);
  }
}

} // namespace

void Project::GetSubPrjcts(DVector<Project*>& out) const {
  if (pSubWksp) CollectSubPrjcts(pSubWksp, out);
}

void Project::PrepAutoSubPrjct() {
  Wksp* wksp = Wksp::Instance();
  wksp->GetExportTmpl()->ApplyTo(&GetExportSpec(), this, false);
  ExportItem::DeleteInOutRoot(GetSubWkspFilePath());
  ExportItem::DeleteInOutRoot(GetProjectFilePath());
}

// ---- tiles

bool Project::CreateTiles(int sizeX, int sizeY, int slicesPerTile, int framesPerTile, bool autoPrjct, DString* err,
                          const GeoInfo* geo) {
  auto fail = [err](const char* text) {
    if (err) *err = text;
    return false;
  };
  if (IsReadOnly()) return fail("Scene is read-only. Cannot create tiles");
  if (sizeX * framesPerTile < 100 || sizeY * slicesPerTile < 100) return fail("Tile size has to be at least 100x100.");
  if (IsTile()) return fail("Cannot create tiles from tile.");
  DVector<Project*> subs;
  GetSubPrjcts(subs);
  for (int i = 0; i < subs.GetSize(); ++i)
    if (subs[i]->IsTile()) return fail("Selected project(s) already have tiles!");
  if (!geo) geo = &GetGeoInfoA();
  const int W = geo->GetSliceSizeX(), H = geo->GetSliceSizeY();
  const int S = geo->GetSliceCount() > 0 ? geo->GetSliceCount() : 1;
  const int F = geo->GetFrameCount() > 0 ? geo->GetFrameCount() : 1;
  const int nx = PieceCount(W, sizeX), ny = PieceCount(H, sizeY);
  const int nz = PieceCount(S, slicesPerTile), nt = PieceCount(F, framesPerTile);
  const int64_t total = int64_t{nx} * ny * nz * nt;
  if (total > kMaxTiles) return fail("Cannot create more than 100000 tiles.");

  DataInst* fldr = MakeSubFldr("tiles", nullptr);
  const uint32_t start = GetTickCnt();
  const int digits = static_cast<int>(std::to_string(total).size());
  Wksp* wksp = Wksp::Instance();
  const bool infoOnly = wksp->GetStore() != nullptr;
  const double ownRes = GetGeoInfoA().GetGeoRes();
  int number = 0;
  for (int zi = 0; zi < nz; ++zi)
    for (int yj = 0; yj < ny; ++yj)
      for (int tk = 0; tk < nt; ++tk)
        for (int xi = 0; xi < nx; ++xi) {
          auto* tile = new Project(static_cast<const DataTmpl*>(nullptr));
          tile->SetAutoPrjct(autoPrjct);
          DString name;
          name.Format("tile%0*d", digits, number++);
          tile->SetName(name);
          tile->SetImpSpecID(GetImpSpecID());
          tile->CopySceneInfo(this, infoOnly);
          const int w = PieceSize(xi, nx, W, sizeX), h = PieceSize(yj, ny, H, sizeY);
          const int f = PieceSize(tk, nt, F, framesPerTile), s = PieceSize(zi, nz, S, slicesPerTile);
          GeoInfo& g = tile->ChngGeoInfo();
          g.SetGeoSrc(2);
          g.SetGeoRes(geo->GetGeoRes());
          g.SetGeoOff(geo->GetGeo4DX(sizeX * xi), yj < ny - 1 ? geo->GetGeo4DY(sizeY * (yj + 1)) : geo->GetGeo4DY(H));
          g.SetSize(w * f, h * s);
          g.SetGeoLSlice(geo->GetGeo4DZ(S - slicesPerTile * zi - s));
          g.SetSliceCount(s);
          g.SetGeoLFrame(geo->GetGeo4DTime(framesPerTile * tk));
          g.SetFrameCount(f);
          if (!tile->IsAutoPxlSize() && ownRes != 0.0)
            tile->SetUnitPxlSize(GetUnitPxlSize() * geo->GetGeoRes() / ownRes);
          fldr->AddChld(tile);
          if (autoPrjct) tile->PrepAutoSubPrjct();
        }
  if (ObjCache* cache = wksp->GetCache()) cache->Flush();
  Report::UserMessage("%d tiles created in %g sec", number, (GetTickCnt() - start) / 1000.0);
  return true;
}

bool Project::GetTileSize(int* sizeX, int* sizeY, double* scale) {
  const double ownRes = GetGeoInfoA().GetGeoRes();
  auto put = [&](int x, int y, double res) {
    if (sizeX) *sizeX = x;
    if (sizeY) *sizeY = y;
    if (scale) *scale = ownRes != 0.0 ? res / ownRes : 0.0;
    return true;
  };
  if (iTileSampleID != 0)
    if (ObjCache* cache = Wksp::Instance()->GetCache())
      if (Project* tile = cache->GetPrjctByObjID(iTileSampleID)) {
        const GeoInfo& g = tile->GetGeoInfoA();
        return put(g.GetSliceSizeX(), g.GetSliceSizeY(), g.GetGeoRes());
      }
  iTileSampleID = 0;
  DVector<Project*> subs;
  GetSubPrjcts(subs);
  int maxX = 0, maxY = 0;
  double maxRes = 0.0;
  for (int i = 0; i < subs.GetSize(); ++i) {
    if (!subs[i]->IsTile()) continue;
    const GeoInfo& g = subs[i]->GetGeoInfoA();
    maxX = std::max(maxX, g.GetSliceSizeX());
    maxY = std::max(maxY, g.GetSliceSizeY());
    maxRes = std::max(maxRes, g.GetGeoRes());
  }
  for (int i = 0; i < subs.GetSize(); ++i) {
    const GeoInfo& g = subs[i]->GetGeoInfoA();
    if (subs[i]->IsTile() && g.GetSliceSizeX() == maxX && g.GetSliceSizeY() == maxY &&
        std::fabs(g.GetGeoRes() - maxRes) < 1e-6) {
      iTileSampleID = subs[i]->GetObjID();
      break;
    }
  }
  return put(maxX, maxY, maxRes);
}

// ---- subsets

Project* Project::CreateMultiSubset(int count, const Scene* const scenes[], const TPoint4D<int> from[],
                                    const TPoint4D<int> to[], const double res[], const char* name, bool inNamedFldr,
                                    const char* fldrName, bool autoPrjct) {
  if (IsReadOnly()) return nullptr;
  DataInst* named = MakeSubFldr(fldrName, nullptr);
  DataInst* target = inNamedFldr ? named : nullptr;
  if (!target) target = MakeSubFldr("subsets", named);

  DVector<Project*> subs;
  GetSubPrjcts(subs);
  const DString base(name ? name : "");
  DString chosen = base;
  auto taken = [&](const DString& text) {
    if (target && target->FindChld(text, false)) return true;
    for (int i = 0; i < subs.GetSize(); ++i)
      if (subs[i]->GetName() == text) return true;
    return false;
  };
  for (int n = 2; taken(chosen); ++n) chosen.Format("%s_%d", base.GetStr(), n);

  auto* subset = new Project(static_cast<const DataTmpl*>(nullptr));
  subset->SetAutoPrjct(autoPrjct);
  subset->SetName(chosen);
  for (int i = 0; i < count && scenes[i]; ++i) {
    const Scene* src = scenes[i];
    Scene* dst = subset;
    if (i > 0) {
      dst = new Scene(static_cast<const DataTmpl*>(nullptr));
      dst->SetName(src->GetName());
      subset->AddScene(dst);
    }
    dst->SetImpSpecID(src->GetImpSpecID());
    dst->CopySceneInfo(src, false);
    const GeoInfo& g = src->GetGeoInfoA();
    const double ratio = g.GetGeoRes() / res[i];
    const int f = std::abs(from[i].t - to[i].t), s = std::abs(from[i].z - to[i].z);
    const int width = RoundHalf(ratio * std::abs(from[i].x - to[i].x)) * f;
    const int height = RoundHalf(ratio * std::abs(from[i].y - to[i].y)) * s;
    if (width == 0 || height == 0) {
      Report::UserNotificationEnforced("Cannot create scene with size 0");
      delete subset;
      return nullptr;
    }
    GeoInfo& out = dst->ChngGeoInfo();
    out.SetGeoSrc(2);
    out.SetGeoRes(res[i]);
    out.SetGeoOff(g.GetGeo4DX(std::min(from[i].x, to[i].x)), g.GetGeo4DY(std::max(from[i].y, to[i].y)));
    out.SetSize(width, height);
    out.SetGeoLSlice(g.GetGeo4DZ(std::min(from[i].z, to[i].z)));
    out.SetSliceCount(s);
    out.SetGeoLFrame(g.GetGeo4DTime(std::min(from[i].t, to[i].t)));
    out.SetFrameCount(f);
  }
  if (target) target->AddChld(subset);
  if (autoPrjct) subset->PrepAutoSubPrjct();
  return subset;
}

Project* Project::CreateSubset(int x1, int y1, int x2, int y2, const char* name, double res, bool inNamedFldr,
                               const char* fldrName, bool autoPrjct) {
  const Scene* scenes[] = {this};
  const TPoint4D<int> from[] = {TPoint4D<int>(x1, y1, 0, 0)};
  const TPoint4D<int> to[] = {TPoint4D<int>(x2, y2, 1, 1)};
  const double resolutions[] = {res};
  return CreateMultiSubset(1, scenes, from, to, resolutions, name, inNamedFldr, fldrName, autoPrjct);
}

// ---- sub-workspace reload

bool Project::UpdateSubWksp(const char* path, bool force, DVector<int64_t>* prjctIDs,
                            DVector<int64_t>* exportSpecIDs) {
  const DString filePath = path ? DString(path) : GetSubWkspFilePath();
  DFile file(filePath.GetStr());
  const bool exists = !filePath.IsEmpty() && file.Exist();
  DString stamp;
  if (exists) {
    int64_t written = 0;
    if (GetFileTimes(filePath.GetStr(), nullptr, nullptr, &written) && written != 0) stamp = LongLongToStr(written);
  }
  bool changed = false;
  if (GetStatus() == ECreated || (exists && (!pSubWksp || pSubWksp->GetName() != stamp))) {
    XMLNode xml;
    if (exists && !xml.Load(file, nullptr)) {
      Report::UserWarning("Cannot read the sub-workspace file %s", filePath.GetStr());
      return false;
    }
    const unsigned marker = VyrMarker<DataInst>::RegisterMarker();
    DVector<Project*> subs;
    GetSubPrjcts(subs);
    for (int i = 0; i < subs.GetSize(); ++i)
      if (subs[i]->IsAutoPrjct()) subs[i]->SetMark(marker);
    if (exists) {
      MakeSubFldr(nullptr, nullptr);
      Report::DebugMessage(1, "Project::LoadSubWksp - loading %s", filePath.GetStr());
      pSubWksp->FromXMLNode(&xml);
      for (int i = 0; i < pSubWksp->GetNumChld(); ++i) pSubWksp->GetChld(i)->SetParent(this);
      changed = true;
    }
    if (pSubWksp) pSubWksp->SetName(stamp);
    for (int i = 0; i < subs.GetSize(); ++i) {
      Project* sub = subs[i];
      if (!sub->GetMark(marker)) continue;
      sub->RmvMark(marker);
      DataInst::DelDataRcrsv(sub, false, false);
      changed = true;
    }
    VyrMarker<DataInst>::UnRegisterMarker(marker);
  }
  if (force || changed) {
    if (ObjCache* cache = Wksp::Instance()->GetCache()) cache->SaveChanges(false, false);
    DVector<Project*> subs;
    GetSubPrjcts(subs);
    for (int i = 0; i < subs.GetSize(); ++i)
      if (subs[i]->UpdateSubWksp(nullptr, force, prjctIDs, exportSpecIDs)) changed = true;
    if (subs.GetSize() == 0) {
      delete pSubWksp;
      pSubWksp = nullptr;
    }
  }
  if (changed && prjctIDs && exportSpecIDs) {
    prjctIDs->Add(iObjID);
    exportSpecIDs->Add(exportSpec.GetObjID());
  }
  return changed;
}
