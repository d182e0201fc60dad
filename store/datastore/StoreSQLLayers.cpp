// StoreSQL layer entries: the image, thematic and metadata layers of scenes,
// kept under the import specification of their scene, the aliases of the
// thematic layers' attributes and the conversion text of a metadata entry,
// read when it is first needed.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/Query.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/Scene.h"
#include "store/model/ThmLayer.h"

#include "found/cnfg/DAppData.h"
#include "found/sql/ISqlStmt.h"

#include <algorithm>
#include <vector>

namespace {

const int kPathWidth = 4000;
const int kAliasWidth = 1000;
const int kDrvrWidth = 16; // the driver_id columns hold 15 characters
const int kLabelWidth = 30;
const int kAttrWidth = 30;

const char kGeoCols[] = "lower_left_x, lower_left_y, resolution, size_x, size_y, slice_pos, slice_res, slice_no, "
                        "frame_pos, frame_res, frame_no, geo_source, unit_type, coord_sys_name, projection_str, fit_flag";

int64_t ImpSpecOf(const DataInst* entry) {
  const auto* scene = entry ? dynamic_cast<const Scene*>(entry->GetParent()) : nullptr;
  return scene ? scene->GetImpSpecID() : 0;
}

// The rows of one alias insert, in layer order and, per layer, alias order.
struct AliasRows {
  std::vector<int64_t> ids;
  QueryClmnStr attrs{kAttrWidth}, aliases{kAttrWidth};
  void Add(const ThmLayer* layer, int64_t id) {
    ThmLayer::AliasItr it(layer);
    for (it.Frst(); it.Cont(); it.Next()) {
      attrs.SetRow(Count(), it.GetColName());
      aliases.SetRow(Count(), it.GetAlias());
      ids.push_back(id);
    }
  }
  int Count() const { return static_cast<int>(ids.size()); }
};

// The next column as a text (empty for NULL).
DString NextText(DSqlStmtHldr& hldr) {
  DString text;
  hldr.NextStr(&text);
  return text;
}

bool InsertAliasRows(ISqlStmt* stmt, AliasRows& rows) {
  if (rows.Count() == 0) return true;
  DSqlStmtHldr hldr(stmt);
  hldr.Prepare("INSERT INTO vyrt_attr_aliases (thm_layer_id, attr, alias) VALUES (?,?,?)", false);
  hldr->SetParamSize(rows.Count());
  hldr.BindI64(rows.ids.data());
  hldr.BindStr(rows.attrs.GetData(), kAttrWidth);
  hldr.BindStr(rows.aliases.GetData(), kAttrWidth);
  return hldr.Execute();
}

} // namespace

// The geo columns in the order of kGeoCols up to the fit flag; NULL slice and
// frame values read as one slice or frame of resolution 1.
void StoreSQL::ReadGeoCols(DSqlStmtHldr& hldr, GeoInfo& geo) {
  double x = hldr.NextDbl();
  double y = hldr.NextDbl();
  geo.SetGeoOff(x, y);
  geo.SetGeoRes(hldr.NextDbl());
  int sizeX = hldr.NextI32();
  int sizeY = hldr.NextI32();
  geo.SetSize(sizeX, sizeY);
  geo.SetGeoLSlice(hldr.NextDbl());
  geo.SetGeoResSlice(hldr.NextDbl(1.0));
  geo.SetSliceCount(hldr.NextI32(1));
  geo.SetGeoLFrame(hldr.NextDbl());
  geo.SetGeoResFrame(hldr.NextDbl(1.0));
  geo.SetFrameCount(hldr.NextI32(1));
  geo.SetGeoSrc(hldr.NextI32());
  geo.SetCSType(static_cast<DUnitInfo::ECSType>(hldr.NextI32()));
  geo.SetCSName(NextText(hldr));
  geo.SetPrjStr(NextText(hldr));
}

// Runs the prepared statement once per scene with its import specification
// and hands each row to readRow; a failed statement fails the load.
bool StoreSQL::ReadSceneRows(DSqlStmtHldr& hldr, const DVector<Scene*>& scenes,
                             const std::function<void(Scene*)>& readRow) {
  for (Scene* scene : scenes) {
    if (!scene) continue;
    int64_t specId = scene->GetImpSpecID();
    hldr.SetParam(0);
    hldr.BindId(&specId);
    if (!hldr.Execute()) return false;
    while (hldr.FetchRow()) readRow(scene);
  }
  return true;
}

