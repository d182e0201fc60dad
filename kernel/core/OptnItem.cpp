// Exchange values and option items. Numbers are parsed and written in the C locale.
#include "kernel/core/OptnItem.h"

#include "kernel/core/OptnCntnr.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal integer after blanks, as an input stream reads it.
bool ReadLeadingInt(const char* text, long long& out) {
  if (!text) return false;
  while (IsSpace(*text)) ++text;
  const char* start = text;
  if (*text == '+') start = ++text;
  else if (*text == '-') ++text;
  if (!IsDigit(*text)) return false;
  while (IsDigit(*text)) ++text;
  return std::from_chars(start, text, out).ec == std::errc();
}

// The leading floating-point number after blanks: sign, digits with an optional
// point, an optional exponent. No "inf", "nan" or hexadecimal forms.
bool ReadLeadingDbl(const char* text, double& out) {
  if (!text) return false;
  while (IsSpace(*text)) ++text;
  const char* start = text;
  if (*text == '+') start = ++text;
  else if (*text == '-') ++text;
  bool digits = false;
  while (IsDigit(*text)) ++text, digits = true;
  if (*text == '.') {
    ++text;
    while (IsDigit(*text)) ++text, digits = true;
  }
  if (!digits) return false;
  if (*text == 'e' || *text == 'E') {
    const char* e = text + 1;
    if (*e == '+' || *e == '-') ++e;
    if (IsDigit(*e)) {
      while (IsDigit(*e)) ++e;
      text = e;
    }
  }
  auto r = std::from_chars(start, text, out);
  return r.ec == std::errc() || r.ec == std::errc::result_out_of_range;
}

int ClampToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x); // truncates toward zero
}

int ClampToInt(long long x) { return x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN : static_cast<int>(x); }

DString IntText(int x) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return DString(std::string(buf, r.ptr).c_str());
}

// "%lf" (fixed) or the output stream's default "%g" (general), in the C locale.
DString DblText(double x, std::chars_format format) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, x, format, 6);
  if (r.ec != std::errc()) return DString();
  return DString(std::string(buf, r.ptr).c_str());
}

} // namespace

// ---- ExchVal ----

ExchVal::ExchVal(const char* text, OptnType::EData type) : eType(type) { *this = text; }

ExchVal::ExchVal(int number, OptnType::EData type) : eType(type == OptnType::eUndef ? OptnType::eInt : type) {
  AssignInt(number);
}

ExchVal::ExchVal(int number) : eType(OptnType::eInt) { AssignInt(number); }
ExchVal::ExchVal(bool flag) : eType(OptnType::eBool) { AssignBool(flag); }
ExchVal::ExchVal(double number) : eType(OptnType::eDbl) { AssignDbl(number); }

ExchVal& ExchVal::operator=(bool flag) {
  if (eType == OptnType::eUndef) eType = OptnType::eBool;
  AssignBool(flag);
  return *this;
}

ExchVal& ExchVal::operator=(int number) {
  if (eType == OptnType::eUndef) eType = OptnType::eInt;
  AssignInt(number);
  return *this;
}

ExchVal& ExchVal::operator=(double number) {
  if (eType == OptnType::eUndef) eType = OptnType::eDbl;
  AssignDbl(number);
  return *this;
}

ExchVal& ExchVal::operator=(const char* text) {
  if (!text) text = "";
  if (eType == OptnType::eUndef) eType = OptnType::eStr;
  switch (eType) {
  case OptnType::eBool: {
    double number = 0.0;
    if (DString(text).EqualNoCase("false")) dVal = 0.0;
    else if (DString(text).EqualNoCase("true")) dVal = 1.0;
    else if (ReadLeadingDbl(text, number)) dVal = number != 0.0 ? 1.0 : 0.0;
    break;
  }
  case OptnType::eInt: {
    long long number = 0;
    if (ReadLeadingInt(text, number) && number >= INT_MIN && number <= INT_MAX) dVal = static_cast<double>(number);
    break;
  }
  case OptnType::eDbl: {
    double number = 0.0;
    if (ReadLeadingDbl(text, number)) dVal = number;
    break;
  }
  default:
    break;
  }
  sText = text;
  return *this;
}

