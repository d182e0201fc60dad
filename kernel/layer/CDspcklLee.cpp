// The refined Lee despeckle filter on one window.
#include "kernel/layer/CDspcklLee.h"

#include <cmath>

CDspcklLee::CDspcklLee(int windowSize, double sigma) : iWndSze(windowSize > 0 ? windowSize : 0) {
  pWnd = new double[static_cast<size_t>(iWndSze) * iWndSze]();
  pSub = new double[9]();
  SetSgma(sigma);
}

CDspcklLee::~CDspcklLee() {
  delete[] pWnd;
  delete[] pSub;
  for (double* m : pMsk) delete[] m;
}

void CDspcklLee::SetMskWndSze(int n) {
  if (n <= 0) return;
  if (n != iWndSze) {
    delete[] pWnd;
    pWnd = new double[static_cast<size_t>(n) * n]();
  }
  iWndSze = n;
}

void CDspcklLee::MakeMsk(EDirection d, int n, double first, double second, bool exclusive) {
  delete[] pMsk[d];
  pMsk[d] = nullptr;
  iMskSze[d] = 0;
  if (n <= 0) return;
  double* m = new double[static_cast<size_t>(n) * n];
  double middle = exclusive ? 0.0 : second;
  int mid = n / 2;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // side < 0: the first half, > 0: the second half, 0: the middle line
      int side = 0;
      switch (d) {
      case eVrtcl: side = j - mid; break;
      case eHrzntl: side = i - mid; break;
      case eDiagUp: side = i - j; break;
      case eDiagDwn: side = j - (n - 1 - i); break;
      }
      m[i * n + j] = side < 0 ? first : (side > 0 ? second : middle);
    }
  pMsk[d] = m;
  iMskSze[d] = n;
}

void CDspcklLee::MakeFltrVrtcl(int n, double first, double second, bool exclusive) {
  MakeMsk(eVrtcl, n, first, second, exclusive);
}
void CDspcklLee::MakeFltrHrzntl(int n, double first, double second, bool exclusive) {
  MakeMsk(eHrzntl, n, first, second, exclusive);
}
void CDspcklLee::MakeFltrDiagUp(int n, double first, double second, bool exclusive) {
  MakeMsk(eDiagUp, n, first, second, exclusive);
}
void CDspcklLee::MakeFltrDiagDwn(int n, double first, double second, bool exclusive) {
  MakeMsk(eDiagDwn, n, first, second, exclusive);
}

bool CDspcklLee::CreateSubMsk(double& mean) {
  if (!pWnd || !pSub) return false;
  const int n = iWndSze;
  const int step = n / 3 > 0 ? n / 3 : 1;
  int k = 0;
  double total = 0;
  for (int r = 0; r < n - 2 && k < 9; r += step)
    for (int c = 0; c < n - 2 && k < 9; c += step) {
      const double* p = pWnd + r * n + c;
      double sum = p[0] + p[1] + p[2] + p[n] + p[n + 1] + p[n + 2] + p[2 * n] + p[2 * n + 1] + p[2 * n + 2];
      pSub[k++] = sum / 9;
      total += sum / 9;
    }
  mean = total / 9;
  return true;
}

int CDspcklLee::GetDirection(double mean) const {
  for (int d = 0; d < 4; ++d)
    if (!pMsk[d]) return -1;
  if (!pSub) return -1;
  double g[4];
  for (int d = 0; d < 4; ++d) {
    int count = iMskSze[d] * iMskSze[d] < 9 ? iMskSze[d] * iMskSze[d] : 9;
    double s = 0;
    for (int k = 0; k < count; ++k) s += (pSub[k] - mean) * pMsk[d][k];
    g[d] = std::fabs(s);
  }
  int d1 = g[eVrtcl] > g[eHrzntl] ? eVrtcl : eHrzntl;
  int d2 = g[eDiagUp] > g[eDiagDwn] ? eDiagUp : eDiagDwn;
  return g[d1] > g[d2] ? d1 : d2;
}

bool CDspcklLee::DoFltr(double mean, double& out) {
  int direction = GetDirection(mean);
  if (direction < 0) return false;
  out = CalcCntrValue(direction);
  return true;
}

double CDspcklLee::GetCntrVal(bool fromSubMeans) const {
  if (fromSubMeans) return pSub[4];
  return pWnd[(iWndSze / 2) * iWndSze + iWndSze / 2];
}

