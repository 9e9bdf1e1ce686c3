// A label's number counting up when it comes on: the Text keeps the real value (what the game wrote),
// and only drawing sees the count, from 0 to the number over `duration`, easing out.
#pragma once
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class CountUp : public Component {
public:
    float duration = 1.0f;  // seconds of unscaled time

    CountUp() { shown_.reserve(64); }
    CountUp(const CountUp& other) : Component(other), duration(other.duration) { shown_.reserve(64); }

    // Counts again from 0, starting now.
    void Play();
    void OnEnable() override { Play(); }

    // `text` as it is drawn now: its first run of digits replaced by the count. When that number
    // changes while shown, the count goes on from where it is to the new one. Text without digits,
    // and a finished count, come back as they are.
    const std::string& Shown(const std::string& text) const;
    // The count is still moving.
    bool counting() const;

    static void Reflect(TypeBuilder<CountUp>& t) { t.field("duration", &CountUp::duration).op("Play", &CountUp::Play); }

private:
    double Now() const;
    long long ValueAt(double now) const;

    mutable std::string shown_;
    mutable long long from_ = 0, target_ = 0;
    mutable double start_ = 0;
    mutable bool haveTarget_ = false;
    double playedAt_ = 0;
};

}  // namespace kh