// Files and geo information of the layers, in layer order.
bool StoreSQL::InsertLayerRefs(const Layer* const* layers, int n, int64_t* fileIds, int64_t* geoIds) {
  QueryClmnStr paths(kPathWidth);
  paths.SetRowCount(n);
  std::vector<const GeoInfo*> geos(static_cast<size_t>(n));
  std::vector<int> fits(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    paths.SetRow(i, layers[i]->GetFilePathDirect());
    geos[static_cast<size_t>(i)] = &layers[i]->GetGeoInfo();
    fits[static_cast<size_t>(i)] = layers[i]->GetFitted() ? 1 : 0;
  }
  return InsertExtrnFiles(paths.GetData(), kPathWidth, fileIds, n) &&
         InsertGeoInfos(geos.data(), fits.data(), geoIds, n);
}

bool StoreSQL::InsertImgLayers(const DVector<ImgLayer*>* layers) {
  const int n = layers ? layers->GetSize() : 0;
  if (n < 1) return true;
  const size_t count = static_cast<size_t>(n);
  std::vector<const Layer*> refs(count);
  for (int i = 0; i < n; ++i)
    if (!(refs[static_cast<size_t>(i)] = (*layers)[i])) {
      pStmt->SetErrorMsg("Image layer %d of %d is missing", i + 1, n);
      return false;
    }
  std::vector<int64_t> fileIds(count, 0), geoIds(count, 0), specIds(count);
  if (!InsertLayerRefs(refs.data(), n, fileIds.data(), geoIds.data())) return false;

  QueryClmnStr aliases(kAliasWidth), drivers(kDrvrWidth);
  aliases.SetRowCount(n);
  drivers.SetRowCount(n);
  std::vector<int> chnls(count), types(count), applies(count);
  std::vector<double> noData(count), magnif(count);
  for (int i = 0; i < n; ++i) {
    const ImgLayer* layer = (*layers)[i];
    const size_t r = static_cast<size_t>(i);
    specIds[r] = ImpSpecOf(layer);
    aliases.SetRow(i, layer->GetName());
    drivers.SetRow(i, layer->GetDrvrID());
    chnls[r] = layer->GetChnlIndx();
    types[r] = layer->GetPXLDataType();
    applies[r] = static_cast<int>(layer->GetNoDataInfo().GetApplyType());
    noData[r] = layer->GetNoDataInfo().GetVal();
    magnif[r] = layer->GetScanMagn();
  }
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_img_layers",
                  "INSERT INTO vyrt_img_layers (id, import_spec_id, alias, file_id, driver_id, chnl_idx, geo_info_id, "
                  "pxl_data_type, no_data_apply, no_data_value, scan_magnif) VALUES ((NULL),?,?,?,?,?,?,?,?,?,?)",
                  nullptr, 1, false);
  hldr->SetParamSize(n);
  hldr.BindI64(specIds.data());
  hldr.BindStr(aliases.GetData(), kAliasWidth);
  hldr.BindI64(fileIds.data());
  hldr.BindStr(drivers.GetData(), kDrvrWidth);
  hldr.BindI32(chnls.data());
  hldr.BindI64(geoIds.data());
  hldr.BindI32(types.data());
  hldr.BindI32(applies.data());
  hldr.BindDbl(noData.data());
  hldr.BindDbl(magnif.data());
  return hldr.Execute();
}

