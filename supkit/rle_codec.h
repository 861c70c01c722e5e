// SPDX-License-Identifier: GPL-3.0-or-later
// The run-length code of sub-picture fields: decoding a header's two fields
// into a picture of colour indices, and encoding a grey picture into them.
//
// Code words of a run of n pixels of colour c (bits first to last):
//   n 1..3      n(2) c(2)
//   n 4..15     00 n(4) c(2)
//   n 16..63    0000 n(6) c(2)
//   n 64..255   000000 n(8) c(2)
//   line end    fourteen 0 bits, c(2)
// Every line starts on a byte boundary.
#pragma once

#include <cstdint>

#include "supkit/indexed_bitmap.h"
#include "supkit/sub_picture_unit.h"
#include "supkit/subtitle_block.h"

namespace ostrel {

constexpr std::uint32_t WorkingBufferSize = 0x20000;  // bytes of the codec's working buffer
constexpr std::uint32_t MaxFieldCodeSize = 65535;     // a field's code length is 16-bit

// Colour index of a grey level: its top two bits.
constexpr std::uint8_t ColourIndex(std::uint8_t value) { return value >> 6; }

// The width or height DecodeSubPicture gives a rectangle running from
// `first` to `last`: at least 1, at most the largest side the format allows.
std::int32_t DecodedSide(std::int64_t first, std::int64_t last);

// Decodes fields[0] and fields[1] of `header` within its rect: `picture`
// takes the rect's size (each side DecodedSide) and its pixels become the
// colour indices 0..3, rows top-down.
void DecodeSubPicture(const ControlHeader& header, IndexedBitmap* picture);

// Codes the picture's even lines into header->fields[0] and its odd lines
// into header->fields[1]. Runs are at most 255 and at most `frameWidth`
// pixels. NotWritable when a field's code would not fit the working buffer
// or 16 bits, when the picture holds fewer pixels than its size or when
// `header` is null (the fields are then left empty).
UnitStatus EncodeSubPicture(const IndexedBitmap& picture, std::int32_t frameWidth, ControlHeader* header);

}  // namespace ostrel
