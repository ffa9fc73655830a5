// The window host on SDL2: a streaming 640 x 400 texture that holds the composed screen, scaled by whole
// numbers with its aspect kept on black; keys and text input to the emulated keyboard; a square wave for
// the buzzer; its own notices (a screenshot taken, a child program running, the close question) over a
// copy of the image.
#ifdef TALYX_WITH_SDL2
#include "window/host_window.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/host_clock.h"
#include "host/host_printer.h"
#include "host/host_process.h"
#include "host/screen_image.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/machine_services.h"
#include "text/sjis.h"
#include "window/sdl_library.h"
#include "window/window_keys.h"
#include "window/window_notice.h"

namespace talyx {
namespace {

constexpr int exit_window_refused = 125;
constexpr Uint32 blink_ms = 500;
constexpr Uint32 notice_ms = 1000;

struct WindowHost {
    bool started = false;  // SDL's video is up and the fonts are read
    bool taken = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_AudioDeviceID audio = 0;
    int audio_rate = 0;
    ScreenFonts* fonts = nullptr;
    ScreenImage screen;
    bool drawn = false;  // the texture holds the whole image
    std::uint64_t text_generation = 0, gfx_generation = 0;
    int cursor_type = -1, cursor_col = 0, cursor_row = 0;
    bool blink_visible = true;
    std::string notice;       // Shift-JIS, shown over the image while not empty
    Uint32 notice_until = 0;  // when it goes (0: when it is taken away)
    bool notice_changed = false;
    std::string start_dir;  // where screenshots go
};

WindowHost wh;
const SdlLibrary* sdl = nullptr;  // SDL2, loaded when the window host is chosen

// The buzzer: a square wave of 2 kHz while it is on, and for at least 30 ms, so that a click is heard.
std::atomic<bool> tone_on{false};
std::atomic<int> tone_min_samples{0};

void audio_callback(void*, Uint8* stream, int len) {
    static int phase = 0;
    const int half_period = std::max(1, wh.audio_rate / 4000);
    auto* samples = reinterpret_cast<Sint16*>(stream);
    const int n = len / 2;
    int left = tone_min_samples.exchange(0);
    const bool on = tone_on.load();
    for (int i = 0; i < n; ++i) {
        const bool sounding = on || left > 0;
        if (left > 0) --left;
        samples[i] = sounding ? static_cast<Sint16>(phase < half_period ? 6000 : -6000) : 0;
        phase = (phase + 1) % (2 * half_period);
    }
    if (left > 0) tone_min_samples.fetch_add(left);
}

void open_audio() {
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no audio device: silence, not an error
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = audio_callback;
    wh.audio = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (wh.audio != 0) wh.audio_rate = have.freq;
}

// The largest whole scale at which the window fits the display (TALYX_WINDOW_SCALE 1-3 chooses).
int window_scale() {
    const char* v = std::getenv("TALYX_WINDOW_SCALE");
    if (v != nullptr && v[0] >= '1' && v[0] <= '3' && v[1] == 0) return v[0] - '0';
    SDL_Rect usable{};
    if (sdl->GetDisplayUsableBounds(0, &usable) != 0) return 1;
    for (int scale = 3; scale > 1; --scale)
        if (screen_width * scale <= usable.w && screen_height * scale + 32 <= usable.h) return scale;
    return 1;
}

[[noreturn]] void window_failed(const char* what) {
    std::fprintf(stderr, "TALYX: TALYX_DISPLAY=window: %s: %s\n", what, sdl->GetError());
    std::exit(exit_window_refused);
}

void open_window() {
    const int scale = window_scale();
    wh.window = sdl->CreateWindow("TALYX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                  screen_height * scale, SDL_WINDOW_RESIZABLE);
    if (wh.window == nullptr) window_failed("the window cannot be opened");
    wh.renderer = sdl->CreateRenderer(wh.window, -1, 0);
    if (wh.renderer == nullptr) wh.renderer = sdl->CreateRenderer(wh.window, -1, SDL_RENDERER_SOFTWARE);
    if (wh.renderer == nullptr) window_failed("no renderer for the window");
    sdl->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
    sdl->RenderSetLogicalSize(wh.renderer, screen_width, screen_height);
    sdl->RenderSetIntegerScale(wh.renderer, SDL_TRUE);
    wh.texture = sdl->CreateTexture(wh.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                    screen_height);
    if (wh.texture == nullptr) window_failed("no texture for the window");
    open_audio();
}

void render() {
    sdl->SetRenderDrawColor(wh.renderer, 0, 0, 0, 255);
    sdl->RenderClear(wh.renderer);
    sdl->RenderCopy(wh.renderer, wh.texture, nullptr, nullptr);
    sdl->RenderPresent(wh.renderer);
}

void upload(const RgbImage& image, const ImageRect& r) {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    sdl->UpdateTexture(wh.texture, &rect, image.rgb.data() + static_cast<std::size_t>((r.y * screen_width + r.x) * 3),
                       screen_width * 3);
}

void upload_all() {
    if (wh.notice.empty()) {
        upload(wh.screen.image, {0, 0, screen_width, screen_height});
    } else {
        RgbImage copy = wh.screen.image;
        draw_notice(copy, *wh.fonts, wh.notice);
        upload(copy, {0, 0, screen_width, screen_height});
    }
    wh.drawn = true;
    wh.notice_changed = false;
}

// Composes when the text, the plane, the cursor or the blink phase changed, uploads what changed and
// shows it; a notice whose time is over goes.
void window_present() {
    if (!wh.taken) return;
    const Uint32 now = sdl->GetTicks();
    if (!wh.notice.empty() && wh.notice_until != 0 && SDL_TICKS_PASSED(now, wh.notice_until)) {
        wh.notice.clear();
        wh.notice_changed = true;
    }
    const Pc98& m = pc98();
    const bool blink = now / blink_ms % 2 == 0;
    const bool changed = !wh.drawn || m.text_generation != wh.text_generation ||
                         m.gfx.generation != wh.gfx_generation || m.text.cursor_type != wh.cursor_type ||
                         m.text.cursor_col != wh.cursor_col || m.text.cursor_row != wh.cursor_row ||
                         blink != wh.blink_visible;
    std::vector<ImageRect> rects;
    if (changed) {
        compose_screen(wh.screen, m, *wh.fonts, ComposeOptions{true, blink}, &rects);
        wh.text_generation = m.text_generation;
        wh.gfx_generation = m.gfx.generation;
        wh.cursor_type = m.text.cursor_type;
        wh.cursor_col = m.text.cursor_col;
        wh.cursor_row = m.text.cursor_row;
        wh.blink_visible = blink;
    }
    if (!wh.drawn || wh.notice_changed || (!wh.notice.empty() && !rects.empty())) {
        upload_all();
    } else if (!rects.empty()) {
        for (const ImageRect& r : rects) upload(wh.screen.image, r);
    } else {
        return;
    }
    render();
}

void show_notice(const std::string& sjis, Uint32 ms) {
    wh.notice = sjis;
    wh.notice_until = ms == 0 ? 0 : std::max<Uint32>(1, sdl->GetTicks() + ms);
    wh.notice_changed = true;
    window_present();
}

void take_notice_away() {
    wh.notice.clear();
    wh.notice_changed = true;
    window_present();
}

// Print Screen: the screen as composed (blinking characters in their visible phase, as headless) into
// TALYX-nnnn.PNG, the first free number, in the directory the program was started in.
void take_screenshot() {
    char name[32];
    std::filesystem::path path;
    for (int n = 1; n <= 9999; ++n) {
        std::snprintf(name, sizeof name, "TALYX-%04d.PNG", n);
        path = std::filesystem::path(wh.start_dir) / name;
        if (access(path.c_str(), F_OK) != 0) break;
    }
    ScreenImage shot;
    compose_screen(shot, pc98(), *wh.fonts, ComposeOptions{});
    std::string error;
    if (write_png_file(path.string(), shot.image, error))
        show_notice(std::string(name) + sj(" に保存しました"), notice_ms);
    else show_notice(sj("画面を保存できません: ") + name, notice_ms);
}

void window_give_back() {
    if (!wh.taken) return;
    wh.taken = false;
    sdl->StopTextInput();
    if (wh.audio != 0) sdl->PauseAudioDevice(wh.audio, 1);
    if (wh.window != nullptr) sdl->HideWindow(wh.window);
}

// The window closed, and "y" to the question: the program ends as a SIGTERM ends it on the terminal.
[[noreturn]] void end_as_terminated() {
    window_give_back();
    sdl->Quit();
    signal(SIGTERM, SIG_DFL);
    raise(SIGTERM);
    _exit(128 + SIGTERM);
}

bool is_modifier(SDL_Keycode k) {
    return k == SDLK_LSHIFT || k == SDLK_RSHIFT || k == SDLK_LCTRL || k == SDLK_RCTRL || k == SDLK_LALT ||
           k == SDLK_RALT || k == SDLK_LGUI || k == SDLK_RGUI || k == SDLK_CAPSLOCK || k == SDLK_NUMLOCKCLEAR;
}

// The close question, over the image; one key read here answers it, and no text of that key reaches the
// program.
void ask_to_close() {
    show_notice(sj("終了しますか ? (y/n)"), 0);
    bool yes = false;
    for (SDL_Event e; sdl->WaitEvent(&e) != 0;) {
        if (e.type == SDL_WINDOWEVENT) render();
        if (e.type != SDL_KEYDOWN || is_modifier(e.key.keysym.sym)) continue;
        yes = e.key.keysym.sym == SDLK_y;
        break;
    }
    sdl->PumpEvents();
    sdl->FlushEvent(SDL_TEXTINPUT);
    if (yes) end_as_terminated();
    take_notice_away();
}

// One event; true when it pressed keys.
bool handle_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: ask_to_close(); return false;
        case SDL_WINDOWEVENT: render(); return false;
        case SDL_KEYDOWN: {
            const WindowKey k = window_key(e.key.keysym.scancode, e.key.keysym.mod);
            if (k.kind == WindowKeyKind::screenshot) take_screenshot();
            if (k.kind != WindowKeyKind::press) return false;
            key_press(k.scan, k.ch, k.shift);
            return true;
        }
        case SDL_TEXTINPUT: {
            int dropped = 0;
            const std::vector<WindowText> keys = window_text_keys(e.text.text, dropped);
            for (const WindowText& t : keys) {
                if (t.burst) key_type_burst(t.sjis);
                else key_press(t.scan, t.ch, 0);
            }
            if (dropped > 0) {  // characters without a Shift-JIS code: one beep
                buzzer(true);
                buzzer(false);
            }
            return !keys.empty();
        }
        default: return false;
    }
}

// Handles the events already there; true when keys were pressed.
bool handle_pending() {
    bool pressed = false;
    for (SDL_Event e; sdl->PollEvent(&e) != 0;) pressed = handle_event(e) || pressed;
    return pressed;
}

void window_take() {
    if (wh.taken) return;
    if (wh.window == nullptr) open_window();
    std::error_code ec;
    wh.start_dir = std::filesystem::current_path(ec).string();  // at the program's start
    sdl->ShowWindow(wh.window);
    sdl->StartTextInput();
    if (wh.audio != 0) sdl->PauseAudioDevice(wh.audio, 0);
    wh.taken = true;
    wh.drawn = false;
    window_present();
}

void window_wait_input(int max_ms) {
    if (!wh.taken) {
        host_sleep_ms(max_ms);
        return;
    }
    window_present();
    if (handle_pending()) return;
    const Uint32 deadline = sdl->GetTicks() + static_cast<Uint32>(std::max(0, max_ms));
    for (;;) {
        const Uint32 now = sdl->GetTicks();
        if (SDL_TICKS_PASSED(now, deadline)) return;
        // Awake again at the next blink phase and when a notice is to go.
        Uint32 wait = std::min<Uint32>(deadline - now, blink_ms - now % blink_ms);
        if (!wh.notice.empty() && wh.notice_until != 0)
            wait = std::min<Uint32>(wait, SDL_TICKS_PASSED(now, wh.notice_until) ? 0 : wh.notice_until - now);
        SDL_Event e;
        if (sdl->WaitEventTimeout(&e, static_cast<int>(wait)) != 0) {
            const bool pressed = handle_event(e);
            if (handle_pending() || pressed) return;
        }
        window_present();
    }
}

void window_poll_input() {
    if (wh.taken) handle_pending();
}

void window_bell(bool on) {
    if (wh.audio == 0) return;
    if (on) tone_min_samples.store(wh.audio_rate * 30 / 1000);
    tone_on.store(on);
}

// A child program runs in the terminal the program was started from (input from /dev/null when there is
// none); the window shows a notice meanwhile and is not redrawn. Keys typed into the window meanwhile are
// dropped. The key after "--- Hit Any Key --- " is read in the window, as every key is.
int window_run_child(const std::string& command_line, const std::string& host_dir, bool) {
    if (wh.taken) show_notice(sj("起動した端末で実行中です"), 0);
    const int status = isatty(0) ? run_argv_at_terminal(interpreter_argv(command_line), ChildIo::inherit, host_dir)
                                 : run_argv(interpreter_argv(command_line), ChildIo::no_input, host_dir);
    if (wh.taken) {
        sdl->PumpEvents();
        sdl->FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
        take_notice_away();
    }
    return status;
}

const Host the_window_host{
    "window",          window_take,        window_give_back,      window_present,
    window_wait_input, window_poll_input,  host_local_now,        host_sleep_ms,
    window_bell,       window_run_child,   run_front_end_command, host_printer_ready,
    host_printer_send, host_printer_close,
};

void quit_sdl_at_exit() {
    window_give_back();
    sdl->Quit();
}

}  // namespace

