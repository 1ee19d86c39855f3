/*
 * Makes a key from 16 bytes of the platform's random source, written as hex text.
 */
#include "shell/key.hpp"

#include "shell/platform.hpp"
#include "support/hex.hpp"

#include <array>
#include <cstdint>

namespace shell {

std::string random_key() {
    std::array<std::uint8_t, 16> bytes{};
    platform::random_bytes(bytes);
    return support::to_hex(bytes);
}

} // namespace shell
