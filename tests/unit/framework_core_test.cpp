#include "framework/error.h"
#include "framework/strtoint.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Conversion {
    const char* text;
    std::optional<std::int32_t> value; // nullopt: the conversion error
};

class StrToIntTest : public testing::TestWithParam<Conversion> {};

TEST_P(StrToIntTest, ConvertsOrRaisesTheConversionError) {
    const Conversion& c = GetParam();
    if (c.value) {
        EXPECT_EQ(framework::StrToInt(c.text), *c.value) << "'" << c.text << "'";
        return;
    }
    try {
        framework::StrToInt(c.text);
        ADD_FAILURE() << "'" << c.text << "' converted";
    } catch (const framework::Error& e) {
        EXPECT_EQ(e.what(), "'" + std::string(c.text) + "' n'est pas une valeur entière correcte");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntTest,
    testing::Values(Conversion{"10", 10}, Conversion{" 7", 7}, Conversion{"   25", 25},
                    Conversion{"$F", 15}, Conversion{"0x1f", 31}, Conversion{"x1F", 31},
                    Conversion{"X10", 16}, Conversion{"-3", -3}, Conversion{"+5", 5},
                    Conversion{"007", 7}, Conversion{"-0", 0}, Conversion{"2147483647", 2147483647},
                    Conversion{"-2147483648", INT32_MIN}, Conversion{"$7FFFFFFF", INT32_MAX},
                    Conversion{"$FFFFFFFF", -1}, Conversion{"+", std::nullopt},
                    Conversion{"-", std::nullopt}, Conversion{"", std::nullopt},
                    Conversion{" ", std::nullopt}, Conversion{"1 ", std::nullopt},
                    Conversion{"x", std::nullopt}, Conversion{"0x", std::nullopt},
                    Conversion{"$", std::nullopt}, Conversion{"abc", std::nullopt},
                    Conversion{"1a", std::nullopt}, Conversion{"- 5", std::nullopt},
                    Conversion{"-$5", std::nullopt}, Conversion{"0X1F", std::nullopt},
                    Conversion{"\t5", std::nullopt}, Conversion{"2147483648", std::nullopt},
                    Conversion{"-2147483649", std::nullopt}, Conversion{"$100000000", std::nullopt},
                    Conversion{"99999999999999999999", std::nullopt}));

TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterAboveIt) {
    struct {
        const char* message;
        const char* shown;
    } const cases[] = {
        {"Erreur de lecture du flux", "Erreur de lecture du flux."},
        {"Déjà fini.", "Déjà fini."},
        {"'abc' n'est pas une valeur entière correcte",
         "'abc' n'est pas une valeur entière correcte."},
        {"Fichier 'x'", "Fichier 'x'"}, // "'" sorts below "."
        {"a-", "a-"},
        {"a ", "a "},
        {"a/", "a/."}, // "/" sorts above "."
        {"Accès refusé", "Accès refusé."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framework::ErrorBoxText(c.message), c.shown) << c.message;
}

} // namespace
