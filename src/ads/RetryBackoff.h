// The pause before asking again for an ad after everything asked for has
// failed: 1 s, doubling with every further failure up to 60 s, and back to
// 1 s once an ad loads. Without it an offline device would request ads
// every frame for as long as it runs.
#pragma once

#include <algorithm>

namespace carsim {

class RetryBackoff {
public:
    static constexpr double kFirstSeconds = 1.0;
    static constexpr double kMaxSeconds = 60.0;

    // The pause for this failure; the next one is twice as long.
    double next() {
        double d = delay_;
        delay_ = std::min(delay_ * 2, kMaxSeconds);
        return d;
    }
    void reset() { delay_ = kFirstSeconds; }
    double upcoming() const { return delay_; }

private:
    double delay_ = kFirstSeconds;
};

}  // namespace carsim