void ExchVal::AssignInt(int number) {
  dVal = static_cast<double>(number);
  if (eType == OptnType::eStr) sText = IntText(number);
}

void ExchVal::AssignBool(bool flag) {
  dVal = flag ? 1.0 : 0.0;
  if (eType == OptnType::eStr) sText = flag ? "1" : "0";
}

void ExchVal::AssignDbl(double number) {
  dVal = number;
  if (eType == OptnType::eStr) sText = DblText(number, std::chars_format::general);
}

ExchVal::operator bool() const {
  if (eType == OptnType::eStr) return !sText.EqualNoCase("false");
  return dVal != 0.0; // NaN too
}

ExchVal::operator int() const {
  if (eType != OptnType::eStr) return ClampToInt(dVal);
  long long number = 0;
  return ReadLeadingInt(sText.GetStr(), number) ? ClampToInt(number) : 0;
}

ExchVal::operator double() const {
  if (eType != OptnType::eStr) return dVal;
  double number = 0.0;
  return ReadLeadingDbl(sText.GetStr(), number) ? number : 0.0;
}

ExchVal::operator DString() const {
  switch (eType) {
  case OptnType::eBool: return DString(dVal != 0.0 ? "true" : "false");
  case OptnType::eInt: return IntText(ClampToInt(dVal));
  case OptnType::eDbl: return DblText(dVal, std::chars_format::fixed);
  case OptnType::eStr: return sText;
  default: return DString();
  }
}

// ---- AOptnItem ----

AOptnItem::AOptnItem(const char* name, int controlType, const char* group, OptnCntnr* cntnr)
    : sName(name), sGroup(group), eCtrl(static_cast<OptnType::EDspl>(controlType)), pCntnr(cntnr) {}

AOptnItem::AOptnItem(const AOptnItem& other, OptnCntnr* cntnr, bool registerNow)
    : value(other.GetExchVal()), sName(other.sName), sGroup(other.sGroup), eCtrl(other.eCtrl), pCntnr(cntnr) {
  if (registerNow) Init();
}

AOptnItem::AOptnItem(const AOptnItem& other) = default;
AOptnItem& AOptnItem::operator=(const AOptnItem& other) = default;

AOptnItem::~AOptnItem() {
  if (pCntnr) pCntnr->UnRgstrOptnItem(this);
  pCntnr = nullptr;
}

void AOptnItem::Init() {
  if (!pCntnr) pCntnr = GlblOptns::Instance();
  pCntnr->RgstrOptnItem(this);
}

bool AOptnItem::GetValBool() const { return static_cast<bool>(GetExchVal()); }
DString AOptnItem::GetValStr() const { return static_cast<DString>(GetExchVal()); }
int AOptnItem::GetValInt() const { return static_cast<int>(GetExchVal()); }
double AOptnItem::GetValDbl() const { return static_cast<double>(GetExchVal()); }
void AOptnItem::SetExchVal(const ExchVal& newValue) { value = newValue; }
bool AOptnItem::CheckValid(DString&) { return true; }
AOptnItem* AOptnItem::Clone(OptnCntnr* cntnr) { return new AOptnItem(*this, cntnr); }

DString AOptnItem::GetUniqueName() const {
  DString unique(sGroup);
  unique += '_';
  unique += sName;
  return unique;
}

void AOptnItem::SetValInt(int number) { SetExchVal(ExchVal(number, GetFormatType())); }

void AOptnItem::SetValBool(bool flag) {
  ExchVal v(0, GetFormatType() == OptnType::eUndef ? OptnType::eBool : GetFormatType());
  v.AssignBool(flag);
  SetExchVal(v);
}

