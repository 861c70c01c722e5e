// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON Lines a run prints with -json, parsed with nlohmann-json: a line
// that does not parse fails the test that reads it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::fixture {

// Every line of `text` parsed, in order.
std::vector<nlohmann::json> JsonLines(const std::string& text);

// The events whose "event" is `name`, in order.
std::vector<nlohmann::json> EventsOf(const std::vector<nlohmann::json>& events, const char* name);

}  // namespace ostrel::fixture
