// Store: the attribute catalogue, the value texts of enumerated columns and the
// default lock hooks of stores without lock rows.
#include "store/datastore/Store.h"

#include "store/model/Project.h"

#include <cstring>

namespace {

const StoreAttrDscr kWksp[] = {
    {"workspace_id", 3, "ID", ""},
    {"access_ctrl_id", 3, "KEY ID", ""},
    {"guid_str", 5, "GUID", ""},
    {"name", 5, "Name", ""},
    {"description", 5, "Description", ""},
    {"output_root", 5, "Output Root", ""},
    {"oper_count", 1, "Version Number", ""},
    {"status_label", 5, "Version Status", "User defined status of the workspace"},
    {"keywords", 5, "Keywords", ""},
    {"first_user_name", 5, "Creator/Owner", "The name of the user who created the workspace"},
    {"first_date_time", 6, "Creation Date", ""},
    {"last_date_time", 6, "Last Modified Date", ""},
    {"last_user_name", 5, "Modified By", "User who last modified the workspace"},
    {"comments", 5, "Annotation", ""},
    {nullptr, 0, nullptr, nullptr}};

const StoreAttrDscr kRlst[] = {
    {"ruleset_id", 3, "ID", "The unique identifier for the ruleset/solution used to create this data"},
    {"access_ctrl_id", 3, "", ""},
    {"name", 5, "Name", ""},
    {"description", 5, "Description", ""},
    {"curr_version", 1, "Version", "Ruleset version number"},
    {"status_label", 5, "Status", "User defined status of the ruleware"},
    {"keywords", 5, "Keywords", ""},
    {"first_user_name", 5, "Creator/Owner", "The name of the user who created the ruleset"},
    {"first_date_time", 6, "Creation Date", ""},
    {"last_date_time", 6, "Last Modified Date", ""},
    {"last_user_name", 5, "Modified By", "User who last modified the ruleset"},
    {nullptr, 0, nullptr, nullptr}};

const StoreAttrDscr kRlstVer[] = {
    {"ruleset_id", 1, "Ruleset ID", "The unique identifier for the ruleset/solution used to create this data"},
    {"access_ctrl_id", 3, "", ""},
    {"name", 5, "Ruleset Name", ""},
    {"ruleset_ver_id", 3, "", ""},
    {"version", 1, "Version", "Ruleset version number"},
    {"status_label", 5, "Status", "User defined status of the ruleware"},
    {"ruleset_hash", 5, "", ""},
    {"date_time", 6, "Modification Date/Time", "The server timestamp when the ruleset version was created"},
    {"user_name", 5, "Modified By", "User that created the ruleset version"},
    {"oper_type", 5, "Operation", "Operation that was performed to create the ruleset version"},
    {"comments", 5, "Modification Reason", ""},
    {"filepath", 5, "", ""},
    {nullptr, 0, nullptr, nullptr}};

const StoreAttrDscr kPrj[] = {
    {"project_id", 3, "ID", ""},
    {"parent_id", 3, "", ""},
    {"folder_id", 3, "", ""},
    {"current_ver_id", 3, "", ""},
    {"full_name_path", 5, "Long Name", "Project name with folder path"},
    {"name", 5, "Name", ""},
    {"description", 5, "Description", ""},
    {"sub_type", 5, "Type", "Type of the project (original/tile/resampled/subset)"},
    {"scale", 4, "Resampling Scale", ""},
    {"status", 5, "State", "Processing status"},
    {"access_ctrl_id", 3, "", ""},
    {"workspace_id", 3, "Workspace ID", ""},
    {"workspace_name", 5, "Workspace Name", ""},
    {nullptr, 0, nullptr, nullptr}};

const StoreAttrDscr kPrjVer[] = {
    {"project_id", 3, "Project ID", ""},
    {"full_name_path", 5, "Long Project Name", "Project name with folder path"},
    {"user_name", 5, "Created By", "User that created the dataset"},
    {"date_time", 6, "Creation Date/Time", "The server timestamp when the dataset was created"},
    {"oper_type", 5, "Operation", "Operation that was performed to create the dataset"},
    {"project_ver_id", 3, "", ""},
    {"version", 1, "Version", "Version of the dataset (Project version number)"},
    {"status", 5, "State", "Processing status"},
    {"remarks", 5, "Remarks", "Processing remarks"},
    {"ver_name", 5, "Version Name", "User defined name for the results dataset"},
    {"comments", 5, "Annotation", "User annotation for the results dataset"},
    {"ruleset_id", 3, "Ruleset ID", "The unique identifier for the ruleset/solution used to create this data"},
    {"ruleset_name", 5, "Ruleset Name", ""},
    {"ruleset_ver", 1, "Ruleset Version", "Ruleset version number"},
    {"ruleset_hash", 5, "Ruleset Hash", "A hash value for the ruleset"},
    {"access_ctrl_id", 3, "", ""},
    {"workspace_id", 3, "Workspace ID", ""},
    {"workspace_name", 5, "Workspace Name", ""},
    {nullptr, 0, nullptr, nullptr}};

#define VYR_DATA_HEAD                                                                                                  \
  {"project_id", 3, "Project ID", ""}, {"parent_id", 3, "", ""}, {"folder_id", 3, "", ""},                            \
      {"current_ver_id", 3, "", ""}, {"full_name_path", 5, "Long Project Name", "Project name with folder path"},      \
      {"name", 5, "Project Name", ""},                                                                                 \
      {"sub_type", 5, "Project Type", "Type of the project (original/tile/resampled/subset)"},                        \
      {"scale", 4, "Resampling Scale", ""}, {"status", 5, "State", "Processing status"}
#define VYR_DATA_TAIL                                                                                                  \
  {"stat_type_name", 0, "Parameter Name", ""}, {"stat_type_id", 3, "", ""},                                           \
      {"value_real", 0, "Parameter Value (Numeric)", ""}, {"value_text", 0, "Parameter Value (Text)", ""},             \
      {"access_ctrl_id", 3, "", ""}, {"workspace_id", 3, "Workspace ID", ""},                                          \
      {"workspace_name", 5, "Workspace Name", ""}, {nullptr, 0, nullptr, nullptr}

const StoreAttrDscr kPrjData[] = {VYR_DATA_HEAD, VYR_DATA_TAIL};
const StoreAttrDscr kImgObjData[] = {VYR_DATA_HEAD,
                                     {"series_id", 3, "", ""},
                                     {"series_name", 5, "Series Name", ""},
                                     {"obj_id", 1, "Object ID", ""},
                                     {"obj_level_name", 5, "Object Level Name", ""},
                                     {"class_name", 5, "Class Name", ""},
                                     VYR_DATA_TAIL};
const StoreAttrDscr kSersData[] = {
    VYR_DATA_HEAD, {"series_id", 3, "", ""}, {"series_name", 5, "Series Name", ""}, VYR_DATA_TAIL};

#undef VYR_DATA_HEAD
#undef VYR_DATA_TAIL

// Display texts of the enumerated columns, built once.
const DMap<DString, StoreValueTexts>& ValueTexts() {
  static const DMap<DString, StoreValueTexts> maps = [] {
    DMap<DString, StoreValueTexts> m;
    for (const char* state : {"Draft", "Review", "Release"}) m["status_label"][state] = state;
    // The project's own status and sub-type texts.
    for (int i = 0; i <= EEndOfEngineJobStatus; ++i) {
      Project::Status status(static_cast<EEngineJobStatus>(i));
      if (status.GetID()) m["status"][status.GetID()] = status.GetStr();
    }
    for (int i = Project::SubType::eOrig; i <= Project::SubType::eTile; ++i) {
      Project::SubType subType(static_cast<Project::SubType::EType>(i));
      m["sub_type"][subType.GetID()] = subType.GetStr();
    }
    return m;
  }();
  return maps;
}

} // namespace

