// Conversion tables: integer ids linked to a name, a colour (0x00BBGGRR) and a
// row of typed attribute values; loaded from and saved to table files.
#pragma once

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/TBXTypes.h"
#include "found/base/DContainers.h"
#include "found/base/DHashMap.h"
#include "found/base/DString.h"

#include <cstdint>
#include <set>
#include <utility>

class CnvrTbl;
class TBXDrvr;
class XMLNode;

// One attribute column of a conversion table.
class CnvrTblAttr {
public:
  CnvrTblAttr(int index, const DString& name, TBXColType type);
  CnvrTblAttr(const CnvrTblAttr& other);
  CnvrTblAttr& operator=(const CnvrTblAttr& other);
  ~CnvrTblAttr() = default;

  int GetIndx() const { return iIndx; }
  TBXColType GetType() const { return eType; }
  void SetType(TBXColType type) { eType = type; }
  const DString& GetName() const { return sName; }
  double GetMin() const { return dMin; }
  double GetMax() const { return dMax; }
  double GetRange() const { return dRange; }

private:
  friend class CnvrTbl;
  DString sName;
  double dMin = 0.0;
  double dMax = 0.0;
  double dRange = 0.0;
  int iIndx;
  TBXColType eType;
};

// One entry (row) of a conversion table.
class CnvrTblEntry {
public:
  // One typed cell: integer, double or text, possibly undefined.
  class Value {
  public:
    explicit Value(TBXColType type);
    Value(int value = 0);
    Value(double value);
    Value(const char* text);
    Value(const Value& other);
    Value& operator=(const Value& other);
    ~Value() { Clear(); }

    // Frees an owned text; the value becomes a defined integer 0.
    void Clear();
    void SetUndefined(TBXColType type);
    bool IsUndefined() const { return bUndef; }
    TBXColType GetType() const { return static_cast<TBXColType>(cType); }

    int GetInt() const;
    double GetDbl() const;
    DString GetStr() const;

  private:
    void CopyFrom(const Value& other);
    static char* CopyText(const char* text);
    static char sEmpty[1];

    uint8_t cType;
    bool bUndef;
    union {
      int i;
      double d;
      char* s;
    } uVal;
  };

  CnvrTblEntry(const DString& name, int id, unsigned long colour, int numAttr);
  CnvrTblEntry(const CnvrTblEntry& other) = default;
  CnvrTblEntry& operator=(const CnvrTblEntry& other) = default;
  ~CnvrTblEntry() = default;

  // The index that a table has not set yet.
  static constexpr int iNoIndx = -24091998;

  int GetMaskID() const { return iID; }
  int GetIndx() const { return iIndx; }
  void SetIndx(int index) { iIndx = index; }
  const DString& GetName() const { return sName; }
  void SetName(const char* name) { sName = name ? name : ""; }
  unsigned long GetClr() const { return uClr; }
  void SetClr(unsigned long colour) { uClr = static_cast<uint32_t>(colour); }

  int GetNumAttr() const { return vValues.GetSize(); }
  const Value& GetAttr(int position) const { return vValues.GetAt(position); }
  const Value& GetAttr(const CnvrTblAttr* attr) const { return vValues.GetAt(attr->GetIndx()); }
  void SetAttr(int position, const Value& value);
  void SetAttr(const CnvrTblAttr* attr, const Value& value) { SetAttr(attr->GetIndx(), value); }

protected:
  friend class CnvrTbl;
  void AddAttr(const CnvrTblAttr* attr, const Value& value) { SetAttr(attr, value); }
  void DelAttr(const CnvrTblAttr* attr);

private:
  DString sName;
  uint32_t uClr;
  int iID;
  int iIndx = iNoIndx;
  DVectorSafe<Value> vValues;
};

// Called about once per hundredth of the rows of a load.
using CnvrTblPrgrsFn = void (*)();

class CnvrTbl {
public:
  using AliasList = DList<std::pair<DString, DString>>;

  // "Ignore_ID_Column": the table has no id column.
  static const char* const strIgnoreIDCol;

  class AttrItr {
  public:
    explicit AttrItr(const CnvrTbl* table) : pTbl(table) {}
    AttrItr(const AttrItr&) = default;
    AttrItr& operator=(const AttrItr&) = default;
    void Frst() {
      iPos = 0;
      iCount = pTbl ? pTbl->GetNumAttr() : 0;
    }
    bool Cont() const { return iPos < iCount; }
    void Next() { ++iPos; }
    CnvrTblAttr* operator*() const { return pTbl->GetAttrDscr(iPos); }
    CnvrTblAttr* operator->() const { return pTbl->GetAttrDscr(iPos); }

  private:
    const CnvrTbl* pTbl;
    int iPos = 0;
    int iCount = 0;
  };

  // Entries bucket by bucket, each bucket from the newest entry to the oldest.
  class EntryItr {
  public:
    explicit EntryItr(const CnvrTbl* table) : itr(table ? &table->mIDIndx : nullptr) {}
    EntryItr(const EntryItr&) = default;
    EntryItr& operator=(const EntryItr&) = default;
    void Frst() { itr.Frst(); }
    bool Cont() const { return itr.Cont(); }
    void Next() { itr.Next(); }
    CnvrTblEntry* operator*() const { return itr.Value(); }
    CnvrTblEntry* operator->() const { return itr.Value(); }

