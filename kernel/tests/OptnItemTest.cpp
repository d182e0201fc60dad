// Exchange values, option items, option containers, their storage in the user
// configuration and the global options' single instance.
#include "kernel/core/OptnCntnr.h"

#include "found/cnfg/DSysCnfg.h"
#include "testsupport/UserCnfgSandbox.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

std::string Text(const ExchVal& v) { return static_cast<DString>(v).GetStr(); }

ExchVal Typed(OptnType::EData type, const char* text) { return ExchVal(text, type); }

std::string Stored(const char* key) {
  DUserCnfg cfg("Options", false, DCnfg::eSttngPortal);
  return cfg.HasKey(key) ? cfg.ReadString(key, "").GetStr() : "<none>";
}

} // namespace

TEST(ExchVal, TextIsParsedByTheDataType) {
  struct Case {
    OptnType::EData type;
    const char* text;
    int asInt;
    double asDbl;
    bool asBool;
    const char* asText;
  } cases[] = {
      {OptnType::eInt, "12abc", 12, 12.0, true, "12"},
      {OptnType::eInt, " -7", -7, -7.0, true, "-7"},
      {OptnType::eInt, "abc", 0, 0.0, false, "0"}, // no number: the number stays 0
      {OptnType::eDbl, "2.5e1x", 25, 25.0, true, "25.000000"},
      {OptnType::eDbl, ".5", 0, 0.5, true, "0.500000"},
      {OptnType::eBool, "TrUe", 1, 1.0, true, "true"},
      {OptnType::eBool, "FALSE", 0, 0.0, false, "false"},
      {OptnType::eBool, "0", 0, 0.0, false, "false"},
      {OptnType::eBool, "3", 1, 1.0, true, "true"},
      {OptnType::eStr, "FALSE", 0, 0.0, false, "FALSE"},
      {OptnType::eStr, "", 0, 0.0, true, ""},
      {OptnType::eStr, "no", 0, 0.0, true, "no"},
      {OptnType::eStr, "42.75 px", 42, 42.75, true, "42.75 px"},
      {OptnType::eUndef, "words", 0, 0.0, true, "words"}, // becomes a text value
  };
  for (const Case& c : cases) {
    ExchVal v = Typed(c.type, c.text);
    SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(c.type));
    EXPECT_EQ(static_cast<int>(v), c.asInt);
    EXPECT_DOUBLE_EQ(static_cast<double>(v), c.asDbl);
    EXPECT_EQ(static_cast<bool>(v), c.asBool);
    EXPECT_EQ(Text(v), c.asText);
  }
}

