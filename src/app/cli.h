// The command line: global options, subcommands, dispatch.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace carsim::app {

// Parses `args` (without the program name) and runs the command; `in` is
// what `--script -` reads. Every message on `err` begins "carsim: ". Exit
// codes: 0 success, 1 a failed check, 2 bad arguments or data, 3 when the
// output could not be written.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);  // standard input
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace carsim::app
