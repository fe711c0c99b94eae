/*
 * Checks that find_effect turns a typed effect name, in any letter case, into a handler carrying
 * its lowercase name, and returns null for an unknown, empty or null name.
 */
#include "engine/sox_effects/effect_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EffectLookupTest, FindsOwnEffectsFirstThenSoxsIgnoringCase)
{
    // Each pair holds the name as typed and the name expected on the handler that is found.
    const std::pair<const char*, const char*> cases[] = {
        {"crop", "crop"}, {"CROP", "crop"}, {"speexdsp", "speexdsp"}, {"trim", "trim"},
        {"Fade", "fade"}, {"DITHER", "dither"}, {"rate", "rate"},
    };
    for (const auto& [typed, canonical] : cases) {
        const sox_effect_handler_t* handler = find_effect(typed);
        ASSERT_NE(handler, nullptr) << typed;
        EXPECT_STREQ(handler->name, canonical);
    }
    EXPECT_EQ(find_effect("no-such-effect"), nullptr);
    EXPECT_EQ(find_effect(""), nullptr);
    EXPECT_EQ(find_effect(nullptr), nullptr);
}

}  // namespace
