// The window's frame loop: SDL events into Input, the engine's frame, drawing, pacing and screenshots.
#include "platform/sdl/Window.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <stb/stb_image_write.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenViewport.h"
#include "engine/scene/Engine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "platform/gl/Renderer.h"
#include "platform/sdl/SdlAudio.h"

namespace kh {

namespace {

// The browser calls the frame loop after RunWindow has given control back to it, and the stack it ran
// on is reused; what a frame uses is kept in static storage there. RunWindow runs once a page.
#ifdef __EMSCRIPTEN__
#define KINHOLD_FRAME_STATE static
#else
#define KINHOLD_FRAME_STATE
#endif

// Runs the game in an SDL window from start-up to teardown. Once the window and its OpenGL ES
// context exist, the caller's starter builds the engine, and a renderer is set up for it. Each
// pass of the loop turns SDL events into input, advances the engine, draws, swaps and then sleeps
// off the rest of the frame time. A screenshot run uses a fixed time step, does not sleep, and
// saves its last frame. The loop ends on a quit event, an engine request, a signal or a frame
// limit, and objects are then released before the context and SDL they depend on.
volatile std::sig_atomic_t g_stop = 0;
// Only sets a flag, as little else is allowed in a signal handler. The loop tests it once a frame,
// so an interrupted run still goes through the normal teardown.
void OnSignal(int) { g_stop = 1; }

// Used when a screenshot is asked for without a frame count.
constexpr int kDefaultScreenshotFrame = 5;
constexpr float kLongestFrame = 0.1f;  // a stall (dragging the window, a breakpoint) counts as this much

// Depends on the letters and the digits each being consecutive in KeyCode: SDLK_c is two past
// SDLK_a, so it becomes A + 2. It reads the layout's key symbol, not the physical position. Keys
// without a match give None, which the event loop drops.
KeyCode KeyOf(const SDL_Keysym& k) {
    const SDL_Keycode c = k.sym;
    if (c >= SDLK_a && c <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - SDLK_a));
    if (c >= SDLK_0 && c <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - SDLK_0));
    switch (c) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_ESCAPE:
        // The back button on Android arrives as this key and acts as Escape.
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        default: return KeyCode::None;
    }
}

// SDL's finger ids are arbitrary 64-bit numbers; the game's are small, 1 and up (0 is the mouse).
class FingerMap {
public:
    // Takes the lowest free slot from 1 up. With fingers 1 and 2 down, lifting the first lets the
    // next touch be 1 again.
    int Begin(SDL_FingerID sdl) {
        for (size_t i = 1; i < slots_.size(); ++i)
            if (!used_[i]) {
                used_[i] = true;
                slots_[i] = sdl;
                return static_cast<int>(i);
            }
        return -1;  // more fingers than the game tracks
    }
    int Find(SDL_FingerID sdl) const {
        // The used_ test matters because End leaves the old SDL id in its slot.
        for (size_t i = 1; i < slots_.size(); ++i)
            if (used_[i] && slots_[i] == sdl) return static_cast<int>(i);
        return -1;
    }
    // Ignores 0, negative and out-of-range ids, so the -1 from Begin or Find does no harm here.
    void End(int id) {
        if (id > 0 && static_cast<size_t>(id) < used_.size()) used_[static_cast<size_t>(id)] = false;
    }

private:
    std::array<SDL_FingerID, Input::kMaxTouches> slots_{};
    std::array<bool, Input::kMaxTouches> used_{};
};

// Reads the framebuffer of the current context, so it has to run after drawing and before the
// swap, which leaves the back buffer undefined.
bool WriteScreenshot(const std::string& path, int w, int h, std::string& error) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Rows come back without padding, matching the stride passed to the PNG writer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const size_t row = static_cast<size_t>(w) * 4;
    for (size_t y = 0; y < static_cast<size_t>(h); ++y)  // opaque, whatever blending left in alpha
        for (size_t x = 3; x < row; x += 4) pixels[y * row + x] = 255;
    // GL rows start at the bottom; the PNG's at the top.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), static_cast<int>(row))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

