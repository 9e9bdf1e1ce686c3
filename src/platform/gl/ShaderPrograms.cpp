// The GLSL sources of the renderer's programs, and compiling and linking them.
#include "platform/gl/ShaderPrograms.h"

#include <GLES3/gl3.h>

namespace kh {

namespace {

// Toy-like light, worked out at the vertices (faces are flat and round shapes finely cut, and the
// software renderer pays for every per-pixel step): a sky-to-ground hemisphere for the ambient, a
// warm sun wrapped past the terminator so nothing goes black, and a faint sky-coloured rim.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec4 uColor;
uniform vec3 uLight;     // towards the sun, world space
uniform vec3 uEye;
uniform vec3 uSkyLight;  // the hemisphere's upper colour
uniform float uDaylight; // 1 under a day sky, down to about a third under a night one
uniform vec4 uTexScale;  // the object's scale, and repeats of the texture a metre
out vec3 vColor;
out vec2 vUV;
void main() {
    vec3 n = normalize(uNormal * aNormal);
    vec3 world = (uModel * vec4(aPos, 1.0)).xyz;
    const vec3 kGround = vec3(0.68, 0.64, 0.58);
    const vec3 kSun = vec3(1.0, 0.95, 0.86);
    vec3 ambient = mix(kGround * uDaylight, uSkyLight, 0.5 + 0.5 * n.y);
    float sun = max((dot(n, uLight) + 0.5) / 1.5, 0.0) * uDaylight;
    float rim = 1.0 - max(dot(n, normalize(uEye - world)), 0.0);
    vColor = uColor.rgb * (ambient * 0.8 + kSun * (0.36 * sun)) + uSkyLight * (0.16 * rim * rim * rim);
    // The texture lies flat on the face from the side it faces, in the object's own metres.
    vec3 p = aPos * uTexScale.xyz * uTexScale.w;
    vec3 f = abs(aNormal);
    vUV = f.x > f.y && f.x > f.z ? p.zy : (f.y > f.z ? p.xz : p.xy);
    gl_Position = uMvp * vec4(aPos, 1.0);
})";

// Per pixel only the texture and the fog into the horizon, its distance from the depth buffer's value.
const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
in vec2 vUV;
uniform float uAlpha;
uniform vec3 uHorizon;  // the fog's colour
uniform highp vec4 uFog;  // start, 1 / (end - start), and near * far / (far - near), far / (far - near)
uniform int uTextured;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec3 c = vColor;
    if (uTextured == 1) c *= texture(uTex, vUV).rgb;
    highp float dist = uFog.z / (uFog.w - gl_FragCoord.z);
    float fog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(c, uHorizon, fog * fog * (3.0 - 2.0 * fog)), uAlpha);
})";

// The sky: a grid over the whole screen, at the far plane so it fills only what the world left
// empty, from the horizon's pale tint up to a deeper zenith. The colour is worked out at the grid's
// points and blended between them.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;  // of the camera's turn only, so screen points give view directions
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uLight;
out vec3 vColor;
const int kColumns = 8, kRows = 16;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    int cx = cell % kColumns + (corner == 1 || corner == 2 || corner == 4 ? 1 : 0);
    int cy = cell / kColumns + (corner == 2 || corner == 4 || corner == 5 ? 1 : 0);
    vec2 p = vec2(float(cx) / float(kColumns), float(cy) / float(kRows)) * 2.0 - 1.0;
    vec4 d = uInvViewProj * vec4(p, 1.0, 1.0);
    vec3 dir = normalize(d.xyz / d.w);
    vec3 sky = mix(uHorizon, uZenith, sqrt(clamp(dir.y, 0.0, 1.0)));
    float glow = max(dot(dir, uLight), 0.0);
    glow *= glow;
    sky += vec3(0.06, 0.05, 0.02) * glow * glow;
    vColor = sky;
    gl_Position = vec4(p, 1.0, 1.0);
})";

// The vertex stage has already worked out the colour, so this only writes the blended value, fully
// opaque.
const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
})";

// Effect vertices arrive in world space, so the view-projection is the only transform and there is
// no model matrix.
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
uniform int uDisc;  // 1: a particle quad, faded to a round edge; 2: a contact shadow, darkest in the middle
out vec4 fragColor;
void main() {
    float a = vColor.a;
    float r = length(vUV * 2.0 - 1.0);
    if (uDisc == 1) a *= 1.0 - smoothstep(0.45, 1.0, r);
    else if (uDisc == 2) a *= 1.0 - smoothstep(0.4, 1.0, r);
    if (a < 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
})";

// Pixels with y up map straight to clip space: on a screen 800 wide uProj.x is 0.0025, so x = 0
// gives -1, 400 gives 0 and 800 gives 1.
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

