// The count: eased from where it started to the label's number, rebuilt into a kept string.
#include "engine/ui/CountUp.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/scene/Engine.h"

namespace kh {

namespace {

constexpr size_t kMaxDigits = 18;  // fits a long long

}  // namespace

double CountUp::Now() const { return object().alive() ? engine().time().unscaledTime : 0.0; }

// Clearing haveTarget_ makes the next Shown take its number as a new target. That count starts at
// playedAt_, so time between this call and the first draw is already part of it.
void CountUp::Play() {
    playedAt_ = Now();
    from_ = 0;
    haveTarget_ = false;
}

long long CountUp::ValueAt(double now) const {
    const double p = duration > 0 ? std::clamp((now - start_) / duration, 0.0, 1.0) : 1.0;
    if (p >= 1) return target_;  // exactly: a double cannot hold every long long
    // Cubic ease-out: halfway through, p = 0.5 gives 0.875, so a count from 0 to 200 already shows
    // 175.
    const double eased = 1 - (1 - p) * (1 - p) * (1 - p);
    return from_ + std::llround(static_cast<double>(target_ - from_) * eased);
}

bool CountUp::counting() const { return haveTarget_ && ValueAt(Now()) != target_; }

const std::string& CountUp::Shown(const std::string& text) const {
    const size_t first = text.find_first_of("0123456789");
    if (first == std::string::npos) return text;
    size_t end = first;
    while (end < text.size() && end - first < kMaxDigits && text[end] >= '0' && text[end] <= '9') ++end;
    long long value = 0;
    // The digit cap keeps this parse within a long long; digits past the 18th stay in the text
    // after the count.
    std::from_chars(text.data() + first, text.data() + end, value);

    const double now = Now();
    if (!haveTarget_) {
        target_ = value;
        start_ = playedAt_;
        haveTarget_ = true;
    } else if (value != target_) {
        // Read the current count before target_ and start_ change, since ValueAt works from both;
        // otherwise the number would jump.
        from_ = ValueAt(now);
        target_ = value;
        start_ = now;
    }
    const long long shown = ValueAt(now);
    // Returning the text itself keeps its own spelling, such as the zeros of "007".
    if (shown == value) return text;
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, shown);
    shown_.assign(text, 0, first);
    shown_.append(digits, written.ptr);
    shown_.append(text, end, std::string::npos);
    return shown_;
}

}  // namespace kh
