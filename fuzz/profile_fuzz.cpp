// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the encoder's profile file read from memory, and its
// "Default" section, a named section and the first section the text holds
// loaded into the settings over the built-in ones.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoder/settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    platform::ProfileFile profile;
    platform::ParseProfileText(std::string(reinterpret_cast<const char*>(data), size), &profile);
    const EncoderSettings builtIn = BuiltInSettings();
    EncoderSettings settings = builtIn;
    LoadProfileSection(&settings, profile, "Default", builtIn);
    LoadProfileSection(&settings, profile, "Film", builtIn);
    if (!profile.sections.empty()) LoadProfileSection(&settings, profile, profile.sections.front().name.c_str(), builtIn);
    return 0;
}
