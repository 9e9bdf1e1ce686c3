// What an exercise offers the player's rep handler: one counted repetition.
#pragma once

namespace kh {

class RepCount {
public:
    virtual ~RepCount() = default;
    virtual void Rep() = 0;
};

}  // namespace kh
