// Marker registries and temporary indexes: hand-out order, releases, reservation,
// fatal errors, marks on objects and one registry per process.
#include "found/base/VyrMarker.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "kernel/tests/markers/TestMarked.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Marked : VyrMarker<Marked> {};
struct Other : VyrMarker<Other> {};
struct Indexed : VyrTmpIndex<Indexed> {};

// Records what the report writes; installed by the test itself.
struct CaptureDevice : vyrtest::MsgCapture {
  CaptureDevice() : MsgCapture(false) {}
};

// Reports through a capturing device and throws on fatal errors, for the scope.
class ThrowingReport {
public:
  ThrowingReport() : previous(Report::SetDeviceOut(&device)), exitType(Report::GetExitType()) {
    Report::SetExitType(Report::eErrorExitThrow);
  }
  ~ThrowingReport() {
    Report::SetDeviceOut(previous);
    Report::SetExitType(exitType);
  }
  CaptureDevice device;

private:
  DMsgDevice* previous;
  Report::EErrorExitType exitType;
};

std::vector<unsigned> RegisterN(int n) {
  std::vector<unsigned> bits;
  for (int i = 0; i < n; ++i) bits.push_back(Marked::RegisterMarker());
  return bits;
}

} // namespace

TEST(VyrMarker, FreshRegistryHandsOutAscendingBits) {
  Marked::CreateMarker();
  EXPECT_EQ(RegisterN(4), (std::vector<unsigned>{1, 2, 4, 8}));
  EXPECT_EQ(Marked::GetNumRegisteredMarker(), 4);
  // Registries of different types are independent.
  Other::CreateMarker();
  EXPECT_EQ(Other::RegisterMarker(), 1u);
  EXPECT_EQ(Marked::GetNumRegisteredMarker(), 4);
  // CreateMarker resets a used registry.
  Marked::CreateMarker();
  EXPECT_EQ(Marked::GetNumRegisteredMarker(), 0);
  EXPECT_EQ(Marked::RegisterMarker(), 1u);
}

TEST(VyrMarker, ReleasedBitsComeBackLastInFirstOut) {
  Marked::CreateMarker();
  unsigned a = Marked::RegisterMarker();
  unsigned b = Marked::RegisterMarker();
  Marked::UnRegisterMarker(b);
  EXPECT_EQ(Marked::RegisterMarker(), b);

  Marked::CreateMarker();
  a = Marked::RegisterMarker();
  b = Marked::RegisterMarker();
  Marked::UnRegisterMarker(a);
  Marked::UnRegisterMarker(b);
  EXPECT_EQ(Marked::RegisterMarker(), b);
  EXPECT_EQ(Marked::RegisterMarker(), a);
  // Out-of-order releases still leave exactly the free bits free.
  EXPECT_EQ(RegisterN(30).size(), 30u);
  EXPECT_EQ(Marked::GetNumRegisteredMarker(), 32);
}

TEST(VyrMarker, ReleaseWithNothingRegisteredIsIgnored) {
  Marked::CreateMarker();
  Marked::UnRegisterMarker(1);
  Marked::UnRegisterMarker(0x80);
  EXPECT_EQ(Marked::GetNumRegisteredMarker(), 0);
  EXPECT_EQ(RegisterN(3), (std::vector<unsigned>{1, 2, 4}));
}

TEST(VyrMarker, ExplicitReservation) {
  struct Case {
    const char* name;
    std::vector<unsigned> reserve;
    std::vector<unsigned> thenHandedOut;
  } cases[] = {
      {"next free bit, no reordering", {1}, {2, 4, 8}},
      {"later bit swaps forward", {8}, {2, 4, 1, 16}},
      {"start-up bits of image objects",
       {1, 2, 4, 8, 0x10, 0x2000, 0x20, 0x40, 0x4000, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x8000, 0x10000,
        0x20000, 0x40000},
       {0x80000, 0x100000}},
      {"neighbourhood-style three first bits", {1, 2, 4}, {8}},
  };
  for (const auto& c : cases) {
    Marked::CreateMarker();
    for (unsigned bit : c.reserve) EXPECT_EQ(Marked::RegisterMarker(bit), bit) << c.name;
    EXPECT_EQ(Marked::GetNumRegisteredMarker(), static_cast<int>(c.reserve.size())) << c.name;
    EXPECT_EQ(RegisterN(static_cast<int>(c.thenHandedOut.size())), c.thenHandedOut) << c.name;
  }
}

