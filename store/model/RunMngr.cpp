// RunMngr: the run of the next job submission, stored with its information.
#include "store/model/RunMngr.h"

#include "store/datastore/InfoTree.h"
#include "store/datastore/Store.h"
#include "store/workspace/Wksp.h"

void RunMngr::SetRunName(const char* name, bool addOn) {
  sRunName = name ? name : "";
  bAddOn = addOn;
}

int64_t RunMngr::StoreCurrRun() {
  Wksp* wksp = Wksp::Instance();
  Store* store = wksp->GetStore();
  if (!store || sRunName.IsEmpty()) return 0;
  int64_t runID = store->FindOrInsertRun(wksp->GetJobRlst()->GetVerID(), sRunName);
  if (runID == 0) return 0;
  InfoTree tree;
  if (!store->LoadRunInfoTree(runID, &tree)) return 0;
  // Replacing the root drops its children too.
  SetInfoTreeNode(&tree, new InfoNode("description", "a nice run"));
  InfoNode* jobs = tree.Find("jobs");
  if (!jobs) {
    jobs = new InfoNode("jobs");
    SetInfoTreeNode(&tree, jobs);
  }
  jobs->AddChld(new InfoNode("time", wksp->GetStatusTime()));
  return store->SaveRunInfoTree(runID, &tree) ? runID : 0;
}
