// Programmer errors: a broken contract between pieces of our own code (a null
// Ref dereferenced, an operation called with an argument of the wrong kind, a
// class registered twice). Checked with a message in the debug and sanitizer
// builds (CARSIM_ASSERTS, or no NDEBUG), compiled out of release builds.
// Bad data from outside is never asserted: it is logged and answered safely.
#pragma once

#include <string_view>

namespace engine {

#if defined(CARSIM_ASSERTS) || !defined(NDEBUG)
inline constexpr bool kAssertsEnabled = true;
#else
inline constexpr bool kAssertsEnabled = false;
#endif

// Prints "carsim: programmer error: <message> (<condition>, <file>:<line>)" and aborts.
[[noreturn]] void assertFailed(const char* condition, std::string_view message, const char* file, int line);

}  // namespace engine

// `message` (anything convertible to std::string_view) is evaluated only when
// the check fails.
#if defined(CARSIM_ASSERTS) || !defined(NDEBUG)
#define CARSIM_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::engine::assertFailed(#condition, (message), __FILE__, __LINE__))
#else
#define CARSIM_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)) + sizeof(message))
#endif
