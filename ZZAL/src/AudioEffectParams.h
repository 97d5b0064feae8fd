#pragma once
// The parameters of every audio effect kind and of the bus gain: name,
// range, default and whether the value is an integer. Effects validate and
// default their parameters with them.

struct AudioEffectParam {
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    bool integer;
};

struct AudioEffectDescriptor {
    const char* effectName;
    const AudioEffectParam* params;  // "bypass" first
    int paramCount;
};

extern const AudioEffectDescriptor g_AudioEffectDescriptors[];
extern const int g_AudioEffectDescriptorCount;
extern const AudioEffectDescriptor g_AudioBusGainDescriptor;

// The descriptor of the effect kind with that name, or null.
const AudioEffectDescriptor* AudioEffect_FindDescriptor(const char* effectName);
