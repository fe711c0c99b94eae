/*
 * Checks the option records apart from the parser. It covers the defaults of a new TaskParameters
 * and FileParameter, how a device FileParameter takes its driver and name from AUDIODRIVER and
 * AUDIODEV or throws when neither gives a device, the driver-to-device table, and UserEffect's
 * ownership of its strings.
 */
#include "engine/command/options.h"

#include "base/vl_error.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

TEST(OptionsTest, NewRecordsHoldTheirDefaults)
{
    // combine starts at 6, which none of the --combine names in the parser test produce.
    const TaskParameters task;
    EXPECT_EQ(task.mode, 0);
    EXPECT_EQ(task.combine, 6);
    EXPECT_FALSE(task.user_volume);
    EXPECT_TRUE(task.files.empty());
    EXPECT_EQ(task.user_effect_count, 0u);
    EXPECT_EQ(task.user_effects[15].name, nullptr);

    // Passing false builds a plain file record: empty name and type, with every setting at its
    // unset sentinel.
    const FileParameter file(false);
    EXPECT_EQ(file.name, "");
    EXPECT_EQ(file.type, "");
    EXPECT_EQ(file.volume, HUGE_VAL);
    EXPECT_EQ(file.encoding.encoding, SOX_ENCODING_UNKNOWN);
    EXPECT_EQ(file.encoding.compression, HUGE_VAL);
    EXPECT_EQ(file.encoding.reverse_bytes, sox_option_default);
    EXPECT_EQ(file.signal.rate, 0.0);
    EXPECT_EQ(file.oob.comments, nullptr);
}

TEST(OptionsTest, DefaultDeviceFollowsTheEnvironment)
{
    struct Case {
        std::optional<std::string> driver, device;
        std::optional<std::pair<std::string, std::string>> expected;  // type, name; none: throws
    };
    // It throws for an empty AUDIODRIVER, for an empty AUDIODEV, or for an unknown driver with
    // AUDIODEV unset. A set AUDIODEV is taken as the name even for an unknown driver.
    const Case cases[] = {
        {"", "hw:0", std::nullopt},
        {"nosuchdriver", std::nullopt, std::nullopt},
        {"nosuchdriver", "somewhere", std::pair{"nosuchdriver", "somewhere"}},
        {"alsa", "", std::nullopt},
        {"alsa", std::nullopt, std::pair{"alsa", "default"}},
        {"pulseaudio", "spk", std::pair{"pulseaudio", "spk"}},
        {"oss", std::nullopt, std::pair{"oss", "/dev/dsp"}},
        {"sunau", std::nullopt, std::pair{"sunau", "/dev/audio"}},
        {"wav", "/tmp/out.wav", std::pair{"wav", "/tmp/out.wav"}},
        // SoX's first device driver in the fixed order is alsa here.
        {std::nullopt, std::nullopt, std::pair{"alsa", "default"}},
    };
    for (const Case& c : cases) {
        const ScopedEnv driver("AUDIODRIVER", c.driver);
        const ScopedEnv device("AUDIODEV", c.device);
        const std::string label = c.driver.value_or("(unset)") + " / " + c.device.value_or("(unset)");
        if (!c.expected) {
            // If no exception comes, the failure reports the type and name that were built
            // instead.
            try {
                FileParameter file(true);
                ADD_FAILURE() << label << " gave " << file.type << " " << file.name;
            } catch (const vl_error& error) {
                EXPECT_EQ(error.message(), L"There is no default audio device configured") << label;
            }
            continue;
        }
        const FileParameter file(true);
        EXPECT_EQ(file.type, c.expected->first) << label;
        EXPECT_EQ(file.name, c.expected->second) << label;
        EXPECT_EQ(file.volume, HUGE_VAL);
    }
}

TEST(OptionsTest, DeviceTableKnowsDriversThatAreNeverChosen)
{
    const ScopedEnv device("AUDIODEV", std::nullopt);
    // ossdsp and ao have table entries, although the automatic choice never returns ossdsp; an
    // empty or non-device type maps to an empty name.
    EXPECT_EQ(default_audio_device("ossdsp"), "/dev/dsp");
    EXPECT_EQ(default_audio_device("ao"), "default");
    EXPECT_EQ(default_audio_device(""), "");
    EXPECT_EQ(default_audio_device("wav"), "");
    const ScopedEnv driver("AUDIODRIVER", std::nullopt);
    EXPECT_NE(default_audio_driver(), "ossdsp");
}

TEST(OptionsTest, UserEffectOwnsItsStrings)
{
    UserEffect effect;
    effect.name = strdup("fade");
    // Fills all max_arguments slots, and the slots after them up to 255 must still be null.
    for (; effect.argc < UserEffect::max_arguments; ++effect.argc)
        effect.argv[effect.argc] = strdup("1");
    for (int slot = UserEffect::max_arguments; slot < 255; ++slot)
        EXPECT_EQ(effect.argv[slot], nullptr);
    // The destructor frees the name and the 250 arguments; the leak checker sees the rest.
}

}  // namespace
