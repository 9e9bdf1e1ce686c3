// OpenGL ES 3.0 drawing: lit primitive meshes from the main camera, lines and particles over them, then the canvases' images and text on top.
#include "platform/gl/Renderer.h"

#include <GLES3/gl3.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>

#include "engine/scene/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UI.h"
#include "engine/base/Utf8.h"

namespace kh {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kAtlasSize = 1024;
constexpr float kFieldOfView = 60.0f;  // vertical, degrees
constexpr float kNear = 0.1f, kFar = 500.0f;

const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
void main() {
    vNormal = uNormal * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
})";

const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLight;  // towards the light, world space
out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), uLight), 0.0);
    fragColor = vec4(uColor.rgb * (0.42 + 0.65 * diffuse), uColor.a);
})";

// Unlit, vertex-coloured and blended: line ribbons, and particles as soft discs.
const char* kFxVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* kFxFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform int uDisc;  // 1: a particle quad, faded to a round edge
out vec4 fragColor;
void main() {
    float a = vColor.a;
    if (uDisc == 1) a *= 1.0 - smoothstep(0.45, 1.0, length(vUV * 2.0 - 1.0));
    if (a < 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
})";

const char* kUIVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uProj;  // 2 / screen size
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos * uProj - 1.0, 0.0, 1.0);
})";

const char* kUIFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uGlyphs;  // 1: the font atlas, coverage in red
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    fragColor = uGlyphs == 1 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
})";

unsigned Compile(GLenum kind, const char* source, std::string& error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs, std::string& error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct MeshData {
    std::vector<float> vertices;  // position, normal
    std::vector<uint16_t> indices;
    void Vertex(Vec3 p, Vec3 n) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    uint16_t count() const { return static_cast<uint16_t>(vertices.size() / 6); }
};

void AddBox(MeshData& m) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 a = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 b = glm::cross(n, a);
        const uint16_t base = m.count();
        m.Vertex(0.5f * (n - a - b), n);
        m.Vertex(0.5f * (n + a - b), n);
        m.Vertex(0.5f * (n + a + b), n);
        m.Vertex(0.5f * (n - a + b), n);
        m.indices.insert(m.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
}

// Rings of latitude from the top pole to the bottom; `stretch` moves the upper half up and the
// lower half down by that much, which turns a sphere into a capsule.
void AddRoundShape(MeshData& m, float radius, float stretch) {
    constexpr int kSlices = 24, kStacks = 16;
    std::vector<std::pair<float, float>> rings;  // latitude angle, y offset
    for (int j = 0; j <= kStacks / 2; ++j) rings.push_back({glm::pi<float>() * j / kStacks, stretch});
    for (int j = kStacks / 2; j <= kStacks; ++j) rings.push_back({glm::pi<float>() * j / kStacks, -stretch});
    const uint16_t base = m.count();
    for (const auto& [phi, offset] : rings)
        for (int i = 0; i <= kSlices; ++i) {
            const float theta = 2 * glm::pi<float>() * i / kSlices;
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.Vertex(n * radius + Vec3(0, offset, 0), n);
        }
    const int rowLength = kSlices + 1;
    for (int r = 0; r + 1 < static_cast<int>(rings.size()); ++r)
        for (int i = 0; i < kSlices; ++i) {
            const auto a = static_cast<uint16_t>(base + r * rowLength + i);
            const auto b = static_cast<uint16_t>(a + rowLength);
            m.indices.insert(m.indices.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
        }
}

void AddCylinder(MeshData& m) {
    constexpr int kSlices = 24;
    const uint16_t side = m.count();
    for (int i = 0; i <= kSlices; ++i) {
        const float t = 2 * glm::pi<float>() * i / kSlices;
        const Vec3 n(std::cos(t), 0, std::sin(t));
        m.Vertex(n * 0.5f + Vec3(0, 1, 0), n);
        m.Vertex(n * 0.5f - Vec3(0, 1, 0), n);
    }
    for (int i = 0; i < kSlices; ++i) {
        const auto a = static_cast<uint16_t>(side + 2 * i);
        m.indices.insert(m.indices.end(), {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 2), uint16_t(a + 1), uint16_t(a + 3)});
    }
    for (float y : {1.0f, -1.0f}) {
        const Vec3 n(0, y, 0);
        const uint16_t centre = m.count();
        m.Vertex(Vec3(0, y, 0), n);
        for (int i = 0; i <= kSlices; ++i) {
            const float t = 2 * glm::pi<float>() * i / kSlices;
            m.Vertex(Vec3(std::cos(t) * 0.5f, y, std::sin(t) * 0.5f), n);
        }
        for (int i = 0; i < kSlices; ++i)
            m.indices.insert(m.indices.end(), {centre, uint16_t(centre + 1 + i), uint16_t(centre + 2 + i)});
    }
}

void AddPlane(MeshData& m) {
    const Vec3 n(0, 1, 0);
    m.Vertex({-5, 0, -5}, n);
    m.Vertex({5, 0, -5}, n);
    m.Vertex({5, 0, 5}, n);
    m.Vertex({-5, 0, 5}, n);
    m.indices.insert(m.indices.end(), {0, 1, 2, 0, 2, 3});
}

// One UTF-8 code point from s at i (moving i on); U+FFFD for a broken sequence.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const Utf8Char c = DecodeUtf8(s, i);
    i += c.bytes;
    return c.codePoint;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// <color=#rrggbb>, #rrggbbaa, #rgb or a few names; false for anything else.
bool ParseColour(std::string_view v, Vec4& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    struct Named {
        std::string_view name;
        Vec4 c;
    };
    static const Named kNames[] = {{"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}}, {"red", {1, 0, 0, 1}},
                                   {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}}, {"yellow", {1, 0.92f, 0.016f, 1}},
                                   {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
    for (const auto& n : kNames)
        if (v == n.name) {
            out = n.c;
            return true;
        }
    if (v.empty() || v[0] != '#') return false;
    v.remove_prefix(1);
    int d[8];
    for (size_t k = 0; k < v.size() && k < 8; ++k)
        if ((d[k] = HexDigit(v[k])) < 0) return false;
    if (v.size() == 3) {
        out = {d[0] / 15.0f, d[1] / 15.0f, d[2] / 15.0f, 1};
        return true;
    }
    if (v.size() != 6 && v.size() != 8) return false;
    out = {(d[0] * 16 + d[1]) / 255.0f, (d[2] * 16 + d[3]) / 255.0f, (d[4] * 16 + d[5]) / 255.0f,
           v.size() == 8 ? (d[6] * 16 + d[7]) / 255.0f : 1.0f};
    return true;
}

}  // namespace

Renderer::~Renderer() {
    for (auto& s : shapes_) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ibo);
    }
    for (auto& [sprite, tex] : textures_)
        if (tex.texture != white_) glDeleteTextures(1, &tex.texture);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &fontTexture_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(uiProgram_);
    glDeleteVertexArrays(1, &fxVao_);
    glDeleteBuffers(1, &fxVbo_);
    glDeleteProgram(fxProgram_);
}

