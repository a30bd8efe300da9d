// readDataItem: items, quotes, blanks, the errors and the rewind.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tests/support/console_errors.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::errorRaisedBy;
using testing::FakeMachine;

// A console that reads the given lines as its data. The views do not own their text, so tests pass
// literals, which outlast the machine.
struct DataMachine : FakeMachine {
  explicit DataMachine(std::vector<std::string_view> lines)
      : FakeMachine(ConsoleOptions{".", std::move(lines)}) {}
  std::string read() { return console.readDataItem(); }
};

// The first line yields five items: blanks around an item go, the comma inside the quotes stays,
// and the comma at the end leaves one empty item before reading moves to the next line.
TEST(ReadDataItem, QuotedAndUnquotedItemsOfOneLine) {
  DataMachine m({" a, b ,\"c, d\" ,e,", "next,line"});
  EXPECT_EQ(m.read(), "a");
  EXPECT_EQ(m.read(), "b");
  EXPECT_EQ(m.read(), "c, d");
  EXPECT_EQ(m.read(), "e");
  EXPECT_EQ(m.read(), "");
  EXPECT_EQ(m.read(), "next");
  EXPECT_EQ(m.read(), "line");
}

TEST(ReadDataItem, AnOpenQuoteEndsWithItsLine) {
  DataMachine m({"\"abc", "x"});
  EXPECT_EQ(m.read(), "abc");
  EXPECT_EQ(m.read(), "x");
}

TEST(ReadDataItem, QuotedItemKeepsItsBlanks) {
  DataMachine m({"\" x \"  ,y"});
  EXPECT_EQ(m.read(), " x ");
  EXPECT_EQ(m.read(), "y");
}

// After the closing quote the c is refused, whereas spaces before a comma are passed over, as in
// the test above.
TEST(ReadDataItem, SomethingAfterAQuotedItemIsASyntaxError) {
  DataMachine m({"\"ab\"c"});
  EXPECT_EQ(errorRaisedBy([&] { m.read(); }), error::syntax);
}

// Leading tabs are skipped like spaces, but at the end only spaces are cut, and a tab stops the
// cutting: " w \t " gives "w \t".
TEST(ReadDataItem, TrailingSpacesGoButTabsStay) {
  DataMachine m({"x  ,y\t,\tz , w \t "});
  EXPECT_EQ(m.read(), "x");
  EXPECT_EQ(m.read(), "y\t");
  EXPECT_EQ(m.read(), "z");
  EXPECT_EQ(m.read(), "w \t");
}

TEST(ReadDataItem, EmptyItemsAndLetterCase) {
  DataMachine m({"EiNd,,b,", "c"});
  EXPECT_EQ(m.read(), "EiNd");
  EXPECT_EQ(m.read(), "");
  EXPECT_EQ(m.read(), "b");
  EXPECT_EQ(m.read(), "");
  EXPECT_EQ(m.read(), "c");
}

// A failed read leaves the reader at the end, so the same error comes again.
TEST(ReadDataItem, PastTheLastItemIsOutOfData) {
  DataMachine m({"a,b", "EIND"});
  EXPECT_EQ(m.read(), "a");
  EXPECT_EQ(m.read(), "b");
  EXPECT_EQ(m.read(), "EIND");
  EXPECT_EQ(errorRaisedBy([&] { m.read(); }), error::outOfData);
  EXPECT_EQ(errorRaisedBy([&] { m.read(); }), error::outOfData);
}

// Rewinds once from the middle of the data and once after the out of data error, which a reset
// must clear as well.
TEST(ReadDataItem, ResetRewindsToTheFirstItem) {
  DataMachine m({"first,second", "third"});
  EXPECT_EQ(m.read(), "first");
  EXPECT_EQ(m.read(), "second");
  m.console.resetProgramState();
  EXPECT_EQ(m.read(), "first");
  for (int i = 0; i < 2; ++i) m.read();
  EXPECT_EQ(errorRaisedBy([&] { m.read(); }), error::outOfData);
  m.console.resetProgramState();
  EXPECT_EQ(m.read(), "first");
}

TEST(ReadDataItem, TheProgramsWordDataEndsWithEind) {
  FakeMachine m;
  std::string item, last;
  int items = 0;
  // Any error ends the loop. last is set only after a successful read, so it holds the final item,
  // and the count includes that EIND.
  while (errorRaisedBy([&] { item = m.console.readDataItem(); }) == 0) {
    last = item;
    ++items;
  }
  EXPECT_EQ(last, "EIND");
  EXPECT_EQ(items, 47 * 11);
}

}  // namespace
}  // namespace kalbosh