// Layers attach to their scene in id order; a failed statement fails the load.
bool StoreSQL::LoadImgLayers(const DVector<Scene*>* scenes) {
  if (!scenes) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare(DString("SELECT filepath, alias, driver_id, chnl_idx, pxl_data_type, no_data_value, no_data_apply, "
                       "scan_magnif, ") +
                   kGeoCols +
                   " FROM vyrt_img_layers l, vyrt_extrn_files f, vyrt_geoinfos g WHERE f.id = l.file_id AND g.id = "
                   "l.geo_info_id AND l.import_spec_id = ? ORDER BY l.id",
               false);
  return ReadSceneRows(hldr, *scenes, [&](Scene* scene) {
    auto* layer = static_cast<ImgLayer*>(scene->AddChld(new ImgLayer("", nullptr)));
    layer->SetFilePathDirect(NextText(hldr));
    layer->SetName(NextText(hldr));
    layer->SetDrvrID(NextText(hldr));
    layer->SetChnlIndx(hldr.NextI32());
    layer->SetPXLDataType(hldr.NextI32());
    NoDataInfo noData(hldr.NextDbl());
    noData.SetApplyType(static_cast<NoDataInfo::EApplyType>(hldr.NextI32()));
    layer->SetNoDataInfo(noData);
    layer->SetScanMagn(hldr.NextDbl());
    ReadGeoCols(hldr, layer->ChngGeoInfo());
    layer->SetFitted(hldr.NextI32() > 0);
    layer->UpdateDrvrID();
  });
}

bool StoreSQL::InsertThmLayers(const DVector<ThmLayer*>* layers) {
  const int n = layers ? layers->GetSize() : 0;
  if (n < 1) return true;
  const size_t count = static_cast<size_t>(n);
  std::vector<const Layer*> refs(count);
  for (int i = 0; i < n; ++i)
    if (!(refs[static_cast<size_t>(i)] = (*layers)[i])) {
      pStmt->SetErrorMsg("Thematic layer %d of %d is missing", i + 1, n);
      return false;
    }
  // Every layer gets an attribute file row, also with an empty path.
  std::vector<int64_t> fileIds(count, 0), attrFileIds(count, 0), geoIds(count, 0), specIds(count), ids(count, 0);
  QueryClmnStr attrPaths(kPathWidth);
  attrPaths.SetRowCount(n);
  for (int i = 0; i < n; ++i) attrPaths.SetRow(i, (*layers)[i]->GetAttrFilePathDirect());
  if (!InsertLayerRefs(refs.data(), n, fileIds.data(), geoIds.data()) ||
      !InsertExtrnFiles(attrPaths.GetData(), kPathWidth, attrFileIds.data(), n))
    return false;

  QueryClmnStr aliases(kAliasWidth), drivers(kDrvrWidth), attrDrivers(kDrvrWidth), labels(kLabelWidth);
  aliases.SetRowCount(n);
  drivers.SetRowCount(n);
  attrDrivers.SetRowCount(n);
  labels.SetRowCount(n);
  std::vector<int> chnls(count), geoms(count), widths(count), points(count), diags(count), applies(count);
  std::vector<double> noData(count);
  for (int i = 0; i < n; ++i) {
    const ThmLayer* layer = (*layers)[i];
    const size_t r = static_cast<size_t>(i);
    specIds[r] = ImpSpecOf(layer);
    aliases.SetRow(i, layer->GetName());
    drivers.SetRow(i, layer->GetDrvrID());
    chnls[r] = layer->GetChnlIndx();
    attrDrivers.SetRow(i, layer->GetAttrDrvrID());
    labels.SetRow(i, layer->GetIdColLabel());
    geoms[r] = static_cast<int>(layer->GetGeomType());
    widths[r] = layer->GetLineWidth();
    points[r] = layer->GetPointSize();
    diags[r] = layer->GetDiagNghbEnbl() ? 1 : 0;
    applies[r] = static_cast<int>(layer->GetNoDataInfo().GetApplyType());
    noData[r] = layer->GetNoDataInfo().GetVal();
  }
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.PrepareSeq("vyrs_thm_layers",
                    "INSERT INTO vyrt_thm_layers (id, import_spec_id, alias, file_id, driver_id, chnl_idx, geo_info_id, "
                    "attr_file_id, attr_driver_id, id_col_label, geom_type, line_width, point_size, diag_neighbour, "
                    "no_data_apply, no_data_value) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    ids.data(), n, false);
    hldr->SetParamSize(n);
    hldr.BindSeq();
    hldr.BindI64(specIds.data());
    hldr.BindStr(aliases.GetData(), kAliasWidth);
    hldr.BindI64(fileIds.data());
    hldr.BindStr(drivers.GetData(), kDrvrWidth);
    hldr.BindI32(chnls.data());
    hldr.BindI64(geoIds.data());
    hldr.BindI64(attrFileIds.data());
    hldr.BindStr(attrDrivers.GetData(), kDrvrWidth);
    hldr.BindStr(labels.GetData(), kLabelWidth);
    hldr.BindI32(geoms.data());
    hldr.BindI32(widths.data());
    hldr.BindI32(points.data());
    hldr.BindI32(diags.data());
    hldr.BindI32(applies.data());
    hldr.BindDbl(noData.data());
    if (!hldr.Execute()) return false;
  }
  AliasRows rows;
  for (int i = 0; i < n; ++i) {
    (*layers)[i]->SetObjID(ids[static_cast<size_t>(i)]);
    rows.Add((*layers)[i], ids[static_cast<size_t>(i)]);
  }
  return InsertAliasRows(pStmt, rows);
}

