#pragma once
// The dispatcher of the program's flow.

#include "console/text_console.h"
#include "program/shell_state.h"

namespace kalbosh {

// Runs the program from start-up. Never returns: the program ends by ProgramEnd thrown from
// endProgram (caught by the caller).
[[noreturn]] void runShell(TextConsole& console);

// What follows an error raised in `state`: the error trap's handler, unless it is already running,
// else the default error report. Ends the program.
[[noreturn]] void handleConsoleError(TextConsole& console, const ConsoleError& error, ShellState state);

// The options a console needs to run this program: its built-in data and picture folder.
ConsoleOptions programConsoleOptions(const std::filesystem::path& directory = ".");
// The same for a program that reads the copies of the pictures built into it, where no folder
// holds them: a message names them "the program itself".
ConsoleOptions programConsoleOptions(std::vector<BuiltInFile> builtInPictures);

}  // namespace kalbosh
