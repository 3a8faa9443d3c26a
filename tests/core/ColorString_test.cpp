/*
 * Checks parseColorString with two parameterised groups, one of texts that give a colour and one
 * of texts that give nullopt. Digits are read in pairs, one pair per channel, and each is divided
 * by 255; a missing alpha pair means opaque.
 */
#include "core/ColorString.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using carsim::parseColorString;

struct Parsed {
    const char* text;
    float r, g, b, a;
};
void PrintTo(const Parsed& p, std::ostream* os) { *os << '"' << p.text << '"'; }

class ColorStringParses : public ::testing::TestWithParam<Parsed> {};

// For example FF800080 gives red 255/255, green 128/255, blue 0 and alpha 128/255, while FF8000
// gives the same colour with alpha 1.
TEST_P(ColorStringParses, ReadsTwoDigitsPerChannel) {
    auto c = parseColorString(GetParam().text);
    // Must be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(c.has_value());
    EXPECT_FLOAT_EQ(c->r, GetParam().r);
    EXPECT_FLOAT_EQ(c->g, GetParam().g);
    EXPECT_FLOAT_EQ(c->b, GetParam().b);
    EXPECT_FLOAT_EQ(c->a, GetParam().a);
}

INSTANTIATE_TEST_SUITE_P(Valid, ColorStringParses,
                         ::testing::Values(Parsed{"FF8000", 1, 128 / 255.0f, 0, 1},
                                           Parsed{"FF800080", 1, 128 / 255.0f, 0, 128 / 255.0f},
                                           Parsed{"ff8000", 1, 128 / 255.0f, 0, 1},
                                           Parsed{"000000", 0, 0, 0, 1}, Parsed{"FFFFFF00", 1, 1, 1, 0},
                                           Parsed{"2a5DB0", 42 / 255.0f, 93 / 255.0f, 176 / 255.0f, 1},
                                           // A seventh character is not an alpha pair; past the eighth
                                           // nothing is read.
                                           Parsed{"FF8000F", 1, 128 / 255.0f, 0, 1},
                                           Parsed{"FF8000\n", 1, 128 / 255.0f, 0, 1},
                                           Parsed{"FF800080A", 1, 128 / 255.0f, 0, 128 / 255.0f}));

class ColorStringRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(ColorStringRejects, FewerThanSixCharactersOrADigitThatIsNotHex) { EXPECT_EQ(parseColorString(GetParam()), std::nullopt); }

// The last text is built from pieces because a plain literal would end at the zero byte; as a
// std::string it has six characters and must fail on the digit, not the length. A sign or an 0x
// prefix, which number parsers often accept, is refused too.
INSTANTIATE_TEST_SUITE_P(Invalid, ColorStringRejects,
                         ::testing::Values("", "FF80", "FF800", "#FF8000", "GG8000", "FF 800", "-F8000", "0x8000",
                                           "FF8000G0", "FF8G00A", std::string("FF80") + '\0' + "0"));

}  // namespace