bool Renderer::Init(Engine& engine, std::string& error) {
    engine_ = &engine;
    meshes_ = &engine.Service<PrimitiveMeshRegistry>();
    lineRegistry_ = &engine.Service<LineRendererRegistry>();
    particleRegistry_ = &engine.Service<ParticleSystemRegistry>();
    ui_ = &engine.Service<UIEventSystem>();
    litProgram_ = Link(kLitVertex, kLitFragment, error);
    uiProgram_ = Link(kUIVertex, kUIFragment, error);
    fxProgram_ = Link(kFxVertex, kFxFragment, error);
    if (!litProgram_ || !uiProgram_ || !fxProgram_) return false;
    uFxViewProj_ = glGetUniformLocation(fxProgram_, "uViewProj");
    uFxDisc_ = glGetUniformLocation(fxProgram_, "uDisc");
    uMvp_ = glGetUniformLocation(litProgram_, "uMvp");
    uNormal_ = glGetUniformLocation(litProgram_, "uNormal");
    uColor_ = glGetUniformLocation(litProgram_, "uColor");
    uLight_ = glGetUniformLocation(litProgram_, "uLight");
    uProj_ = glGetUniformLocation(uiProgram_, "uProj");
    uTex_ = glGetUniformLocation(uiProgram_, "uTex");
    uGlyphs_ = glGetUniformLocation(uiProgram_, "uGlyphs");
    BuildMeshes();

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, r)));
    glBindVertexArray(0);
    batch_.reserve(6 * 4096);

    glGenVertexArrays(1, &fxVao_);
    glGenBuffers(1, &fxVbo_);
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, r)));
    glBindVertexArray(0);
    fxVertices_.reserve(6 * 1024);
    strips_.reserve(64);
    linePoints_.reserve(256);
    lineDistances_.reserve(256);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const TypeRegistry& r = Registry();
    imageType_ = r.Find<Image>();
    textType_ = r.Find<Text>();
    richTextType_ = r.Find<RichText>();
    selectableType_ = r.Find<Selectable>();
    sliderType_ = r.Find<Slider>();
    inputFieldType_ = r.Find<InputField>();
    translucent_.reserve(256);
    canvases_.reserve(16);
    drawOrder_.reserve(16);
    codepoints_.reserve(1024);
    cpColours_.reserve(1024);
    lines_.reserve(64);
    colourStack_.reserve(8);
    return BuildFont(error);
}

