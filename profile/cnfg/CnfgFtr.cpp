// CnfgLdr: feature definition files with their includes, and feature states
// resolved down to algorithms, formats, units, resources, drivers and connectors.
#include "profile/cnfg/CnfgLdr.h"
#include "profile/cnfg/CnfgXml.h"

#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"

#include <cstring>

namespace {

// Deepest include chain followed; a longer one is taken for a loop (through
// links the texts of the paths never repeat).
constexpr int kMaxIncludeDepth = 32;

// Pushes a name on a stack of names for the scope (also when a terminating
// error is thrown).
class NameOnStack {
public:
  NameOnStack(DList<DString>& stack, const DString& name) : lStack(stack) { lStack.AddHead(name); }
  ~NameOnStack() { lStack.RmvHead(); }
  NameOnStack(const NameOnStack&) = delete;
  NameOnStack& operator=(const NameOnStack&) = delete;

private:
  DList<DString>& lStack;
};

bool OnStack(const DList<DString>& stack, const DString& name) {
  for (auto* node = stack.GetFirst(); node; node = node->pNext)
    if (node->value == name) return true;
  return false;
}

} // namespace

bool CnfgLdr::IsFtrTag(const char* name) {
  if (!name) return false;
  for (const char* tag : {"PCFFeature", "resource", "algorithm", "units", "format", "connector", "driver"})
    if (std::strcmp(tag, name) == 0) return true;
  return false;
}

CnfgLdr::FtrState CnfgLdr::GetStateValueByName(const char* word) {
  if (!word) return FtrUnknown;
  if (std::strcmp(word, "disabled") == 0) return FtrDisabled;
  if (std::strcmp(word, "hidden") == 0) return FtrHidden;
  if (std::strcmp(word, "legacy") == 0) return FtrLegacy;
  if (std::strcmp(word, "visible") == 0) return FtrVisible;
  return FtrUnknown;
}

bool CnfgLdr::LoadFtrDefFile(const char* path) {
  if (!path) return false;
  DString key(path);
  if (mDefDocs.Contains(key)) return true;

  // An include chain that leads back to a file still being read is refused.
  DString full = GetFullPath(path);
  if (OnStack(lDefFilesOpen, full) || lDefFilesOpen.GetSize() >= kMaxIncludeDepth) {
    Report::ErrorMessage("Feature definition file %s is included in a loop", path);
    return false;
  }

  DString folder = DFile(path).GetPhysFilePath();
  folder.TrimRight("\\/ ");
  folder += "/";

  ReadResult read;
  std::unique_ptr<XMLNode> doc = ReadCnfgFile(path, &read);
  if (!doc) {
    if (read == ReadNoMem) Report::ErrorMessage("Cannot allocate memory to read %s file", path);
    if (read == ReadParse) Report::ErrorMessage("Cannot load file %s. Please check if it exists and is well-formed", path);
    else Report::ErrorMessage("Cannot open feature definition file %s", path);
    return false;
  }

  bool ok = true;
  {
    NameOnStack open(lDefFilesOpen, full);
    XMLNode::ChldItr it(doc.get());
    for (it.Frst(); ok && it.Cont(); it.Next()) {
      if (!CnfgIsNamed(it.Crnt(), "include")) continue;
      DString file = it->GetAttrStr("file");
      if (file.IsEmpty()) continue;
      file.Replace('\\', '/');
      ok = LoadFtrDefFile(folder + file);
    }
  }
  if (ok) {
    XMLNode::ChldItr it(doc.get());
    for (it.Frst(); it.Cont(); it.Next()) {
      if (!IsFtrTag(it->GetName())) continue;
      DString name = it->GetAttrStr("name");
      if (!name.IsEmpty()) mFtrDefs[name] = it.Crnt();
    }
  }
  mDefDocs[key] = doc.release();
  return ok;
}

bool CnfgLdr::LoadFtrState(XMLNode* states) {
  if (!states) return false;
  XMLNode::ChldItr it(states);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (!CnfgIsNamed(it.Crnt(), "PCFFeature")) continue;
    DString name = it->GetAttrStr("name");
    FtrState state = GetStateValueByName(it->GetAttrStr("state"));
    if (state == FtrUnknown) {
      Report::ErrorMessage("Unknown state for feature %s", name.GetStr());
      return false;
    }
    if (!SetFtrState(name, state)) return false;
  }
  return true;
}

template <class K>
void CnfgLdr::RaiseState(StateMap<K>& map, const K& key, FtrState state) {
  auto found = map.Find(key);
  if (found == map.end()) map[key] = state;
  else if (found->second < state) found->second = state;
}

bool CnfgLdr::SetFtrState(const char* name, FtrState state) {
  DString feature(name);
  XMLNode* def = mFtrDefs.FindValue(feature);
  if (!def) {
    Report::ErrorMessage("Feature %s is not defined", feature.GetStr());
    return false;
  }
  // A feature that contains itself would be applied without end.
  if (OnStack(lFtrsOpen, feature)) {
    Report::ErrorMessage("Feature %s contains itself", feature.GetStr());
    return false;
  }
  NameOnStack open(lFtrsOpen, feature);

  DString dependency = def->GetAttrStr("switch-dependency", "false");
  if (dependency.EqualNoCase("true") || dependency.EqualNoCase("yes")) state = FtrSwitchDep;

  XMLNode::ChldItr it(def);
  for (it.Frst(); it.Cont(); it.Next()) {
    XMLNode* child = it.Crnt();
    DString childName = child->GetAttrStr("name");
    const char* tag = child->GetName() ? child->GetName() : "";
    if (childName.IsEmpty()) {
      Report::ErrorMessage("Feature without 'name' attribute");
      return false;
    }
    if (std::strcmp(tag, "PCFFeature") == 0) {
      if (!SetFtrState(childName, state)) return false;
      continue;
    }
    XMLNode* item = mFtrDefs.FindValue(childName);
    if (!item) {
      Report::ErrorMessage("Unresolved reference %s %s ", tag, childName.GetStr());
      return false;
    }
    if (std::strcmp(tag, "resource") == 0) {
      int id = item->GetAttrInt("id", 0);
      if (id == 0) {
        Report::ErrorMessage("resource %s without id attribute", childName.GetStr());
        return false;
      }
      RaiseState(mRsrcStates, id, state);
      if (state == FtrSwitchDep && mRsrcSwitches.FindValue(id).IsEmpty()) mRsrcSwitches[id] = feature;
    } else if (std::strcmp(tag, "units") == 0) {
      int id = item->GetAttrInt("id", -1);
      if (id < 0) {
        Report::ErrorMessage("units %s without id attribute", childName.GetStr());
        return false;
      }
      RaiseState(mUnitsStates, id, state);
    } else {
      StateMap<DString>* map = nullptr;
      const char* error = nullptr;
      if (std::strcmp(tag, "algorithm") == 0) {
        map = &mAlgStates;
        error = "algorithm %s without id attribute";
      } else if (std::strcmp(tag, "connector") == 0) {
        map = &mCnctrStates;
        error = "connector %s without id attribute";
      } else if (std::strcmp(tag, "driver") == 0) {
        map = &mDrvrStates;
        error = "driver %s without id attribute";
      } else if (std::strcmp(tag, "format") == 0) {
        map = &mFrmtStates;
        error = "format %s without id attribute";
      }
      if (!map) continue;
      DString id = item->GetAttrStr("id");
      if (id.IsEmpty()) {
        Report::ErrorMessage(error, childName.GetStr());
        return false;
      }
      RaiseState(*map, id, state);
    }
  }
  return true;
}
