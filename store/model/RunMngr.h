// RunMngr: the workspace's runs: the name and add-on flag of the run that the
// next job submission creates, storing that run, and taking runs back out.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"

#include <cstdint>

class DataInstHndl;

class RunMngr {
public:
  RunMngr() = default;
  RunMngr(const RunMngr&) = default;
  RunMngr& operator=(const RunMngr&) = default;

  // Sets the run name (null gives the empty name) and the add-on flag together.
  void SetRunName(const char* name, bool addOn);
  const DString& GetRunName() const { return sRunName; }
  bool IsAddOnRun() const { return bAddOn; }

  // Finds or makes the current run in the workspace's store and records this
  // submission's time in its information; the run id, or 0.
  int64_t StoreCurrRun();
  // Detaches the run and rolls the projects whose current version it made
  // back to their last finished version.
  bool EraseRun(int64_t runID);
  // Sets the projects below the given nodes back to their first version and
  // detaches the automatic sub-projects below them; false on a node without parent.
  bool RollbackAll(const DVector<DataInstHndl>* nodes, bool resetVers);

private:
  DString sRunName;
  bool bAddOn = true;
};