  private:
    DHashMapModulo<CnvrTblEntry*>::Itr itr;
  };

  CnvrTbl();
  CnvrTbl(const NVXMoniker* file, const char* driver, const char* idColHead);
  CnvrTbl(const CnvrTbl& other);
  CnvrTbl& operator=(const CnvrTbl& other);
  ~CnvrTbl();

  void Init();
  void Destroy();

  int GetNumEntry() const { return iNumEntry; }
  int GetMinID() const { return iMinID; }
  int GetMaxID() const { return iMaxID; }
  const DString& GetIDColHead() const { return sIDColHead; }
  void SetIDColHead(const DString& head) { sIDColHead = head; }
  const DString& GetNameCol() const { return sNameCol; }
  const DString& GetDriver() const { return sDriver; }
  NVXMoniker* GetAttrFile() { return &mAttrFile; }
  const NVXMoniker* GetAttrFile() const { return &mAttrFile; }
  void SetAttrFile(const NVXMoniker* file, const char* driver);
  void SetColorCols(bool on) { bRed = bGreen = bBlue = on; }
  bool HasColorCols() const { return bRed && bGreen && bBlue; }

  // Attributes
  int GetNumAttr() const { return vAttrs.GetSize(); }
  CnvrTblAttr* GetAttrDscr(int i) const { return vAttrs.GetAt(i); }
  CnvrTblAttr* GetAttrDscrByName(const char* name) const;
  CnvrTblAttr* AddAttr(const DString& name, TBXColType type, const CnvrTblEntry::Value* dflt = nullptr);
  void DelAttr(CnvrTblAttr* attr);

  // Aliases
  CnvrTblAttr* GetAttrDscrByAlias(const char* alias) const;
  DString GetAttrAlias(const char* name) const;
  void GetAttrAliasList(AliasList& list) const;
  void SetAttrAlias(const AliasList& list);
  void SetAttrAlias(const char* name, const char* alias);
  void AliasToXMLNode(XMLNode* node) const;
  void AliasFromXMLNode(XMLNode* node);

  // Entries
  CnvrTblEntry* AddEntry(const DString& name, int id, unsigned long colour);
  CnvrTblEntry* AddEntry();
  CnvrTblEntry* AddEntryCopy(const CnvrTblEntry* source);
  CnvrTblEntry* GetEntryFromID(int id) const;
  CnvrTblEntry* GetEntryFromIndx(int i) const;
  CnvrTblEntry* GetEntry(const DString& name) const;
  // Number of buckets of the id index (0 before the first entry).
  int GetBucketCount() const { return mIDIndx.GetBucketCount(); }

  // Table files
  bool LoadTBX(TBXDrvr* driver, void* handle, bool genClr, int table, CnvrTblPrgrsFn progress);
  bool PrepareWrite(TBXDrvr* driver, void* handle, bool writeID, bool full);
  bool WriteRow(TBXDrvr* driver, void* handle, const CnvrTblEntry* entry, bool writeID, bool full, int id);
  bool SaveTBX(TBXDrvr* driver, void* handle, bool useIndex, bool full);

  // Copies
  void Copy(const CnvrTbl& source);
  CnvrTbl* Clone() const { return new CnvrTbl(*this); }

  // The first candidate from start (odd) on that is prime and whose residues
  // of 256^k (k = 1 to 4) lie more than 40 away from 0 and from the candidate.
  static int GoodPrime(int start);

private:
  // Max id + 1 (wrapping at the end of the int range).
  int NextID() const { return static_cast<int>(static_cast<unsigned>(iMaxID) + 1u); }
  DString GenName(int id) const { return DString::Printf("Entry %d", id); }
  unsigned long GenClr();
  int Rand();
  void InitIDIndx(int buckets) { mIDIndx.InitBuckets(buckets); }
  // skipIdAttr: the id column carries the entries' ids, so the attribute made
  // from the id column is not written a second time.
  bool PrepareWrite(TBXDrvr* driver, void* handle, bool writeID, bool full, bool skipIdAttr);
  bool WriteRow(TBXDrvr* driver, void* handle, const CnvrTblEntry* entry, bool writeID, bool full, int id,
                bool skipIdAttr);
  bool SkipOnWrite(const CnvrTblAttr* attr, bool skipIdAttr) const;
  DString IDColName() const;

  std::set<uint32_t> sUsedClrs;
  DHashMapModulo<CnvrTblEntry*> mIDIndx;
  DVector<int> vIDOrder;
  DVector<CnvrTblAttr*> vAttrs;
  DMap<DString, DString> mAliases;
  DString sIDColHead;
  NVXMoniker mAttrFile;
  int iMinID = 0;
  int iMaxID = 0;
  int iNumEntry = 0;
  bool bRed = false;
  bool bGreen = false;
  bool bBlue = false;
  DString sNameCol;
  DString sDriver;
  uint32_t uRandState = 1;
};
