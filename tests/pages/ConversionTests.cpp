// The rules by which values cross between the page's engine and the plug-in:
// numbers by the browser's number mode, text between the engine's form
// (UTF-16 surrogates written out in UTF-8 form) and plain UTF-8.
#include "EngineText.h"
#include "NumberRule.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using host::NumberMode;

// Holds the type expected in Int32WhenIntegral mode. AlwaysDouble needs no field, since it gives a
// double for every value.
struct NumberCase {
    double value;
    host::NPVariantType asInt32WhenIntegral;
};

TEST(NumberRule, IntegralNumbersThatFitAreInt32UnlessEveryNumberIsADouble) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The edges are the int32 limits: 2147483647 and -2147483648 still fit, and one step beyond
    // either is a double. Negative zero is integral but stays a double, because an int32 has no
    // sign for zero and would lose it.
    const NumberCase cases[] = {
        {0, host::NPVariantType_Int32},
        {-0.0, host::NPVariantType_Double},
        {5, host::NPVariantType_Int32},
        {-5, host::NPVariantType_Int32},
        {5.5, host::NPVariantType_Double},
        {2147483647, host::NPVariantType_Int32},
        {-2147483648.0, host::NPVariantType_Int32},
        {2147483648.0, host::NPVariantType_Double},
        {-2147483649.0, host::NPVariantType_Double},
        {4294967295.0, host::NPVariantType_Double},
        {1e300, host::NPVariantType_Double},
        {nan, host::NPVariantType_Double},
        {infinity, host::NPVariantType_Double},
        {-infinity, host::NPVariantType_Double},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.value);
        host::NPVariant integral = host::NumberVariant(c.value, NumberMode::Int32WhenIntegral);
        // Fatal, because the type decides which member of the union is read below.
        ASSERT_EQ(integral.type, c.asInt32WhenIntegral);
        if (integral.type == host::NPVariantType_Int32) {
            EXPECT_EQ(integral.value.intValue, static_cast<int32_t>(c.value));
        } else if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(integral.value.doubleValue));
        } else {
            EXPECT_EQ(integral.value.doubleValue, c.value);
        }

        host::NPVariant doubled = host::NumberVariant(c.value, NumberMode::AlwaysDouble);
        ASSERT_EQ(doubled.type, host::NPVariantType_Double);
        if (!std::isnan(c.value)) {
            EXPECT_EQ(doubled.value.doubleValue, c.value);
        }
        // Negative zero equals zero under ==, so the comparison above would not notice a lost
        // sign; signbit does.
        EXPECT_EQ(std::signbit(doubled.value.doubleValue), std::signbit(c.value));
    }
}

// The same text in both forms. Which of the two is the input depends on the test that uses the
// case.
struct TextCase {
    const char* what;
    std::string engine;
    std::string utf8;
};

// Pairs that convert into each other both ways.
TEST(EngineText, CharactersBeyondTheBmpAreSurrogatePairsInTheEngineAndFourBytesInUtf8) {
    // The forms differ only for characters beyond the BMP: two surrogates of three bytes each make
    // six bytes for the engine, against four in UTF-8. Text with an embedded zero is built with
    // its length, as a plain literal would end at the zero.
    const TextCase cases[] = {
        {"empty", "", ""},
        {"ASCII", "1:2:5", "1:2:5"},
        {"embedded zero", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"two bytes", "\xC3\xA9", "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"beyond the BMP", "\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},
        {"the last character", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"mixed", "x\xED\xA0\xBD\xED\xB8\x80y\xC3\xA9", "x\xF0\x9F\x98\x80y\xC3\xA9"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directions take a pointer and a length, so a zero byte is ordinary content and does
        // not end the text.
        EXPECT_EQ(host::EngineToUtf8(c.engine.data(), c.engine.size()), c.utf8);
        EXPECT_EQ(host::Utf8ToEngine(c.utf8.data(), c.utf8.size()), c.engine);
    }
}

TEST(EngineText, LoneSurrogatesAndBrokenSequencesBecomeTheReplacementCharacter) {
    // Three bytes that are the same in both forms, so one constant serves both directions.
    const std::string replacement = "\xEF\xBF\xBD";
    // A lone surrogate gives one replacement for its three bytes, while other broken input gives
    // one per byte: the cut sequence of two bytes gives two. The letters after an escape are not
    // hex digits, since C++ would read those as part of the escape.
    const TextCase toUtf8[] = {
        {"lone high surrogate", "a\xED\xA0\xBDz", "a" + replacement + "z"},
        {"lone high surrogate at the end", "a\xED\xA0\xBD", "a" + replacement},
        {"lone low surrogate", "\xED\xB8\x80", replacement},
        {"two high surrogates", "\xED\xA0\xBD\xED\xA0\xBD", replacement + replacement},
        {"cut sequence", "\xE2\x82", replacement + replacement},
        {"stray continuation", "\x80z", replacement + "z"},
    };
    for (const TextCase& c : toUtf8) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::EngineToUtf8(c.engine.data(), c.engine.size()), c.utf8);
    }
    // Here the last column is the input and the middle one the expected result, following the
    // order of the fields. An encoded surrogate gives a single replacement, whereas the overlong
    // form gives two for its two bytes and the value beyond the range four for its four.
    const TextCase toEngine[] = {
        {"an encoded surrogate is no UTF-8", replacement, "\xED\xA0\xBD"},
        {"overlong form", replacement + replacement, "\xC0\xAF"},
        {"beyond U+10FFFF", replacement + replacement + replacement + replacement, "\xF4\x90\x80\x80"},
        {"cut four-byte sequence", replacement + replacement + replacement, "\xF0\x9F\x98"},
    };
    // Checked one way only: the replacement character converts to itself, so the broken bytes
    // cannot be got back.
    for (const TextCase& c : toEngine) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::Utf8ToEngine(c.utf8.data(), c.utf8.size()), c.engine);
    }
}

}  // namespace
