// Every text a player reads fits the label it is shown in, at each of the three text sizes and on each
// window shape: laid out
// with the game's own font and line breaking, it is no wider and no taller than the label's box. The
// labels' own texts are measured where they stand, and the texts the game writes into a label at
// run time (alerts, talk lines and speakers, task names, quiz questions, settings values) in the
// label they go to.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ShippedDay.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenViewport.h"
#include "engine/render/FontFile.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameData.h"
#include "game/core/GameSettings.h"
#include "game/core/GrownUpGate.h"
#include "game/core/LoadFailureNotice.h"
#include "game/core/SettingsPanel.h"
#include "game/minigames/learning/MathsQuestion.h"
#include "game/minigames/learning/MultipleOptions.h"
#include "game/minigames/learning/NamedItemPick.h"
#include "game/minigames/learning/QuestionManager.h"
#include "game/minigames/learning/ThingsSelection.h"
#include "game/shop/CustomizationDetail.h"
#include "game/shop/HatsDetails.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// The window shapes players have; a portrait window shows the game in a landscape band.
struct Shape {
    const char* name;
    int w, h;
};
const Shape kShapes[] = {{"Landscape1280x720", 1280, 720},
                         {"FourByThree1024x768", 1024, 768},
                         {"Phone2400x1080", 2400, 1080},
                         {"Portrait720x1280", 720, 1280}};
const float kTextScales[] = {1.0f, 1.25f, 1.5f};  // GameSettings' Normal, Large, Extra large

// Texts the content writes into the HUD at run time, by the field or call that holds them.
struct Fed {
    std::vector<std::string> alerts, lines, speakers, tasks;
};

void Gather(const nlohmann::json& v, Fed& fed) {
    if (v.is_object()) {
        if (v.value("call", "") == "ActiveAlertPanel" && v.contains("arg") && v["arg"].is_string())
            fed.alerts.push_back(v["arg"]);
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "comment" || !it.value().is_string()) {
                Gather(it.value(), fed);
                continue;
            }
            const std::string s = it.value();
            if (s.empty()) continue;
            if (it.key() == "RequiredTaskDetail") fed.alerts.push_back(s);
            else if (it.key() == "sentences") fed.lines.push_back(s);
            else if (it.key() == "CharacterName") fed.speakers.push_back(s);
            else if (it.key() == "TaskName") fed.tasks.push_back(s);
        }
    } else if (v.is_array()) {
        for (const auto& item : v) Gather(item, fed);
    }
}

Fed GatherContent() {
    Fed fed;
    // The alerts the code raises itself.
    fed.alerts = {CustomizationDetail::kNotEnoughCash, CustomizationDetail::kBuySomething,
                  std::string(kDayNotLoadedMessage)};
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KINHOLD_SOURCE_DIR) / "content")) {
        if (entry.path().extension() != ".json" || entry.path().string().find("/navmesh/") != std::string::npos)
            continue;
        std::ifstream in(entry.path());
        Gather(nlohmann::json::parse(in, nullptr, false), fed);
    }
    return fed;
}

class TextFit : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const ScreenViewport screen = ScreenViewport::ForWindow(GetParam().w, GetParam().h);
        screenW_ = screen.width;
        screenH_ = screen.height;
        std::string error;
        ASSERT_TRUE(font_.Load(std::string(KINHOLD_SOURCE_DIR) + "/content/" + FontFile::kContentPath, error)) << error;
        ASSERT_TRUE(glyphs_.Load(font_, error)) << error;
    }

    // Checks `text` in `label` at every text size; `where` names the scene. A label on a panel that is
    // switched off is measured with the panel switched on for the moment, since a box is only laid out
    // under its parents while they are on. A label whose day is not the one running is left for its day.
    void Check(const Text& label, const std::string& text, const std::string& where) {
        std::vector<SceneObject*> off;
        bool underCanvas = false;
        for (SceneObject* o = &label.object(); o; o = o->parent()) {
            if (!underCanvas && !o->activeSelf()) off.push_back(o);
            else if (underCanvas && !o->activeSelf()) return;
            if (o->GetComponent<Canvas>()) underCanvas = true;
        }
        if (!underCanvas) return;
        for (auto it = off.rbegin(); it != off.rend(); ++it) (*it)->SetActive(true);
        if (label.object().activeInHierarchy()) Measure(label, text, where);
        for (SceneObject* o : off) o->SetActive(false);
    }

    void Measure(const Text& label, const std::string& text, const std::string& where) {
        const SceneObject* boxed = &label.object();
        while (boxed && !boxed->GetComponent<UIRect>()) boxed = boxed->parent();
        if (!boxed) return;
        const UIRect& rect = *boxed->GetComponent<UIRect>();
        const Canvas* canvas = rect.placement().canvas;
        if (!canvas) return;
        const Box2 box = rect.ScreenRect();
        const std::string shown = RichText::StripTags(text);
        for (float scale : kTextScales) {
            const float px = static_cast<float>(label.fontSize) * canvas->scaleFactor() * scale;
            const TextExtent e = MeasureText(glyphs_, shown, px, box.size().x);
            // The block sits in the box as the label's alignment says; its ink must stay inside.
            const float blockTop = (box.size().y - e.height) * (1 - AnchorFraction(label.alignment).y);
            const bool fits = e.width <= box.size().x + 0.5f && blockTop + e.inkTop >= -0.5f &&
                              blockTop + e.inkBottom <= box.size().y + 0.5f;
            if (!fits)
                ADD_FAILURE() << where << ": \"" << shown << "\" does not fit " << label.object().Path()
                              << " at text size " << scale << ": needs " << e.width << " x " << e.height << " ("
                              << e.lines << " lines, ink " << e.inkTop << " to " << e.inkBottom << "), the box is "
                              << box.size().x << " x " << box.size().y;
        }
    }

    // Every label under the loaded scenes' roots, inactive ones too, with the text it holds.
    void CheckLabels(Engine& engine, const std::string& where) {
        for (const auto& scene : engine.scenes())
            for (SceneObject* root : scene->roots) {
                std::vector<Text*> labels;
                root->GetComponentsInChildren(labels, true);
                for (const Text* label : labels) {
                    const std::string text = label->text;  // as written, before a panel switched on rewrites it
                    if (!text.empty()) Check(*label, text, where);
                }
            }
    }

    FontFile font_;
    GlyphAtlas glyphs_;
    int screenW_ = 0, screenH_ = 0;
};

