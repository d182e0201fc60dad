// CnvrTbl: loading from and writing to table files through a table driver.
#include "dataif/tbx/CnvrTbl.h"

#include "dataif/tbx/TBXDrvr.h"

#include <cmath>
#include <cstdint>
#include <strings.h>
#include <vector>

namespace {

constexpr uint32_t iDfltClr = 0x00B400;
// Upper bound of the row count used to size the id index, so that a bogus count
// from a driver cannot ask for an unbounded bucket list.
constexpr int64_t iMaxIndxStart = 4000000;

enum ERole { eNone, eID, eRed, eGreen, eBlue, eName, eAttr };

bool SameNoCase(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

TBXColDef ColDef(const char* name, TBXColType type) {
  TBXColDef def;
  def.pszName = name;
  def.eType = type;
  def.bNullsAllowed = 1;
  def.nWidth = -1;
  def.nPrecision = -1;
  return def;
}

} // namespace

bool CnvrTbl::LoadTBX(TBXDrvr* driver, void* handle, bool genClr, int table, CnvrTblPrgrsFn progress) {
  if (!driver || !handle) return false;
  sDriver = driver->GetDriverId();
  Destroy();

  int rows = driver->GetNumRow(handle, table);
  int cols = driver->GetNumCol(handle, table);
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;

  // Roles of the columns.
  std::vector<ERole> roles(static_cast<size_t>(cols), eNone);
  std::vector<int> types(static_cast<size_t>(cols), 0);
  int idCol = -1, redCol = -1, greenCol = -1, blueCol = -1, nameCol = -1;
  for (int c = 0; c < cols; ++c) {
    const char* text = driver->GetColName(handle, c, table);
    const char* name = text ? text : "";
    if (idCol < 0 && sIDColHead == name) idCol = c;
    else if (redCol < 0 && SameNoCase(name, "Red")) redCol = c;
    else if (greenCol < 0 && SameNoCase(name, "Green")) greenCol = c;
    else if (blueCol < 0 && SameNoCase(name, "Blue")) blueCol = c;
    else if (SameNoCase(name, "Name") ||
             (nameCol < 0 && ::strncasecmp(name, "Class", 5) == 0 && driver->GetColType(handle, c, table) == 3)) {
      nameCol = c;
      sNameCol = name;
    }
  }
  bool colours = redCol >= 0 && greenCol >= 0 && blueCol >= 0;
  bRed = bGreen = bBlue = colours;
  if (idCol >= 0) roles[static_cast<size_t>(idCol)] = eID;
  if (nameCol >= 0) roles[static_cast<size_t>(nameCol)] = eName;
  if (colours) {
    roles[static_cast<size_t>(redCol)] = eRed;
    roles[static_cast<size_t>(greenCol)] = eGreen;
    roles[static_cast<size_t>(blueCol)] = eBlue;
  }

  // Attributes: every typed column except complete colour columns. Id and name
  // columns without a type keep their role but get no cell, so cells never shift.
  for (int c = 0; c < cols; ++c) {
    ERole& role = roles[static_cast<size_t>(c)];
    if (role == eRed || role == eGreen || role == eBlue) continue;
    int type = driver->GetColType(handle, c, table);
    types[static_cast<size_t>(c)] = type;
    if (type == 0) continue;
    const char* text = driver->GetColName(handle, c, table);
    AddAttr(DString(text ? text : ""), static_cast<TBXColType>(type));
    if (role == eNone) role = eAttr;
  }
  int numAttr = vAttrs.GetSize();
  for (int j = 0; j < numAttr; ++j) {
    vAttrs[j]->dMin = 1e32;
    vAttrs[j]->dMax = -1e32;
  }

  int64_t start = static_cast<int64_t>(std::ceil(rows * 1.2));
  if (start > iMaxIndxStart) start = iMaxIndxStart;
  if (start % 2 == 0) ++start;
  InitIDIndx(GoodPrime(static_cast<int>(start)));

  int step = rows / 100;
  if (step < 1) step = 1;
  std::vector<CnvrTblEntry::Value> cells(static_cast<size_t>(numAttr));
  for (int r = 0; r < rows; ++r) {
    if (progress && r % step == 0) progress();
    int id = r, red = 0, green = 0, blue = 0;
    DString name;
    for (auto& cell : cells) cell = CnvrTblEntry::Value(0);
    int k = 0;
    for (int c = 0; c < cols; ++c) {
      int type = types[static_cast<size_t>(c)];
      switch (roles[static_cast<size_t>(c)]) {
      case eNone: driver->ReadString(handle, r, c, table); break;
      case eID:
        id = driver->ReadInt(handle, r, c, table);
        if (type != 0 && k < numAttr) cells[static_cast<size_t>(k++)] = CnvrTblEntry::Value(id);
        break;
      case eRed: red = driver->ReadRed(handle, r, c, table); break;
      case eGreen: green = driver->ReadGreen(handle, r, c, table); break;
      case eBlue: blue = driver->ReadBlue(handle, r, c, table); break;
      case eName: {
        const char* text = driver->ReadString(handle, r, c, table);
        name = text ? text : "";
        if (type != 0 && k < numAttr) cells[static_cast<size_t>(k++)] = CnvrTblEntry::Value(name.GetStr());
        break;
      }
      case eAttr:
        if (k >= numAttr) return false;
        switch (type) {
        case 1: cells[static_cast<size_t>(k)] = CnvrTblEntry::Value(driver->ReadInt(handle, r, c, table)); break;
        case 2: cells[static_cast<size_t>(k)] = CnvrTblEntry::Value(driver->ReadDouble(handle, r, c, table)); break;
        case 3: cells[static_cast<size_t>(k)] = CnvrTblEntry::Value(driver->ReadString(handle, r, c, table)); break;
        default: return false;
        }
        ++k;
        break;
      }
    }
    if (nameCol < 0) name = GenName(id);
    uint32_t colour;
    if (colours) colour = static_cast<uint32_t>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
    else if (genClr) colour = static_cast<uint32_t>(GenClr());
    else colour = iDfltClr;
    if (sUsedClrs.size() < 5000) sUsedClrs.insert(colour);

    CnvrTblEntry* entry = AddEntry(name, id, colour);
    for (int j = 0; j < numAttr; ++j) {
      const CnvrTblEntry::Value& cell = cells[static_cast<size_t>(j)];
      entry->SetAttr(j, cell);
      double v = cell.GetDbl();
      if (v < vAttrs[j]->dMin) vAttrs[j]->dMin = v;
      if (v > vAttrs[j]->dMax) vAttrs[j]->dMax = v;
    }
  }
  for (int j = 0; j < numAttr; ++j) vAttrs[j]->dRange = vAttrs[j]->dMax - vAttrs[j]->dMin;
  return true;
}

DString CnvrTbl::IDColName() const { return sIDColHead == strIgnoreIDCol ? DString("ID") : sIDColHead; }

bool CnvrTbl::SkipOnWrite(const CnvrTblAttr* attr, bool skipIdAttr) const {
  if (!sNameCol.IsEmpty() && attr->GetName() == sNameCol) return true;
  // The attribute made from the id column is written once, as the id column.
  return skipIdAttr && attr->GetName() == IDColName();
}

bool CnvrTbl::PrepareWrite(TBXDrvr* driver, void* handle, bool writeID, bool full) {
  return PrepareWrite(driver, handle, writeID, full, writeID);
}

bool CnvrTbl::WriteRow(TBXDrvr* driver, void* handle, const CnvrTblEntry* entry, bool writeID, bool full, int id) {
  return WriteRow(driver, handle, entry, writeID, full, id, writeID);
}

bool CnvrTbl::PrepareWrite(TBXDrvr* driver, void* handle, bool writeID, bool full, bool skipIdAttr) {
  if (!driver || !handle) return false;
  int count = writeID ? 1 : 0;
  count += (full || bRed) + (full || bGreen) + (full || bBlue);
  if (full || !sNameCol.IsEmpty()) ++count;
  for (int i = 0; i < vAttrs.GetSize(); ++i)
    if (!SkipOnWrite(vAttrs[i], skipIdAttr)) ++count;
  driver->InitTable(handle, iNumEntry, count);

  bool ok = true;
  if (writeID) {
    DString head = IDColName();
    TBXColDef def = ColDef(head.GetStr(), eTBXColInt);
    ok &= driver->AddCol(handle, &def);
  }
  const struct {
    bool flag;
    const char* name;
  } colours[] = {{bRed, "Red"}, {bGreen, "Green"}, {bBlue, "Blue"}};
  for (const auto& colour : colours) {
    if (!full && !colour.flag) continue;
    TBXColDef def = ColDef(colour.name, eTBXColInt);
    ok &= driver->AddCol(handle, &def);
  }
  if (full || !sNameCol.IsEmpty()) {
    TBXColDef def = ColDef(sNameCol.IsEmpty() ? "Class_Names" : sNameCol.GetStr(), eTBXColString);
    ok &= driver->AddCol(handle, &def);
  }
  for (int i = 0; i < vAttrs.GetSize(); ++i) {
    const CnvrTblAttr* attr = vAttrs[i];
    if (SkipOnWrite(attr, skipIdAttr)) continue;
    TBXColDef def = ColDef(attr->GetName().GetStr(), attr->GetType());
    ok &= driver->AddCol(handle, &def);
  }
  return ok;
}

bool CnvrTbl::WriteRow(TBXDrvr* driver, void* handle, const CnvrTblEntry* entry, bool writeID, bool full, int id,
                       bool skipIdAttr) {
  if (!driver || !handle || !entry) return false;
  driver->AddRow(handle);
  bool ok = true;
  if (writeID) ok &= driver->WriteInt(handle, id);
  uint32_t colour = static_cast<uint32_t>(entry->GetClr());
  if (full || bRed) ok &= driver->WriteRed(handle, static_cast<int>(colour & 0xFF));
  if (full || bGreen) ok &= driver->WriteGreen(handle, static_cast<int>((colour >> 8) & 0xFF));
  if (full || bBlue) ok &= driver->WriteBlue(handle, static_cast<int>((colour >> 16) & 0xFF));
  if (full || !sNameCol.IsEmpty()) ok &= driver->WriteString(handle, entry->GetName().GetStr());
  for (int i = 0; i < vAttrs.GetSize(); ++i) {
    const CnvrTblAttr* attr = vAttrs[i];
    if (SkipOnWrite(attr, skipIdAttr)) continue;
    // A missing cell reads as integer 0.
    CnvrTblEntry::Value none(0);
    const CnvrTblEntry::Value& cell = attr->GetIndx() < entry->GetNumAttr() ? entry->GetAttr(attr) : none;
    switch (attr->GetType()) {
    case eTBXColInt: ok &= driver->WriteInt(handle, cell.GetInt()); break;
    case eTBXColDouble: ok &= driver->WriteDouble(handle, cell.GetDbl()); break;
    case eTBXColString: ok &= driver->WriteString(handle, cell.GetStr().GetStr()); break;
    default: break;
    }
  }
  return ok;
}

bool CnvrTbl::SaveTBX(TBXDrvr* driver, void* handle, bool useIndex, bool full) {
  if (!driver || !handle) return false;
  bool writeID = sIDColHead != strIgnoreIDCol;
  // With the index in the id column the ids are kept in their attribute.
  bool skipIdAttr = writeID && !useIndex;
  bool ok = PrepareWrite(driver, handle, writeID, full, skipIdAttr);
  EntryItr entry(this);
  for (entry.Frst(); entry.Cont(); entry.Next()) {
    int id = useIndex ? entry->GetIndx() : entry->GetMaskID();
    ok &= WriteRow(driver, handle, *entry, writeID, full, id, skipIdAttr);
  }
  return ok;
}
