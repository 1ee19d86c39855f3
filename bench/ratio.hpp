// Ratios of figures taken side by side, round by round, and how far they can be trusted.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace bench {

/// An estimate with its 95 % interval, over `count` values.
struct Interval {
    double estimate = 0;
    double low = 0;
    double high = 0;
    std::size_t count = 0;
};

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    auto const n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// The median of `values` with a 95 % percentile-bootstrap interval. The resampling starts from
/// a fixed seed, so the same values always give the same interval.
inline Interval median_interval(std::vector<double> const& values) {
    Interval result{median(values), 0, 0, values.size()};
    if (values.empty())
        return result;
    constexpr int resamples = 10'000;
    std::mt19937_64 random(0x5eed);
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::vector<double> medians, sample(values.size());
    medians.reserve(resamples);
    for (int i = 0; i < resamples; ++i) {
        for (auto& value : sample)
            value = values[pick(random)];
        medians.push_back(median(sample));
    }
    std::ranges::sort(medians);
    result.low = medians[static_cast<std::size_t>(0.025 * (resamples - 1))];
    result.high = medians[static_cast<std::size_t>(0.975 * (resamples - 1))];
    return result;
}

/// The ratios a[i] / b[i] of the rounds where both figures exist and b[i] is not zero.
inline std::vector<double> per_round_ratios(std::vector<std::optional<double>> const& a,
                                            std::vector<std::optional<double>> const& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] && b[i] && *b[i] != 0)
            ratios.push_back(*a[i] / *b[i]);
    return ratios;
}

} // namespace bench
