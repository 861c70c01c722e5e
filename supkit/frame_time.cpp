// Video frames on the 90 kHz clock.
#include "supkit/frame_time.h"

#include <limits>

namespace ostrel {

std::int32_t FrameLengthOf(double rate) {
    if (!(rate > 0)) return 0;
    constexpr double Largest = std::numeric_limits<std::int32_t>::max();
    const double length = TicksPerSecond / rate + 0.5;
    return length >= Largest ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(length);
}

}  // namespace ostrel
