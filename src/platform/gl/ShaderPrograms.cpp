// The GLSL sources of the renderer's programs, and compiling and linking them.
#include "platform/gl/ShaderPrograms.h"

#include <GLES3/gl3.h>

namespace kh {

namespace {

// Holds the GLSL sources of three programs and builds them. Build sends each pair of sources
// through Link, which compiles both stages with Compile, and then looks up the uniform locations.
// A failure travels up as program 0 with the GL log in `error`. The attribute locations are fixed
// in the sources, so the vertex layouts set up for meshes and quads have to use the same numbers.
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

// The normal is normalised again because interpolation shortens it; uLight is used as given, so it
// must have unit length. Brightness runs from 0.42 facing away to 1.07 facing the light.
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

// The texture coordinates are remapped to -1..1, so the length is the distance from the quad's
// centre: full alpha up to 0.45, none from 1 outwards, which cuts off the corners.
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

// Pixels map to clip space with the origin at the bottom left: at a width of 1920, x = 960 becomes
// 960 * 2 / 1920 - 1 = 0.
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

// A one-channel texture reads as zero in green and blue, so glyphs take only red, as a factor on
// alpha, and their colour from the vertex.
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

// Returns 0 on failure, with the shader already deleted, so the caller has nothing to free.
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
    // A shader attached to a program is only marked for deletion and goes with the program, so
    // from here the program is the one object to track.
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

}  // namespace

// GL ignores program 0, so this also works after a Build that failed partway.
ShaderPrograms::~ShaderPrograms() {
    glDeleteProgram(lit_.program);
    glDeleteProgram(ui_.program);
    glDeleteProgram(effects_.program);
}

bool ShaderPrograms::Build(std::string& error) {
    // All three are linked before the check, so `error` ends up with the last failure. Programs
    // that did link stay in their fields for the destructor.
    lit_.program = Link(kLitVertex, kLitFragment, error);
    ui_.program = Link(kUIVertex, kUIFragment, error);
    effects_.program = Link(kFxVertex, kFxFragment, error);
    if (!lit_.program || !ui_.program || !effects_.program) return false;
    effects_.viewProj = glGetUniformLocation(effects_.program, "uViewProj");
    effects_.disc = glGetUniformLocation(effects_.program, "uDisc");
    lit_.mvp = glGetUniformLocation(lit_.program, "uMvp");
    lit_.normal = glGetUniformLocation(lit_.program, "uNormal");
    lit_.color = glGetUniformLocation(lit_.program, "uColor");
    lit_.light = glGetUniformLocation(lit_.program, "uLight");
    ui_.proj = glGetUniformLocation(ui_.program, "uProj");
    ui_.tex = glGetUniformLocation(ui_.program, "uTex");
    ui_.glyphs = glGetUniformLocation(ui_.program, "uGlyphs");
    return true;
}

}  // namespace kh
