/*
 * Prints a failed check to stderr and aborts; the message is printed by length because a
 * string_view need not end in a null.
 */
#include "platform/engine/asserts.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void assertFailed(const char* condition, std::string_view message, const char* file, int line) {
    std::fprintf(stderr, "carsim: programmer error: %.*s (%s, %s:%d)\n", static_cast<int>(message.size()),
                 message.data(), condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
