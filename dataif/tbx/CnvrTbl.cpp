// CnvrTbl: entries, attributes, look-ups, generated names and colours, aliases, copies.
#include "dataif/tbx/CnvrTbl.h"

#include "found/xml/XMLNode.h"

const char* const CnvrTbl::strIgnoreIDCol = "Ignore_ID_Column";

namespace {

bool IsPrime(int p) {
  if (p == 1 || p == 3) return true;
  if (p < 2 || p % 2 == 0 || p % 3 == 0) return false;
  for (long long d = 3; d * d <= p; d += 2)
    if (p % d == 0) return false;
  return true;
}

bool SpreadsBytes(int p) {
  long long r = 1;
  for (int k = 1; k <= 4; ++k) {
    r = (r * 256) % p;
    long long away = r < p - r ? r : p - r;
    if (away <= 40) return false;
  }
  return true;
}

} // namespace

int CnvrTbl::GoodPrime(int start) {
  if (start < 1) start = 1;
  if (start % 2 == 0) ++start;
  for (int p = start;; p += 2)
    if (IsPrime(p) && SpreadsBytes(p)) return p;
}

CnvrTbl::CnvrTbl() : sIDColHead("ID") { Init(); }

CnvrTbl::CnvrTbl(const NVXMoniker* file, const char* driver, const char* idColHead)
    : sIDColHead(idColHead ? idColHead : "") {
  Init();
  if (file) mAttrFile = *file;
  if (driver) sDriver = driver;
}

CnvrTbl::CnvrTbl(const CnvrTbl& other) { Copy(other); }

CnvrTbl& CnvrTbl::operator=(const CnvrTbl& other) {
  if (this != &other) Copy(other);
  return *this;
}

CnvrTbl::~CnvrTbl() { Destroy(); }

void CnvrTbl::Init() {
  iMinID = iMaxID = iNumEntry = 0;
  bRed = bGreen = bBlue = false;
  sNameCol = "";
}

void CnvrTbl::Destroy() {
  DHashMapModulo<CnvrTblEntry*>::Itr it(&mIDIndx);
  for (it.Frst(); it.Cont(); it.Next()) delete it.Value();
  mIDIndx.RmvAll();
  vIDOrder.RmvAll();
  for (int i = vAttrs.GetSize() - 1; i >= 0; --i) delete vAttrs[i];
  vAttrs.RmvAll();
  mAliases.RmvAll();
  sUsedClrs.clear();
  iNumEntry = iMaxID = iMinID = 0;
}

void CnvrTbl::SetAttrFile(const NVXMoniker* file, const char* driver) {
  mAttrFile = file ? *file : NVXMoniker();
  sDriver = driver ? driver : "";
}

// ---------------------------------------------------------------- attributes

CnvrTblAttr* CnvrTbl::GetAttrDscrByName(const char* name) const {
  const char* wanted = name ? name : "";
  for (int i = 0; i < vAttrs.GetSize(); ++i)
    if (vAttrs.GetAt(i)->GetName() == wanted) return vAttrs.GetAt(i);
  return nullptr;
}

CnvrTblAttr* CnvrTbl::AddAttr(const DString& name, TBXColType type, const CnvrTblEntry::Value* dflt) {
  DString unique = name;
  for (int k = 2; mAliases.Contains(unique); ++k) unique.Format("%s_%d", name.GetStr(), k);

  auto* attr = new CnvrTblAttr(vAttrs.GetSize(), unique, type);
  vAttrs.Add(attr);

  CnvrTblEntry::Value cell(type);
  if (dflt) cell = *dflt;
  EntryItr entry(this);
  for (entry.Frst(); entry.Cont(); entry.Next()) entry->AddAttr(attr, cell);

  SetAttrAlias(unique.GetStr(), unique.GetStr());
  return attr;
}

void CnvrTbl::DelAttr(CnvrTblAttr* attr) {
  if (!attr || vAttrs.IsEmpty()) return;
  int position = vAttrs.Find(attr);
  if (position < 0) return;

  EntryItr entry(this);
  for (entry.Frst(); entry.Cont(); entry.Next())
    if (entry->GetNumAttr() > attr->GetIndx()) entry->DelAttr(attr);
  for (int i = 0; i < vAttrs.GetSize(); ++i)
    if (vAttrs[i]->iIndx > attr->iIndx) --vAttrs[i]->iIndx;
  mAliases.Rmv(attr->GetName());
  vAttrs.RmvAt(position);
  delete attr;
}

// ---------------------------------------------------------------- aliases

CnvrTblAttr* CnvrTbl::GetAttrDscrByAlias(const char* alias) const {
  const char* wanted = alias ? alias : "";
  for (const auto& [name, value] : mAliases)
    if (value == wanted) return GetAttrDscrByName(name.GetStr());
  return nullptr;
}

DString CnvrTbl::GetAttrAlias(const char* name) const {
  auto it = mAliases.Find(DString(name ? name : ""));
  return it == mAliases.end() ? DString("") : it->second;
}

void CnvrTbl::GetAttrAliasList(AliasList& list) const {
  for (int i = 0; i < vAttrs.GetSize(); ++i) {
    const DString& name = vAttrs.GetAt(i)->GetName();
    list.Add(std::make_pair(name, GetAttrAlias(name.GetStr())));
  }
}

void CnvrTbl::SetAttrAlias(const AliasList& list) {
  if (list.IsEmpty()) return;
  mAliases.RmvAll();
  DListItr<std::pair<DString, DString>> it(&list);
  for (it.Frst(); it.Cont(); it.Next())
    if (GetAttrDscrByName(it->first.GetStr())) mAliases[it->first] = it->second;
  for (int i = 0; i < vAttrs.GetSize(); ++i) {
    const DString& name = vAttrs[i]->GetName();
    if (!mAliases.Contains(name)) mAliases[name] = name;
  }
}

