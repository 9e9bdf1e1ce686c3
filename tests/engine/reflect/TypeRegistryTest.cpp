// Type names and type modules: where a registered name comes from, and each module's types added once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/TypeName.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

// Named types in kh itself, as the engine's and the game's are.
class NamingProbe : public Script {};
enum class NamingMode { Off, On };
class NamedForContent : public Script {
public:
    static constexpr std::string_view kContentName = "named_for_content";
};
class InheritsContentName : public NamedForContent {};
namespace naming {
class Nested : public Script {};
}  // namespace naming
enum class Twice { A };
class Impostor : public Script {
public:
    static constexpr std::string_view kContentName = "SharedThing";
};

namespace {

TEST(TypeNames, ComeFromTheCppNameOrTheDeclaredContentName) {
    struct Case {
        std::string_view got, want;
        bool plain;
    };
    const Case cases[] = {
        {CppTypeName<NamingProbe>(), "NamingProbe", true},
        {CppTypeName<NamingMode>(), "NamingMode", true},
        {ContentNameOf<NamingProbe>(), "NamingProbe", true},
        {ContentNameOf<NamedForContent>(), "named_for_content", true},
        {CppTypeName<NamedForContent>(), "NamedForContent", true},
        // An inherited content name is still the base's: registering the derived type under it is
        // refused at compile time by TypeRegistrar::Add.
        {ContentNameOf<InheritsContentName>(), "named_for_content", true},
        // Names scene data cannot write need a kContentName; TypeRegistrar refuses them at compile time.
        {CppTypeName<naming::Nested>(), "naming::Nested", false},
        {CppTypeName<std::vector<int>>().substr(0, 12), "std::vector<", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want);
        EXPECT_EQ(IsPlainTypeName(c.got), c.plain) << c.got;
    }
    static_assert(ContentNameOf<NamingProbe>() == "NamingProbe");  // usable where the compiler checks names
}

TEST(TypeNames, PlainNamesAreIdentifiers) {
    for (std::string_view name : {"Fading", "load", "m_AnimatorSetBool", "UI2", "_x"})
        EXPECT_TRUE(IsPlainTypeName(name)) << name;
    for (std::string_view name : {"", "2D", "kh::Fading", "{anonymous}::Probe", "Ref<Text>", "A B"})
        EXPECT_FALSE(IsPlainTypeName(name)) << name;
}

// Three small modules in a diamond: Left and Right both build on Shared; Top on both.
class SharedThing : public Script {
public:
    static constexpr std::string_view kContentName = "SharedThing";
};
class LeftThing : public SharedThing {
public:
    static constexpr std::string_view kContentName = "LeftThing";
};
class RightThing : public Script {
public:
    static constexpr std::string_view kContentName = "RightThing";
};

int sharedRuns = 0;

struct SharedModule {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r) {
        ++sharedRuns;
        r.Add<SharedThing, Script>();
    }
};
struct LeftModule {
    using Needs = TypeModules<SharedModule>;
    static void Register(TypeRegistrar& r) { r.Add<LeftThing, SharedThing>(); }
};
struct RightModule {
    using Needs = TypeModules<SharedModule>;
    static void Register(TypeRegistrar& r) { r.Add<RightThing, Script>(); }
};
struct TopModule {
    using Needs = TypeModules<LeftModule, RightModule>;
    static void Register(TypeRegistrar&) {}
};

std::vector<std::string> Names(const TypeRegistry& registry) {
    std::vector<std::string> names;
    for (const TypeInfo* t : registry.All()) names.push_back(t->name);
    return names;
}

TEST(TypeModules, InstallWhatTheyNeedFirstAndEachModuleOnce) {
    sharedRuns = 0;
    TypeRegistry registry;
    registry.Install<TopModule>();
    const std::vector<std::string> once = {"SceneObject", "Component", "Script",
                                           "SharedThing", "LeftThing", "RightThing"};
    EXPECT_EQ(Names(registry), once);
    EXPECT_EQ(sharedRuns, 1);

    // Asking again, for the whole or a part, adds nothing.
    registry.Install<TopModule>();
    registry.Install<RightModule, SharedModule>();
    EXPECT_EQ(Names(registry), once);
    EXPECT_EQ(sharedRuns, 1);

    const TypeInfo* left = registry.Find<LeftThing>();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left, registry.Find("LeftThing"));
    EXPECT_TRUE(left->IsA(registry.Find<SharedThing>()));
    EXPECT_TRUE(left->factory != nullptr);
}

// A type written into two lists is a mistake in the code: the second list fails loudly, naming it.
struct SharedAgainModule {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r) { r.Add<SharedThing, Script>(); }
};
// A different type under a name already taken.
struct ImpostorModule {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r) { r.Add<Impostor, Script>(); }
};
// A module that forgot to name the module of its base type.
struct NoBaseModule {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r) { r.Add<LeftThing, SharedThing>(); }
};
struct EnumModule {
    using Needs = TypeModules<>;
    static void Register(TypeRegistrar& r) { r.Enum<Twice>({{"A", 0}}); }
};
struct EnumAgainModule {
    using Needs = TypeModules<>;
    static void Register(TypeRegistrar& r) { r.Enum<Twice>({{"A", 0}}); }
};

template <class... Modules>
std::string InstallError() {
    TypeRegistry registry;
    try {
        registry.Install<Modules...>();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "";
}

TEST(TypeModules, ATypeInTwoListsATakenNameOrAMissingBaseIsRefused) {
    struct Case {
        std::string error, mentions;
    };
    const Case cases[] = {
        {InstallError<SharedModule, SharedAgainModule>(), "SharedThing is in two type lists"},
        {InstallError<SharedModule, ImpostorModule>(), "two types are named SharedThing"},
        {InstallError<NoBaseModule>(), "LeftThing registered before its base"},
        {InstallError<EnumModule, EnumAgainModule>(), "Twice is in two type lists"},
    };
    for (const Case& c : cases) EXPECT_NE(c.error.find(c.mentions), std::string::npos) << c.error;
}

}  // namespace
}  // namespace kh
