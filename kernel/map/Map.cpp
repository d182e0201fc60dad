// Map: the link from a map to the workspace's record of its scene.
#include "kernel/map/Map.h"

#include "store/model/DataInstHndl.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

Project* Map::GetWkspScene() const {
  if (sName != strMainMap || !pScene || pScene->GetObjID() == 0)
    return pScene;
  if (!Wksp::HasInstance() || !Wksp::Instance()->IsPresent())
    return pScene;
  Project* stored = ProjectHndl(pScene->GetObjID()).GetPtr();
  return stored ? stored : pScene;
}
