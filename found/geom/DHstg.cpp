// Equal-width histogram.
#include "found/geom/DHstg.h"

#include <cstring>

DHstg::DHstg() = default;

DHstg::DHstg(int slots) { Init(slots); }

DHstg::DHstg(const DHstg& other) { *this = other; }

DHstg& DHstg::operator=(const DHstg& other) {
  if (this == &other) return *this;
  RmvSlots();
  iNumSlots = other.iNumSlots;
  dMinClss = other.dMinClss;
  dMaxClss = other.dMaxClss;
  vData = other.vData;
  if (other.pSlots && other.iNumSlots > 0) {
    pSlots = new Slot[other.iNumSlots];
    std::memcpy(pSlots, other.pSlots, sizeof(Slot) * other.iNumSlots);
  }
  return *this;
}

DHstg::~DHstg() { RmvSlots(); }

void DHstg::Init(int slots) {
  // Slots of another number would be walked past their end; they go until Finish.
  if (slots != iNumSlots) RmvSlots();
  iNumSlots = slots;
  dMinClss = 1e20;
  dMaxClss = -1e20;
  vData.RmvAll();
}

void DHstg::RmvSlots() {
  delete[] pSlots;
  pSlots = nullptr;
}

void DHstg::SetSlotClss() {
  double range = (dMaxClss - dMinClss) / iNumSlots;
  for (int i = 0; i < iNumSlots; ++i) {
    pSlots[i].dClss = range * i + dMinClss;
    pSlots[i].iVal = 0;
  }
}

void DHstg::Finish() {
  RmvSlots();
  if (iNumSlots < 1) return;
  pSlots = new Slot[iNumSlots]();
  dMinClss = 1e20;
  dMaxClss = -1e20;
  for (double v : vData) {
    if (v < dMinClss) dMinClss = v;
    if (v > dMaxClss) dMaxClss = v;
  }
  SetSlotClss();
  for (double v : vData) AddVal(v);
}

void DHstg::Clear() {
  if (pSlots)
    for (int i = 0; i < iNumSlots; ++i) pSlots[i].iVal = 0;
  vData.RmvAll();
}

int DHstg::GetSlotIndx(double value) const {
  double q = (value - dMinClss) / (dMaxClss - dMinClss) * iNumSlots;
  // A NaN quotient (all values equal) falls into slot 0.
  if (!(q >= 0)) return 0;
  if (q >= iNumSlots) return iNumSlots > 0 ? iNumSlots - 1 : 0;
  return static_cast<int>(q);
}

int DHstg::GetMaxVal() const {
  int best = 0;
  if (pSlots)
    for (int i = 0; i < iNumSlots; ++i)
      if (pSlots[i].iVal > best) best = pSlots[i].iVal;
  return best;
}

int DHstg::GetHstgSum() const {
  int sum = 0;
  if (pSlots)
    for (int i = 0; i < iNumSlots; ++i) sum += pSlots[i].iVal;
  return sum;
}

double DHstg::GetMaxSlot() const {
  if (!pSlots) return 0;
  int best = 0;
  double clss = 0;
  for (int i = 0; i < iNumSlots; ++i)
    if (pSlots[i].iVal > best) {
      best = pSlots[i].iVal;
      clss = pSlots[i].dClss;
    }
  return clss;
}

void DHstg::AddVal(double value) {
  if (pSlots) ++pSlots[GetSlotIndx(value)].iVal;
}

void DHstg::RmvVal(double value) {
  if (pSlots) --pSlots[GetSlotIndx(value)].iVal;
}
