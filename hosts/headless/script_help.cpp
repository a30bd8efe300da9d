/*
 * Keeps the script language's help as one string constant and hands out a view of it. The view
 * points at storage that lasts for the whole run, so a caller may keep it and has nothing to free.
 * The text is not generated from the parser's tables, so a change to a command or a key name has
 * to be made here by hand as well.
 */
#include "hosts/headless/script_help.h"

namespace kalbosh {

// The view's length comes from a scan for the terminating null, so a null byte inside the text
// would cut the help short there.
std::string_view scriptCommandsHelp() {
  // Adjacent pieces join with nothing between them, so each line carries its own line feed, the
  // last one included. The 720 x 400 pixels of png give cells of 9 x 16 for 80 columns and 25
  // rows. Code:35 names # by its character code, since a bare # ends the line.
  return "Script: one command a line; # starts a comment; blank lines are ignored. Script time starts\n"
         "at 0 and moves only by wait; each command takes effect when machine time reaches it.\n"
         "  clock HH:MM:SS.hh  the time of day reads this and holds still until the next clock\n"
         "  key NAME ...       the named keys enter the key queue, in order\n"
         "  type TEXT          each character of TEXT (printable ASCII) enters the queue as its key\n"
         "  wait MS            script time moves on by MS milliseconds of machine time\n"
         "  idle               script time moves on until the program waits for a key with the\n"
         "                     queue empty, or has ended\n"
         "  screen             prints the 25 rows of the page as UTF-8 glyphs of code page 437\n"
         "  attrs              prints 25 rows of 80 attribute bytes in hex\n"
         "  cursor             prints the cursor's row and column\n"
         "  palette            prints the 16 display colours of the palette\n"
         "  tones              prints the tones started (and stops) since the last tones\n"
         "  png FILE.png       writes the page as the screen shows it, 720 x 400 pixels\n"
         "  sound FILE.wav     writes the whole run's sound when it ends, 16-bit mono at 48 kHz\n"
         "  narration          prints what the game told its narrator since the last narration\n"
         "  record FILE        from here on each game that counts is counted into the record file\n"
         "                     FILE (a game left after a scored row, or when the script ends, as lost)\n"
         "  record             prints the record as its file holds it (record none without a FILE)\n"
         "  challenge CODE     the next new game has the secret word of the game with this code\n"
         "  share              prints the last game won or lost as a result to share, and the\n"
         "                     challenge code of the game started last\n"
         "Key names: a printable character; Enter Esc Backspace Tab Space; F1..F12; Up Down Left\n"
         "Right Home End PgUp PgDn Ins Del; Shift+, Ctrl+ and Alt+ before F1..F12; Ctrl+A..Ctrl+Z;\n"
         "Alt+A..Alt+Z; Alt+0..Alt+9; Shift+Tab, Ctrl+Left and the like; CtrlBreak; Code:N for the\n"
         "character code N typed with Alt on the keypad. A lone # ends a key line (# is Code:35).\n"
         "The runner prints ended when the program ends, running when the script ends before it.\n";
}

}  // namespace kalbosh
