// Rich-text markup: finding the tags, and the styles they give the text between them.
#include "engine/ui/RichTextParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/base/FloatText.h"
#include "engine/base/HexColor.h"

namespace kh {

namespace {

enum class TagKind { Bold, Italic, Color, Size };

struct Tag {
    TagKind kind = TagKind::Bold;
    bool closing = false;
    std::string_view value;  // an opening <color=...> or <size=...>'s, as written
    size_t end = 0;          // just past the '>'
};

// The markup tag starting at `at` (where marked[at] is '<'), if there is one.
bool TagAt(std::string_view marked, size_t at, Tag& out) {
    // The nearest '>' ends the candidate. In "a < b <b>" the first '<' yields the name " b <b",
    // which matches nothing, so the caller steps on and finds the real tag.
    const size_t close = marked.find('>', at + 1);
    if (close == std::string_view::npos) return false;
    std::string_view tag = marked.substr(at + 1, close - at - 1);
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    const size_t eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    if (name == "b" || name == "i") {
        if (hasValue) return false;
        out.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
    } else if (name == "color" || name == "size") {
        // "</color=red>", "<color>" and "<color=>" all fail here and stay visible as text.
        if (closing ? hasValue : (!hasValue || eq + 1 == tag.size())) return false;
        out.kind = name == "color" ? TagKind::Color : TagKind::Size;
    } else {
        return false;
    }
    out.closing = closing;
    // Without '=', eq is npos and eq + 1 wraps to 0, so an opening <b> gets "b" as its value;
    // Split reads values only for colours and sizes.
    out.value = closing ? std::string_view() : tag.substr(eq + 1);
    out.end = close + 1;
    return true;
}

std::string_view Unquoted(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    return v;
}

bool ParseTagColor(std::string_view v, Color& out) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
    v = Unquoted(v);
    for (const Named& n : kNames)
        if (v == n.name) {
            out = n.color;
            return true;
        }
    return ParseHexColor(v, out);
}

// Writes `out` only on success. Split passes the live style.size and counts on a bad value leaving
// it alone. Zero is refused because it stands for the label's own size.
bool ParseTagSize(std::string_view v, float& out) {
    v = Unquoted(v);
    const std::optional<float> size = ParseFloatText(v);
    if (!size || !std::isfinite(*size) || *size <= 0) return false;
    out = *size;
    return true;
}

}  // namespace

RichTextParser::RichTextParser() {
    runs_.reserve(16);
    colors_.reserve(8);
    sizes_.reserve(8);
}

// Walks the text once, closing a run at each tag and then updating the style for what follows.
// Bold and italic need only depth counters, while colours and sizes keep stacks of the values to
// go back to.
const std::vector<RichTextParser::Run>& RichTextParser::Split(std::string_view marked) {
    runs_.clear();
    colors_.clear();
    sizes_.clear();
    Style style;
    int bold = 0, italic = 0;
    size_t runStart = 0;
    // Captures by reference but stores a copy of the style, so it must run before a tag changes
    // that style. Adjacent tags give end == runStart and add no run.
    auto endRun = [&](size_t end) {
        if (end > runStart) runs_.push_back({marked.substr(runStart, end - runStart), style});
    };
    for (size_t i = 0; i < marked.size();) {
        Tag tag;
        if (marked[i] != '<' || !TagAt(marked, i, tag)) {
            ++i;
            continue;
        }
        endRun(i);
        runStart = i = tag.end;
        switch (tag.kind) {
            // Counting depth keeps y bold in "<b><b>x</b>y</b>". Stopping at 0 keeps a stray </b>
            // from cancelling a later <b>.
            case TagKind::Bold: bold = tag.closing ? std::max(bold - 1, 0) : bold + 1; break;
            case TagKind::Italic: italic = tag.closing ? std::max(italic - 1, 0) : italic + 1; break;
            case TagKind::Color:
                if (!tag.closing) {
                    // Pushed even if the colour turns out unreadable, so that its </color> pops
                    // this entry and not an outer tag's.
                    colors_.push_back(style);
                    Color c;
                    if (ParseTagColor(tag.value, c)) {
                        style.hasColor = true;
                        style.color = c;
                    }
                } else if (!colors_.empty()) {
                    // Only the colour fields are restored, because other tags may have changed the
                    // rest since the push: in "<color=red><b>x</color>y", y stays bold.
                    style.hasColor = colors_.back().hasColor;
                    style.color = colors_.back().color;
                    colors_.pop_back();
                }
                break;
            case TagKind::Size:
                if (!tag.closing) {
                    sizes_.push_back(style.size);
                    ParseTagSize(tag.value, style.size);
                } else if (!sizes_.empty()) {
                    style.size = sizes_.back();
                    sizes_.pop_back();
                }
                break;
        }
        style.bold = bold > 0;
        style.italic = italic > 0;
    }
    // The text after the last tag has no tag to close it; with no tags at all, this is the whole
    // string as one run.
    endRun(marked.size());
    return runs_;
}

// Uses the same TagAt test as Split, so both agree on which characters are visible. Tags with
// unreadable values are dropped too, since values are not parsed here.
std::string RichTextParser::VisibleText(std::string_view marked) {
    std::string out;
    out.reserve(marked.size());
    for (size_t i = 0; i < marked.size();) {
        Tag tag;
        if (marked[i] == '<' && TagAt(marked, i, tag)) {
            i = tag.end;
            continue;
        }
        out.push_back(marked[i++]);
    }
    return out;
}

}  // namespace kh
