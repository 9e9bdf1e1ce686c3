// The file analytics sink: one JSON line per screen view in the data folder, appended across runs,
// names escaped, and failures reported once without reaching the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/types/EngineTypes.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Sends screen views to a file sink and reads the result back from the log and from
// analytics.jsonl. Some tests hand the sink to the engine and reach it through analytics(), the
// others call it directly; either way it is built on an engine, whose options give the data
// folder. Each test has its own scratch folder, so the files do not mix. The failure tests count
// the error lines in the log and check that later views are still logged.
constexpr float kDt = 1.0f / 60;

Lines ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Lines out;
    // getline drops the newline and yields no extra line after the last one, so the size equals
    // the number of records written.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class Analytics : public ::testing::Test {
protected:
    Analytics() { UseEngineTypes(); }
    Engine::Options InData(const std::string& folder) const {
        Engine::Options o;
        o.dataFolder = folder;
        return o;
    }
    std::string file() const { return data + "/analytics.jsonl"; }

    // Must stay above data, which is initialised from its path.
    test::ScratchDir scratch{"analytics"};
    const std::string data = scratch.path();
};

TEST_F(Analytics, EachViewIsALogLineAndAJsonLineWithItsFrame) {
    Engine engine(InData(data));
    engine.SetAnalytics(std::make_unique<FileAnalyticsSink>(engine));
    engine.analytics()->ScreenView("MainMenu");
    // The first view comes before any frame and is recorded with frame 0; three frames later the
    // second gets frame 3.
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    engine.analytics()->ScreenView("Shop");

    EXPECT_TRUE(engine.log().Contains("Screen view: MainMenu"));
    EXPECT_TRUE(engine.log().Contains("Screen view: Shop"));
    // Written as each view happens, not when the sink goes.
    const Lines lines = ReadLines(file());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"event":"screen_view","name":"MainMenu","frame":0})");
    EXPECT_EQ(lines[1], R"({"event":"screen_view","name":"Shop","frame":3})");
}

TEST_F(Analytics, ALaterRunAppendsToTheFile) {
    // The stream is a temporary, so the line is flushed and the file closed at the end of this
    // statement, before a sink opens it.
    std::ofstream(file()) << R"({"event":"screen_view","name":"Earlier","frame":7})"
                          << "\n";
    // Each pass builds and destroys its own engine and sink, standing for two separate runs on one
    // data folder.
    for (const char* name : {"First", "Second"}) {
        Engine engine(InData(data));
        engine.SetAnalytics(std::make_unique<FileAnalyticsSink>(engine));
        engine.analytics()->ScreenView(name);
    }
    const Lines lines = ReadLines(file());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["name"], "Earlier");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "First");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["name"], "Second");
}

TEST_F(Analytics, NamesAreEscapedSoEveryViewStaysOneLine) {
    struct Case {
        std::string name;
        std::string readBack;
    };
    // The second column is what a JSON parser gives back. It equals the name except for the byte
    // \xff, which is replaced by U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {"say \"hi\"", "say \"hi\""},
        {"two\nlines", "two\nlines"},
        {"back\\slash", "back\\slash"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},  // not UTF-8: replaced, not dropped
        {"", ""},
    };
    Engine engine(InData(data));
    FileAnalyticsSink sink(engine);
    for (const Case& c : cases) sink.ScreenView(c.name);
    const Lines lines = ReadLines(file());
    // A newline written raw would split its record in two and make this count too high, so the
    // check must come before the lines are parsed.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j["event"], "screen_view");
        EXPECT_EQ(j["name"].get<std::string>(), cases[i].readBack) << lines[i];
    }
    EXPECT_FALSE(engine.log().ContainsSubstring("Analytics:"));
}

TEST_F(Analytics, WithoutADataFolderOnlyTheLogHearsOfIt) {
    Engine engine;  // in memory
    FileAnalyticsSink sink(engine);
    EXPECT_EQ(sink.path(), "");
    sink.ScreenView("MainMenu");
    EXPECT_TRUE(engine.log().Contains("Screen view: MainMenu"));
    EXPECT_FALSE(engine.log().ContainsSubstring("Analytics:"));
    // With no folder to join, the bare file name must not end up in the working directory.
    EXPECT_FALSE(fs::exists("analytics.jsonl"));
}

TEST_F(Analytics, AFileThatCannotBeOpenedIsReportedOnceAndViewsGoOn) {
    const std::string notAFolder = data + "/plain-file";
    std::ofstream(notAFolder) << "x";
    // Two ways for opening to fail: the folder does not exist, or its name belongs to an ordinary
    // file.
    for (const std::string& folder : {data + "/missing", notAFolder}) {
        Engine engine(InData(folder));
        FileAnalyticsSink sink(engine);
        EXPECT_NO_THROW({
            sink.ScreenView("One");
            sink.ScreenView("Two");
        });
        size_t errors = 0;
        for (const LogLine& l : engine.log().Lines())
            if (l.level == LogLevel::Error && l.text.find("Analytics: cannot open") != std::string::npos) ++errors;
        EXPECT_EQ(errors, 1u) << folder;
        EXPECT_TRUE(engine.log().Contains("Screen view: Two")) << folder;
    }
}

TEST_F(Analytics, AWriteFailureIsReportedOnce) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // On Linux /dev/full opens normally but fails writes as if the disk were full, so the error
    // arises after a successful open, unlike in the test above.
    fs::create_symlink("/dev/full", file());
    Engine engine(InData(data));
    FileAnalyticsSink sink(engine);
    EXPECT_NO_THROW({
        sink.ScreenView("One");
        sink.ScreenView("Two");
    });
    size_t errors = 0;
    for (const LogLine& l : engine.log().Lines())
        if (l.level == LogLevel::Error && l.text.find("Analytics:") != std::string::npos) ++errors;
    // Two views fail to be written, but one error is logged, and the second view still reaches the
    // log.
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(engine.log().Contains("Screen view: Two"));
}

}  // namespace
}  // namespace kh
