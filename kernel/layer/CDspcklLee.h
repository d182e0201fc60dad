// CDspcklLee: the refined Lee despeckle filter on one N x N window of pixel values:
// sub-block means, edge direction from four gradient masks, and the Lee estimate
// of the window's centre over the half window on the centre's side of the edge.
#pragma once

#include <cstddef>
#include <type_traits>

class CDspcklLee {
public:
  enum EDirection { eVrtcl = 0, eHrzntl = 1, eDiagUp = 2, eDiagDwn = 3 };

  CDspcklLee(int windowSize, double sigma);
  ~CDspcklLee();
  CDspcklLee(const CDspcklLee&) = delete;
  CDspcklLee& operator=(const CDspcklLee&) = delete;

  // A new size takes a window buffer of that size (values 0).
  void SetMskWndSze(int n);
  int GetMskWndSze() const { return iWndSze; }
  void SetSgma(double s) {
    if (s >= 0) dSgma = s;
  }
  double GetSgma() const { return dSgma; }

  // Gradient masks of n x n: first on one side of the middle line, second on the
  // other; the middle line takes second, or 0 when exclusive.
  void MakeFltrVrtcl(int n, double first, double second, bool exclusive);
  void MakeFltrHrzntl(int n, double first, double second, bool exclusive);
  void MakeFltrDiagUp(int n, double first, double second, bool exclusive);
  void MakeFltrDiagDwn(int n, double first, double second, bool exclusive);
  const double* GetMsk(EDirection d) const { return pMsk[d]; }

  // Window value at row * N + column.
  void SetMskVal(int index, double value) { pWnd[index] = value; }
  double* GetWndVals() { return pWnd; }
  const double* GetSubMeans() const { return pSub; }

  // The nine 3 x 3 sub-block means and their mean.
  bool CreateSubMsk(double& mean);
  // The despeckled centre value.
  bool DoFltr(double mean, double& out);
  // The direction DoFltr takes for the current sub-means (-1 without masks).
  int GetDirection(double mean) const;

  enum ERowResult { eRowOk = 0, eRowSubMsk = 1, eRowFltr = 2 };
  // Filters one row: window holds N rows of width values, row-major; out gets the
  // despeckled value of every full window at columns N/2 .. width - 1 - N/2, integer
  // types rounded up from above .5; the border columns are left as they are.
  template <class T>
  ERowResult FilterRow(const T* window, int width, T* out);

private:
  double GetCntrVal(bool fromSubMeans) const;
  double CalcCntrValue(int direction) const;
  // Mean and variance of one half window (fromSubMeans: of the side's three sub-means).
  void CalcLftVrtcl(double& mean, double& var, bool fromSubMeans) const;
  void CalcRghtVrtcl(double& mean, double& var, bool fromSubMeans) const;
  void CalcUprHrzntl(double& mean, double& var, bool fromSubMeans) const;
  void CalcLwrHrzntl(double& mean, double& var, bool fromSubMeans) const;
  void CalcUprDiagUp(double& mean, double& var, bool fromSubMeans) const;
  void CalcLwrDiagUp(double& mean, double& var, bool fromSubMeans) const;
  void CalcUprDiagDwn(double& mean, double& var, bool fromSubMeans) const;
  void CalcLwrDiagDwn(double& mean, double& var, bool fromSubMeans) const;

  enum EHalf { eLft, eRght, eUpr, eLwr, eUprRght, eLwrLft, eUprLft, eLwrRght };
  void HalfStats(EHalf half, double& mean, double& var) const;
  void SubStats(int a, int b, int c, double& mean, double& var) const;
  void MakeMsk(EDirection d, int n, double first, double second, bool exclusive);

  double* pWnd = nullptr;
  double* pSub = nullptr;
  int iWndSze = 0;
  double* pMsk[4] = {nullptr, nullptr, nullptr, nullptr};
  int iMskSze[4] = {0, 0, 0, 0};
  double dSgma = 0;
};

template <class T>
CDspcklLee::ERowResult CDspcklLee::FilterRow(const T* window, int width, T* out) {
  const int n = iWndSze;
  for (int j = 0; j + n <= width; ++j) {
    for (int l = 0; l < n; ++l) {
      const T* src = window + static_cast<size_t>(l) * width + j;
      double* dst = pWnd + l * n;
      for (int m = 0; m < n; ++m) dst[m] = static_cast<double>(src[m]);
    }
    double mean = 0, value = 0;
    if (!CreateSubMsk(mean)) return eRowSubMsk;
    if (!DoFltr(mean, value)) return eRowFltr;
    if constexpr (std::is_floating_point_v<T>) {
      out[j + n / 2] = static_cast<T>(value);
    } else {
      long long whole = static_cast<long long>(value);
      out[j + n / 2] = static_cast<T>(value - whole > 0.5 ? whole + 1 : whole);
    }
  }
  return eRowOk;
}