void AOptnItem::SetValStr(const char* text) { SetExchVal(ExchVal(text, GetFormatType())); }

// ---- OptnItem<T> ----

namespace {
ExchVal InitialValue(bool flag) { return ExchVal(flag); }
ExchVal InitialValue(int number) { return ExchVal(number); }
ExchVal InitialValue(double number) { return ExchVal(number); }
ExchVal InitialValue(const DString& text) { return ExchVal(text.GetStr(), OptnType::eUndef); }
} // namespace

template <typename T>
OptnItem<T>::OptnItem(NoInit, const char* name, const T& initial, int controlType, const char* group,
                      OptnCntnr* cntnr)
    : AOptnItem(name, controlType, group, cntnr) {
  value = InitialValue(initial);
}

template <typename T>
OptnItem<T>::OptnItem(const char* name, const T& initial, int controlType, const char* group, OptnCntnr* cntnr)
    : OptnItem(NoInit{}, name, initial, controlType, group, cntnr) {
  Init();
}

template <typename T>
OptnItem<T>::OptnItem(NoInit, const OptnItem& other, OptnCntnr* cntnr) : AOptnItem(other, cntnr, false) {}

template <typename T>
OptnItem<T>::OptnItem(const OptnItem& other, OptnCntnr* cntnr) : AOptnItem(other, cntnr, false) {
  Init();
}

template <typename T>
bool OptnItem<T>::CheckValid(DString&) {
  return true;
}

template <typename T>
AOptnItem* OptnItem<T>::Clone(OptnCntnr* cntnr) {
  return new OptnItem(*this, cntnr);
}

template class OptnItem<bool>;
template class OptnItem<int>;
template class OptnItem<double>;
template class OptnItem<DString>;

// ---- OptnItemLmtd<int> ----

OptnItemLmtd<int>::OptnItemLmtd(const char* name, int initial, int controlType, double lower, double upper,
                                const char* group, OptnCntnr* cntnr)
    : OptnItem<int>(NoInit{}, name, initial, controlType, group, cntnr), dLower(lower), dUpper(upper) {
  Init();
}

OptnItemLmtd<int>::OptnItemLmtd(const OptnItemLmtd& other, OptnCntnr* cntnr)
    : OptnItem<int>(NoInit{}, other, cntnr), dLower(other.dLower), dUpper(other.dUpper) {
  Init();
}

bool OptnItemLmtd<int>::CheckValid(DString& message) {
  double v = static_cast<double>(static_cast<int>(value));
  if (dLower > v) {
    message = DString("Value cannot be smaller than ") + DblText(dLower, std::chars_format::general);
    return false;
  }
  if (v > dUpper) {
    message = DString("Value cannot be greater than ") + DblText(dUpper, std::chars_format::general);
    return false;
  }
  return true;
}

AOptnItem* OptnItemLmtd<int>::Clone(OptnCntnr* cntnr) { return new OptnItemLmtd(*this, cntnr); }

// ---- OptnItemCombo ----

OptnItemCombo::OptnItemCombo(NoInit, const char* name, const char* initial, const char* group, OptnCntnr* cntnr)
    : AOptnItem(name, OptnType::eCombo, group, cntnr) {
  value = ExchVal(initial ? initial : "", OptnType::eUndef);
}

OptnItemCombo::OptnItemCombo(const char* name, const char* initial, const char* group, OptnCntnr* cntnr)
    : OptnItemCombo(NoInit{}, name, initial, group, cntnr) {
  Init();
}

OptnItemCombo::OptnItemCombo(const OptnItemCombo& other, OptnCntnr* cntnr)
    : AOptnItem(other, cntnr, false), entries(other.entries) {
  Init();
}

AOptnItem* OptnItemCombo::Clone(OptnCntnr* cntnr) { return new OptnItemCombo(*this, cntnr); }

DString OptnItemCombo::GetVal() const { return static_cast<DString>(value); }
