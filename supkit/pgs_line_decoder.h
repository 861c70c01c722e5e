// SPDX-License-Identifier: GPL-3.0-or-later
// The run-length code of a presentation graphics object read one line at a
// time. A line is a sequence of runs, each one of:
//
//   CC                  one pixel of entry CC (not 0)
//   00 00               end of line
//   00 0L               L (1-63) pixels of entry 0
//   00 4L LL            L (64-16383, 14 bits) pixels of entry 0
//   00 8L CC            L (3-63) pixels of entry CC
//   00 CL LL CC         L (64-16383) pixels of entry CC
//
// Work that needs an object's pixels takes them a line, or a part of a
// line, at a time from here, as runs or as entries, so that nothing decodes
// a whole object it does not need.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace ostrel {

// How the code of one line ended.
enum class PgsLineEnd {
    Line,  // an end-of-line code
    Code,  // the code ran out
    Cut,   // the code stops inside a run
};

// Reads one line's runs from code[*at] on, calling paint(x, run, entry) for
// each run (cut to the width; runs cut to nothing are not painted).
// *painted becomes the pixels painted; *fits turns false for a run past the
// width or an end of line short of it.
template <class Paint>
PgsLineEnd ReadPgsLine(std::span<const std::uint8_t> code, std::size_t* at, int width, int* painted, bool* fits,
                       Paint&& paint) {
    std::size_t i = *at;
    int x = 0;
    PgsLineEnd end = PgsLineEnd::Code;
    while (i < code.size()) {
        std::uint8_t entry = code[i++];
        std::uint32_t run = 1;
        if (entry == 0) {
            if (i >= code.size()) {
                end = PgsLineEnd::Cut;
                break;
            }
            const std::uint8_t flags = code[i++];
            run = flags & 0x3F;
            if (flags & 0x40) {
                if (i >= code.size()) {
                    end = PgsLineEnd::Cut;
                    break;
                }
                run = run << 8 | code[i++];
            }
            if (flags & 0x80) {
                if (i >= code.size()) {
                    end = PgsLineEnd::Cut;
                    break;
                }
                entry = code[i++];
            }
            if (run == 0) {
                if (x != width) *fits = false;
                end = PgsLineEnd::Line;
                break;
            }
        }
        if (run > static_cast<std::uint32_t>(width - x)) {
            *fits = false;
            run = static_cast<std::uint32_t>(width - x);
        }
        if (run > 0) paint(x, run, entry);
        x += static_cast<int>(run);
    }
    *at = i;
    *painted = x;
    return end;
}

// Decodes run-length code one line after another.
class PgsLineDecoder {
public:
    PgsLineDecoder(std::span<const std::uint8_t> code, int width) : code_(code), width_(width) {}

    // The runs of the next line's entries `from` to `to` - 1 (0 <= from <=
    // to <= width), left to right and covering them: paint(at, count, entry)
    // for `count` entries from entry `from` + at on. What the code leaves
    // out is entry 0. The line's other entries are read past.
    template <class Paint>
    void NextRuns(int from, int to, Paint&& paint) {
        int painted = 0;
        if (!stopped_) {
            const PgsLineEnd end = ReadPgsLine(code_, &at_, width_, &painted, &fits_,
                                               [from, to, &paint](int x, std::uint32_t run, std::uint8_t entry) {
                                                   const int left = std::max(x, from);
                                                   const int right = std::min(x + static_cast<int>(run), to);
                                                   if (left < right) paint(left - from, right - left, entry);
                                               });
            stopped_ = end != PgsLineEnd::Line;
        }
        const int rest = std::max(painted, from);
        if (rest < to) paint(rest - from, to - rest, std::uint8_t{0});
    }
    // The next line's entries `from` to `to` - 1 into `out`, to - from entries.
    void Next(std::uint8_t* out, int from, int to);
    // The whole next line into `line`, width entries.
    void Next(std::uint8_t* line) { Next(line, 0, width_); }
    // Reads past the next line.
    void Skip() {
        NextRuns(0, 0, [](int, int, std::uint8_t) {});
    }
    // After height lines: whether the code filled them exactly, as
    // DecodePgsObject answers.
    bool Fits() const { return fits_ && !stopped_ && at_ == code_.size(); }

private:
    std::span<const std::uint8_t> code_;
    int width_ = 0;
    std::size_t at_ = 0;
    bool fits_ = true;
    bool stopped_ = false;  // the code ran out or was cut inside a run
};

}  // namespace ostrel