double CDspcklLee::CalcCntrValue(int direction) const {
  const double z = GetCntrVal(false);
  double a = 0, b = 0, unused = 0, m = 0, v = 0;
  switch (direction) {
  case eVrtcl:
    CalcLftVrtcl(a, unused, true);
    CalcRghtVrtcl(b, unused, true);
    if (std::fabs(b - z) > std::fabs(a - z)) CalcLftVrtcl(m, v, false);
    else CalcRghtVrtcl(m, v, false);
    break;
  case eHrzntl:
    CalcUprHrzntl(a, unused, true);
    CalcLwrHrzntl(b, unused, true);
    if (std::fabs(b - z) > std::fabs(a - z)) CalcUprHrzntl(m, v, false);
    else CalcLwrHrzntl(m, v, false);
    break;
  case eDiagUp:
    CalcUprDiagUp(a, unused, true);
    CalcLwrDiagUp(b, unused, true);
    if (std::fabs(b - z) > std::fabs(a - z)) CalcUprDiagUp(m, v, false);
    else CalcLwrDiagUp(m, v, false);
    break;
  default:
    CalcUprDiagDwn(a, unused, true);
    CalcLwrDiagDwn(b, unused, true);
    if (std::fabs(b - z) > std::fabs(a - z)) CalcUprDiagDwn(m, v, false);
    else CalcLwrDiagDwn(m, v, false);
    break;
  }
  const double s2 = dSgma * dSgma;
  double vx = (v - m * m * s2) / (s2 + 1);
  if (vx <= 0) vx = 0;
  double k = v != 0 ? vx / v : 0;
  return m + k * (z - m);
}

void CDspcklLee::SubStats(int a, int b, int c, double& mean, double& var) const {
  mean = (pSub[a] + pSub[b] + pSub[c]) / 3;
  var = ((pSub[a] - mean) * (pSub[a] - mean) + (pSub[b] - mean) * (pSub[b] - mean) +
         (pSub[c] - mean) * (pSub[c] - mean)) /
        2;
}

void CDspcklLee::HalfStats(EHalf half, double& mean, double& var) const {
  const int n = iWndSze;
  const int mid = n / 2;
  // Columns lo .. hi of row i that belong to the half.
  auto range = [&](int i, int& lo, int& hi) {
    switch (half) {
    case eLft: lo = 0, hi = mid; break;
    case eRght: lo = mid, hi = n - 1; break;
    case eUpr: lo = 0, hi = i <= mid ? n - 1 : -1; break;
    case eLwr: lo = 0, hi = i >= mid ? n - 1 : -1; break;
    case eUprRght: lo = i, hi = n - 1; break;
    case eLwrLft: lo = 0, hi = i; break;
    case eUprLft: lo = 0, hi = n - 1 - i; break;
    case eLwrRght: lo = n - 1 - i, hi = n - 1; break;
    }
  };
  double sum = 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    int lo, hi;
    range(i, lo, hi);
    const double* row = pWnd + i * n;
    for (int j = lo; j <= hi; ++j) sum += row[j];
    if (hi >= lo) count += hi - lo + 1;
  }
  mean = count ? sum / count : 0;
  double sq = 0;
  for (int i = 0; i < n; ++i) {
    int lo, hi;
    range(i, lo, hi);
    const double* row = pWnd + i * n;
    for (int j = lo; j <= hi; ++j) sq += (row[j] - mean) * (row[j] - mean);
  }
  var = count > 1 ? sq / (count - 1) : 0;
}

void CDspcklLee::CalcLftVrtcl(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(0, 3, 6, mean, var) : HalfStats(eLft, mean, var);
}
void CDspcklLee::CalcRghtVrtcl(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(2, 5, 8, mean, var) : HalfStats(eRght, mean, var);
}
void CDspcklLee::CalcUprHrzntl(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(0, 1, 2, mean, var) : HalfStats(eUpr, mean, var);
}
void CDspcklLee::CalcLwrHrzntl(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(6, 7, 8, mean, var) : HalfStats(eLwr, mean, var);
}
void CDspcklLee::CalcUprDiagUp(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(1, 2, 5, mean, var) : HalfStats(eUprRght, mean, var);
}
void CDspcklLee::CalcLwrDiagUp(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(3, 6, 7, mean, var) : HalfStats(eLwrLft, mean, var);
}
void CDspcklLee::CalcUprDiagDwn(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(0, 1, 3, mean, var) : HalfStats(eUprLft, mean, var);
}
void CDspcklLee::CalcLwrDiagDwn(double& mean, double& var, bool fromSubMeans) const {
  fromSubMeans ? SubStats(5, 7, 8, mean, var) : HalfStats(eLwrRght, mean, var);
}
