// DHstg: equal-width histogram over real values, spread between the smallest and largest value.
#pragma once

#include "found/base/DContainers.h"

class DHstg {
public:
  struct Slot {
    double dClss; // lower bound of the slot's value range
    int iVal;     // count
  };

  DHstg();
  explicit DHstg(int slots);
  DHstg(const DHstg& other);
  DHstg& operator=(const DHstg& other);
  ~DHstg();

  void Init(int slots);
  void AddData(double value) { vData.Add(value); }
  void AddData(const DVector<double>& values) { vData = values; }
  void Finish();
  void Clear();

  int GetNumSlots() const { return iNumSlots; }
  double GetMinClss() const { return dMinClss; }
  double GetMaxClss() const { return dMaxClss; }
  double GetSlotRange() const { return (dMaxClss - dMinClss) / iNumSlots; }
  double GetSlotClss(int slot) const { return pSlots ? pSlots[slot].dClss : 0; }
  int GetSlotVal(int slot) const { return pSlots ? pSlots[slot].iVal : 0; }
  int GetSlotIndx(double value) const;
  int GetMaxVal() const;
  int GetHstgSum() const;
  double GetMaxSlot() const;
  double GetModal() const { return GetMaxSlot() + GetSlotRange() / 2; }

private:
  void AddVal(double value);
  void RmvVal(double value);
  void RmvSlots();
  void SetSlotClss();

  Slot* pSlots = nullptr;
  int iNumSlots = 0;
  double dMinClss = 0;
  double dMaxClss = 0;
  DVector<double> vData{true};
};
