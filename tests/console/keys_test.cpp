// pollKey and waitKey: every class of key, bound texts, the bounded queue.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;

// Built from a list of characters, because a zero first byte would end a text made from a literal.
std::string two(int a, int b) { return std::string{static_cast<char>(a), static_cast<char>(b)}; }
// one(0) is a text of one zero character and not the empty text, a difference the table below
// depends on.
std::string one(int a) { return std::string(1, static_cast<char>(a)); }

// The two readers answer differently for the same key, so each case carries both results.
struct KeyCase {
  const char* name;
  PcKey key;
  std::string poll;  // what pollKey gives
  std::string wait;  // what waitKey gives; empty: the key is dropped and waiting goes on
};

class KeyClass : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override { m.console.setTextMode(); }
  FakeMachine m;
};

// An extended key gives both its characters, zero and the scan code, in a single read, so the
// second poll must find nothing.
TEST_P(KeyClass, PollKeyGives) {
  m.press({GetParam().key});
  EXPECT_EQ(m.console.pollKey(), GetParam().poll);
  // Nothing of the key is left over.
  EXPECT_EQ(m.console.pollKey(), "");
}

// The z arrives ten clock ticks later and tells the two outcomes apart. If the key under test is
// dropped, waitKey returns the z and the clock has reached its arrival; otherwise it returns
// before then, and the z answers the next call.
TEST_P(KeyClass, WaitKeyGives) {
  m.press({GetParam().key});
  const Cycles later = m.console.now() + 10 * kClockTickCycles;
  m.keys.at(later, PcKey::character('z'));
  const std::string got = m.console.waitKey();
  if (GetParam().wait.empty()) {
    EXPECT_EQ(got, "z");  // dropped: waiting went on until the next key
    EXPECT_GE(m.console.now(), later);
  } else {
    EXPECT_EQ(got, GetParam().wait);
    EXPECT_LT(m.console.now(), later);
    // An extended key's scan code is dropped: the next call waits for a new key.
    EXPECT_EQ(m.console.waitKey(), "z");
    EXPECT_GE(m.console.now(), later);
  }
}

