// GlobalContext: the process-wide holder of the rule set that the desktop
// program has taken from the data store.
#pragma once

#include "store/datastore/RulesetStore.h"

#include <cstdint>

class GlobalContext {
public:
  static GlobalContext* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  GlobalContext() = default;
  GlobalContext(const GlobalContext&) = default;
  GlobalContext& operator=(const GlobalContext&) = default;
  virtual ~GlobalContext() { ruleset.Clear(); }

  RulesetStore& GetRuleset() { return ruleset; }
  void Reset() { ruleset.Clear(); }
  // Loads the rule set version from the open workspace's store; false without one.
  bool LoadRulesetFromDatabase(long long rulesetID, long long verID);

private:
  RulesetStore ruleset;

  class CAutoDel {
  public:
    ~CAutoDel() { GlobalContext::DeleteInstance(); }
  };
  static GlobalContext* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
