/*
 * Turns a SpawnError into the system's message for its code, followed by the number.
 */
#include "support/thread.hpp"

#include <cstring>

namespace support {

std::string describe(SpawnError const& error) {
    return std::string(std::strerror(error.code)) + " (os error " + std::to_string(error.code) +
           ")";
}

} // namespace support