TEST(ExchVal, NumbersKeepTheTypeAndWriteTextOnlyIntoTextValues) {
  ExchVal text = Typed(OptnType::eStr, "old");
  text = 2.5;
  EXPECT_EQ(text.GetSrcDataType(), OptnType::eStr);
  EXPECT_EQ(Text(text), "2.5") << "a double in the stream's default form";
  text = 1000000.0;
  EXPECT_EQ(Text(text), "1e+06");
  text = 7;
  EXPECT_EQ(Text(text), "7");
  text = true;
  EXPECT_EQ(Text(text), "1");

  ExchVal dbl(2.5);
  EXPECT_EQ(Text(dbl), "2.500000");
  ExchVal undefined;
  EXPECT_FALSE(undefined.IsDfnd());
  EXPECT_EQ(Text(undefined), "");
  undefined = 3;
  EXPECT_TRUE(undefined.IsInt());

  // A text that is no number leaves the number as it was, and is kept as the text.
  ExchVal num(5);
  num = "many";
  EXPECT_EQ(static_cast<int>(num), 5);
  num = "99999999999";
  EXPECT_EQ(static_cast<int>(num), 5) << "out of the int range is no int";

  // NaN counts as true; its int is 0, never undefined behaviour.
  ExchVal nan(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(static_cast<bool>(nan));
  EXPECT_EQ(static_cast<int>(nan), 0);
  ExchVal huge(1e300);
  EXPECT_EQ(static_cast<int>(huge), std::numeric_limits<int>::max());
}

TEST(ExchVal, NumbersIgnoreTheProcessLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  ExchVal dbl(0.5);
  ExchVal parsed = Typed(OptnType::eDbl, "1.25");
  ExchVal text = Typed(OptnType::eStr, "");
  text = 0.75;
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(Text(dbl), "0.500000");
  EXPECT_DOUBLE_EQ(static_cast<double>(parsed), 1.25);
  EXPECT_EQ(Text(text), "0.75");
}

TEST(OptnItem, SettersKeepTheItemsDataType) {
  OptnCntnr cntnr(true);
  auto* text = new OptnItem<DString>("Name", DString("x"), 1, "G", &cntnr);
  auto* number = new OptnItem<int>("Count", 3, 1, "G", &cntnr);
  auto* flag = new OptnItem<bool>("Flag", false, 0, "G", &cntnr);
  auto* dbl = new OptnItem<double>("Ratio", 0.5, 1, "G", &cntnr);
  EXPECT_EQ(text->GetFormatType(), OptnType::eStr);
  EXPECT_EQ(number->GetFormatType(), OptnType::eInt);
  EXPECT_EQ(flag->GetFormatType(), OptnType::eBool);
  EXPECT_EQ(dbl->GetFormatType(), OptnType::eDbl);

  text->SetValInt(7);
  EXPECT_EQ(text->GetFormatType(), OptnType::eStr);
  EXPECT_EQ(std::string(text->GetValStr()), "7");
  number->SetValStr("42 px");
  EXPECT_EQ(number->GetValInt(), 42);
  flag->SetValStr("True");
  EXPECT_TRUE(flag->GetValBool());
  flag->SetValBool(false);
  EXPECT_EQ(std::string(flag->GetValStr()), "false");
  dbl->SetValInt(2);
  EXPECT_EQ(std::string(dbl->GetValStr()), "2.000000");

  // A direct SetExchVal of another type changes the item's type.
  number->SetExchVal(Typed(OptnType::eStr, "nine"));
  EXPECT_EQ(number->GetFormatType(), OptnType::eStr);
  EXPECT_EQ(std::string(number->GetUniqueName()), "G_Count");
}

TEST(OptnItemLmtd, BoundsAreInclusiveAndRefusalsSayWhich) {
  OptnCntnr cntnr(true);
  auto* item = new OptnItemLmtd<int>("Tile size", 5, 1, 0, 9999, "Engine", &cntnr);
  struct Case {
    int value;
    bool ok;
    const char* message;
  } cases[] = {
      {0, true, ""},
      {9999, true, ""},
      {-1, false, "Value cannot be smaller than 0"},
      {10000, false, "Value cannot be greater than 9999"},
  };
  for (const Case& c : cases) {
    item->SetValInt(c.value);
    DString message;
    EXPECT_EQ(item->CheckValid(message), c.ok) << c.value;
    EXPECT_EQ(std::string(message), c.message);
  }
  OptnCntnr copy(cntnr);
  auto* clone = dynamic_cast<OptnItemLmtd<int>*>(copy.GetOptnItem("Tile size", "Engine"));
  ASSERT_NE(clone, nullptr) << "a clone is of the same kind";
  EXPECT_EQ(clone->GetUpper(), 9999);
  DString message;
  EXPECT_FALSE(clone->CheckValid(message)) << "the clone took the refused value along";
  EXPECT_EQ(clone->GetCntnr(), &copy);
}

TEST(OptnItemCombo, SelectedTextAndEntriesGoWithClones) {
  OptnCntnr cntnr(true);
  auto* combo = new OptnItemCombo("Image Position", "Top Left", "Display", &cntnr);
  combo->ChngComboEntryList()->Add("Top Left");
  combo->ChngComboEntryList()->Add("Center");
  EXPECT_EQ(combo->GetControlType(), OptnType::eCombo);
  EXPECT_EQ(combo->GetFormatType(), OptnType::eStr);
  combo->SetValStr("Anywhere"); // free text, unchecked
  EXPECT_EQ(std::string(combo->GetVal()), "Anywhere");

  OptnCntnr copy(cntnr);
  auto* clone = dynamic_cast<OptnItemCombo*>(copy.GetOptnItem("Image Position", "Display"));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetComboEntryList().GetSize(), 2);
  EXPECT_EQ(std::string(clone->GetVal()), "Anywhere");
}

TEST(OptnCntnr, RegistrationLookupIterationAndLifetimes) {
  auto* cntnr = new OptnCntnr(false);
  OptnItem<int> first("Size", 1, 1, "G", cntnr);
  OptnItem<bool> other("Show", true, 0, "G", cntnr);
  EXPECT_EQ(cntnr->GetNumOptnItem(), 2);
  {
    OptnItem<int> second("Size", 2, 1, "G", cntnr); // same unique name: not registered
    EXPECT_EQ(cntnr->GetNumOptnItem(), 2);
    EXPECT_EQ(cntnr->GetOptnItem("Size", "G"), &first);
  }
  EXPECT_EQ(cntnr->GetOptnItem("Size", "G"), &first) << "the second's end leaves the first registered";
  EXPECT_EQ(cntnr->GetNumOptnItem(), 2);
  EXPECT_EQ(cntnr->GetOptnItem("Size", "H"), nullptr);

  std::string order;
  OptnCntnr::OptnItr it(cntnr);
  for (it.Frst(); it.Cont(); it.Next()) order += it.Crnt()->GetName().GetStr() + std::string(";");
  EXPECT_EQ(order, "Size;Show;");
  OptnCntnr::OptnItr none(nullptr);
  none.Frst();
  EXPECT_FALSE(none.Cont());

  {
    OptnItem<int> temp("Temp", 0, 1, "G", cntnr);
    EXPECT_EQ(cntnr->GetNumOptnItem(), 3);
  }
  EXPECT_EQ(cntnr->GetNumOptnItem(), 2) << "a deleted item unregisters itself";
  EXPECT_EQ(cntnr->GetOptnItem("Temp", "G"), nullptr);

  // A copy owns clones; SyncVal takes their values back by name and group.
  {
    OptnCntnr copy(*cntnr);
    ASSERT_EQ(copy.GetNumOptnItem(), 2);
    AOptnItem* size = copy.GetOptnItem("Size", "G");
    ASSERT_NE(size, nullptr);
    EXPECT_NE(size, &first);
    size->SetValInt(8);
    EXPECT_EQ(first.GetValInt(), 1) << "editing a clone changes nothing until synchronised";
    cntnr->SyncVal(copy);
    EXPECT_EQ(first.GetValInt(), 8);
    OptnCntnr smaller(false);
    OptnItem<int> lone("Size", 99, 1, "G", &smaller);
    cntnr->SyncVal(smaller);
    EXPECT_EQ(first.GetValInt(), 8) << "containers of different sizes are not synchronised";
  }
  // A container that does not own its items detaches them.
  delete cntnr;
  EXPECT_EQ(first.GetCntnr(), nullptr);
  EXPECT_EQ(other.GetCntnr(), nullptr);
}

