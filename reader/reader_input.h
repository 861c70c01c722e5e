// What the two reading programs share about their inputs: opening a ".sup"
// file.
#pragma once

#include <string>

#include "supkit/data_file.h"

namespace ostrel {

// Opens a ".sup" input for reading. False when it cannot be opened (a
// directory is no input).
bool OpenSupInput(DataFile* input, const std::string& path);

}  // namespace ostrel