void Renderer::BuildMeshes() {
    for (int s = 0; s < 5; ++s) {
        MeshData m;
        switch (static_cast<PrimitiveShape>(s)) {
            case PrimitiveShape::Box: AddBox(m); break;
            case PrimitiveShape::Sphere: AddRoundShape(m, 0.5f, 0); break;
            case PrimitiveShape::Capsule: AddRoundShape(m, 0.5f, 0.5f); break;
            case PrimitiveShape::Cylinder: AddCylinder(m); break;
            case PrimitiveShape::Plane: AddPlane(m); break;
        }
        Mesh& g = shapes_[s];
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(float)), m.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint16_t)), m.indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        g.indexCount = static_cast<int>(m.indices.size());
    }
}

bool Renderer::BuildFont(std::string& error) {
    std::ifstream in(kFontPath, std::ios::binary);
    if (!in) {
        error = std::string("cannot open the font ") + kFontPath;
        return false;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = std::string("broken font ") + kFontPath;
        return false;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, bakedPx_);
    ascent_ = ascent * scale;
    descent_ = descent * scale;
    lineGap_ = gap * scale;

    // Latin text, the punctuation the game's strings use, and the replacement character.
    const std::pair<uint32_t, uint32_t> wanted[] = {{32, 127}, {160, 384}, {0x2010, 0x2027}, {0x20AC, 0x20AD},
                                                    {0x2190, 0x2194}, {0x2713, 0x2715}, {0xFFFD, 0xFFFE}};
    std::vector<stbtt_packedchar> packed;
    std::vector<stbtt_pack_range> packRanges;
    size_t total = 0;
    for (const auto& [first, end] : wanted) total += end - first;
    packed.resize(total);
    size_t at = 0;
    for (const auto& [first, end] : wanted) {
        stbtt_pack_range pr{};
        pr.font_size = bakedPx_;
        pr.first_unicode_codepoint_in_range = static_cast<int>(first);
        pr.num_chars = static_cast<int>(end - first);
        pr.chardata_for_range = packed.data() + at;
        packRanges.push_back(pr);
        ranges_.push_back({first, static_cast<uint32_t>(at)});
        rangeEnds_.push_back(end);
        at += end - first;
    }
    std::vector<unsigned char> atlas(kAtlasSize * kAtlasSize);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
        error = "cannot start the glyph atlas";
        return false;
    }
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_PackFontRanges(&pc, ttf.data(), 0, packRanges.data(), static_cast<int>(packRanges.size()));
    stbtt_PackEnd(&pc);

    glyphs_.resize(total);
    for (size_t k = 0; k < total; ++k) {
        const stbtt_packedchar& p = packed[k];
        glyphs_[k] = {p.xoff, p.yoff, p.xoff2, p.yoff2, p.x0 / float(kAtlasSize), p.y0 / float(kAtlasSize),
                      p.x1 / float(kAtlasSize), p.y1 / float(kAtlasSize), p.xadvance};
    }
    fallbackGlyph_ = '?' - 32;

    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

const Renderer::Glyph& Renderer::GlyphOf(uint32_t cp) const {
    for (size_t r = 0; r < ranges_.size(); ++r)
        if (cp >= ranges_[r].first && cp < rangeEnds_[r]) return glyphs_[ranges_[r].second + (cp - ranges_[r].first)];
    return glyphs_[static_cast<size_t>(fallbackGlyph_)];
}

void Renderer::Draw(int width, int height) {
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    DrawWorld(width, height);
    DrawUI(width, height);
}

// ---- The world ------------------------------------------------------------------------------

