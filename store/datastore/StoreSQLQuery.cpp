// StoreSQL query translation: the relations of each object type, attribute and
// comparison expressions, and one SELECT per query. Every name that reaches the
// statement is one that the chosen relation offers, and every value has a
// literal form of Query::Value, so no caller text changes the statement.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"

#include "found/sql/ISqlStmt.h"

#include <cstring>
#include <vector>

namespace {

const char* const k1_0Attrs[] = {"workspace_id", "access_ctrl_id", "guid_str", "name", "output_root", "description", "status_label", "comments", "keywords", "oper_count", "first_date_time", "first_user_name", "last_date_time", "last_user_name", nullptr};
const char* const k2_0Attrs[] = {"ruleset_id", "access_ctrl_id", "name", "description", "curr_version", "status_label", "keywords", "first_date_time", "first_user_name", "last_date_time", "last_user_name", nullptr};
const char* const k3_0Attrs[] = {"ruleset_ver_id", "version", "ruleset_hash", "status_label", "comments", "filepath", "ruleset_id", "access_ctrl_id", "name", "date_time", "user_name", "oper_type", nullptr};
const char* const k4_0Attrs[] = {"project_id", "current_ver_id", "parent_id", "folder_id", "sub_type", "full_name_path", "name", "scale", "status", "version", "workspace_id", "access_ctrl_id", "description", "workspace_name", nullptr};
const char* const k5_0Attrs[] = {"project_ver_id", "project_id", "version", "status", "run_id", "run_name", "remarks", "ver_name", "comments", "name", "full_name_path", "parent_id", "sub_type", "date_time", "user_name", "oper_type", "ruleset_id", "ruleset_name", "ruleset_ver", "ruleset_hash", "workspace_id", "access_ctrl_id", "workspace_name", nullptr};
const char* const k6_0Attrs[] = {"value_real", "stat_type_id", "stat_type_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "status", "scale", "elapsed_time", "remarks", "access_ctrl_id", "workspace_name", nullptr};
const char* const k6_1Attrs[] = {"value_text", "stat_type_id", "stat_type_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "status", "scale", "elapsed_time", "remarks", "access_ctrl_id", "workspace_name", nullptr};
const char* const k6_2Attrs[] = {"value_real", "value_text", "stat_type_id", "stat_type_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "status", "scale", "elapsed_time", "remarks", "access_ctrl_id", "workspace_name", nullptr};
const char* const k6_3Attrs[] = {"md_name", "md_value", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k6_4Attrs[] = {"value_real", "stat_type_id", "stat_type_name", "md_name", "md_value", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k7_0Attrs[] = {"value_real", "stat_type_id", "stat_type_name", "series_id", "series_name", "obj_id", "obj_level_name", "obj_inner_x", "obj_inner_y", "class_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k7_1Attrs[] = {"value_text", "stat_type_id", "stat_type_name", "series_id", "series_name", "obj_id", "obj_level_name", "obj_inner_x", "obj_inner_y", "class_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k7_2Attrs[] = {"value_real", "value_text", "stat_type_id", "stat_type_name", "series_id", "series_name", "obj_id", "obj_level_name", "obj_inner_x", "obj_inner_y", "class_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k8_0Attrs[] = {"value_real", "stat_type_id", "stat_type_name", "series_id", "series_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k8_1Attrs[] = {"value_text", "stat_type_id", "stat_type_name", "series_id", "series_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k8_2Attrs[] = {"value_real", "value_text", "stat_type_id", "stat_type_name", "series_id", "series_name", "project_id", "current_ver_id", "parent_id", "folder_id", "workspace_id", "full_name_path", "sub_type", "name", "scale", "status", "access_ctrl_id", "workspace_name", nullptr};
const char* const k9_0Attrs[] = {"run_id", "name", "description", "workspace_id", "ruleset_id", "ruleset_name", "ruleset_ver", "date_time", "user_name", "oper_type", nullptr};
const char* const k1001_0Attrs[] = {"workspace_id", "id", "guid_str", "name", nullptr};
const char* const k1002_0Attrs[] = {"folder_id", "id", "folder_type", "name", "control_flag", "params_xml", "workspace_id", "parent_id", nullptr};
const char* const k1003_0Attrs[] = {"ruleset_id", "id", "name", nullptr};
const char* const k1004_0Attrs[] = {"ruleset_ver_id", "id", "ruleset_id", "version", nullptr};
const char* const k1004_1Attrs[] = {"ruleset_ver_id", "version", "ruleset_id", "name", "filepath", "file_modify_time", nullptr};
const char* const k1005_0Attrs[] = {"project_id", "id", "workspace_id", "parent_id", "folder_id", "sub_type", "auto_project", "full_name_path", "js_timestamp", "guid_str", nullptr};
const char* const k1005_1Attrs[] = {"project_id", "current_ver_id", "workspace_id", "parent_id", "folder_id", "sub_type", "full_name_path", "status", "version", "workspace_guid_str", nullptr};
const char* const k1005_2Attrs[] = {"project_id", "current_ver_id", "workspace_id", "parent_id", "folder_id", "sub_type", "full_name_path", "status", "scale", "elapsed_time", "remarks", nullptr};
const char* const k1005_3Attrs[] = {"project_id", "workspace_id", "parent_id", "folder_id", "sub_type", "full_name_path", "lower_left_x", "lower_left_y", nullptr};
const char* const k1005_4Attrs[] = {"project_id", "current_ver_id", "workspace_id", "parent_id", "folder_id", "sub_type", "auto_project", "full_name_path", "parent_parent_id", "scale", nullptr};
const char* const k1005_5Attrs[] = {"project_id", "workspace_id", "full_name_path", "current_ver_id", "status", "version", "first_ver_id", "name", "first_name", nullptr};
const char* const k1005_6Attrs[] = {"project_id", "run_id", "last_ver_id", nullptr};
const char* const k1005_7Attrs[] = {"project_id", "current_ver_id", "workspace_id", "parent_id", "folder_id", "sub_type", "full_name_path", "tma_grid_layout_id", "tma_slide_info", nullptr};
const char* const k1005_8Attrs[] = {"project_id", "current_ver_id", "workspace_id", "parent_id", "folder_id", "sub_type", "full_name_path", "tma_core_info", nullptr};
const char* const k1006_0Attrs[] = {"project_ver_id", "project_id", "workspace_id", "parent_id", nullptr};
const char* const k1006_1Attrs[] = {"project_ver_id", "run_id", "version", "status", "project_id", "workspace_id", "full_name_path", "curr_version", "curr_status", "filepath", nullptr};
const char* const k1007_0Attrs[] = {"item_name", "item_type", "driver_id", "loaded", "filepath", "project_id", "run_id", "workspace_id", "full_name_path", "curr_version", nullptr};
const StoreSQL::Relation kRel1[] = {{"vyrv_workspaces", k1_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel2[] = {{"vyrv_rulesets", k2_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel3[] = {{"vyrv_ruleset_vers_oper", k3_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel4[] = {{"vyrv_proj_scene_wksp", k4_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel5[] = {{"vyrv_proj_vers_ruleset", k5_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel6[] = {{"vyrv_proj_data_real", k6_0Attrs}, {"vyrv_proj_data_text", k6_1Attrs}, {"vyrv_proj_data_union", k6_2Attrs}, {"vyrv_proj_meta", k6_3Attrs}, {"vyrv_proj_data_meta", k6_4Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel7[] = {{"vyrv_iobj_data_real", k7_0Attrs}, {"vyrv_iobj_data_text", k7_1Attrs}, {"vyrv_iobj_data_union", k7_2Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel8[] = {{"vyrv_sers_data_real", k8_0Attrs}, {"vyrv_sers_data_text", k8_1Attrs}, {"vyrv_sers_data_union", k8_2Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel9[] = {{"vyrv_run_ruleset_oper", k9_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel1001[] = {{"vyrt_workspaces", k1001_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel1002[] = {{"vyrt_folders", k1002_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel1003[] = {{"vyrt_rulesets", k1003_0Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel1004[] = {{"vyrv_ruleset_vers_intrn", k1004_0Attrs}, {"vyrv_ruleset_vers_intrn", k1004_1Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel1005[] = {{"vyrt_projects", k1005_0Attrs}, {"vyrv_proj_proj_vers", k1005_1Attrs}, {"vyrv_proj_scenes", k1005_2Attrs}, {"vyrv_proj_scene_geo", k1005_3Attrs}, {"vyrv_proj_parent", k1005_4Attrs}, {"vyrv_proj_first_ver", k1005_5Attrs}, {"vyrv_proj_last_ver", k1005_6Attrs}, {"vyrv_proj_tma_slide", k1005_7Attrs}, {"vyrv_proj_tma_core", k1005_8Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel1006[] = {{"vyrv_proj_vers_intrn", k1006_0Attrs}, {"vyrv_proj_ver_curr_ver", k1006_1Attrs}, {nullptr, nullptr}};
const StoreSQL::Relation kRel1007[] = {{"vyrv_export_proj_vers", k1007_0Attrs}, {nullptr, nullptr}};
const struct {
  int type;
  const StoreSQL::Relation* rels;
} kRelations[] = {{1, kRel1}, {2, kRel2}, {3, kRel3}, {4, kRel4}, {5, kRel5}, {6, kRel6}, {7, kRel7}, {8, kRel8}, {9, kRel9}, {1001, kRel1001}, {1002, kRel1002}, {1003, kRel1003}, {1004, kRel1004}, {1005, kRel1005}, {1006, kRel1006}, {1007, kRel1007}};

struct KeyName {
  int type;
  const char* name;
};
const KeyName kKeys[] = {{1, "workspace_id"},      {1001, "workspace_id"},   {2, "ruleset_id"},
                         {1003, "ruleset_id"},     {3, "ruleset_ver_id"},    {1004, "ruleset_ver_id"},
                         {4, "project_id"},        {1005, "project_id"},     {5, "project_ver_id"},
                         {1006, "project_ver_id"}, {9, "run_id"},            {1002, "folder_id"}};

struct ColSize {
  const char* name;
  int width;
};
const ColSize kColSizes[] = {
    {"workspace_name", 32},   {"run_name", 32},          {"ruleset_name", 255},     {"stat_type_name", 255},
    {"user_name", 32},        {"first_user_name", 32},   {"last_user_name", 32},    {"date_time", 40},
    {"first_date_time", 40},  {"last_date_time", 40},    {"guid_str", 38},          {"workspace_guid_str", 38},
    {"driver_id", 25},        {"ruleset_hash", 44},      {"output_root", 4000},     {"filepath", 4000},
    {"description", 255},     {"comments", 255},         {"status_label", 15},      {"keywords", 4000},
    {"full_name_path", 750},  {"sub_type", 5},           {"folder_type", 20},       {"status", 12},
    {"remarks", 100},         {"value_text", 32},        {"series_name", 750},      {"obj_level_name", 750},
    {"class_name", 750},      {"ver_name", 255},         {"oper_type", 30},         {"item_name", 30},
    {"first_name", 1000},     {"params_xml", 4000},      {"tma_core_info", 255},    {"tma_grid_layout_id", 30},
    {"tma_slide_info", 4000}, {"dicom_series_uid", 65}};

bool Offers(const StoreSQL::Relation* rel, const DString& name) {
  for (const char* const* attr = rel->ppszAttrs; *attr; ++attr)
    if (name == *attr) return true;
  return false;
}

// The names a query writes into its statement, in the order of the error text.
class NameCollector {
public:
  void Add(const DString& name) { names.push_back(name); }
  // A condition value is a column name, or a literal that is written as it stands.
  void AddCondVal(const DString& value) {
    if (!Query::IsLiteral(value)) Add(value);
  }
  void AddConds(const Query::Attr& attr) {
    if (attr.sCondAttr.IsEmpty()) return;
    Add(attr.sCondAttr);
    AddCondVal(attr.sCondVal);
  }
  std::vector<DString> names;
};

} // namespace

DString StoreSQL::KeyColName(int objType, const char* name) {
  if (!name) return DString();
  for (const KeyName& key : kKeys)
    if (key.type == objType && std::strcmp(key.name, name) == 0) return DString("id");
  return DString(name);
}

const DVector<const StoreSQL::Relation*>* StoreSQL::GetRelations(int objType) const {
  auto it = mRelations.find(objType);
  return it == mRelations.end() ? nullptr : &it->second;
}

DString StoreSQL::AttrExpr(int objType, const Query::Attr& attr) {
  if (attr.pSubQuery) return "(" + QueryToSQL(*attr.pSubQuery) + ")";
  DString column = KeyColName(objType, attr.sName);
  if (!attr.sCondAttr.IsEmpty())
    column.Format("CASE WHEN %s = %s THEN %s END", KeyColName(objType, attr.sCondAttr).GetStr(),
                  KeyColName(objType, attr.sCondVal).GetStr(), KeyColName(objType, attr.sName).GetStr());
  switch (attr.iStat) {
  case Query::eStatCount: return DString("COUNT(*)");
  case Query::eStatSum: return DString::Printf("SUM(%s)", column.GetStr());
  case Query::eStatAvg: return DString::Printf("AVG(%s)", column.GetStr());
  case Query::eStatStdDev: return pStmt->SqlStdDev(column);
  case Query::eStatMin: return DString::Printf("MIN(%s)", column.GetStr());
  case Query::eStatMax: return DString::Printf("MAX(%s)", column.GetStr());
  default: return column;
  }
}

DString StoreSQL::CmpExpr(const char* column, int cmp, const char* value) {
  DString left(column);
  DString right(value);
  DString converted;
  if (pStmt->ConvertDate(right, &converted)) right = converted;
  bool list = right.GetAt(0) == '(';
  switch (cmp) {
  case Query::eCmpEq: return DString::Printf(list ? "%s IN %s" : "%s = %s", left.GetStr(), right.GetStr());
  case Query::eCmpNe: return DString::Printf(list ? "%s NOT IN %s" : "%s <> %s", left.GetStr(), right.GetStr());
  case Query::eCmpGe: return DString::Printf("%s >= %s", left.GetStr(), right.GetStr());
  case Query::eCmpLe: return DString::Printf("%s <= %s", left.GetStr(), right.GetStr());
  case Query::eCmpGt: return DString::Printf("%s > %s", left.GetStr(), right.GetStr());
  case Query::eCmpLt: return DString::Printf("%s < %s", left.GetStr(), right.GetStr());
  case Query::eCmpNull: return DString::Printf("%s IS NULL", left.GetStr());
  case Query::eCmpNotNull: return DString::Printf("%s IS NOT NULL", left.GetStr());
  case Query::eCmpLike: return pStmt->SqlLike(left, right);
  case Query::eCmpLikeNoCase: return pStmt->SqlLikeNoCase(left, right);
  default: return DString();
  }
}

DString StoreSQL::QueryToSQL(const Query& query) {
  const int type = query.GetObjType();
  using Attr = Query::Attr;

  // Names in the order of the error text: attributes, sort keys, filter sides,
  // then the condition columns.
  NameCollector names;
  bool ok = true;
  for (auto* n = query.GetAttrs().GetFirst(); n; n = n->pNext) {
    const Attr& a = n->value;
    if (a.pSubQuery) {
      // The sub-query is translated on its own terms; its failure fails the query.
      if (QueryToSQL(*a.pSubQuery).IsEmpty()) return DString();
      if (a.iStat <= 0) names.Add(a.sName); // grouped by its name
    } else if (a.iStat != Query::eStatCount) {
      names.Add(a.sName);
    }
  }
  for (auto* n = query.GetSorts().GetFirst(); n; n = n->pNext) names.Add(n->value.attr.sName);
  // A literal on the left (the constant filter 1 = 1 that closes a group) names no column.
  for (auto* n = query.GetFltrs().GetFirst(); n; n = n->pNext)
    if (!Query::IsLiteral(n->value.attr.sName)) names.Add(n->value.attr.sName);
  for (auto* n = query.GetFltrs().GetFirst(); n; n = n->pNext) {
    const Query::Fltr& f = n->value;
    if (f.iCmp == Query::eCmpNull || f.iCmp == Query::eCmpNotNull) continue; // no value written
    if (f.bValIsAttr) {
      if (f.value.pSubQuery) {
        if (QueryToSQL(*f.value.pSubQuery).IsEmpty()) return DString();
      } else {
        names.Add(f.value.sName);
      }
    } else if (!Query::IsLiteral(f.value.sName)) {
      names.Add(f.value.sName);
      ok = false;
    }
  }
  for (auto* n = query.GetFltrs().GetFirst(); n; n = n->pNext) names.AddConds(n->value.attr);
  for (auto* n = query.GetFltrs().GetFirst(); n; n = n->pNext)
    if (n->value.bValIsAttr) names.AddConds(n->value.value);
  for (auto* n = query.GetAttrs().GetFirst(); n; n = n->pNext) names.AddConds(n->value);
  for (auto* n = query.GetSorts().GetFirst(); n; n = n->pNext) names.AddConds(n->value.attr);

  const Relation* chosen = nullptr;
  if (ok) {
    if (const DVector<const Relation*>* rels = GetRelations(type)) {
      for (const Relation* rel : *rels) {
        bool all = true;
        for (const DString& name : names.names)
          if (!Offers(rel, name)) {
            all = false;
            break;
          }
        if (all) {
          chosen = rel;
          break;
        }
      }
    }
  }
  if (!chosen) {
    DString list;
    for (size_t i = 0; i < names.names.size(); ++i) {
      if (i) list += ", ";
      list += names.names[i];
    }
    pStmt->SetErrorMsg("Invalid combination of attributes (%s) for object type %d was selected.", list.GetStr(), type);
    return DString();
  }

  DString sql("SELECT");
  if (query.IsUnique()) sql += " DISTINCT";
  bool aggregating = false;
  bool first = true;
  for (auto* n = query.GetAttrs().GetFirst(); n; n = n->pNext) {
    const Attr& a = n->value;
    if (a.iStat < 0) continue;
    sql += first ? " " : ", ";
    sql += AttrExpr(type, a);
    first = false;
    if (a.iStat > 0) aggregating = true;
  }
  for (auto* n = query.GetSorts().GetFirst(); n; n = n->pNext)
    if (n->value.attr.iStat > 0) aggregating = true;
  for (auto* n = query.GetFltrs().GetFirst(); n; n = n->pNext)
    if (n->value.attr.iStat > 0 || n->value.value.iStat > 0) aggregating = true;
  sql += " FROM ";
  sql += chosen->pszName;

  auto writeFilters = [&](bool having) {
    bool begun = false;
    for (auto* n = query.GetFltrs().GetFirst(); n; n = n->pNext) {
      const Query::Fltr& f = n->value;
      bool aggregate = f.attr.iStat > 0 || f.value.iStat > 0;
      if (aggregate != having) continue;
      if (!begun) {
        sql += having ? " HAVING (" : " WHERE (";
        begun = true;
      } else if (f.iLgc == Query::eLgcAnd) {
        sql += " AND ";
      } else if (f.iLgc == Query::eLgcOr) {
        sql += " OR ";
      } else if (f.iLgc == Query::eLgcAndGroup) {
        sql += ") AND (";
      }
      sql += CmpExpr(AttrExpr(type, f.attr), f.iCmp, AttrExpr(type, f.value));
    }
    if (begun) sql += ")";
  };
  writeFilters(false);
  if (aggregating) {
    first = true;
    for (auto* n = query.GetAttrs().GetFirst(); n; n = n->pNext) {
      const Attr& a = n->value;
      if (a.iStat > 0) continue;
      sql += first ? " GROUP BY " : ", ";
      sql += KeyColName(type, a.sName);
      first = false;
    }
  }
  writeFilters(true);
  first = true;
  for (auto* n = query.GetSorts().GetFirst(); n; n = n->pNext) {
    sql += first ? " ORDER BY " : ", ";
    sql += AttrExpr(type, n->value.attr);
    if (n->value.bDesc) sql += " DESC";
    first = false;
  }
  return sql;
}

QueryCursor* StoreSQL::ExecQuery(const Query* query) {
  if (!query) return nullptr;
  DString sql = QueryToSQL(*query);
  if (sql.IsEmpty()) return nullptr;
  ISqlStmt* stmt = pStmt->NewStmt();
  if (!stmt) return nullptr;
  QueryCursor* cursor = new QueryCursor(stmt);
  if (stmt->Prepare(sql) && stmt->Execute()) return cursor;
  // Releasing the statement hands its error text to the store's.
  delete cursor;
  return nullptr;
}

int StoreSQL::GetStrColSize(int objType, const char* name) {
  if (!name) return 0;
  if (std::strcmp(name, "name") == 0) {
    switch (objType) {
    case 1:
    case 2:
    case 3:
    case 1001:
    case 1003:
    case 1004: return 255;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 1002:
    case 1005: return 1000;
    case 9: return 32;
    default: return 0;
    }
  }
  for (const ColSize& col : kColSizes)
    if (std::strcmp(col.name, name) == 0) return col.width;
  return 0;
}

void StoreSQL::InitRelations() {
  for (const auto& entry : kRelations)
    for (const Relation* rel = entry.rels; rel->pszName; ++rel) mRelations[entry.type].Add(rel);
}
