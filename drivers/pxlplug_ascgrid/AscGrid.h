// ESRI ASCII grid raster driver: the record behind a file handle and the text parsing
// helpers shared by reading and the tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AscGridRec {
  double dLLX = 0;
  double dLLY = 0;
  double dCellSize = 1.0;
  int iNoData = -9999;
  int iCols = 0;
  int iRows = 0;
  FILE* pStream = nullptr;
  std::string sPath;     // the file name given
  std::string sTempPath; // created files: written here, renamed over sPath at closing
  // Opened files: entry r is the stream position of the first value of row r.
  std::vector<int64_t> vRowStart;
  int iKnownRows = 0; // row starts recorded beyond entry 0
  int iDataType = 0;
  bool bWrite = false;
  int iRowsWritten = 0;
  bool bWriteFailed = false;
};
