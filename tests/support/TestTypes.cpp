// Registration of the engine tests' script types, and the temp content root.
#include "support/TestTypes.h"

#include "engine/reflect/TypeRegistrar.h"

namespace kh::test {

// Holds the process-wide journal that Recorder hooks append to, and maps the test scripts' fields
// and operations to the names scene data uses. The journal outlives each test, so TestTypesFirst
// empties it and installs the types before an engine is made.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> LifecycleJournal() {
    std::vector<std::string> out;
    for (const auto& e : Journal()) {
        // "Cube.OnFrame" gives "OnFrame"; with no dot, npos + 1 wraps to 0 and the whole entry is
        // compared.
        const std::string hook = e.substr(e.find('.') + 1);
        if (hook != "OnFrame" && hook != "OnPhysicsStep" && hook != "OnLateFrame") out.push_back(e);
    }
    return out;
}

int JournalIndex(const std::string& entry) {
    const auto& j = Journal();
    // Repeated entries give the earliest position.
    for (size_t i = 0; i < j.size(); ++i)
        if (j[i] == entry) return static_cast<int>(i);
    return -1;
}

void Recorder::Reflect(TypeBuilder<Recorder>& t) { t.field("label", &Recorder::label).op("Ping", &Recorder::Ping); }

void Probe::Reflect(TypeBuilder<Probe>& t) {
    // Results such as pings and added aren't registered; tests read them from the C++ object.
    t.field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("flag", &Probe::flag)
        .field("title", &Probe::title)
        .field("offset", &Probe::offset)
        .field("numbers", &Probe::numbers)
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("onFire", &Probe::onFire)
        .op("Ping", &Probe::Ping)
        .op("Add", &Probe::Add)
        .op("Scale", &Probe::Scale)
        .op("SetFlag", &Probe::SetFlag)
        .op("Say", &Probe::Say)
        .op("Take", &Probe::Take)
        .op("TakeProbe", &Probe::TakeProbe)
        .op("Fire", &Probe::Fire);
}

void TestTypes::Register(TypeRegistrar& r) {
    r.Add<Recorder, Script>();
    r.Add<Probe, Script>();
    r.Add<Solo, Script>();
}

void UseTestTypes() { Registry().Install<TestTypes>(); }

// The base constructor runs first, so path_ is set before MakeDir uses it.
TempContent::TempContent() : ScratchDir("scenes") { MakeDir("scenes"); }

std::string TempContent::WriteScene(const std::string& name, const std::string& json) const {
    // Reusing a name replaces the earlier scene, since Write truncates.
    return Write("scenes/" + name + ".json", json);
}

}  // namespace kh::test
