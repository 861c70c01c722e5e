// SPDX-License-Identifier: GPL-3.0-or-later
// The record every parser of the toolkit reports a problem in: what is
// wrong, and where it stands in the input, a line of a text file (a VobSub
// index) or a byte offset of a binary one (a ".sub", a PGS stream). The
// text names neither the file nor (unless the format's reports always
// did) the place: the program that reports it adds them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ostrel {

struct LocatedProblem {
    enum class Place { Line, Offset };
    Place place = Place::Line;
    std::int32_t lineNumber = 0;  // Place::Line: the line, from 1
    std::uint64_t offset = 0;     // Place::Offset: bytes from the start of the file or stream
    std::string text;
};

inline LocatedProblem LineProblem(std::int32_t lineNumber, std::string text) {
    return {LocatedProblem::Place::Line, lineNumber, 0, std::move(text)};
}

inline LocatedProblem OffsetProblem(std::uint64_t offset, std::string text) {
    return {LocatedProblem::Place::Offset, 0, offset, std::move(text)};
}

}  // namespace ostrel
