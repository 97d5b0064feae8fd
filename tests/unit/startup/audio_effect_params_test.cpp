/*
 * Checks the audio effect descriptor tables and the look-up by effect name. One helper takes a
 * descriptor and is run over the whole table, then on the bus gain descriptor, which is tested
 * separately.
 */
#include "ZZAL/src/AudioEffectParams.h"
#include <gtest/gtest.h>
#include <string>

namespace {

void ExpectSane(const AudioEffectDescriptor& descriptor) {
    // Stops the helper before params[0] is read from an empty list.
    ASSERT_GE(descriptor.paramCount, 1);
    EXPECT_STREQ(descriptor.params[0].name, "bypass");
    for (int i = 0; i < descriptor.paramCount; ++i) {
        const AudioEffectParam& param = descriptor.params[i];
        EXPECT_LE(param.minimum, param.defaultValue) << descriptor.effectName << "." << param.name;
        EXPECT_LE(param.defaultValue, param.maximum) << descriptor.effectName << "." << param.name;
    }
}

TEST(AudioEffectParams, EveryDefaultLiesInItsRange) {
    EXPECT_EQ(g_AudioEffectDescriptorCount, 12);
    for (int i = 0; i < g_AudioEffectDescriptorCount; ++i) ExpectSane(g_AudioEffectDescriptors[i]);
    ExpectSane(g_AudioBusGainDescriptor);
    const AudioEffectDescriptor* compressor = AudioEffect_FindDescriptor("CompressorEffect");
    ASSERT_NE(compressor, nullptr);
    // The count includes the leading bypass parameter.
    EXPECT_EQ(compressor->paramCount, 7);
    EXPECT_EQ(AudioEffect_FindDescriptor("EQEffect")->paramCount, 1);
    // Unknown and null names both give null.
    EXPECT_EQ(AudioEffect_FindDescriptor("ChorusEffect"), nullptr);
    EXPECT_EQ(AudioEffect_FindDescriptor(nullptr), nullptr);
}

}  // namespace
