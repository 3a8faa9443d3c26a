/*
 * Runs the command line and turns any escaping exception into a message on stderr and exit code 3.
 */
#include <exception>
#include <iostream>

#include "app/cli.h"

int main(int argc, char** argv) {
    try {
        return carsim::app::runCli(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "carsim: internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "carsim: internal error\n";
    }
    return 3;
}
