// Arguments out of range raise error 5 and change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "console/pc_key.h"
#include "tests/support/console_errors.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::errorRaisedBy;
using testing::FakeMachine;

// One call that must be refused. Its description serves both as the failure message and, through
// name(), as the test's name.
struct Refused {
  const char* what;
  std::function<void(TextConsole&)> call;
};

class RefusedArgument : public ::testing::TestWithParam<Refused> {};

// Gives the console a state unlike its defaults before the refused call, so that a setter which
// stored part of its arguments before raising the error would show in the comparison.
TEST_P(RefusedArgument, RaisesError5AndChangesNothing) {
  FakeMachine m;
  TextConsole& c = m.console;
  c.setTextMode();
  c.setColours(14, 1);
  c.printText("some text");
  c.moveCursor(12, 80);
  // Writing in column 80 leaves the column at 81 and the row unchanged until more is written. A
  // refused call must not settle that wrap either.
  c.printText("!");  // pending wrap
  c.setPaletteEntry(2, 9);
  c.bindFunctionKey(1, "F1 text");
  // A copy, since the console goes on changing its own page during the call.
  const Page before = c.page();

  // errorRaisedBy gives 0 when nothing is thrown, so a call that is wrongly accepted fails here.
  EXPECT_EQ(errorRaisedBy([&] { GetParam().call(c); }), error::illegalFunctionCall) << GetParam().what;

  const Page& after = c.page();
  EXPECT_EQ(after.memory, before.memory);
  EXPECT_EQ(after.row, before.row);
  EXPECT_EQ(after.column, before.column);
  EXPECT_EQ(after.foreground, before.foreground);
  EXPECT_EQ(after.background, before.background);
  EXPECT_EQ(after.attribute, before.attribute);
  EXPECT_EQ(after.palette, before.palette);
  // The binding is not part of the page, so it is checked by pressing the key: "F" begins the text
  // bound above, whereas a refused call that took effect on F1 would give "x".
  m.press({PcKey::extended(scan::f1)});
  EXPECT_EQ(c.pollKey(), "F");
}

// Test names may hold letters, digits and underscores, so "setColours fg 32" becomes
// setColours_fg_32. Names must also differ from one another after this replacement. The cast is
// needed because isalnum is undefined for negative char values.
std::string name(const ::testing::TestParamInfo<Refused>& info) {
  std::string s;
  for (const char* p = info.param.what; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

// The values lie just outside the accepted ranges or in the gaps between them: function key
// numbers 11 to 14, 27 to 29 and 32 surround the accepted 1 to 10, 15 to 26, 30 and 31. Leaving
// out both colours is refused as well, though either one may be left out alone.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedArgument,
    ::testing::Values(
        Refused{"setColours fg 32", [](TextConsole& c) { c.setColours(32); }},
        Refused{"setColours fg 32 bg 0", [](TextConsole& c) { c.setColours(32, 0); }},
        Refused{"setColours bg 16", [](TextConsole& c) { c.setColours(std::nullopt, 16); }},
        Refused{"setColours fg 0 bg 16", [](TextConsole& c) { c.setColours(0, 16); }},
        Refused{"setColours no argument", [](TextConsole& c) { c.setColours(std::nullopt, std::nullopt); }},
        Refused{"moveCursor row 0", [](TextConsole& c) { c.moveCursor(0, 1); }},
        Refused{"moveCursor row 26", [](TextConsole& c) { c.moveCursor(26, 1); }},
        Refused{"moveCursor column 0", [](TextConsole& c) { c.moveCursor(1, 0); }},
        Refused{"moveCursor column 81", [](TextConsole& c) { c.moveCursor(25, 81); }},
        Refused{"setPaletteEntry colour 16", [](TextConsole& c) { c.setPaletteEntry(16, 0); }},
        Refused{"setPaletteEntry display 64", [](TextConsole& c) { c.setPaletteEntry(0, 64); }},
        Refused{"setPaletteEntry display minus 2", [](TextConsole& c) { c.setPaletteEntry(0, -2); }},
        Refused{"bindFunctionKey 0", [](TextConsole& c) { c.bindFunctionKey(0, "x"); }},
        Refused{"bindFunctionKey 11", [](TextConsole& c) { c.bindFunctionKey(11, "x"); }},
        Refused{"bindFunctionKey 12", [](TextConsole& c) { c.bindFunctionKey(12, "x"); }},
        Refused{"bindFunctionKey 13", [](TextConsole& c) { c.bindFunctionKey(13, "x"); }},
        Refused{"bindFunctionKey 14", [](TextConsole& c) { c.bindFunctionKey(14, "x"); }},
        Refused{"bindFunctionKey 27", [](TextConsole& c) { c.bindFunctionKey(27, "x"); }},
        Refused{"bindFunctionKey 28", [](TextConsole& c) { c.bindFunctionKey(28, "x"); }},
        Refused{"bindFunctionKey 29", [](TextConsole& c) { c.bindFunctionKey(29, "x"); }},
        Refused{"bindFunctionKey 32", [](TextConsole& c) { c.bindFunctionKey(32, "x"); }},
        Refused{"charText minus 1", [](TextConsole&) { charText(-1); }},
        Refused{"charText 256", [](TextConsole&) { charText(256); }},
        Refused{"repeatChar count minus 1", [](TextConsole&) { repeatChar(-1, 65); }}),
    name);

// On such a display even -1 is refused, although elsewhere it is accepted and changes nothing. The
// text mode is set first, while the palette can still change, so the defaults are in place to
// compare with.
TEST(RefusedArgument, PaletteOfADisplayThatCannotChangeIt) {
  FakeMachine m;
  m.console.setTextMode();
  m.display.changeable = false;
  EXPECT_EQ(errorRaisedBy([&] { m.console.setPaletteEntry(0, 4); }), error::illegalFunctionCall);
  EXPECT_EQ(errorRaisedBy([&] { m.console.setPaletteEntry(0, -1); }), error::illegalFunctionCall);
  EXPECT_EQ(m.console.view().palette, kDefaultPalette);
}

// The calls share one lambda, so a single 0 shows that none of them raised an error; the first to
// throw would skip those after it.
TEST(AcceptedArgument, BoundariesOfEveryRange) {
  FakeMachine m;
  TextConsole& c = m.console;
  c.setTextMode();
  EXPECT_EQ(errorRaisedBy([&] {
              c.setColours(31, 15);
              c.setColours(0, 0);
              c.setColours(std::nullopt, 7);
              c.moveCursor(25, 80);
              c.moveCursor(1, 1);
              c.setPaletteEntry(15, 63);
              c.setPaletteEntry(0, -1);
              for (int k : {1, 10, 15, 26, 30, 31}) c.bindFunctionKey(k, "x");
            }),
            0);
  // Built with a count, because a literal "\0" would compare as an empty text.
  EXPECT_EQ(charText(0), std::string(1, '\0'));
  EXPECT_EQ(charText(255), "\xFF");
  EXPECT_EQ(repeatChar(0, 65), "");
  EXPECT_EQ(repeatChar(78, 196), std::string(78, '\xC4'));
  EXPECT_EQ(repeatChar(5, 46), ".....");
}

}  // namespace
}  // namespace kalbosh
