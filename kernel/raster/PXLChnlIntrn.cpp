// PXLChnlIntrn<T>: the copy of the layer's file into its raster map, reads and
// edits served by the raster map, and the row scan with its statistics.
#include "kernel/raster/PXLChnlIntrn.h"

#include "found/exec/DPrgrsCntr.h"
#include "kernel/raster/PxlVal.h"

#include <algorithm>

namespace {

// Rows read from the file at a time.
constexpr size_t kChunkBytes = size_t(4) << 20;

} // namespace

template <class T>
PXLChnlIntrn<T>::PXLChnlIntrn(ChnlCntnr* cntnr) : PXLChnl(cntnr, nullptr, eRstrChnl) {
  SetDataType(PXLDataTypeOf<T>());
}

template <class T>
PXLChnlIntrn<T>::~PXLChnlIntrn() {
  CloseFile(true);
  mRstr.FreeMem();
}

template <class T>
int PXLChnlIntrn<T>::InitSteps() {
  return GetScnSY();
}

template <class T>
bool PXLChnlIntrn<T>::SetUpRstr() {
  mRstr.FreeMem();
  return mRstr.Init(GetCache(), GetScnSX(), GetScnSY(), nullptr);
}

template <class T>
bool PXLChnlIntrn<T>::InitEmpty() {
  if (!SetUpRstr()) return false;
  mRstr.SetAll(T{});
  return true;
}

template <class T>
bool PXLChnlIntrn<T>::InitAccess() {
  if (GetFileInfo().GetMoniker().IsEmpty()) return InitEmpty();
  if (!OpenFile()) return false;
  // The row buffer and the raster map hold T: another file type cannot be copied.
  if (GetDataType() != PXLDataTypeOf<T>()) return false;
  if (!SetUpRstr()) return false;
  return ScanRows(true);
}

template <class T>
void PXLChnlIntrn<T>::EndAccess() {
  CloseFile(true);
  mRstr.FreeMem();
}

template <class T>
bool PXLChnlIntrn<T>::ScanRows(bool fromFile) {
  ResetStats();
  const int width = GetScnSX(), height = GetScnSY();
  if (width <= 0 || height <= 0 || !mRstr.IsInit()) return false;
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(T);
  const int chunk = static_cast<int>(std::clamp<size_t>(kChunkBytes / rowBytes, 1, static_cast<size_t>(height)));
  T* buffer = static_cast<T*>(AllocBytes(rowBytes * chunk));
  if (!buffer) return false;
  PxlStatAcc<T> acc;
  bool ok = true;
  for (int row = 0; ok && row < height;) {
    const int rows = std::min(chunk, height - row);
    if (fromFile) {
      if (!PXLChnl::GetScnBlock(0, row, width, rows, buffer, true)) {
        ok = false;
        break;
      }
    } else {
      mRstr.GetBlock(0, row, width, rows, buffer);
    }
    for (int i = 0; i < rows; ++i, ++row) {
      const T* line = buffer + static_cast<size_t>(i) * width;
      if (fromFile) mRstr.WriteBlock(0, row, width, 1, line, 0);
      acc.Add(line, static_cast<size_t>(width));
      if (!DPrgrsCntr::Step()) { // cancelled at the end of this row
        ok = false;
        break;
      }
    }
  }
  FreeBuffer(buffer);
  // The pages go to the raster map's file; the layer holds no cache page afterwards.
  mRstr.ReleasePages(true);
  if (ok)
    SetOwnStats({static_cast<double>(acc.tMin), static_cast<double>(acc.tMax), acc.dSum, acc.dSumSqr, true, false});
  return ok;
}

template <class T>
bool PXLChnlIntrn<T>::CalcStats(bool /*approxOk*/) {
  return ScanRows(false);
}

template <class T>
bool PXLChnlIntrn<T>::GetScnBlock(int x, int y, int width, int height, void* buffer, bool flag) const {
  if (!mRstr.IsInit()) return PXLChnl::GetScnBlock(x, y, width, height, buffer, flag);
  if (!buffer) return false;
  mRstr.GetBlock(x, y, width, height, static_cast<T*>(buffer));
  return true;
}

template <class T>
bool PXLChnlIntrn<T>::RsmplScnBlock(int x, int y, int width, int height, void* buffer, int targetWidth,
                                    int targetHeight, bool flag) const {
  if (!mRstr.IsInit()) return PXLChnl::RsmplScnBlock(x, y, width, height, buffer, targetWidth, targetHeight, flag);
  if (!buffer) return false;
  mRstr.RsmplBlock(x, y, width, height, static_cast<T*>(buffer), targetWidth, targetHeight, 0, -1, 0, 0, 0, 1, 1.0);
  return true;
}

template <class T>
bool PXLChnlIntrn<T>::RsmplScnBlock(int x, int y, double zoom, void* buffer, int width, int height,
                                    bool flag) const {
  if (!mRstr.IsInit()) return PXLChnl::RsmplScnBlock(x, y, zoom, buffer, width, height, flag);
  if (!buffer) return false;
  mRstr.RsmplBlock(x, y, zoom, static_cast<T*>(buffer), width, height);
  return true;
}

template <class T>
bool PXLChnlIntrn<T>::WriteScnBlock(int x, int y, int width, int height, void* buffer, bool /*flag*/) {
  if (!IsInEditMode() || !mRstr.IsInit() || !buffer) return false;
  mRstr.WriteBlock(x, y, width, height, static_cast<const T*>(buffer), 0);
  return true;
}

template <class T>
double PXLChnlIntrn<T>::GetScnPxlD(int x, int y) const {
  T value{};
  GetScnPxlRaw(x, y, &value);
  return static_cast<double>(value);
}

template <class T>
void PXLChnlIntrn<T>::GetScnPxlRaw(int x, int y, void* value) const {
  if (!value) return;
  if (mRstr.IsInit()) {
    *static_cast<T*>(value) = mRstr.GetVal(x, y);
    return;
  }
  // Through the file; a failed read, or a file of another type, gives 0.
  T read{};
  if (GetDataType() != PXLDataTypeOf<T>() || !PXLChnl::GetScnBlock(x, y, 1, 1, &read, true)) read = T{};
  *static_cast<T*>(value) = read;
}

template <class T>
bool PXLChnlIntrn<T>::SetScnPxlD(int x, int y, double value) {
  if (!IsInEditMode() || !mRstr.IsInit()) return false;
  mRstr.SetVal(x, y, PxlFromDbl<T>(value));
  return true;
}

template <class T>
bool PXLChnlIntrn<T>::SetScnPxlRaw(int x, int y, void* value) {
  if (!IsInEditMode() || !mRstr.IsInit() || !value) return false;
  mRstr.SetVal(x, y, *static_cast<const T*>(value));
  return true;
}

template class PXLChnlIntrn<unsigned char>;
template class PXLChnlIntrn<unsigned short>;
template class PXLChnlIntrn<short>;
template class PXLChnlIntrn<unsigned int>;
template class PXLChnlIntrn<int>;
template class PXLChnlIntrn<float>;