bool StoreSQL::LoadThmLayers(const DVector<Scene*>* scenes) {
  if (!scenes) return true;
  std::vector<ThmLayer*> loaded;
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.Prepare(DString("SELECT l.id, alias, f1.filepath, driver_id, chnl_idx, f2.filepath, attr_driver_id, "
                         "id_col_label, geom_type, line_width, point_size, diag_neighbour, no_data_value, "
                         "no_data_apply, ") +
                     kGeoCols +
                     " FROM vyrt_thm_layers l, vyrt_extrn_files f1, vyrt_extrn_files f2, vyrt_geoinfos g WHERE f1.id = "
                     "l.file_id AND f2.id = l.attr_file_id AND g.id = l.geo_info_id AND l.import_spec_id = ? ORDER BY "
                     "l.id",
                 false);
    bool ok = ReadSceneRows(hldr, *scenes, [&](Scene* scene) {
      auto* layer = static_cast<ThmLayer*>(scene->AddChld(new ThmLayer("", nullptr)));
      loaded.push_back(layer);
      layer->SetObjID(hldr.NextI64());
      layer->SetName(NextText(hldr));
      layer->SetFilePathDirect(NextText(hldr));
      layer->SetDrvrID(NextText(hldr));
      layer->SetChnlIndx(hldr.NextI32());
      layer->SetAttrFilePathDirect(NextText(hldr));
      layer->SetAttrDrvrID(NextText(hldr));
      layer->SetIdColLabel(NextText(hldr));
      layer->SetGeomType(static_cast<ThmLayer::EGeomType>(hldr.NextI32()));
      layer->SetLineWidth(hldr.NextI32());
      layer->SetPointSize(hldr.NextI32());
      layer->SetDiagNghbEnbl(hldr.NextI32() > 0);
      NoDataInfo noData(hldr.NextDbl());
      noData.SetApplyType(static_cast<NoDataInfo::EApplyType>(hldr.NextI32()));
      layer->SetNoDataInfo(noData);
      ReadGeoCols(hldr, layer->ChngGeoInfo());
      layer->SetFitted(hldr.NextI32() > 0);
    });
    if (!ok) return false;
  }
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT attr, alias FROM vyrt_attr_aliases WHERE thm_layer_id = ?", false);
  for (ThmLayer* layer : loaded) {
    int64_t id = layer->GetObjID();
    hldr.SetParam(0);
    hldr.BindId(&id);
    if (!hldr.Execute()) return false;
    while (hldr.FetchRow()) {
      DString attr, alias;
      hldr.NextStr(&attr);
      hldr.NextStr(&alias);
      layer->SetAttrAlias(attr, alias);
    }
  }
  return true;
}

// The stored aliases of every layer given are replaced by its current ones,
// so a layer whose aliases were all removed keeps none.
bool StoreSQL::UpdateAttrAliases(const DVector<ThmLayer*>* layers) {
  std::vector<int64_t> layerIds;
  AliasRows rows;
  if (layers)
    for (ThmLayer* layer : *layers)
      if (layer) {
        layerIds.push_back(layer->GetObjID());
        rows.Add(layer, layer->GetObjID());
      }
  if (layerIds.empty()) return true;
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.Prepare("DELETE FROM vyrt_attr_aliases WHERE thm_layer_id = ?", true);
    hldr->SetParamSize(static_cast<int>(layerIds.size()));
    hldr.BindI64(layerIds.data());
    if (!hldr.Execute()) return false;
  }
  return InsertAliasRows(pStmt, rows);
}