std::string caseName(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

// Extended keys give pollKey a zero and the scan code, but waitKey the zero alone. Ctrl-Break
// gives pollKey nothing and waitKey a zero. A key without a code gives neither reader anything, so
// its empty wait sends the test down the branch that expects the z.
INSTANTIATE_TEST_SUITE_P(Table, KeyClass,
                         ::testing::Values(KeyCase{"Letter", PcKey::character('a'), "a", "a"},
                                           KeyCase{"Digit", PcKey::character('7'), "7", "7"},
                                           KeyCase{"Enter", PcKey::character(13), one(13), one(13)},
                                           KeyCase{"Esc", PcKey::character(27), one(27), one(27)},
                                           KeyCase{"Backspace", PcKey::character(8), one(8), one(8)},
                                           KeyCase{"Tab", PcKey::character(9), one(9), one(9)},
                                           KeyCase{"CtrlA", PcKey::character(1), one(1), one(1)},
                                           KeyCase{"CtrlZ", PcKey::character(26), one(26), one(26)},
                                           KeyCase{"AltKeypad255", PcKey::character(255), one(255), one(255)},
                                           KeyCase{"UnboundF1", PcKey::extended(59), two(0, 59), one(0)},
                                           KeyCase{"UnboundF2", PcKey::extended(60), two(0, 60), one(0)},
                                           KeyCase{"UnboundF11", PcKey::extended(133), two(0, 133), one(0)},
                                           KeyCase{"UnboundF12", PcKey::extended(134), two(0, 134), one(0)},
                                           KeyCase{"Up", PcKey::extended(72), two(0, 72), one(0)},
                                           KeyCase{"Down", PcKey::extended(80), two(0, 80), one(0)},
                                           KeyCase{"Left", PcKey::extended(75), two(0, 75), one(0)},
                                           KeyCase{"Right", PcKey::extended(77), two(0, 77), one(0)},
                                           KeyCase{"Home", PcKey::extended(71), two(0, 71), one(0)},
                                           KeyCase{"End", PcKey::extended(79), two(0, 79), one(0)},
                                           KeyCase{"Ins", PcKey::extended(82), two(0, 82), one(0)},
                                           KeyCase{"Del", PcKey::extended(83), two(0, 83), one(0)},
                                           KeyCase{"ShiftF1", PcKey::extended(84), two(0, 84), one(0)},
                                           KeyCase{"CtrlF1", PcKey::extended(94), two(0, 94), one(0)},
                                           KeyCase{"AltF1", PcKey::extended(104), two(0, 104), one(0)},
                                           KeyCase{"AltA", PcKey::extended(30), two(0, 30), one(0)},
                                           KeyCase{"Alt1", PcKey::extended(120), two(0, 120), one(0)},
                                           KeyCase{"ShiftTab", PcKey::extended(15), two(0, 15), one(0)},
                                           KeyCase{"CtrlBreak", PcKey::ctrlBreak(), "", one(0)},
                                           KeyCase{"CtrlUp", PcKey::noCode(), "", ""}),
                         caseName);

class Keys : public ::testing::Test {
 protected:
  void SetUp() override { m.console.setTextMode(); }
  FakeMachine m;
  // Must follow m, since it is bound to m's console when the fixture is made.
  TextConsole& console = m.console;
};

// The clock may move a little during a poll, but by less than one player tick.
TEST_F(Keys, PollKeyWithNothingWaitingReturnsAtOnce) {
  const Cycles before = console.now();
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_LT(console.now() - before, kPlayerTickCycles);
}

TEST_F(Keys, WaitKeyWaitsForAKeyThatComesLater) {
  const Cycles arrives = console.now() + 5 * kPitHz;
  m.keys.at(arrives, PcKey::character('q'));
  EXPECT_EQ(console.waitKey(), "q");
  EXPECT_GE(console.now(), arrives);
}

// The skipping takes place within one call: the first poll already gives the x. Compare the next
// test, where a key without a code uses up a whole read.
TEST_F(Keys, CtrlBreakIsSkippedByPollKeyInFavourOfTheNextKey) {
  m.press({PcKey::ctrlBreak(), PcKey::character('x')});
  EXPECT_EQ(console.pollKey(), "x");
  EXPECT_EQ(console.pollKey(), "");
}

// A caller that takes an empty text to mean an empty queue would be wrong here: the x is still
// waiting behind the key without a code.
TEST_F(Keys, AKeyWithoutCodeCostsPollKeyOneEmptyRead) {
  m.press({PcKey::noCode(), PcKey::character('x')});
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(console.pollKey(), "x");
}

TEST_F(Keys, WaitKeyPassesOverKeysWithoutCode) {
  m.press({PcKey::noCode(), PcKey::noCode(), PcKey::character('x')});
  EXPECT_EQ(console.waitKey(), "x");
}

// Both readers take from the same queue, so alternating between them neither loses nor reorders
// keys.
TEST_F(Keys, KeysComeOutInTheOrderPressed) {
  m.type("abc");
  m.press({PcKey::extended(72), PcKey::character(13)});
  EXPECT_EQ(console.pollKey(), "a");
  EXPECT_EQ(console.waitKey(), "b");
  EXPECT_EQ(console.pollKey(), "c");
  EXPECT_EQ(console.pollKey(), two(0, 72));
  EXPECT_EQ(console.waitKey(), one(13));
}

// The rest of a bound text is shared by the two readers and goes before keys already queued: a, b,
// c and d come out in turn, then the z that was pressed after F1.
TEST_F(Keys, BoundTextComesOneCharacterPerReadBeforeTheQueueWhicheverReaderAsks) {
  console.bindFunctionKey(1, "abcd");
  m.press({PcKey::extended(scan::f1), PcKey::character('z')});
  EXPECT_EQ(console.pollKey(), "a");
  EXPECT_EQ(console.waitKey(), "b");
  EXPECT_EQ(console.pollKey(), "c");
  EXPECT_EQ(console.waitKey(), "d");
  EXPECT_EQ(console.pollKey(), "z");
  EXPECT_EQ(console.pollKey(), "");
}

// Once its first character is taken, a text is delivered to its end, whatever is bound meanwhile.
// Binding again affects later presses.
TEST_F(Keys, BoundTextKeepsComingAfterTheKeyIsBoundAgain) {
  console.bindFunctionKey(1, "abc");
  m.press({PcKey::extended(scan::f1)});
  EXPECT_EQ(console.pollKey(), "a");
  console.bindFunctionKey(1, "xyz");
  EXPECT_EQ(console.pollKey(), "b");
  EXPECT_EQ(console.pollKey(), "c");
}

// The queue holds the key and not its text, so a binding made after the press but before the read
// still counts.
TEST_F(Keys, BoundTextIsLookedUpWhenTheKeyIsTaken) {
  console.bindFunctionKey(2, "old");
  m.press({PcKey::extended(scan::functionKey(2))});
  console.bindFunctionKey(2, "new");
  EXPECT_EQ(console.waitKey(), "n");
}

// Twenty letters are bound and fifteen arrive. The z straight after them shows that P to T were
// dropped when binding and do not come later.
TEST_F(Keys, BoundTextsAreCutTo15Characters) {
  console.bindFunctionKey(1, "ABCDEFGHIJKLMNOPQRST");
  m.press({PcKey::extended(scan::f1), PcKey::character('z')});
  std::string got;
  for (int i = 0; i < 15; ++i) got += console.pollKey();
  EXPECT_EQ(got, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(console.pollKey(), "z");
}

// Both arrive as the single character 219, so a screen that binds F1 to it, as the title screen
// does, treats the two alike. The second press checks waitKey as well, which returns the bound
// character and not an extended key's zero.
TEST_F(Keys, F1BoundToTheBlockCannotBeToldFromAltKeypad219) {
  console.bindFunctionKey(1, charText(219));
  m.press({PcKey::extended(scan::f1), PcKey::character(219)});
  const std::string fromF1 = console.pollKey();
  const std::string fromKeypad = console.pollKey();
  EXPECT_EQ(fromF1, "\xDB");
  EXPECT_EQ(fromF1, fromKeypad);
  EXPECT_EQ(console.pollKey(), "");
  m.press({PcKey::extended(scan::f1)});
  EXPECT_EQ(console.waitKey(), "\xDB");
}

// Numbers 30 and 31 stand for F11 and F12, whose scan codes 133 and 134 do not continue the run
// from 59 to 68.
TEST_F(Keys, EveryFunctionKeyNumberBindsItsKey) {
  const struct {
    int number;
    std::uint8_t scanCode;
  } keys[] = {{1, 59}, {2, 60}, {5, 63}, {10, 68}, {30, 133}, {31, 134}};
  for (const auto& k : keys) {
    console.bindFunctionKey(k.number, "k" + std::to_string(k.number));
    m.press({PcKey::extended(k.scanCode)});
    EXPECT_EQ(console.pollKey(), "k") << k.number;
    EXPECT_EQ(console.pollKey(), std::to_string(k.number).substr(0, 1)) << k.number;
    // Two characters have been read, but "k10", "k30" and "k31" have a third. It must be drained
    // here, or it would be the first thing read for the next key.
    while (!console.pollKey().empty()) {
    }
  }
}

// An empty binding does not make the key silent: F1 gives its zero and scan code 59 again, as if
// it had never been bound.
TEST_F(Keys, EmptyBoundTextMakesTheKeyExtendedAgain) {
  console.bindFunctionKey(1, "x");
  console.bindFunctionKey(1, "");
  m.press({PcKey::extended(scan::f1)});
  EXPECT_EQ(console.pollKey(), two(0, 59));
}

// Shift, Ctrl and Alt with F1 have scan codes of their own, 84, 94 and 104, and so are not matched
// with the binding of 59.
TEST_F(Keys, ModifiedFunctionKeysDoNotDeliverTheBoundText) {
  console.bindFunctionKey(1, "x");
  m.press({PcKey::extended(84), PcKey::extended(94), PcKey::extended(104)});
  EXPECT_EQ(console.pollKey(), two(0, 84));
  EXPECT_EQ(console.pollKey(), two(0, 94));
  EXPECT_EQ(console.pollKey(), two(0, 104));
}

// Numbers 15 to 26 are accepted without error but give F1 to F10 no text. Those keys still report
// their own scan codes, 58 + n: 59 for F1 and 68 for F10.
TEST_F(Keys, NumbersThatBindNoTextLeaveTheFunctionKeysAlone) {
  for (int n = 15; n <= 26; ++n) console.bindFunctionKey(n, "x");
  for (int n = 1; n <= 10; ++n) {
    m.press({PcKey::extended(scan::functionKey(n))});
    EXPECT_EQ(console.pollKey(), two(0, 58 + n));
  }
}

// All 300 keys are due at the same moment and none is read in between. The 256 that came first
// keep their places and the 44 later ones are lost; older keys are not pushed out to make room.
TEST_F(Keys, TheQueueHolds256KeysAndDropsTheRest) {
  for (int i = 0; i < 256; ++i) m.keys.at(console.now(), PcKey::character('k'));
  for (int i = 0; i < 44; ++i) m.keys.at(console.now(), PcKey::character('d'));
  int kept = 0;
  while (console.pollKey() == "k") ++kept;
  EXPECT_EQ(kept, 256);
  EXPECT_EQ(console.pollKey(), "");
}

TEST_F(Keys, AKeyPressedWhileTonesPlayIsReturnedByTheNextPollKey) {
  const Cycles start = console.now();
  m.keys.at(start + 30 * kPlayerTickCycles, PcKey::character('p'));
  console.playTone(440, 2);
  console.playTone(29999, 4);
  console.playTone(440, 2);  // waits about 66 player ticks, past the key
  // Guards the test's premise: unless the tones have carried the clock past the key's arrival, the
  // poll below would prove nothing about keys pressed during playing.
  ASSERT_GT(console.now(), start + 30 * kPlayerTickCycles);
  EXPECT_EQ(console.pollKey(), "p");
}

TEST_F(Keys, ReadersNeitherWriteNorMoveTheCursor) {
  console.moveCursor(7, 80);
  // Leaves the column at 81 with the wrap pending, the state a reader that touched the cursor
  // would disturb most easily.
  console.printText("!");
  const Page before = console.page();
  console.bindFunctionKey(1, "ab");
  m.press({PcKey::extended(scan::f1), PcKey::character('x'), PcKey::extended(72), PcKey::ctrlBreak(),
           PcKey::noCode()});
  // The three polls take a, b and x; the two waits take the arrow key and Ctrl-Break. The key
  // without a code stays queued: a third wait would pass over it and find no key to return.
  for (int i = 0; i < 3; ++i) console.pollKey();
  for (int i = 0; i < 2; ++i) console.waitKey();
  EXPECT_EQ(console.page().memory, before.memory);
  EXPECT_EQ(console.page().row, 7);
  EXPECT_EQ(console.page().column, 81);
}

}  // namespace
}  // namespace kalbosh
