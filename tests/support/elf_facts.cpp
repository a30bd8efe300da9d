/*
 * Runs readelf once on a program and sorts its text output into an ElfFacts. Every non-blank line
 * goes to each of the note functions, which pick out what they recognise and only ever turn facts
 * on or add names, so the order of the lines does not matter. The functions at the end answer
 * questions from the collected names without running readelf again.
 */
#include "tests/support/elf_facts.h"

#include <sstream>
#include <vector>

#include "tests/support/shell_command.h"

namespace kalbosh::testing {

namespace {

// The words of a line, split at blanks.
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// What a line of the headers says of how the program is linked: its type, RELRO, BIND_NOW and
// the PIE flag.
struct LinkFlags {
  // Kept apart until all lines are read, because the two halves of "position independent" stand on
  // different lines.
  bool dynamicFile = false, pieFlag = false;
};

bool has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Looks at words[0], so the line must have at least one word; readElfFacts skips blank lines
// first.
void noteLinking(const std::string& line, const std::vector<std::string>& words, ElfFacts& facts,
                 LinkFlags& flags) {
  if (has(line, "Type:") && has(line, "DYN")) flags.dynamicFile = true;
  if (words[0] == "GNU_RELRO") facts.relro = true;
  if (has(line, "(FLAGS)") && has(line, "BIND_NOW")) facts.bindNow = true;
  if (!has(line, "(FLAGS_1)")) return;
  // The 6 is the length of "Flags:". What follows is compared word by word, so "Flags: NOW PIE"
  // sets both facts.
  for (const std::string& flag : wordsOf(line.substr(line.find("Flags:") + 6))) {
    if (flag == "NOW") facts.bindNow = true;
    if (flag == "PIE") flags.pieFlag = true;
  }
}

// A library the program needs: "(NEEDED) Shared library: [libc.so.6]".
void noteNeeded(const std::string& line, ElfFacts& facts) {
  if (!has(line, "(NEEDED)")) return;
  const std::size_t open = line.find('['), close = line.find(']');
  // Takes the text between the brackets, without them; a line lacking either one adds nothing.
  if (open != std::string::npos && close > open) facts.needed.insert(line.substr(open + 1, close - open - 1));
}

void noteSections(const std::vector<std::string>& words, ElfFacts& facts) {
  // Searches every word, since the name's position varies: "[ 5]" splits into two words but "[12]"
  // is one.
  for (const std::string& word : words) {
    if (word == ".symtab") facts.symbolTable = true;
    if (word == ".debug_info") facts.debugInfo = true;
  }
}

// A dynamic symbol taken from a library: "N: 0000000000000000 0 FUNC GLOBAL DEFAULT UND name@VERSION
// (n)".
void noteImport(const std::vector<std::string>& words, ElfFacts& facts) {
  // The words are number, value, size, type, binding, visibility, section and name. The nameless
  // entry 0 has only seven and drops out here. A name without '@' is kept whole.
  if (words.size() >= 8 && words[0].back() == ':' && words[6] == "UND")
    facts.imported.insert(words[7].substr(0, words[7].find('@')));
}

}  // namespace

ElfFacts readElfFacts(const std::filesystem::path& given) {
  // The command runs in the program's own folder, where a relative path would point somewhere
  // else.
  const std::filesystem::path program = std::filesystem::absolute(given);
  ElfFacts facts;
  // LC_ALL=C keeps readelf's labels in the English matched above, -W keeps each entry on one line,
  // and 2>&1 brings error messages into the report.
  const CommandOutcome headers =
      runIn(program.parent_path(),
            "LC_ALL=C readelf -W --file-header --program-headers --section-headers "
            "--dynamic --dyn-syms " +
                quoted(program) + " 2>&1");
  facts.read = headers.status == 0;
  facts.report = headers.out;
  LinkFlags flags;
  std::istringstream lines(headers.out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) continue;
    noteLinking(line, words, facts, flags);
    noteNeeded(line, facts);
    noteSections(words, facts);
    noteImport(words, facts);
  }
  // A shared library is a DYN file too; only the PIE flag tells a program from it.
  facts.positionIndependent = flags.dynamicFile && flags.pieFlag;
  return facts;
}

bool needsLibrary(const ElfFacts& facts, const std::string& prefix) {
  for (const std::string& library : facts.needed)
    if (library.rfind(prefix, 0) == 0) return true;
  return false;
}

std::set<std::string> fortifiedCalls(const ElfFacts& facts) {
  std::set<std::string> calls;
  // "__" and "_chk" take six characters, so a name needs more than six to have something between
  // them, as "__read_chk" does.
  for (const std::string& symbol : facts.imported)
    if (symbol.size() > 6 && symbol.rfind("__", 0) == 0 && symbol.substr(symbol.size() - 4) == "_chk" &&
        symbol != "__stack_chk_fail")
      calls.insert(symbol);
  return calls;
}

std::set<std::string> unfortifiedPrintfCalls(const ElfFacts& facts) {
  std::set<std::string> calls;
  // Names must match exactly, so an imported "__printf_chk" does not count as "printf".
  for (const char* name : {"printf", "fprintf", "sprintf", "snprintf", "dprintf", "asprintf", "vprintf",
                           "vfprintf", "vsprintf", "vsnprintf", "vdprintf", "vasprintf"})
    if (facts.imported.count(name)) calls.insert(name);
  return calls;
}

}  // namespace kalbosh::testing
