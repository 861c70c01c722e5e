// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the picture hot paths on a full PAL frame (720x576) with two
// lines of text-like strokes: reading the drawing back, adding the contour
// or the box, and coding and decoding the run-length fields.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "encoder/grey_capture.h"
#include "encoder/text_renderer.h"
#include "platform/text_surface.h"
#include "supkit/control_header_builder.h"
#include "supkit/rle_codec.h"

namespace {

// Every picture in this file uses this PAL frame size: TextLikeGreys sizes its buffer from it, and
// it is passed to capture, encoding and header building.
constexpr ostrel::FrameSize Frame{720, 576};
// Strokes alternate between the two text lines by index parity, so each line gets 450.
constexpr int Strokes = 900;

// The frame's grey levels, top row first: strokes of 255 on 0 in two text
// lines near the bottom, as the renderer draws them.
std::vector<std::uint8_t> TextLikeGreys() {
    // The buffer is row-major: pixel (x, y) sits at y * width + x, and every pixel starts at 0.
    std::vector<std::uint8_t> greys(static_cast<std::size_t>(Frame.width) * Frame.height, 0);
    // The fixed seed 7 draws the same strokes on every run, so timings of different runs measure
    // the same picture.
    std::mt19937 random(7);
    for (int i = 0; i < Strokes; ++i) {
        const int line = i % 2;
        const int x = 80 + static_cast<int>(random() % 560);
        const int y = 470 + line * 34 + static_cast<int>(random() % 20);
        const bool upright = random() % 2 == 0;
        const int length = 4 + static_cast<int>(random() % 10);
        // Every stroke stays inside the frame. The largest x is 80 + 559 + 12 = 651 and the
        // largest y is 470 + 34 + 19 + 12 = 535, both below 720 and 576.
        for (int k = 0; k < length; ++k)
            for (int t = 0; t < 2; ++t) {
                // An upright stroke is 2 pixels wide and runs down `length` rows; otherwise it is
                // 2 rows high and runs across `length` columns.
                const int px = upright ? x + t : x + k;
                const int py = upright ? y + k : y + t;
                greys[static_cast<std::size_t>(py) * Frame.width + px] = 255;
            }
    }
    return greys;
}

ostrel::platform::TextSurface TextLikeSurface() {
    ostrel::platform::TextSurface surface;
    ostrel::platform::ResetTextSurface(&surface, Frame.width, Frame.height);
    surface.grey = TextLikeGreys();
    return surface;
}

ostrel::IndexedBitmap TextLikePicture() {
    ostrel::IndexedBitmap picture;
    ostrel::CaptureGreyPicture(TextLikeSurface(), false, Frame, &picture);
    return picture;
}

// This is the rectangle handed to AddContour in BM_AddContour, BM_EncodeSubPicture and
// BM_DecodeSubPicture.
constexpr ostrel::TextRect TextBlock{80, 470, 650, 540};

void BM_CaptureGreyPicture(benchmark::State& state) {
    const ostrel::platform::TextSurface surface = TextLikeSurface();
    ostrel::IndexedBitmap picture;
    for (auto _ : state) {
        // The surface is built once outside the loop, so only the capture into the reused
        // `picture` is timed.
        ostrel::CaptureGreyPicture(surface, false, Frame, &picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}

void BM_AddContour(benchmark::State& state) {
    ostrel::IndexedBitmap picture = TextLikePicture();
    // Each Arg registered for this benchmark becomes a separate run, with that value passed to
    // AddContour as the contour.
    const auto contour = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        // The same picture is passed to AddContour on every pass, so later passes start from the
        // previous pass's result.
        ostrel::AddContour(&picture, TextBlock, contour);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}

void BM_EncodeSubPicture(benchmark::State& state) {
    ostrel::IndexedBitmap picture = TextLikePicture();
    ostrel::AddContour(&picture, TextBlock, 2);
    ostrel::ControlHeader header;
    // Passing the result to DoNotOptimize keeps the encoding from being dropped as unused.
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::EncodeSubPicture(picture, Frame.width, &header));
}

void BM_DecodeSubPicture(benchmark::State& state) {
    ostrel::IndexedBitmap picture = TextLikePicture();
    ostrel::AddContour(&picture, TextBlock, 2);
    ostrel::ControlHeader header;
    // The header is built once before the loop, so only DecodeSubPicture is timed. `decoded` is
    // reused across passes.
    ostrel::BuildControlHeader(&picture, Frame, 0, 0, 0, 0x3210, 0xFFF0, &header);
    ostrel::IndexedBitmap decoded;
    for (auto _ : state) {
        ostrel::DecodeSubPicture(header, &decoded);
        benchmark::DoNotOptimize(decoded.pixels.data());
    }
}

}  // namespace

BENCHMARK(BM_CaptureGreyPicture);
BENCHMARK(BM_AddContour)->Arg(2)->Arg(5)->Arg(-1);
BENCHMARK(BM_EncodeSubPicture);
BENCHMARK(BM_DecodeSubPicture);