const Host* window_host(std::string& reason) {
    if (!wh.started) {
        std::string error;
        sdl = sdl_library(error);
        if (sdl == nullptr) {
            reason = error;
            return nullptr;
        }
        if (const char* missing = png_missing()) {
            reason = missing;
            return nullptr;
        }
        wh.fonts = shared_screen_fonts(error);
        if (wh.fonts == nullptr) {
            reason = error;
            return nullptr;
        }
        // The program's own signal behaviour stays: SDL would turn SIGINT and SIGTERM into a close.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl->Init(SDL_INIT_VIDEO) != 0) {
            reason = std::string("no display for a window (") + sdl->GetError() + ")";
            sdl->Quit();
            return nullptr;
        }
        // Where SDL finds no display it falls back on a driver that shows nothing, and the program would
        // wait for keys in a window no one sees: only a driver named in SDL_VIDEODRIVER may be such a one.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const std::string driver = sdl->GetCurrentVideoDriver() != nullptr ? sdl->GetCurrentVideoDriver() : "";
        if ((asked == nullptr || asked[0] == '\0') && (driver == "offscreen" || driver == "dummy")) {
            reason = "no display for a window (SDL has only its " + driver + " driver)";
            sdl->Quit();
            return nullptr;
        }
        std::atexit(quit_sdl_at_exit);
        wh.started = true;
    }
    return &the_window_host;
}

SDL_Renderer* window_host_renderer() { return wh.renderer; }

const RgbImage& window_host_image() { return wh.screen.image; }

}  // namespace talyx
#endif
