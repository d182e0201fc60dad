// Operation: the record of a workspace operation in progress.
#pragma once

class Operation {
public:
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // The workspace operation in progress, null when none.
  static const Operation* GetCurr() { return pCurr; }

private:
  Operation() = default;
  static Operation* pCurr;
};
