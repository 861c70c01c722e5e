// Whole-file outputs put in place at once.
#include "ocr/output_file.h"

#include <filesystem>

#include "platform/file_io.h"

namespace ostrel::ocr {
namespace {

constexpr char PartSuffix[] = ".part";

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const platform::FileHandle file = platform::CreateTruncatedFile(path.c_str());
    if (file == platform::InvalidFile) return false;
    const bool written = platform::WriteFileAt(file, 0, bytes.data(), bytes.size()) ==
                         static_cast<std::int64_t>(bytes.size());
    platform::CloseFile(file);
    return written;
}

}  // namespace

bool ReplaceFileWith(const std::string& path, const std::string& bytes) {
    const std::string part = path + PartSuffix;
    std::error_code error;
    if (!WriteWholeFile(part, bytes)) {
        std::filesystem::remove(part, error);
        return false;
    }
    std::filesystem::rename(part, path, error);
    if (!error) return true;
    std::filesystem::remove(part, error);
    return false;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace ostrel::ocr