// The glyph image has a single red channel, so it can only scale the alpha; multiplying it like a
// sprite would lose the green and blue of the text colour. Sprites are tinted by the vertex
// colour, and white leaves them as they are.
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

// Returns 0 on failure with the driver's log in `error`; GL never gives a real shader the name 0,
// so callers can test for it. On success the caller owns the shader.
unsigned Compile(GLenum kind, const char* source, std::string& error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled so that it is a valid empty string even if the driver writes nothing; a
        // longer log is cut to fit.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller must delete, or 0 with `error` set. Each way out releases the
// shaders made so far.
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
    // An attached shader is only marked for deletion here and goes when the program does, so
    // deleting the program is all the cleanup left, whether or not the link worked.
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

// Needs the GL context current. A program that failed to build is 0, which glDeleteProgram
// ignores, so this also cleans up after a Build that stopped halfway.
ShaderPrograms::~ShaderPrograms() {
    glDeleteProgram(lit_.program);
    glDeleteProgram(ui_.program);
    glDeleteProgram(effects_.program);
    glDeleteProgram(sky_.program);
}

// Links all four programs before looking at the results, so when several fail `error` holds the
// last failure. Those that did link stay in their fields for the destructor to delete.
bool ShaderPrograms::Build(std::string& error) {
    lit_.program = Link(kLitVertex, kLitFragment, error);
    ui_.program = Link(kUIVertex, kUIFragment, error);
    effects_.program = Link(kFxVertex, kFxFragment, error);
    sky_.program = Link(kSkyVertex, kSkyFragment, error);
    // Uniform locations can only be asked of a linked program, so they are left alone on failure.
    if (!lit_.program || !ui_.program || !effects_.program || !sky_.program) return false;
    // Locations stay fixed once a program is linked, so they are looked up once here instead of
    // each frame. The strings must match the GLSL names exactly: an unknown or unused name gives
    // -1, and GL silently ignores setting a uniform at -1.
    effects_.viewProj = glGetUniformLocation(effects_.program, "uViewProj");
    effects_.disc = glGetUniformLocation(effects_.program, "uDisc");
    lit_.mvp = glGetUniformLocation(lit_.program, "uMvp");
    lit_.normal = glGetUniformLocation(lit_.program, "uNormal");
    lit_.color = glGetUniformLocation(lit_.program, "uColor");
    // Opacity comes from uAlpha alone; the lit shaders read only the rgb of uColor.
    lit_.alpha = glGetUniformLocation(lit_.program, "uAlpha");
    lit_.light = glGetUniformLocation(lit_.program, "uLight");
    lit_.model = glGetUniformLocation(lit_.program, "uModel");
    // xyz is the object's scale and w the repeats a metre, so stretching an object repeats the
    // texture more instead of stretching it: a point at 0.5 on an axis scaled by 4, with 0.5
    // repeats, gets coordinate 1.
    lit_.texScale = glGetUniformLocation(lit_.program, "uTexScale");
    lit_.eye = glGetUniformLocation(lit_.program, "uEye");
    lit_.skyLight = glGetUniformLocation(lit_.program, "uSkyLight");
    lit_.daylight = glGetUniformLocation(lit_.program, "uDaylight");
    lit_.horizon = glGetUniformLocation(lit_.program, "uHorizon");
    // The last two parts turn the depth value back into distance. With near 1 and far 101 both are
    // 1.01, so depth 0 gives 1 and depth 1 gives 101. With fog from 20 to 60, the first two are 20
    // and 0.025, and a distance of 40 is half fogged.
    lit_.fog = glGetUniformLocation(lit_.program, "uFog");
    lit_.textured = glGetUniformLocation(lit_.program, "uTextured");
    lit_.tex = glGetUniformLocation(lit_.program, "uTex");
    sky_.invViewProj = glGetUniformLocation(sky_.program, "uInvViewProj");
    // Uniforms belong to one program, so the horizon and light must be set on sky_ as well as
    // lit_; if the horizon colours differ, distant meshes fade to a colour other than the sky's.
    sky_.horizon = glGetUniformLocation(sky_.program, "uHorizon");
    sky_.zenith = glGetUniformLocation(sky_.program, "uZenith");
    sky_.light = glGetUniformLocation(sky_.program, "uLight");
    ui_.proj = glGetUniformLocation(ui_.program, "uProj");
    // A sampler uniform takes the number of a texture unit, not the texture's GL name.
    ui_.tex = glGetUniformLocation(ui_.program, "uTex");
    ui_.glyphs = glGetUniformLocation(ui_.program, "uGlyphs");
    return true;
}

}  // namespace kh
