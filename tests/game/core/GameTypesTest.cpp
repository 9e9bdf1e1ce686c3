// The game's type modules as installed together: names scene data can rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameTypes.h"

namespace kh {
namespace {

// An operation's argument type is named when the operation registers: an enum argument given by name
// is looked up by it, and load errors quote it. So a module must install after the types its
// operations take.
TEST(GameTypes, EveryOperationArgumentTypeIsKnownWhenItsOperationRegisters) {
    UseGameTypes();
    std::vector<std::string> late;
    for (const TypeInfo* t : Registry().All()) {
        for (const auto& op : t->ops)
            if (op->argTypeName && op->argType != op->argTypeName())
                late.push_back(t->name + "." + op->name + "(): " + op->argType + " / " + op->argTypeName());
    }
    EXPECT_TRUE(late.empty()) << ::testing::PrintToString(late);
}

}  // namespace
}  // namespace kh