TEST_P(TextFit, EveryLabelAndEveryTextWrittenIntoOneFitsAtEachTextSize) {
    const Fed fed = GatherContent();
    ASSERT_FALSE(fed.alerts.empty() || fed.lines.empty() || fed.tasks.empty()) << "the content's texts were found";

    for (const char* menu : {"Splash", "MainMenu", "LevelSelection"}) {
        SCOPED_TRACE(menu);
        story::ShippedGame game{std::string("fit-") + menu};
        game.engine().Service<Input>().SetScreenSize(screenW_, screenH_);
        ASSERT_TRUE(game.Load(menu));
        for (int f = 0; f < 3; ++f) game.engine().Frame(story::kDt);
        CheckLabels(game.engine(), menu);
    }

    const GameData levels;
    bool hudFed = false;
    for (int index = 0; index < static_cast<int>(kLevelCount); ++index) {
        const std::string place = std::string(story::kDayNames[index]);
        if (!story::HasLevelFile(levels.m_LevelsData[index]->LevelSceneName, index)) continue;  // its own test says so
        SCOPED_TRACE(place);
        story::DayRun run(index);
        Engine& engine = run.engine();
        engine.Service<Input>().SetScreenSize(screenW_, screenH_);
        if (!run.Start()) continue;
        CheckLabels(engine, place);

        // The HUD's run-time labels, fed every text of their kind in the content.
        auto label = [&](const char* path) -> const Text* {
            SceneObject* o = engine.FindByPath(path);
            const Text* t = o ? o->GetComponent<Text>() : nullptr;
            EXPECT_NE(t, nullptr) << path;
            return t;
        };
        const std::pair<const char*, const std::vector<std::string>*> hud[] = {
            {"HUD/Alert/AlertText", &fed.alerts},
            {"HUD/DialogueBox/Line", &fed.lines},
            {"HUD/DialogueBox/Speaker/Name", &fed.speakers},
            {"HUD/TaskEntry/Label", &fed.tasks},
        };
        if (!hudFed)  // the HUD is the same prefab in every place
            for (const auto& [path, texts] : hud)
                if (const Text* t = label(path))
                    for (const std::string& s : *texts) Check(*t, s, place);
        hudFed = true;

        // Quiz and game panels write their questions and answers into their own labels.
        for (const ThingsSelection* q : engine.FindObjectsOfType<ThingsSelection>(true))
            if (q->QueText)
                for (const std::string& s : q->Questions) Check(*q->QueText, s, place);
        for (const NamedItemPick* q : engine.FindObjectsOfType<NamedItemPick>(true))
            if (q->QueText)
                for (const std::string& s : q->Questions) Check(*q->QueText, s, place);
        for (const MathsQuestion* q : engine.FindObjectsOfType<MathsQuestion>(true)) {
            if (q->QueTxt)
                for (const std::string& s : q->Questions) Check(*q->QueTxt, s, place);
            if (q->HintTxt)
                for (const std::string& s : q->Answers) Check(*q->HintTxt, s, place);
        }
        for (const MultipleOptions* q : engine.FindObjectsOfType<MultipleOptions>(true)) {
            if (q->QueTxt)
                for (const auto& question : q->m_Questions) Check(*q->QueTxt, question.QuestionText, place);
            // Each answer goes on a copy of the answer button, laid out as the template is.
            const RichText* option = q->AnswerButton ? q->AnswerButton->GetComponentInChildren<RichText>(true)
                                                     : nullptr;
            if (option)
                for (const auto& question : q->m_Questions)
                    for (const std::string& answer : question.Answers) Check(*option, answer, place);
        }
        for (const QuestionManager* q : engine.FindObjectsOfType<QuestionManager>(true))
            if (q->queText)
                for (const auto& statement : q->questions) Check(*q->queText, statement.que, place);

        // Values the game's own code writes.
        for (const SettingsPanel* panel : engine.FindObjectsOfType<SettingsPanel>(true)) {
            if (panel->TextSizeLabel)
                for (int size : {GameSettings::Normal, GameSettings::Large, GameSettings::ExtraLarge})
                    Check(*panel->TextSizeLabel, GameSettings::TextSizeName(size), place);
            if (panel->SoundLabel)
                for (const char* s : {"Sound: On", "Sound: Off"}) Check(*panel->SoundLabel, s, place);
            if (panel->MusicLabel)
                for (const char* s : {"Music: On", "Music: Off"}) Check(*panel->MusicLabel, s, place);
        }
        for (const GrownUpGate* gate : engine.FindObjectsOfType<GrownUpGate>(true))
            if (gate->Question) Check(*gate->Question, "Ask a grown-up: what is 12 x 12?", place);
        for (const HatsDetails* shop : engine.FindObjectsOfType<HatsDetails>(true))
            if (shop->ItemStatusTxt) {
                Check(*shop->ItemStatusTxt, HatsDetails::kOwned, place);
                for (int price : shop->ProductPrice) Check(*shop->ItemStatusTxt, std::to_string(price), place);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TextFit, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kh