void Renderer::FindCamera() {
    const bool scenesChanged = engine_->activeScene() != cameraScene_ || engine_->scenes().size() != cameraScenes_;
    const int frame = engine_->time().frameCount;
    if (camera_ && !scenesChanged) return;
    // Without a camera, look again when the scenes change, else twice a second.
    if (!camera_ && !scenesChanged && frame - cameraSearchFrame_ < 30) return;
    cameraScene_ = engine_->activeScene();
    cameraScenes_ = engine_->scenes().size();
    cameraSearchFrame_ = frame;
    SceneObject* found = engine_->FindWithTag("MainCamera");
    camera_ = found ? Ref<SceneObject>(found) : Ref<SceneObject>();
    lens_ = Ref<Camera>(found ? found->GetComponent<Camera>() : nullptr);
}

void Renderer::DrawWorld(int width, int height) {
    FindCamera();
    SceneObject* cam = camera_.get();
    const bool haveCamera = cam && cam->activeInHierarchy();
    const Camera* lens = lens_.get();
    if (haveCamera && lens) glClearColor(lens->backgroundColor.r, lens->backgroundColor.g, lens->backgroundColor.b, 1);
    else if (haveCamera) glClearColor(0.53f, 0.71f, 0.88f, 1);
    else glClearColor(0.08f, 0.09f, 0.12f, 1);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!haveCamera) return;
    if (meshes_->meshes().empty() && lineRegistry_->lines().empty() && particleRegistry_->systems().empty()) return;

    const Transform& ct = cam->transform();
    // The engine looks down +Z; GL looks down -Z, so the view flips z.
    const Mat4 cameraToWorld = glm::translate(Mat4(1), ct.position()) * glm::mat4_cast(ct.rotation());
    const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float fov = lens ? lens->fieldOfView : kFieldOfView;
    const float nearPlane = lens ? std::max(0.01f, lens->nearClipPlane) : kNear;
    const float farPlane = lens ? std::max(nearPlane + 0.01f, lens->farClipPlane) : kFar;
    const Mat4 viewProj = glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane) * view;
    const Vec3 eye = ct.position();
    const Vec3 toLight = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));

    glUseProgram(litProgram_);
    glUniform3f(uLight_, toLight.x, toLight.y, toLight.z);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // planes and flipped scales show both sides
    glDisable(GL_BLEND);

    translucent_.clear();
    auto drawOne = [&](const PrimitiveMesh& m) {
        const int s = static_cast<int>(m.shape);
        if (s < 0 || s >= 5) return;  // a bad shape number from scene data draws nothing
        const Mat4 model = m.object().transform().localToWorld();
        const Mat4 mvp = viewProj * model;
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix4fv(uMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(uColor_, m.color.r, m.color.g, m.color.b, m.color.a);
        glBindVertexArray(shapes_[s].vao);
        glDrawElements(GL_TRIANGLES, shapes_[s].indexCount, GL_UNSIGNED_SHORT, nullptr);
    };
    for (const PrimitiveMesh* m : meshes_->meshes()) {
        if (!m->object().activeInHierarchy()) continue;
        // Layers can be drawn only so far from the camera (small props, say).
        if (lens && glm::distance(m->object().transform().position(), eye) > lens->CullDistance(m->object().layer)) continue;
        if (m->color.a < 0.999f) translucent_.push_back(m);
        else drawOne(*m);
    }
    if (!translucent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const void* p : translucent_) drawOne(*static_cast<const PrimitiveMesh*>(p));
        glDepthMask(GL_TRUE);
    }
    DrawEffects(viewProj, ct.position(), ct.rotation());
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void Renderer::BuildLine(const LineRenderer& line, const Vec3& cameraPos) {
    const size_t n = line.positions.size();
    if (n < 2) return;
    const Transform& t = line.object().transform();
    const Mat4 toWorld = t.localToWorld();
    linePoints_.clear();
    lineDistances_.clear();
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = line.positions[i];
        linePoints_.push_back(line.useWorldSpace ? p : Vec3(toWorld * Vec4(p, 1)));
        if (i > 0) total += glm::length(linePoints_[i] - linePoints_[i - 1]);
        lineDistances_.push_back(total);
    }
    const Vec3 planeNormal = t.rotation() * Vec3(0, 0, 1);
    const Color c0 = line.startColor, c1 = line.endColor;
    const int first = static_cast<int>(fxVertices_.size());
    Vec3 tangent(1, 0, 0), side(0, 1, 0);
    for (size_t i = 0; i < n; ++i) {
        // The tangent through the neighbours keeps the ribbon's width even at a bend.
        const Vec3 d = linePoints_[std::min(i + 1, n - 1)] - linePoints_[i > 0 ? i - 1 : 0];
        if (glm::length(d) > 1e-6f) tangent = glm::normalize(d);
        const Vec3 facing = line.alignment == LineAlignment::TransformZ ? planeNormal : cameraPos - linePoints_[i];
        const Vec3 s = glm::cross(facing, tangent);
        if (glm::length(s) > 1e-6f) side = glm::normalize(s);  // else the last good side
        const float f = total > 0 ? lineDistances_[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
        const float halfWidth = 0.5f * glm::mix(line.startWidth, line.endWidth, f);
        const float u = line.textureMode == LineTextureMode::Tile ? lineDistances_[i] : f;
        const float r = glm::mix(c0.r, c1.r, f), g = glm::mix(c0.g, c1.g, f), b = glm::mix(c0.b, c1.b, f);
        const float a = glm::mix(c0.a, c1.a, f) * line.alpha;
        const Vec3 top = linePoints_[i] + side * halfWidth, bottom = linePoints_[i] - side * halfWidth;
        fxVertices_.push_back({top.x, top.y, top.z, u, 1, r, g, b, a});
        fxVertices_.push_back({bottom.x, bottom.y, bottom.z, u, 0, r, g, b, a});
    }
    strips_.push_back({first, static_cast<int>(fxVertices_.size()) - first});
}

