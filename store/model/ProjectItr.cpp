// Project: the iterators over sub-projects and the projects of a folder.
#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/model/Fldr.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

namespace {
void CollectIds(const Query& query, DVector<ProjectHndl>& out) {
  QueryExecItr rows(query, nullptr);
  rows.AddQCol("project_id", QueryResult::eColKey);
  for (rows.Frst(); rows.Cont(); rows.Next()) out.Add(ProjectHndl(rows.NextKey()));
}
} // namespace

Project::HndlItr::HndlItr(const HndlItr& other) : DVectorItr<ProjectHndl>(nullptr) { *this = other; }

Project::HndlItr& Project::HndlItr::operator=(const HndlItr& other) {
  if (this == &other) return *this;
  vHndls = other.vHndls;
  Start();
  for (int i = 0; i < other.Indx(); ++i) Next();
  for (int i = 0; i > other.Indx(); --i) Prev();
  return *this;
}

Project::HndlItr::~HndlItr() {
  vHndls.RmvAll();
  SetVctr(nullptr);
}

Project::SubPrjctItr::SubPrjctItr(const Project* prjct) {
  Start();
  if (!prjct) return;
  if (prjct->GetObjID() != 0) {
    Query query(Query::eObjPrjTbl);
    query.AddFilter(Query::Attr("parent_id"), Query::eCmpEq, Query::Value(static_cast<long long>(prjct->GetObjID())));
    query.AddFilter(Query::Attr("full_name_path"), Query::eCmpNotNull, Query::Value(""));
    CollectIds(query, vHndls);
  } else if (DataInst* sub = prjct->GetSubWksp()) {
    DVector<DataInst*> nodes;
    sub->GetAllChld(&nodes, VyrStore::eScene);
    for (DataInst* node : nodes) vHndls.Add(ProjectHndl(dynamic_cast<Project*>(node)));
  }
}

Project::InFldrItr::InFldrItr(const DataInst* node) {
  Start();
  Query query(Query::eObjPrjTbl);
  if (const auto* fldr = dynamic_cast<const Fldr*>(node))
    query.AddFilter(Query::Attr("folder_id"), Query::eCmpEq, Query::Value(static_cast<long long>(fldr->GetObjID())));
  else
    query.AddFilter(Query::Attr("folder_id"), Query::eCmpNull, Query::Value(""));
  query.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq,
                  Query::Value(static_cast<long long>(Wksp::Instance()->GetWkspID())));
  query.AddFilter(Query::Attr("parent_id"), Query::eCmpNull, Query::Value(""));
  CollectIds(query, vHndls);
}
