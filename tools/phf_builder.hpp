#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/phf.hpp"

namespace tools {

/// The hash key every table tries first; further keys follow from it deterministically.
inline constexpr std::uint64_t first_hash_key = 0xe207de9eb6020399;

/// A perfect-hash layout: `slots[position]` is the index of the key stored there.
struct PhfLayout {
    std::uint64_t key = first_hash_key;
    std::vector<support::Displacement> displacements;
    std::vector<std::size_t> slots;
};

/// Why the keys cannot be laid out: a duplicate, or more keys than positions can number.
struct PhfBuildError {
    std::string message;
};
inline std::string describe(PhfBuildError const& error) { return error.message; }

/// A layout that places every key of `keys` at a position of its own under
/// `support::phf_position`; one exists for every set of distinct keys.
std::expected<PhfLayout, PhfBuildError> build_phf(std::span<std::string_view const> keys);

} // namespace tools
