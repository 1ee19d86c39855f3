#pragma once

#include <string>

namespace shell {

/// A fresh key from the system's random source, as hex text: 128 bits, never guessed by a page.
std::string random_key();

} // namespace shell