void Renderer::DrawEffects(const Mat4& viewProj, const Vec3& cameraPos, const Quat& cameraRot) {
    fxVertices_.clear();
    strips_.clear();
    for (const LineRenderer* l : lineRegistry_->lines())
        if (l->object().activeInHierarchy()) BuildLine(*l, cameraPos);
    const size_t lineVertices = fxVertices_.size();

    // Particles face the camera: quads in the camera's own right and up.
    const Vec3 right = cameraRot * Vec3(1, 0, 0), up = cameraRot * Vec3(0, 1, 0);
    for (const ParticleSystem* s : particleRegistry_->systems()) {
        if (!s->object().activeInHierarchy()) continue;
        const Vec3 hr = right * (0.5f * s->startSize), hu = up * (0.5f * s->startSize);
        const auto& all = s->particles();
        for (int i = 0; i < s->particleCount(); ++i) {
            const Particle& p = all[static_cast<size_t>(i)];
            const Color c = s->ColorOf(p);
            const Vec3 a = p.position - hr - hu, b = p.position + hr - hu, d = p.position + hr + hu, e = p.position - hr + hu;
            const FxVertex va{a.x, a.y, a.z, 0, 0, c.r, c.g, c.b, c.a}, vb{b.x, b.y, b.z, 1, 0, c.r, c.g, c.b, c.a};
            const FxVertex vd{d.x, d.y, d.z, 1, 1, c.r, c.g, c.b, c.a}, ve{e.x, e.y, e.z, 0, 1, c.r, c.g, c.b, c.a};
            fxVertices_.insert(fxVertices_.end(), {va, vb, vd, va, vd, ve});
        }
    }
    if (fxVertices_.empty()) return;

    glUseProgram(fxProgram_);
    glUniformMatrix4fv(uFxViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxVertices_.size() * sizeof(FxVertex)), fxVertices_.data(), GL_STREAM_DRAW);
    glUniform1i(uFxDisc_, 0);
    for (const auto& [first, count] : strips_) glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    if (fxVertices_.size() > lineVertices) {
        glUniform1i(uFxDisc_, 1);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(lineVertices), static_cast<GLsizei>(fxVertices_.size() - lineVertices));
    }
    glDepthMask(GL_TRUE);
}

// ---- The UI ---------------------------------------------------------------------------------

Renderer::UIKind Renderer::KindOf(const TypeInfo* type) {
    if (!type) return UIKind::Other;
    if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
    UIKind k = UIKind::Other;
    if (richTextType_ && type->IsA(richTextType_)) k = UIKind::RichText;
    else if (textType_ && type->IsA(textType_)) k = UIKind::Text;
    else if (imageType_ && type->IsA(imageType_)) k = UIKind::Image;
    else if (sliderType_ && type->IsA(sliderType_)) k = UIKind::Slider;
    else if (inputFieldType_ && type->IsA(inputFieldType_)) k = UIKind::InputField;
    else if (selectableType_ && type->IsA(selectableType_)) k = UIKind::Selectable;
    kinds_.emplace(type, k);
    return k;
}

