// SPDX-License-Identifier: GPL-3.0-or-later
// The local date and time of day from the system clock and time zone.
#include "platform/local_time.h"

#include <ctime>

namespace ostrel::platform {

LocalTime CurrentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    LocalTime local;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    return local;
}

}  // namespace ostrel::platform
