// SPDX-License-Identifier: GPL-3.0-or-later
// Escaping of names for HTML text and image addresses.
#include "reader/html_text.h"

#include <cstring>

#include "platform/ascii_text.h"

namespace ostrel {

namespace {

bool StaysInUrlPath(unsigned char byte) {
    if (platform::IsAsciiLetterOrDigit(static_cast<char>(byte))) return true;
    // The zero check is needed because strchr also finds the string's terminating NUL, which would
    // let a 0 byte through unencoded.
    return byte != 0 && std::strchr("/-._~!$'()*+,;=@", byte) != nullptr;
}

}  // namespace

std::string EscapeHtmlText(const std::string& text) {
    std::string escaped;
    // Reserving the input length covers text with nothing to escape; each reference only makes the
    // string longer.
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            // Apostrophes pass unchanged, so the result is meant for element text and for
            // attribute values in double quotes.
            default: escaped += c;
        }
    }
    return escaped;
}

std::string EncodeUrlPath(const std::string& path) {
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        // Taking the byte as unsigned keeps non-ASCII bytes from giving negative table indices:
        // byte 0xE9 becomes "%E9".
        const unsigned char byte = static_cast<unsigned char>(c);
        if (StaysInUrlPath(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += HexDigits[byte >> 4];
            encoded += HexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace ostrel