bool StoreSQL::InsertMetaDatas(const DVector<MetaData*>* metas) {
  const int n = metas ? metas->GetSize() : 0;
  if (n < 1) return true;
  for (int i = 0; i < n; ++i)
    if (!(*metas)[i]) {
      pStmt->SetErrorMsg("Metadata %d of %d is missing", i + 1, n);
      return false;
    }
  const size_t count = static_cast<size_t>(n);
  // The conversions are read (and a lazy one loaded) before the statement is taken.
  std::vector<DString> cnvrts(count);
  int width = 1;
  QueryClmnStr paths(kPathWidth);
  paths.SetRowCount(n);
  for (int i = 0; i < n; ++i) {
    const MetaData* meta = (*metas)[i];
    cnvrts[static_cast<size_t>(i)] = meta->GetMetaDataCnvrt();
    width = std::max(width, cnvrts[static_cast<size_t>(i)].GetLength() + 1);
    paths.SetRow(i, meta->GetFilePathDirect());
  }
  std::vector<int64_t> fileIds(count, 0), specIds(count), ids(count, 0);
  if (!InsertExtrnFiles(paths.GetData(), kPathWidth, fileIds.data(), n)) return false;

  QueryClmnStr aliases(kAliasWidth), drivers(kDrvrWidth), texts(width);
  aliases.SetRowCount(n);
  drivers.SetRowCount(n);
  texts.SetRowCount(n);
  for (int i = 0; i < n; ++i) {
    const MetaData* meta = (*metas)[i];
    specIds[static_cast<size_t>(i)] = ImpSpecOf(meta);
    aliases.SetRow(i, meta->GetName());
    drivers.SetRow(i, meta->GetDrvrID());
    texts.SetRow(i, cnvrts[static_cast<size_t>(i)]);
  }
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_md_layers",
                  "INSERT INTO vyrt_md_layers (id, import_spec_id, alias, file_id, driver_id, conversion) VALUES "
                  "(?,?,?,?,?,?)",
                  ids.data(), n, false);
  hldr->SetParamSize(n);
  hldr.BindSeq();
  hldr.BindI64(specIds.data());
  hldr.BindStr(aliases.GetData(), kAliasWidth);
  hldr.BindI64(fileIds.data());
  hldr.BindStr(drivers.GetData(), kDrvrWidth);
  hldr.BindStr(texts.GetData(), width);
  if (!hldr.Execute()) return false;
  for (int i = 0; i < n; ++i) (*metas)[i]->SetObjID(ids[static_cast<size_t>(i)]);
  return true;
}

bool StoreSQL::LoadMetaDatas(const DVector<Scene*>* scenes) {
  if (!scenes) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT l.id, alias, driver_id, filepath FROM vyrt_md_layers l, vyrt_extrn_files f WHERE f.id = "
               "l.file_id AND l.import_spec_id = ? ORDER BY l.id",
               false);
  return ReadSceneRows(hldr, *scenes, [&](Scene* scene) {
    auto* meta = static_cast<MetaData*>(scene->AddChld(new MetaData(nullptr)));
    meta->SetObjID(hldr.NextI64());
    DString alias, driver, path;
    hldr.NextStr(&alias);
    meta->SetName(alias);
    hldr.NextStr(&driver);
    hldr.NextStr(&path);
    meta->SetMetaDataPath(DDataPath(path, driver));
    if (meta->GetMetaDataCnvrt().IsEmpty()) meta->SetMetaDataCnvrt(MetaData::strNeedLoadFromDB);
  });
}

bool StoreSQL::LoadMetaDataCnvrt(MetaData* meta) {
  if (!meta) return false;
  int64_t id = meta->GetObjID();
  DString text;
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.Prepare("SELECT conversion FROM vyrt_md_layers WHERE id = ?", false);
    hldr.BindI64(&id);
    if (!hldr.Execute() || !hldr.FetchRow()) return false;
    hldr.NextStr(&text);
  }
  meta->SetMetaDataCnvrt(text);
  return true;
}