void CnvrTbl::SetAttrAlias(const char* name, const char* alias) {
  DString key(name ? name : "");
  if (!alias || !*alias) {
    mAliases.Rmv(key);
    return;
  }
  if (key.IsEmpty() || !GetAttrDscrByName(key.GetStr())) return;
  mAliases[key] = alias;
}

void CnvrTbl::AliasToXMLNode(XMLNode* node) const {
  if (!node) return;
  for (const auto& [name, alias] : mAliases) {
    XMLNode* child = node->AddChld("CnvrTblAttr");
    child->AddAttr("name", name.GetStr());
    child->AddAttr("alias", alias.GetStr());
  }
}

void CnvrTbl::AliasFromXMLNode(XMLNode* node) {
  mAliases.RmvAll();
  if (node) {
    XMLNode::ChldItr child(node);
    for (child.Frst(); child.Cont(); child.Next()) {
      DString name = child->GetAttrStr("name", "");
      DString alias = child->GetAttrStr("alias", "");
      if (GetAttrDscrByName(name.GetStr())) mAliases[name] = alias;
    }
  }
  for (int i = 0; i < vAttrs.GetSize(); ++i) {
    const DString& name = vAttrs[i]->GetName();
    if (!mAliases.Contains(name)) mAliases[name] = name;
  }
}

// ---------------------------------------------------------------- entries

CnvrTblEntry* CnvrTbl::AddEntry(const DString& name, int id, unsigned long colour) {
  if (!mIDIndx.HasBuckets()) InitIDIndx(GoodPrime(1001));

  bool first = iNumEntry == 0;
  CnvrTblEntry* entry = nullptr;
  if (auto* node = mIDIndx.Find(id)) {
    entry = node->value;
  } else {
    entry = new CnvrTblEntry(name, id, colour, 0);
    for (int i = 0; i < vAttrs.GetSize(); ++i) entry->SetAttr(i, CnvrTblEntry::Value(vAttrs[i]->GetType()));
    entry->SetIndx(vIDOrder.GetSize());
    mIDIndx.Insert(id, entry);
    ++iNumEntry;
  }
  vIDOrder.Add(id);

  // The first entry sets both ends; later ones move them outward.
  if (first) {
    iMinID = iMaxID = id;
  } else {
    if (id < iMinID) iMinID = id;
    if (id > iMaxID) iMaxID = id;
  }
  return entry;
}

CnvrTblEntry* CnvrTbl::AddEntry() {
  int id = NextID();
  return AddEntry(GenName(id), id, GenClr());
}

CnvrTblEntry* CnvrTbl::AddEntryCopy(const CnvrTblEntry* source) {
  if (!source) return nullptr;
  CnvrTblEntry* entry = AddEntry(source->GetName(), NextID(), source->GetClr());
  for (int i = 0; i < source->GetNumAttr(); ++i) entry->SetAttr(i, source->GetAttr(i));
  return entry;
}

CnvrTblEntry* CnvrTbl::GetEntryFromID(int id) const {
  if (!mIDIndx.HasBuckets()) return nullptr;
  const auto* node = mIDIndx.Lookup(id);
  return node ? node->value : nullptr;
}

CnvrTblEntry* CnvrTbl::GetEntryFromIndx(int i) const {
  if (i < 0 || i >= vIDOrder.GetSize()) return nullptr;
  return GetEntryFromID(vIDOrder.GetAt(i));
}

CnvrTblEntry* CnvrTbl::GetEntry(const DString& name) const {
  EntryItr entry(this);
  for (entry.Frst(); entry.Cont(); entry.Next())
    if (entry->GetName() == name) return *entry;
  return nullptr;
}

int CnvrTbl::Rand() {
  uRandState = uRandState * 214013u + 2531011u;
  return static_cast<int>((uRandState >> 16) & 0x7FFF);
}

unsigned long CnvrTbl::GenClr() {
  auto draw = [this]() {
    uint32_t green = static_cast<uint32_t>(Rand() % 256);
    uint32_t blue = static_cast<uint32_t>(Rand() % 256);
    uint32_t red = static_cast<uint32_t>(Rand() % 256);
    return red | green << 8 | blue << 16;
  };
  for (int tries = 0; tries < 10000; ++tries) {
    uint32_t colour = draw();
    if (!sUsedClrs.count(colour)) return colour;
  }
  return draw();
}

// ---------------------------------------------------------------- copies

void CnvrTbl::Copy(const CnvrTbl& source) {
  if (this == &source) return;
  // A table that holds anything is emptied first.
  Destroy();

  sUsedClrs.insert(source.sUsedClrs.begin(), source.sUsedClrs.end());
  if (!mIDIndx.HasBuckets()) InitIDIndx(GoodPrime(1001));

  EntryItr entry(&source);
  for (entry.Frst(); entry.Cont(); entry.Next()) mIDIndx.Insert(entry->GetMaskID(), new CnvrTblEntry(**entry));
  vIDOrder = source.vIDOrder;
  for (int i = 0; i < source.vAttrs.GetSize(); ++i) vAttrs.Add(new CnvrTblAttr(*source.vAttrs.GetAt(i)));
  mAliases = source.mAliases;

  sIDColHead = source.sIDColHead;
  mAttrFile = source.mAttrFile;
  sDriver = source.sDriver;
  iMinID = source.iMinID;
  iMaxID = source.iMaxID;
  iNumEntry = source.iNumEntry;
  bRed = source.bRed;
  bGreen = source.bGreen;
  bBlue = source.bBlue;
  sNameCol = source.sNameCol;
}
