// SPDX-License-Identifier: GPL-3.0-or-later
// Profile file reading: the file is parsed once into sections and entries;
// lookups then walk that list.
#include "platform/profile_file.h"

#include <fstream>
#include <iterator>

#include "platform/ascii_text.h"

namespace ostrel::platform {
namespace {

constexpr char CommentMark = ';';
constexpr char SectionOpen = '[';
constexpr char SectionClose = ']';
constexpr char KeyValueSeparator = '=';
// Bytes 1 to 32 count as blank: space, tab, CR and every other control byte, but not NUL.
constexpr unsigned char LastBlank = 32;
// Skipped only at the very start of the text.
const std::string Utf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsProfileBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= LastBlank;
}

// A line that is all blanks comes out empty.
std::string TrimmedCopy(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsProfileBlank(text[begin])) ++begin;
    while (end > begin && IsProfileBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Names match with ASCII case ignored, so "Main" and "MAIN" are the same section.
bool SameName(const std::string& a, const char* b) { return EqualsIgnoringAsciiCase(a, b); }

// Only a matching pair of the same quote is removed. "'abc'" gives abc, a value that opens with
// one kind of quote and closes with the other stays as it is, and a lone quote stays because it is
// under two characters.
std::string WithoutQuotes(const std::string& value) {
    constexpr std::size_t QuotedMinimum = 2;
    if (value.size() < QuotedMinimum) return value;
    const char first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first) {
        return value.substr(1, value.size() - QuotedMinimum);
    }
    return value;
}

void ParseProfileLine(const std::string& rawLine, ProfileFile* profile) {
    // Trimming also drops the CR of a CRLF line.
    const std::string line = TrimmedCopy(rawLine);
    if (line.empty() || line.front() == CommentMark) return;
    // The name runs up to the first ']', or to the line's end when there is none, and text after
    // the ']' is ignored. A section that repeats an earlier name is kept as a separate section.
    if (line.front() == SectionOpen) {
        const std::size_t close = line.find(SectionClose);
        const std::size_t nameEnd = (close == std::string::npos) ? line.size() : close;
        profile->sections.push_back({TrimmedCopy(line.substr(1, nameEnd - 1)), {}});
        return;
    }
    const std::size_t separator = line.find(KeyValueSeparator);
    // A line without '=', or a key before any section, is dropped. The key ends at the first '=',
    // so "a=b=c" gives key a and value b=c.
    if (separator == std::string::npos || profile->sections.empty()) return;
    profile->sections.back().entries.push_back(
        {TrimmedCopy(line.substr(0, separator)), WithoutQuotes(TrimmedCopy(line.substr(separator + 1)))});
}

// The value of the first matching key in the first matching section, or null.
const std::string* FindValue(const ProfileFile& profile, const char* section, const char* key) {
    // Only the first section with a matching name is searched. A later section of the same name is
    // never reached, because the loop returns after the first match.
    if (section == nullptr || key == nullptr) return nullptr;
    for (const ProfileSection& candidate : profile.sections) {
        if (!SameName(candidate.name, section)) continue;
        for (const ProfileEntry& entry : candidate.entries) {
            if (SameName(entry.key, key)) return &entry.value;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace

// The profile is emptied before the file is opened, so a failed open leaves it empty.
bool LoadProfileFile(const std::string& path, ProfileFile* profile) {
    if (profile == nullptr) return false;
    profile->sections.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // The whole file is read in binary mode; CRs are removed later by trimming.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ParseProfileText(text, profile);
    return true;
}

void ParseProfileText(const std::string& text, ProfileFile* profile) {
    if (profile == nullptr) return;
    profile->sections.clear();
    std::size_t start = text.compare(0, Utf8ByteOrderMark.size(), Utf8ByteOrderMark) == 0
                            ? Utf8ByteOrderMark.size()
                            : 0;
    // A last line without a newline is still parsed. A trailing newline leaves start at the text's
    // end, so no extra empty line is parsed.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ParseProfileLine(text.substr(start, end - start), profile);
        start = end + 1;
    }
}

std::string ProfileString(const ProfileFile& profile, const char* section, const char* key,
                          const std::string& defaultValue, std::size_t room) {
    const std::string* found = FindValue(profile, section, key);
    const std::string& value = (found != nullptr) ? *found : defaultValue;
    // The room includes one slot for a terminator, so a room of 10 keeps at most 9 characters and
    // a room of 0 gives an empty string.
    const std::size_t limit = (room == 0) ? 0 : room - 1;
    return value.substr(0, limit);
}

std::int32_t ProfileInteger(const ProfileFile& profile, const char* section, const char* key,
                            std::int32_t defaultValue) {
    const std::string* found = FindValue(profile, section, key);
    // Only a missing or empty value gives the default; a value like "abc" parses as 0.
    if (found == nullptr || found->empty()) return defaultValue;
    return ParseProfileInteger(*found);
}

// An optional sign, then digits up to the first non-digit, so "12px" gives 12 and "-5" gives -5.
// No blanks are skipped, and values past 32 bits wrap in the unsigned sum.
std::int32_t ParseProfileInteger(const std::string& text) {
    constexpr std::uint32_t DecimalBase = 10;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        value = value * DecimalBase + static_cast<std::uint32_t>(text[i] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace ostrel::platform