Store::Store() {
  mCatalogue[1] = kWksp;
  mCatalogue[4] = kPrj;
  mCatalogue[6] = kPrjData;
  mCatalogue[8] = kSersData;
  mCatalogue[7] = kImgObjData;
  mCatalogue[5] = kPrjVer;
  mCatalogue[2] = kRlst;
  mCatalogue[3] = kRlstVer;
}

Store::~Store() { mCatalogue.RmvAll(); }

int Store::GetAttrDscrCount(int objType) {
  const StoreAttrDscr* rows = mCatalogue.FindValue(objType);
  int n = 0;
  while (rows && rows[n].pszColName) ++n;
  return n;
}

const StoreAttrDscr* Store::FindAttrDscr(int objType, const char* name) {
  const StoreAttrDscr* rows = mCatalogue.FindValue(objType);
  if (!rows || !name) return nullptr;
  for (; rows->pszColName; ++rows)
    if (std::strcmp(rows->pszColName, name) == 0) return rows;
  return nullptr;
}

const StoreAttrDscr* Store::GetAttrDscr(int objType, int index) {
  const StoreAttrDscr* rows = mCatalogue.FindValue(objType);
  // The index is checked as well: a row past the end is never handed out.
  if (!rows || index < 0 || index >= GetAttrDscrCount(objType)) return nullptr;
  return rows + index;
}

const StoreValueTexts* Store::GetValueTexts(int, const char* column) {
  if (!column) return nullptr;
  const auto& maps = ValueTexts();
  auto it = maps.find(DString(column));
  return it == maps.end() ? nullptr : &it->second;
}

bool Store::CheckLockChange(int64_t, int*) { return true; }
bool Store::LockPrjct(int64_t, const char*) { return true; }
bool Store::UnlockPrjct(int64_t, const char*) { return true; }
bool Store::GetLockedPrjcts(int64_t, DVector<int64_t>*, bool) { return true; }
