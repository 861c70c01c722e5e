// Input files of the reading programs.
#include "reader/reader_input.h"

namespace ostrel {

bool OpenSupInput(DataFile* input, const std::string& path) {
    OpenDataFile(input, path.c_str(), OfRead);
    return IsDataFileOpen(input);
}

}  // namespace ostrel