int RunWindow(const WindowOptions& o, const EngineStarter& start, std::string& whyNot) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is finger 0 already
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // and touches are not the mouse
    // Without a Wayland session, probing for one only prints a complaint.
    if (!std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "emscripten,x11,kmsdrm,offscreen,dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        whyNot = SDL_GetError();
        return kNoWindow;
    }
    // Without a display SDL falls back to drawing off screen: fine for a screenshot, no use to a player.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        o.screenshot.empty() && driver &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
        whyNot = std::string("no display; SDL has only its ") + driver + " video driver";
        SDL_Quit();
        return kNoWindow;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    KINHOLD_FRAME_STATE SDL_Window* window = SDL_CreateWindow(
        "Kinhold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        whyNot = SDL_GetError();
        SDL_Quit();
        return kNoWindow;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        whyNot = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return kNoWindow;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);  // the loop paces itself to the game's frame rate

    KINHOLD_FRAME_STATE int drawW = 0, drawH = 0, winW = 0, winH = 0;
    SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    SDL_GetWindowSize(window, &winW, &winH);
    KINHOLD_FRAME_STATE ScreenViewport viewport = ScreenViewport::ForWindow(drawW, drawH);

    KINHOLD_FRAME_STATE int rc = 0;
    {
        std::string audioError;
        KINHOLD_FRAME_STATE auto engine = start(
            [&](Engine& e) {
                Input& input = e.Service<Input>();
                input.mouseActsAsTouch = true;
                input.SetScreenSize(viewport.width, viewport.height);
                input.SetWindowSize(drawW, drawH);
                if (auto device = SdlAudioDevice::Open(audioError))
                    e.Service<AudioService>().SetDevice(std::move(device));
                else std::cout << "sound: no audio device (" << audioError << "); playing without sound" << std::endl;
            },
            rc);
        if (!engine) {
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return rc;
        }
        KINHOLD_FRAME_STATE Input& input = engine->Service<Input>();
        KINHOLD_FRAME_STATE auto renderer = std::make_unique<Renderer>();
        KINHOLD_FRAME_STATE std::string error;
        if (!renderer->Init(*engine, error)) {
            renderer.reset();  // its GL objects go while the context still lives
            std::cerr << "kinhold: the window cannot draw: " << error << "\n";
            engine.reset();
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 1;
        }
        // A desktop types into fields whenever it likes; a phone's keyboard covers half the screen, so
        // there it comes up only while a field has the focus.
        KINHOLD_FRAME_STATE const bool screenKeyboard = SDL_HasScreenKeyboardSupport() == SDL_TRUE;
        if (!screenKeyboard) SDL_StartTextInput();
        KINHOLD_FRAME_STATE bool keyboardUp = false;
        KINHOLD_FRAME_STATE UIEventSystem* ui = nullptr;  // made by the first UI component; kept once found
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);

        KINHOLD_FRAME_STATE const bool screenshot = !o.screenshot.empty();
        KINHOLD_FRAME_STATE const bool benchmark = !screenshot && o.benchmarkFrames > 0;
        KINHOLD_FRAME_STATE const int lastFrame = screenshot  ? (o.frames >= 0 ? o.frames : kDefaultScreenshotFrame)
                                                  : benchmark ? o.benchmarkFrames
                                                              : o.frames;
        KINHOLD_FRAME_STATE FingerMap fingers;
        // Window points to the game's screen pixels, origin bottom-left as the game's screen is.
        KINHOLD_FRAME_STATE auto toScreen = [&](float x, float y) {
            const float sx = winW > 0 ? static_cast<float>(drawW) / static_cast<float>(winW) : 1.0f;
            const float sy = winH > 0 ? static_cast<float>(drawH) / static_cast<float>(winH) : 1.0f;
            return viewport.ToGame(Vec2(x * sx, static_cast<float>(drawH) - y * sy));
        };
        // Touches come as fractions of the window.
        KINHOLD_FRAME_STATE auto fingerToScreen = [&](float fx, float fy) {
            return viewport.ToGame(Vec2(fx * static_cast<float>(drawW), (1 - fy) * static_cast<float>(drawH)));
        };
        KINHOLD_FRAME_STATE const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
        KINHOLD_FRAME_STATE Uint64 last = SDL_GetPerformanceCounter();
        KINHOLD_FRAME_STATE double logicSeconds = 0, drawSeconds = 0, wallStart = static_cast<double>(last) / ticks;
        KINHOLD_FRAME_STATE int frames = 0;
        KINHOLD_FRAME_STATE bool running = true;
        // One frame; false once the game should stop. The desktop calls it in a loop, the browser once per
        // animation frame.
        KINHOLD_FRAME_STATE const std::function<bool()> step = [&]() -> bool {
            if (!running || engine->quitRequested() || g_stop) return false;
            const Uint64 frameStart = SDL_GetPerformanceCounter();
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
                switch (ev.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_WINDOWEVENT:
                        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                            SDL_GL_GetDrawableSize(window, &drawW, &drawH);
                            SDL_GetWindowSize(window, &winW, &winH);
                            viewport = ScreenViewport::ForWindow(drawW, drawH);
                            input.SetScreenSize(viewport.width, viewport.height);
                            input.SetWindowSize(drawW, drawH);
                        }
                        break;
                    case SDL_MOUSEMOTION:
                        if (ev.motion.which != SDL_TOUCH_MOUSEID)
                            input.SetMouse(toScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP: {
                        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                        const int b = ev.button.button == SDL_BUTTON_LEFT     ? 0
                                      : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                                      : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                              : -1;
                        if (b < 0) break;
                        input.SetMouse(toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                        input.SetMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN);
                        break;
                    }
                    case SDL_FINGERDOWN: {
                        const int id = fingers.Begin(ev.tfinger.fingerId);
                        if (id > 0) input.TouchBegin(id, fingerToScreen(ev.tfinger.x, ev.tfinger.y));
                        break;
                    }
                    case SDL_FINGERMOTION: {
                        const int id = fingers.Find(ev.tfinger.fingerId);
                        if (id > 0) input.TouchMove(id, fingerToScreen(ev.tfinger.x, ev.tfinger.y));
                        break;
                    }
                    case SDL_FINGERUP: {
                        const int id = fingers.Find(ev.tfinger.fingerId);
                        if (id > 0) {
                            input.TouchEnd(id, fingerToScreen(ev.tfinger.x, ev.tfinger.y));
                            fingers.End(id);
                        }
                        break;
                    }
                    case SDL_KEYDOWN:
                    case SDL_KEYUP:
                        if (ev.key.repeat == 0)
                            if (const KeyCode k = KeyOf(ev.key.keysym); k != KeyCode::None)
                                input.SetKey(k, ev.type == SDL_KEYDOWN);
                        break;
                    case SDL_TEXTINPUT: input.TypeText(std::string_view(ev.text.text)); break;
                    default: break;
                }
            }
            if (!running) return false;
            if (screenKeyboard) {
                if (!ui) ui = engine->FindService<UIEventSystem>();
                const InputField* field = ui ? ui->focused() : nullptr;
                if ((field != nullptr) != keyboardUp) {
                    keyboardUp = field != nullptr;
                    if (keyboardUp) {
                        // Tell the system where the field is, so the keyboard does not cover it.
                        // Game pixels (bottom-left) to window points (top-left).
                        const UIRect* rect = field->object().GetComponent<UIRect>();
                        const Box2 r = rect ? rect->ScreenRect() : Box2{};
                        const Vec2 lo = r.min + Vec2(viewport.x, viewport.y), hi = r.max + Vec2(viewport.x, viewport.y);
                        const float k = drawH > 0 ? static_cast<float>(winH) / static_cast<float>(drawH) : 1.0f;
                        SDL_Rect at{static_cast<int>(lo.x * k),
                                    static_cast<int>((static_cast<float>(drawH) - hi.y) * k),
                                    static_cast<int>((hi.x - lo.x) * k), static_cast<int>((hi.y - lo.y) * k)};
                        SDL_SetTextInputRect(&at);
                        SDL_StartTextInput();
                    } else {
                        SDL_StopTextInput();
                    }
                }
            }

            // A screenshot or benchmark run steps exactly 1/60 s a frame, as headless runs do, so frame N shows the
            // same moment anywhere.
            const Uint64 now = SDL_GetPerformanceCounter();
            const float dt = screenshot || benchmark
                                 ? 1.0f / 60.0f
                                 : std::clamp(static_cast<float>(static_cast<double>(now - last) / ticks), 0.0f,
                                              kLongestFrame);
            last = now;
            engine->Frame(dt);
            const Uint64 logicEnd = SDL_GetPerformanceCounter();
            renderer->Draw(drawW, drawH, viewport);
            ++frames;
            if (screenshot && frames >= lastFrame) {
                glFinish();
                if (!WriteScreenshot(o.screenshot, drawW, drawH, error)) {
                    std::cerr << "kinhold: " << error << "\n";
                    rc = 1;
                } else {
                    std::cout << "window: frame " << frames << " written to " << o.screenshot << std::endl;
                }
                running = false;
            }
            SDL_GL_SwapWindow(window);
            const Uint64 drawEnd = SDL_GetPerformanceCounter();
            logicSeconds += static_cast<double>(logicEnd - now) / ticks;
            drawSeconds += static_cast<double>(drawEnd - logicEnd) / ticks;
            if (!screenshot && lastFrame >= 0 && frames >= lastFrame) running = false;

