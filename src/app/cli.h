// The command line: global options, subcommands, dispatch.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace carsim::app {

// Parses `args` (without the program name) and runs the command. Bad
// arguments print CLI11's message and return 2.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace carsim::app
