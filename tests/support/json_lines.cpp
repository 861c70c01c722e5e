// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the JSON Lines of a run.
#include "support/json_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ostrel::fixture {

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The third argument turns parse exceptions off, so a bad line comes back as a discarded
        // value; EXPECT_FALSE records a failure without stopping, and only the lines that parsed
        // are kept.
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(event.is_discarded()) << "not JSON: " << line;
        if (!event.is_discarded()) events.push_back(event);
    }
    return events;
}

std::vector<nlohmann::json> EventsOf(const std::vector<nlohmann::json>& events, const char* name) {
    std::vector<nlohmann::json> chosen;
    for (const nlohmann::json& event : events) {
        // value() yields "" for an event without an "event" key, so such events are never chosen.
        if (event.value("event", "") == name) chosen.push_back(event);
    }
    return chosen;
}

}  // namespace ostrel::fixture
