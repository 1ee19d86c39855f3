/*
 * Turns bytes and text into C++ source fragments and writes generated files. hex_lines and
 * string_literal only append to a string they return, while write_file reports a failed write on
 * stderr and returns false.
 */
#include "tools/cpp_writer.hpp"

#include "support/hex.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace tools {

std::string hex_lines(std::span<std::uint8_t const> bytes) {
    using support::hex_digits;
    constexpr std::size_t per_line = 12;
    std::string out;
    // A size estimate: about six characters per byte, plus the indent and newline of each line.
    out.reserve(bytes.size() * 6 + bytes.size() / per_line * 5 + 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The line breaks after every twelfth byte, so 13 bytes give one full line and one line of
        // a single byte.
        out += i % per_line == 0 ? "    " : " ";
        out += {'0', 'x', hex_digits[bytes[i] >> 4], hex_digits[bytes[i] & 0xf], ','};
        if (i % per_line == per_line - 1 || i + 1 == bytes.size())
            out += '\n';
    }
    return out;
}

std::string string_literal(std::string_view text) {
    constexpr char digits[] = "01234567";
    std::string out = "\"";
    for (char c : text) {
        auto const byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            // Three-digit octal escapes never run into a following digit.
            out += {'\\', digits[byte >> 6], digits[(byte >> 3) & 7], digits[byte & 7]};
        }
    }
    return out + '"';
}

bool write_file(std::filesystem::path const& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // close flushes, so any failed write shows in the stream state checked next.
    out.close();
    if (!out) {
        std::cerr << "cannot write \"" << path.string() << "\"\n";
        return false;
    }
    return true;
}

} // namespace tools
