// Operation: the record of a workspace operation in progress.
#pragma once

#include <cstdint>

class Operation {
public:
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // The workspace operation in progress, null when none.
  static const Operation* GetCurr() { return pCurr; }
  // The stored id of the operation in progress when it works on the open
  // workspace; 0 otherwise.
  static int64_t GetCurrWkspOperID();
  // The stored id of the operation in progress, 0 when none.
  static int64_t GetCurrID() { return pCurr ? pCurr->iObjID : 0; }

  int64_t GetObjID() const { return iObjID; }
  int64_t GetWkspID() const { return iWkspID; }

private:
  Operation() = default;
  static Operation* pCurr;

  int64_t iObjID = 0;
  int64_t iWkspID = 0;
};
