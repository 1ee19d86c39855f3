#include "tools/phf_builder.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <set>

#include "support/phf.hpp"

namespace tools {
namespace {

// Average number of keys per displacement pair in the first attempts.
constexpr std::size_t lambda = 5;
// Hash keys tried with the first pair count, and then with each larger one.
constexpr int keys_at_first_pair_count = 64;
constexpr int keys_per_pair_count = 8;

// splitmix64: the next hash key to try after a failed construction.
std::uint64_t next_key(std::uint64_t key) {
    std::uint64_t z = key + 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

std::optional<PhfLayout> try_layout(std::uint64_t key, std::size_t bucket_count,
                                    std::span<std::string_view const> keys) {
    auto const n = static_cast<std::uint32_t>(keys.size());

    std::vector<support::PhfHash> hashes;
    hashes.reserve(keys.size());
    for (auto k : keys)
        hashes.push_back(support::phf_hash(key, k));

    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < keys.size(); ++i)
        buckets[hashes[i].g % bucket_count].push_back(i);
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Largest buckets first, while most positions are still free; ties in bucket order.
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
        return buckets[a].size() != buckets[b].size() ? buckets[a].size() > buckets[b].size()
                                                      : a < b;
    });

    PhfLayout layout{key, std::vector<support::Displacement>(bucket_count),
                     std::vector<std::size_t>(keys.size())};
    std::vector<bool> taken(keys.size());
    // Marks positions tried for the current pair; a generation number saves clearing it.
    std::vector<std::uint64_t> tried(keys.size());
    std::uint64_t generation = 0;

    for (std::size_t b : order) {
        auto const& members = buckets[b];
        if (members.empty())
            continue;
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                ++generation;
                bool fits = true;
                for (std::size_t i : members) {
                    auto const p = support::phf_displace(hashes[i], {d1, d2}, n);
                    if (taken[p] || tried[p] == generation) {
                        fits = false;
                        break;
                    }
                    tried[p] = generation;
                }
                if (!fits)
                    continue;
                for (std::size_t i : members) {
                    auto const p = support::phf_displace(hashes[i], {d1, d2}, n);
                    taken[p] = true;
                    layout.slots[p] = i;
                }
                layout.displacements[b] = {d1, d2};
                placed = true;
            }
        }
        if (!placed)
            return std::nullopt;
    }
    return layout;
}

} // namespace

std::expected<PhfLayout, PhfBuildError> build_phf(std::span<std::string_view const> keys) {
    if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size())
        return std::unexpected(PhfBuildError{"duplicate key in perfect-hash table"});
    if (keys.empty())
        return PhfLayout{};
    if (keys.size() > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(PhfBuildError{"too many keys for a perfect-hash table"});

    // The last buckets placed must fit the few positions left, which a bucket of several keys
    // may never do under one hash key. So the search goes on through new keys, and with more
    // and smaller buckets as keys fail. A bucket of one key fits any free position (d1 = 0 and
    // some d2), so once the pairs outnumber the keys' squared count, about every other key
    // gives each key a bucket of its own and a layout: the search always ends.
    std::size_t const max_buckets = std::numeric_limits<std::uint32_t>::max();
    std::size_t bucket_count = (keys.size() + lambda - 1) / lambda;
    std::uint64_t key = first_hash_key;
    for (int failed = 1;; ++failed, key = next_key(key)) {
        if (auto layout = try_layout(key, bucket_count, keys))
            return std::move(*layout);
        if (failed >= keys_at_first_pair_count &&
            (failed - keys_at_first_pair_count) % keys_per_pair_count == 0)
            bucket_count = std::min(bucket_count * 2, max_buckets);
    }
}

} // namespace tools
