// Running the command line in the test process, as a user would type it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"

namespace carsim::app {

struct CliResult {
    int code;
    std::string out, err;
};

// `input` is what the program reads on standard input.
inline CliResult cli(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = runCli(args, in, out, err);
    return {code, out.str(), err.str()};
}

inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace carsim::app
