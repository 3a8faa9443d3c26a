// The game's random numbers: seeded, so a run can be replayed.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : rng_(seed) {}
    void seed(uint64_t s) { rng_.seed(s); }
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<int64_t>(rng_() % span));
    }
    // Float in [a, b].
    float Range(float a, float b) {
        double u = static_cast<double>(rng_() >> 11) * (1.0 / 9007199254740992.0);
        return static_cast<float>(a + (b - a) * u);
    }

private:
    std::mt19937_64 rng_;
};

}  // namespace engine
