// DValue: conversions, arithmetic, equality, ownership of texts, vectors and
// engine objects, and the text form of the plain types.
#include "kernel/plugin/DValue.h"

#include "kernel/facade/VMIObject.h"
#include "kernel/vector/ROI.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

// Counts the allocations of this thread, for the values that must not allocate.
// Every plain, array and nothrow form is replaced: a sanitizer's own forms do not
// pass through the plain ones, and memory taken by one allocator must go back to it.
namespace {
thread_local long tAllocs = 0;
void* CountedAlloc(std::size_t size) noexcept {
  ++tAllocs;
  return std::malloc(size ? size : 1);
}
void* CountedAllocOrThrow(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
} // namespace
void* operator new(std::size_t size) { return CountedAllocOrThrow(size); }
void* operator new[](std::size_t size) { return CountedAllocOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string Str(const DValue& value) { return value.ToStr().GetStr(); }

} // namespace

TEST(DValue, ToIntRoundsHalfAwayFromZeroAndClamps) {
  const struct {
    DValue value;
    int expected;
  } cases[] = {
      {DValue(2.5), 3},
      {DValue(-2.5), -3},
      {DValue(2.4999), 2},
      {DValue(3e10), INT_MAX},
      {DValue(-3e10), INT_MIN},
      {DValue(kNaN), INT_MIN},
      {DValue("12abc"), 12},
      {DValue("abc"), 0},
      {DValue(true), 0}, // the integer rules do not read truth values
      {DValue(7), 7},
      {DValue(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToInt(), c.expected) << Str(c.value);
}

TEST(DValue, ToDblAndToBool) {
  EXPECT_EQ(DValue("  2.5e1x").ToDbl(), 25.0);
  EXPECT_EQ(DValue("abc").ToDbl(), 0.0);
  EXPECT_EQ(DValue(7).ToDbl(), 7.0);
  EXPECT_EQ(DValue(true).ToDbl(), 0.0);

  EXPECT_FALSE(DValue("1").ToBool());
  EXPECT_TRUE(DValue(kNaN).ToBool());
  EXPECT_FALSE(DValue(0.0).ToBool());
  EXPECT_TRUE(DValue(-1).ToBool());
  EXPECT_TRUE(DValue(true).ToBool());
}

TEST(DValue, Arithmetic) {
  const struct {
    const char* what;
    DValue result;
    DValue expected;
  } cases[] = {
      {"7 / 2", DValue(7) / DValue(2), DValue(3.5)},
      {"6 / 3", DValue(6) / DValue(3), DValue(2)},
      {"2 / 0", DValue(2) / DValue(0), DValue(kInf)},
      {"3 + 4", DValue(3) + DValue(4), DValue(7)},
      {"3 + 0.5", DValue(3) + DValue(0.5), DValue(3.5)},
      {"1.5 * 2", DValue(1.5) * DValue(2), DValue(3.0)},
      {"100000 * 100000 does not wrap", DValue(100000) * DValue(100000), DValue(1e10)},
      {"\"ab\" + 3", DValue("ab") + DValue(3), DValue("ab3")},
      {"\"abc\" - \"bc\"", DValue("abc") - DValue("bc"), DValue("a")},
      {"\"abc\" - \"x\"", DValue("abc") - DValue("x"), DValue("abc")},
      {"\"abc\" - \"\"", DValue("abc") - DValue(""), DValue("abc")},
      {"\"bc\" - \"abc\"", DValue("bc") - DValue("abc"), DValue("bc")},
      {"\"ab\" * 2", DValue("ab") * DValue(2), DValue("ab")},
      {"true + 1", DValue(true) + DValue(1), DValue(true)},
      {"1 + true", DValue(1) + DValue(true), DValue(1)},
      {"null - 1", DValue() - DValue(1), DValue()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.GetType(), c.expected.GetType()) << c.what;
    EXPECT_TRUE(c.result == c.expected) << c.what << ": " << Str(c.result);
  }
}

TEST(DValue, EqualityByTypeAndPayload) {
  EXPECT_FALSE(DValue(1) == DValue(1.0));
  EXPECT_TRUE(DValue(1) != DValue(1.0));
  DValue nan(kNaN);
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan == kNaN);
  EXPECT_TRUE(DValue() == DValue());
  EXPECT_TRUE(DValue("") == DValue(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(DValue("") == static_cast<const char*>(nullptr));
  EXPECT_TRUE(DValue(5) == 5);
  EXPECT_FALSE(DValue(5) == 5.0);
  EXPECT_TRUE(DValue(true) == true);

  DVectorSafe<DValue> elements;
  elements.Add(DValue(1));
  elements.Add(DValue("a"));
  DValue vector(elements);
  EXPECT_TRUE(vector == elements);
  elements.Add(DValue());
  EXPECT_FALSE(vector == DValue(elements));

  int anything = 0;
  EXPECT_TRUE(DValue(static_cast<void*>(&anything)) == static_cast<const void*>(&anything));
}

TEST(DValue, ChngType) {
  const struct {
    DValue value;
    DValue::EDataType type;
    DValue expected;
  } cases[] = {
      {DValue(true), DValue::eInt, DValue(0)},
      {DValue(true), DValue::eDouble, DValue(0.0)},
      {DValue(true), DValue::eString, DValue("True")},
      {DValue(2.5), DValue::eInt, DValue(3)},
      {DValue(3), DValue::eBool, DValue(true)},
      {DValue("7"), DValue::eDouble, DValue(7.0)},
      {DValue(0.1), DValue::eString, DValue("0.1")},
  };
  for (const auto& c : cases) {
    DValue value = c.value;
    value.ChngType(c.type);
    EXPECT_EQ(value.GetType(), c.type);
    EXPECT_TRUE(value == c.expected) << Str(c.value) << " -> " << Str(value);
  }

  DValue other("text");
  other.ChngType(DValue::eClass);
  EXPECT_EQ(other.GetType(), DValue::eClass);
  EXPECT_EQ(other.GetClass(), nullptr);
}

TEST(DValue, VectorElementsGrowAndCopiesAreDeep) {
  DValue vector{DVectorSafe<DValue>()};
  ASSERT_EQ(vector.GetType(), DValue::eVector);
  vector[5];
  ASSERT_EQ(vector.GetSize(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(vector[i].IsNull());
  EXPECT_EQ(vector.GetVec().GetCapacity(), 16);

  const DValue& constant = vector;
  constant[7];
  EXPECT_EQ(vector.GetSize(), 8);

  vector[0] = DValue("first");
  DValue copy = vector;
  copy[0] = DValue("changed");
  EXPECT_EQ(Str(vector[0]), "first");
  EXPECT_FALSE(copy == vector);

  // An element assigned from its own vector.
  vector = vector[0];
  EXPECT_TRUE(vector == "first");
}

TEST(DValue, TextForms) {
  DVectorSafe<DValue> elements;
  elements.Add(DValue(1));
  elements.Add(DValue("a"));
  DVectorSafe<DValue> nested;
  nested.Add(DValue(DVectorSafe<DValue>()));
  int anything = 0;
  const struct {
    DValue value;
    const char* text;
  } cases[] = {
      {DValue(elements), "[ 1, a ]"},
      {DValue(nested), "[ [  ] ]"},
      {DValue(0.1), "0.1"},
      {DValue(1.0 / 3), "0.333333333333333"},
      {DValue(1e20), "1e+20"},
      {DValue(-7), "-7"},
      {DValue(true), "True"},
      {DValue(false), "False"},
      {DValue(), "no data"},
      {DValue("text"), "text"},
      {DValue(static_cast<void*>(&anything)), "no appropriate string conversion"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(c.value), c.text);

  EXPECT_STREQ(DValue::GetDisplayString(DValue::eArthExpr), "Arithmetic expression");
  EXPECT_STREQ(DValue::GetDisplayString(17), "no display string defined");
  EXPECT_STREQ(DValue::strDataType[DValue::eRegion], "region_oi");
}

TEST(DValue, OwnedEngineObjectsAreCopied) {
  Coord coord(1, 2, 3);
  DValue value(static_cast<const VMICoord*>(&coord));
  ASSERT_EQ(value.GetType(), DValue::eCoord);
  ASSERT_NE(value.GetCoord(), &coord);
  EXPECT_TRUE(*static_cast<Coord*>(value.GetCoord()) == coord);
  EXPECT_TRUE(value == static_cast<const VMICoord*>(&coord));
  DValue copy = value;
  EXPECT_NE(copy.GetCoord(), value.GetCoord());
  EXPECT_TRUE(copy == value);

  // A Coordinate without coordinate equals no value, not even itself.
  DValue empty(static_cast<const VMICoord*>(nullptr));
  EXPECT_EQ(empty.GetType(), DValue::eCoord);
  EXPECT_FALSE(empty == empty);

  ROI region(Coord(1, 2), Coord(3, 4));
  DValue roi(static_cast<const VMIRegion*>(&region));
  ROI other = region;
  other.GetExtnt()->SetY(5);
  EXPECT_TRUE(roi == static_cast<const VMIRegion*>(&region));
  EXPECT_FALSE(roi == static_cast<const VMIRegion*>(&other));

  VMIObject object;
  object.SetTypeGUID("T");
  object.SetValue(DValue(4));
  DValue held(object);
  const VMIObject* inside = static_cast<const VMIObject*>(held.ToVoidPtr());
  object.SetValue(DValue(5));
  held.Set(object); // assigns into the held object
  EXPECT_EQ(held.ToVoidPtr(), inside);
  EXPECT_TRUE(held.GetObjectA() == object);
  EXPECT_EQ(Str(held), "5");
}

TEST(DValue, VMIObjectEquality) {
  VMIObject a, b;
  b.SetTypeGUID(nullptr);
  EXPECT_TRUE(a == b);
  a.SetValue(DValue(1));
  EXPECT_FALSE(a == b);
  b.SetValue(DValue(1));
  b.SetTypeGUID("x");
  EXPECT_FALSE(a == b);
}

namespace {

// A payload type filled in through the function table, as thresholds do.
struct TestTerm : VMIThreshold {
  explicit TestTerm(int v) : value(v) {}
  TestTerm(const TestTerm& other) : VMIThreshold(other), value(other.value) { ++copies; }
  ~TestTerm() { ++deletes; }
  int value;
  static inline int copies = 0;
  static inline int deletes = 0;
};

const TestTerm* AsTerm(const void* view) { return static_cast<const TestTerm*>(static_cast<const VMIThreshold*>(view)); }

const DValue::PayloadOps kTermOps = {
    [](const void* view) -> void* { return static_cast<VMIThreshold*>(new TestTerm(*AsTerm(view))); },
    [](const void* a, const void* b) { return AsTerm(a)->value == AsTerm(b)->value; },
    [](const void* view) { return DString::Printf("term %d", AsTerm(view)->value); },
    [](void* view) { delete AsTerm(view); },
};

} // namespace

TEST(DValue, ThresholdsGoThroughTheirFunctionTable) {
  TestTerm term(3);
  DValue before(static_cast<const VMIThreshold*>(&term));
  EXPECT_EQ(before.GetType(), DValue::eThreshold);
  EXPECT_EQ(before.GetThreshold(), nullptr);

  DValue::SetPayloadOps(DValue::eThreshold, &kTermOps);
  {
    DValue value(static_cast<const VMIThreshold*>(&term));
    ASSERT_NE(value.GetThreshold(), nullptr);
    EXPECT_NE(value.GetThreshold(), &term);
    EXPECT_FALSE(value == static_cast<const VMIThreshold*>(&term));
    EXPECT_TRUE(value == static_cast<const VMIThreshold*>(value.GetThreshold()));
    DValue copy = value;
    EXPECT_TRUE(copy == value);
    EXPECT_EQ(Str(copy), "term 3");
    EXPECT_EQ(TestTerm::copies, 2);
    EXPECT_FALSE(value == before); // one null payload, one present
  }
  EXPECT_EQ(TestTerm::deletes, 2);
  DValue::SetPayloadOps(DValue::eThreshold, nullptr);
}

TEST(DValue, OrderingComparesRawCells) {
  int cells[2] = {0, 0};
  DValue low(static_cast<void*>(&cells[0])), high(static_cast<void*>(&cells[1]));
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
  EXPECT_TRUE(DValue(1) < DValue(2));
  EXPECT_FALSE(DValue(true) < DValue(true));
}

TEST(DValue, AssignmentKeepsOwnershipApart) {
  DValue text("abc");
  DValue copy(text);
  EXPECT_NE(copy.GetStr(), text.GetStr());
  text = text; // self-assignment keeps the text
  EXPECT_EQ(Str(text), "abc");
  text.ResetVal();
  EXPECT_EQ(text.GetType(), DValue::eString);
  EXPECT_STREQ(text.GetStr(), "");
  EXPECT_EQ(Str(copy), "abc");

  // Empty texts share one static text.
  EXPECT_EQ(DValue("").GetStr(), DValue(DString()).GetStr());
}

TEST(DValue, Units) {
  const DUnit metres(1, DCnvrtInfo::eCnvrtSize, DUnitInfo::eUnitMeter);
  const DUnit area(2, DCnvrtInfo::eCnvrtSize, DUnitInfo::eUnitMeter);
  DValue plain(5);
  EXPECT_FALSE(plain.HasUnit());
  EXPECT_TRUE(plain.GetUnit() == DUnit());

  DValue five(5);
  five.SetUnit(nullptr, metres, true); // without a project only the unit changes
  EXPECT_TRUE(five.HasUnit());
  EXPECT_EQ(five.GetType(), DValue::eInt);
  EXPECT_EQ(five.GetUnitStr(), "m1");
  EXPECT_FALSE(five == plain);
  EXPECT_TRUE(five == 5);

  DValue other(5);
  other.SetUnit(nullptr, area, false);
  EXPECT_FALSE(five == other);

  // Truth values ignore units; copies keep them; results take the left unit.
  DValue yes(true), no(true);
  yes.SetUnit(nullptr, metres, false);
  EXPECT_TRUE(yes == no);
  DValue copy = five;
  EXPECT_TRUE(copy.GetUnit() == metres);
  EXPECT_TRUE((five + plain).GetUnit() == metres);
  EXPECT_FALSE((plain + five).HasUnit());
  EXPECT_FALSE((five + DValue("m")).HasUnit());
  five.ChngType(DValue::eDouble);
  EXPECT_TRUE(five.GetUnit() == metres);
  five = DValue("text"); // assignment copies the unit of the source
  EXPECT_FALSE(five.HasUnit());
}

TEST(DValue, NumbersTruthValuesReferencesAndEmptyTextsDoNotAllocate) {
  int anything = 0;
  auto* someClass = reinterpret_cast<VMIClass*>(&anything);
  long before = tAllocs;
  {
    DValue number(7), real(2.5), truth(true), empty(""), none, pointer(static_cast<void*>(&anything));
    DValue reference(someClass);
    DValue copy(empty);
    copy = reference;
    copy = real;
    copy = number / real;
    copy = number * DValue(3);
    copy.ChngType(DValue::eDouble);
    copy.ChngType(DValue::eBool);
    copy = DString();
    EXPECT_TRUE(copy == empty);
    EXPECT_TRUE(reference == static_cast<const VMIClass*>(someClass));
  }
  EXPECT_EQ(tAllocs, before);
  DValue text("x");
  EXPECT_GT(tAllocs, before); // the counter sees the library's allocations
}