TEST(OptnCntnr, StorageInTheUserConfiguration) {
  vyrtest::UserCnfgSandbox sandbox;
  OptnCntnr cntnr(true);
  new OptnItem<int>("Snapping tolerance [pxl]", 2, 1, "Manual Editing", &cntnr);
  new OptnItem<bool>("Show warnings", true, 0, "Display", &cntnr);
  new OptnItem<double>("Opacity", 0.25, 1, "Display", &cntnr);
  new OptnItem<DString>("Heading", DString("h"), 4, "Display", &cntnr);
  new OptnItem<DString>("Hidden", DString("h"), 6, "Display", &cntnr);
  new OptnItem<DString>("Read only", DString("h"), 7, "Display", &cntnr);
  cntnr.ToRgstry();
  DCnfg::Reload(); // read back from the file
  EXPECT_EQ(Stored("Manual Editing_Snapping tolerance [pxl]"), "2");
  EXPECT_EQ(Stored("Display_Show warnings"), "true");
  EXPECT_EQ(Stored("Display_Opacity"), "0.250000");
  for (const char* key : {"Display_Heading", "Display_Hidden", "Display_Read only"})
    EXPECT_EQ(Stored(key), "<none>") << key;

  // Reading: stored texts, converted into the item's type; also for an item that is
  // never written; a text that is no number keeps the number.
  {
    DUserCnfg cfg("Options", true, DCnfg::eSttngPortal);
    cfg.WriteString("Manual Editing_Snapping tolerance [pxl]", "5");
    cfg.WriteString("Display_Read only", "from file");
    cfg.WriteString("Display_Opacity", "lots");
  }
  cntnr.FromRgstry();
  EXPECT_EQ(cntnr.GetOptnItem("Snapping tolerance [pxl]", "Manual Editing")->GetValInt(), 5);
  EXPECT_EQ(std::string(cntnr.GetOptnItem("Read only", "Display")->GetValStr()), "from file");
  AOptnItem* opacity = cntnr.GetOptnItem("Opacity", "Display");
  EXPECT_DOUBLE_EQ(opacity->GetValDbl(), 0.25);
  EXPECT_EQ(opacity->GetFormatType(), OptnType::eDbl);

  cntnr.DeleteRgstry();
  EXPECT_EQ(Stored("Manual Editing_Snapping tolerance [pxl]"), "<none>");
}

TEST(GlblOptns, RegistrationReadsStoredValuesAndRefusesInvalidOnes) {
  vyrtest::UserCnfgSandbox sandbox;
  {
    DUserCnfg cfg("Options", true, DCnfg::eSttngPortal);
    cfg.WriteString("Manual Editing_Snapping tolerance [pxl]", "4");
    cfg.WriteString("Engine_Tile size", "123456");
    cfg.WriteString("Engine_Threads", "7");
  }
  GlblOptns* glbl = GlblOptns::Instance();
  EXPECT_EQ(GlblOptns::Instance(), glbl);
  // Items without a container register in the global options.
  OptnItem<int> snapping("Snapping tolerance [pxl]", 2, 1, "Manual Editing");
  OptnItemLmtd<int> tile("Tile size", 64, 1, 1, 9999, "Engine");
  EXPECT_EQ(snapping.GetCntnr(), glbl);
  EXPECT_EQ(snapping.GetValInt(), 4) << "the stored value is read on registration";
  EXPECT_EQ(tile.GetValInt(), 64) << "a stored value out of bounds is not taken";

  // Only the single instance reads stored values: a copy does not.
  OptnCntnr plain(true);
  auto* threads = new OptnItem<int>("Threads", 1, 1, "Engine", &plain);
  EXPECT_EQ(threads->GetValInt(), 1);

  GlblOptns copy(*glbl);
  EXPECT_EQ(copy.GetNumOptnItem(), 2);
  EXPECT_NE(copy.GetOptnItem("Tile size", "Engine"), &tile);

  GlblOptns::DeleteInstance();
  EXPECT_FALSE(GlblOptns::HasInstance());
  EXPECT_EQ(snapping.GetCntnr(), nullptr) << "the global options only detach their items";
  EXPECT_EQ(GlblOptns::Instance()->GetNumOptnItem(), 0);
}