void Renderer::CollectCanvases() {
    const size_t objects = engine_->objects().LiveCount();
    bool stale = objects != canvasObjects_ || engine_->scenes().size() != canvasScenes_ || engine_->activeScene() != canvasScene_;
    for (const auto& c : canvases_)
        if (!c) stale = true;
    if (stale) {
        // Objects came or went: walk the scenes once for canvas roots (a canvas's own subtree is its to draw).
        canvasObjects_ = objects;
        canvasScenes_ = engine_->scenes().size();
        canvasScene_ = engine_->activeScene();
        canvases_.clear();
        const TypeInfo* canvasType = Registry().Find<Canvas>();
        std::vector<const SceneObject*> stack;
        for (const auto& s : engine_->scenes())
            for (auto it = s->roots.rbegin(); it != s->roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            if (!o->alive()) continue;
            Canvas* canvas = nullptr;
            for (const auto& c : o->components())
                if (c->alive() && c->type() && canvasType && c->type()->IsA(canvasType)) canvas = static_cast<Canvas*>(c.get());
            if (canvas) {
                canvases_.push_back(Ref<Canvas>(canvas));
                continue;
            }
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
    drawOrder_.clear();
    for (const auto& c : canvases_)
        if (Canvas* canvas = c.get(); canvas && canvas->isActiveAndEnabled()) drawOrder_.push_back(canvas);
    // Insertion sort: stable, and no scratch memory.
    for (size_t i = 1; i < drawOrder_.size(); ++i)
        for (size_t j = i; j > 0 && drawOrder_[j - 1]->sortingOrder > drawOrder_[j]->sortingOrder; --j)
            std::swap(drawOrder_[j - 1], drawOrder_[j]);
}

void Renderer::DrawUI(int width, int height) {
    CollectCanvases();
    if (drawOrder_.empty()) return;
    glUseProgram(uiProgram_);
    glUniform2f(uProj_, 2.0f / static_cast<float>(std::max(width, 1)), 2.0f / static_cast<float>(std::max(height, 1)));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    for (Canvas* c : drawOrder_) DrawUITree(c->object(), c->scaleFactor(), nullptr);
    Flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

const Renderer::SpriteTexture& Renderer::TextureFor(const SpriteInfo* sprite) {
    plain_.texture = white_;
    if (!sprite) return plain_;
    if (auto it = textures_.find(sprite); it != textures_.end()) return it->second;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    SpriteTexture t{white_, false};
    if (engine_->Service<SpriteCache>().LoadPixels(sprite->name, rgba, w, h, error) && w >= 8 && h >= 8 &&
        rgba.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A panel is solid near its corners, an eighth in and a quarter along; a circle or an icon is not.
        auto solid = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] >= 250; };
        const int mx = w / 8, my = h / 8;
        t.sliced = solid(w / 2, h / 2);
        for (int cx : {0, 1})
            for (int cy : {0, 1}) {
                const int x1 = cx ? w - 1 - mx : mx, x2 = cx ? w - 1 - 2 * mx : 2 * mx;
                const int y1 = cy ? h - 1 - my : my, y2 = cy ? h - 1 - 2 * my : 2 * my;
                t.sliced = t.sliced && solid(x1, y2) && solid(x2, y1);
            }
    } else if (w > 0 && h > 0 && rgba.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        glGenTextures(1, &t.texture);  // too small to slice
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        engine_->log().Error("window: sprite '" + sprite->name + "' has no pixels: " + error);  // kept: said once
    }
    return textures_.emplace(sprite, t).first->second;
}

void Renderer::Quad(unsigned texture, bool glyphs, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, const Vec4& c) {
    if (texture != batchTexture_ || glyphs != batchGlyphs_ || batch_.size() + 6 > batch_.capacity()) Flush();
    batchTexture_ = texture;
    batchGlyphs_ = glyphs;
    const UIVertex a{x0, y0, u0, v1, c.x, c.y, c.z, c.w}, b{x1, y0, u1, v1, c.x, c.y, c.z, c.w};
    const UIVertex d{x1, y1, u1, v0, c.x, c.y, c.z, c.w}, e{x0, y1, u0, v0, c.x, c.y, c.z, c.w};
    batch_.push_back(a);
    batch_.push_back(b);
    batch_.push_back(d);
    batch_.push_back(a);
    batch_.push_back(d);
    batch_.push_back(e);
}

void Renderer::Flush() {
    if (batch_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glUniform1i(uGlyphs_, batchGlyphs_ ? 1 : 0);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(UIVertex)), batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
}

void Renderer::DrawImage(const SpriteInfo* sprite, const Box2& r, const Vec4& c, float scale) {
    const SpriteTexture& tex = TextureFor(sprite);
    const Vec2 size = r.size();
    if (!sprite || !tex.sliced) {
        Quad(tex.texture, false, r.min.x, r.min.y, r.max.x, r.max.y, 0, 0, 1, 1, c);
        return;
    }
    // Nine-sliced: the quarter-wide edges keep their size (in canvas units) and only the middle
    // stretches, so rounded panels stay round at any size.
    const float bw = std::min(sprite->width * 0.25f * scale, size.x * 0.5f);
    const float bh = std::min(sprite->height * 0.25f * scale, size.y * 0.5f);
    const float xs[4] = {r.min.x, r.min.x + bw, r.max.x - bw, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + bh, r.max.y - bh, r.max.y};
    const float us[4] = {0, 0.25f, 0.75f, 1};
    const float vs[4] = {1, 0.75f, 0.25f, 0};  // texture rows run from the top
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j]) Quad(tex.texture, false, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j], c);
}