#ifndef __EMSCRIPTEN__
            if (!screenshot && !benchmark) {
                const int rate = engine->time().targetFrameRate > 0 ? engine->time().targetFrameRate : 60;
                const double budget = 1.0 / rate;
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticks;
                if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
            }
#else
            (void)frameStart;                                // the browser paces frames to the display
            EM_ASM({ Module.kinholdFrames = $0; }, frames);  // for the page's tests and figures
#endif
            return running;
        };
#ifdef __EMSCRIPTEN__
        // The page must return to the browser between frames: this call never returns.
        emscripten_set_main_loop_arg(
            [](void* arg) {
                if (!(*static_cast<const std::function<bool()>*>(arg))()) emscripten_cancel_main_loop();
            },
            const_cast<std::function<bool()>*>(&step), 0, 1);
#else
        while (step()) {}
#endif
        const double wall = static_cast<double>(SDL_GetPerformanceCounter()) / ticks - wallStart;
        if (frames > 0 && wall > 0) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "window: %d frames in %.1f s (%.1f a second); a frame: logic %.2f ms, drawing %.2f ms",
                          frames, wall, frames / wall, 1000 * logicSeconds / frames, 1000 * drawSeconds / frames);
            std::cout << line << std::endl;
        }
        if (!screenKeyboard || keyboardUp) SDL_StopTextInput();
        // The renderer goes first (while the context lives), then the engine and its sound device.
        renderer.reset();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return rc;
}

}  // namespace kh