TEST(VyrMarker, RegistrationFailuresAreTerminatingErrors) {
  struct Case {
    const char* name;
    int registeredBefore;
    bool explicitBit;
    unsigned bit;
    const char* text;
  } cases[] = {
      {"33rd registration", 32, false, 0, "Maximum number of markers is reached. Marker can't be registered."},
      {"explicit when full", 32, true, 1, "Maximum number of markers is reached. Marker can't be registered."},
      {"bit in use", 2, true, 1, "requested marker is already in use."},
      {"zero", 0, true, 0, "requested marker does not exist."},
      {"two bits", 0, true, 3, "requested marker does not exist."},
  };
  for (const auto& c : cases) {
    Marked::CreateMarker();
    RegisterN(c.registeredBefore);
    ThrowingReport report;
    try {
      if (c.explicitBit) Marked::RegisterMarker(c.bit);
      else Marked::RegisterMarker();
      ADD_FAILURE() << c.name << ": no terminating error";
    } catch (const CtiticalExcpt& e) {
      EXPECT_EQ(std::string(e.GetMessage().GetStr()), std::string("DM01: ") + c.text) << c.name;
    }
    EXPECT_EQ(report.device.text.rfind(std::string("Terminating error: DM01: ") + c.text, 0), 0u)
        << c.name << ": " << report.device.text;
    EXPECT_EQ(Marked::GetNumRegisteredMarker(), c.registeredBefore) << c.name;
  }
}

TEST(VyrMarker, ThirtyThirdRegistrationEndsTheProcess) {
  vyrtest::TempDir dir;
  const std::string log = dir / "report.txt";
  int status = vyrtest::RunInChild([&] {
    static CaptureDevice device;
    Report::SetDeviceOut(&device);
    // The device's text reaches the parent through a clean-up function.
    static std::string path = log;
    Report::AddExitCleanUpFnct([](const char* text) {
      if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(text, f);
        std::fclose(f);
      }
    });
    Marked::CreateMarker();
    RegisterN(32);
    Marked::RegisterMarker();
  });
  EXPECT_EQ(status, 94);
  EXPECT_EQ(vyrtest::ReadFile(log).rfind("Terminating error: DM01: Maximum number of markers is reached. "
                                         "Marker can't be registered.",
                                         0),
            0u);
}

TEST(VyrMarker, MarksOnObjects) {
  Marked::CreateMarker();
  const Marked object;
  EXPECT_EQ(object.GetMarks(), 0u);
  object.SetMark(0x4); // const objects may be marked
  object.SetMark(0x10);
  EXPECT_TRUE(object.GetMark(0x4 | 0x1)) << "any bit of the mask";
  EXPECT_FALSE(object.GetMark(0x1 | 0x2));
  Marked copy(object);
  EXPECT_EQ(copy.GetMarks(), 0x14u);
  object.RmvMark(0x4);
  EXPECT_EQ(object.GetMarks(), 0x10u);
  Marked assigned;
  assigned = object;
  EXPECT_EQ(assigned.GetMarks(), 0x10u);
}

TEST(VyrMarker, CheckMarkFindsFreeBitsLeftOnObjects) {
  Marked::CreateMarker();
  Marked clean, stale;
  EXPECT_TRUE(clean.CheckMark());
  unsigned bit = Marked::RegisterMarker();
  stale.SetMark(bit);
  EXPECT_TRUE(stale.CheckMark()) << "a registered bit is fine";
  Marked::UnRegisterMarker(bit);
  EXPECT_FALSE(stale.CheckMark()) << "a released bit left on the object";
  RegisterN(32);
  stale.SetMark(0xFFFFFFFFu);
  EXPECT_TRUE(stale.CheckMark()) << "no free bits at all";
}

TEST(VyrMarker, OneRegistryPerProcessWhateverModuleInstantiatesIt) {
  TestMarked::CreateMarker();
  EXPECT_EQ(TestMarked::RegisterMarker(), 1u);
  EXPECT_EQ(MarkerOwnerCount(), 1);

  void* module = LoadDynLib(MARKER_USER_MODULE);
  ASSERT_NE(module, nullptr) << GetDynLibError().GetStr();
  auto userRegister = reinterpret_cast<unsigned (*)()>(GetDynLibProc(module, "MarkerUserRegister"));
  ASSERT_NE(userRegister, nullptr);
  EXPECT_EQ(userRegister(), 2u);
  EXPECT_EQ(TestMarked::GetNumRegisteredMarker(), 2);
  EXPECT_EQ(MarkerOwnerCount(), 2);
  EXPECT_EQ(TestMarked::RegisterMarker(), 4u);
  FreeDynLib(module);
}

TEST(VyrTmpIndex, FlagAndIndexes) {
  EXPECT_FALSE(Indexed::IsTmpIndxUsed());
  Indexed::RegisterTmpIndx();
  Indexed::RegisterTmpIndx(); // not refused
  EXPECT_TRUE(Indexed::IsTmpIndxUsed());
  Indexed::UnRegisterTmpIndx();
  EXPECT_FALSE(Indexed::IsTmpIndxUsed());

  Indexed a, b;
  a.SetTmpIndx(7);
  b = a;
  EXPECT_EQ(b.GetTmpIndx(), 7);
}