void Renderer::DrawString(const std::string& text, const std::vector<Vec4>* colours, float px, float x0, float y0, float x1,
                          float y1, int anchor, const Vec4& colour) {
    // `text` is already in codepoints_ (with cpColours_ when colours is set); wrap into lines.
    (void)text;
    const float s = px / bakedPx_;
    const float width = x1 - x0;
    lines_.clear();
    size_t lineStart = 0, lastSpace = SIZE_MAX;
    float lineW = 0, atSpace = 0;
    for (size_t i = 0; i < codepoints_.size(); ++i) {
        const uint32_t cp = codepoints_[i];
        if (cp == '\n') {
            lines_.push_back({lineStart, i});
            lineStart = i + 1;
            lineW = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        if (cp == ' ') {
            lastSpace = i;
            atSpace = lineW;
        }
        lineW += GlyphOf(cp).advance * s;
        if (lineW > width + 0.5f && lastSpace != SIZE_MAX && lastSpace > lineStart) {
            lines_.push_back({lineStart, lastSpace});
            lineStart = lastSpace + 1;
            lineW -= atSpace + GlyphOf(' ').advance * s;
            lastSpace = SIZE_MAX;
        }
    }
    lines_.push_back({lineStart, codepoints_.size()});

    const Vec2 frac = AnchorFraction(static_cast<TextAnchor>(anchor));
    const float lineH = (ascent_ - descent_ + lineGap_) * s;
    const float blockH = lineH * static_cast<float>(lines_.size());
    const float top = y0 + (y1 - y0 - blockH) * frac.y + blockH;
    float baseline = top - ascent_ * s;
    for (const auto& [a, b] : lines_) {
        float w = 0;
        for (size_t i = a; i < b; ++i) w += GlyphOf(codepoints_[i]).advance * s;
        float pen = std::round(x0 + (width - w) * frac.x);
        const float base = std::round(baseline);
        for (size_t i = a; i < b; ++i) {
            const Glyph& g = GlyphOf(codepoints_[i]);
            if (codepoints_[i] != ' ') {
                const Vec4& c = colours ? (*colours)[i] : colour;
                Quad(fontTexture_, true, pen + g.x0 * s, base - g.y1 * s, pen + g.x1 * s, base - g.y0 * s, g.u0, g.v0, g.u1, g.v1, c);
            }
            pen += g.advance * s;
        }
        baseline -= lineH;
    }
}

void Renderer::DrawUITree(const SceneObject& o, float scale, const Slider* parentSlider) {
    if (!o.activeInHierarchy()) return;
    const Image* image = nullptr;
    const Text* text = nullptr;
    bool rich = false;
    const Selectable* selectable = nullptr;
    const Slider* slider = nullptr;
    const InputField* field = nullptr;
    for (const auto& c : o.components()) {
        if (!c->alive() || !c->enabled()) continue;
        switch (KindOf(c->type())) {
            case UIKind::Image: image = static_cast<const Image*>(c.get()); break;
            case UIKind::Text: text = static_cast<const Text*>(c.get()); break;
            case UIKind::RichText:
                text = static_cast<const Text*>(c.get());
                rich = true;
                break;
            case UIKind::Selectable: selectable = static_cast<const Selectable*>(c.get()); break;
            case UIKind::Slider:
                slider = static_cast<const Slider*>(c.get());
                selectable = slider;
                break;
            case UIKind::InputField:
                field = static_cast<const InputField*>(c.get());
                selectable = field;
                break;
            case UIKind::Other: break;
        }
    }

    if (image) {
        Box2 r = image->DrawScreenRect();
        // A slider's Fill child shows the value: its rectangle cut to that share from the left.
        if (parentSlider && o.name == "Fill") r.max.x = r.min.x + (r.max.x - r.min.x) * std::clamp(parentSlider->normalizedValue(), 0.0f, 1.0f);
        Vec4 c(image->color.r, image->color.g, image->color.b, image->EffectiveAlpha());
        if (selectable) {
            if (!selectable->IsInteractable()) {
                const float grey = (c.x + c.y + c.z) / 3.0f;
                c = Vec4(glm::mix(Vec3(c), Vec3(grey), 0.7f) * 0.8f, c.w * 0.6f);
            } else if (selectable->pressed()) {
                c = Vec4(Vec3(c) * 0.72f, c.w);
            }
        }
        if (c.w > 0.002f && r.max.x > r.min.x && r.max.y > r.min.y) DrawImage(image->spriteInfo(), r, c, scale);
    }

    if (text) {
        const float alpha = text->EffectiveAlpha();
        if (alpha > 0.002f && !text->text.empty()) {
            const Vec4 base(text->color.r, text->color.g, text->color.b, alpha);
            codepoints_.clear();
            cpColours_.clear();
            colourStack_.clear();
            Vec4 current = base;
            const std::string_view s = text->text;
            size_t i = 0;
            while (i < s.size()) {
                if (rich && s[i] == '<') {
                    // The same tags RichText strips: <b>, <i>, <color=...>, <size=n> and their ends.
                    const size_t close = s.find('>', i + 1);
                    if (close != std::string_view::npos) {
                        std::string_view tag = s.substr(i + 1, close - i - 1);
                        const bool closing = !tag.empty() && tag[0] == '/';
                        if (closing) tag.remove_prefix(1);
                        const size_t eq = tag.find('=');
                        const std::string_view name = tag.substr(0, eq);
                        bool markup = false;
                        if (name == "b" || name == "i") markup = eq == std::string_view::npos;
                        else if (name == "color" || name == "size")
                            markup = closing ? eq == std::string_view::npos : (eq != std::string_view::npos && eq + 1 < tag.size());
                        if (markup) {
                            if (name == "color" && !closing) {
                                Vec4 c;
                                colourStack_.push_back(current);
                                if (ParseColour(tag.substr(eq + 1), c)) current = Vec4(c.x, c.y, c.z, c.w * alpha);
                            } else if (name == "color" && !colourStack_.empty()) {
                                current = colourStack_.back();
                                colourStack_.pop_back();
                            }
                            i = close + 1;
                            continue;
                        }
                    }
                }
                codepoints_.push_back(NextCodepoint(s, i));
                cpColours_.push_back(current);
            }
            // The UIRect's rectangle (the object's own, or the nearest one above).
            const UIRect* rect = nullptr;
            for (const SceneObject* p = &o; p && !rect; p = p->parent()) {
                const UIEventSystem::Node* n = ui_->NodeOf(*p);
                rect = n && n->rect ? n->rect : nullptr;
            }
            if (rect) {
                const Box2 r = rect->ScreenRect();
                DrawString(text->text, rich ? &cpColours_ : nullptr, static_cast<float>(text->fontSize) * scale, r.min.x, r.min.y,
                           r.max.x, r.max.y, static_cast<int>(text->alignment), base);
            }
        }
    }

    if (field) {
        const UIEventSystem::Node* n = ui_->NodeOf(o);
        if (n && n->rect) {
            const Box2 r = n->rect->ScreenRect();
            codepoints_.clear();
            const std::string_view s = field->text;
            for (size_t i = 0; i < s.size();) codepoints_.push_back(NextCodepoint(s, i));
            if (field->isFocused()) codepoints_.push_back('|');
            const float pad = 10 * scale;
            DrawString(field->text, nullptr, 24 * scale, r.min.x + pad, r.min.y, r.max.x - pad, r.max.y,
                       static_cast<int>(TextAnchor::MiddleLeft), Vec4(0.1f, 0.1f, 0.12f, CanvasGroup::EffectOn(o).alpha));
        }
    }

    for (const SceneObject* child : o.children()) DrawUITree(*child, scale, slider);
}

}  // namespace kh
