#include "engine/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#if defined(__linux__)
#include <epoxy/glx.h>
// After Xlib, which epoxy's header brings.
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/log.hpp"

namespace engine::window {

namespace {

// Whether the current context's window keeps its frame when shown by copying parts of it: on
// X, with a software renderer that offers the copy.
bool keeps_frame_here() {
#if defined(__linux__)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return false;
    Display* display = glXGetCurrentDisplay();
    if (!display || !glXGetCurrentDrawable()) return false;
    const int screen = DefaultScreen(display);
    if (!epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer") ||
        !epoxy_has_glx_extension(display, screen, "GLX_MESA_query_renderer"))
        return false;
    unsigned accelerated = 1;
    return glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_ACCELERATED_MESA, &accelerated) && accelerated == 0;
#else
    return false;
#endif
}

#if defined(__linux__)
bool x_refused = false;
int note_x_error(Display*, XErrorEvent*) {
    x_refused = true;
    return 0;
}
#endif

}  // namespace

#if defined(__linux__)
// The frame's parts are read into memory shared with the X server and put into the window from
// there, all of them without waiting: the server copies them while the next frame is drawn.
// (Mesa's own copy of a part waits for the server to finish each one.)
struct Window::SharedImage {
    Display* display = nullptr;
    ::Window drawable = 0;
    GC gc = nullptr;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool attached = false;

    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    ~SharedImage() {
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (image) {
            image->data = nullptr;  // the segment's, not Xlib's
            XDestroyImage(image);
        }
        if (segment.shmaddr) shmdt(segment.shmaddr);
        if (gc) XFreeGC(display, gc);
    }

    // None where the server or the context can't: a remote display, another pixel layout, no
    // inverted reads.
    static std::unique_ptr<SharedImage> make(int w, int h) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (!display || !drawable || !XShmQueryExtension(display) || !epoxy_has_gl_extension("GL_MESA_pack_invert"))
            return nullptr;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, drawable, &attributes)) return nullptr;
        const Visual* visual = attributes.visual;
        // Read as BGRA bytes: 32-bit pixels, red in the third byte.
        if ((attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xff0000 ||
            visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
            return nullptr;
        auto s = std::make_unique<SharedImage>();
        s->display = display;
        s->drawable = drawable;
        s->image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                                   &s->segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (!s->image || s->image->bits_per_pixel != 32 || s->image->byte_order != LSBFirst) return nullptr;
        s->segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(s->image->bytes_per_line) * static_cast<std::size_t>(h),
                                  IPC_CREAT | 0600);
        if (s->segment.shmid < 0) return nullptr;
        void* at = shmat(s->segment.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(s->segment.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        s->segment.shmaddr = s->image->data = static_cast<char*>(at);
        s->segment.readOnly = True;
        // A server that can't reach the segment says so only in an error event.
        x_refused = false;
        const auto before = XSetErrorHandler(note_x_error);
        XShmAttach(display, &s->segment);
        XSync(display, False);
        XSetErrorHandler(before);
        shmctl(s->segment.shmid, IPC_RMID, nullptr);  // freed once both sides let go
        if (x_refused) return nullptr;
        s->attached = true;
        s->gc = XCreateGC(display, drawable, 0, nullptr);
        return s;
    }

    // Puts these parts of the framebuffer into the window (x, y, width, height from the
    // bottom-left corner; none: all of it).
    void put(std::span<const std::array<int, 4>> parts, unsigned from) {
        // Its parts are written again only once the server has read the last ones.
        XSync(display, False);
        const int w = image->width, h = image->height;
        GLint pack_buffer = 0, read_framebuffer = 0, alignment = 4;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, image->bytes_per_line / 4);
        // The image's rows start at the top, as a picture's do.
        if (!from) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
        // A part costs the read and the server about as much as this many pixels more: past the
        // window's pixels, it is shown whole.
        constexpr double kPartPixels = 3000.0;
        double cost = 0.0;
        for (const auto& p : parts) cost += kPartPixels + double(p[2]) * double(p[3]);
        const std::array<int, 4> whole{0, 0, w, h};
        if (parts.empty() || cost >= double(w) * double(h)) parts = std::span(&whole, 1);
        for (const auto& [px, py, pw, ph] : parts) {
            const int x0 = std::clamp(px, 0, w), x1 = std::clamp(px + pw, 0, w);
            const int y0 = std::clamp(py, 0, h), y1 = std::clamp(py + ph, 0, h);
            if (x1 <= x0 || y1 <= y0) continue;
            const int top = h - y1;
            glReadPixels(x0, from ? top : y0, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_BYTE,
                         image->data + static_cast<std::ptrdiff_t>(top) * image->bytes_per_line + x0 * 4);
            XShmPutImage(display, drawable, gc, image, x0, top, x0, top, static_cast<unsigned>(x1 - x0),
                         static_cast<unsigned>(y1 - y0), False);
        }
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
        XFlush(display);
    }
};
#else
struct Window::SharedImage {};
#endif

void start_core() {
    if (SDL_Init(SDL_INIT_AUDIO) != 0) log::warn("audio", "SDL's audio does not start: {}", SDL_GetError());
}

std::expected<std::unique_ptr<Window>, std::string> Window::open(const WindowSettings& s) {
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::unexpected(fmt::format("the video system could not start: {}", SDL_GetError()));
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // An sRGB framebuffer with alpha lets the renderer draw the frame straight into the window.
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    std::unique_ptr<Window> w(new Window());
    w->scale_factor_ = s.scale_factor_override.value_or(s.scale_factor);
    if (w->scale_factor_ <= 0.0f) w->scale_factor_ = 1.0f;
    // SDL sizes are logical; the settings give physical pixels.
    auto logical = [&](std::uint32_t v) {
        return std::max(1, static_cast<int>(static_cast<float>(v) / w->scale_factor_));
    };
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= s.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    const int x = s.position ? s.position->x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = s.position ? s.position->y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    if (s.fixed_frame) w->fixed_ = ui::Vec2{static_cast<float>(s.width), static_cast<float>(s.height)};
    w->window_ = SDL_CreateWindow(s.title.c_str(), x, y, logical(s.width), logical(s.height), flags);
    if (!w->window_) {
        // Without such a framebuffer the renderer draws off screen and copies.
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        w->window_ = SDL_CreateWindow(s.title.c_str(), x, y, logical(s.width), logical(s.height), flags);
    }
    if (!w->window_) return std::unexpected(fmt::format("the window could not open: {}", SDL_GetError()));
    if (s.min_width || s.min_height) SDL_SetWindowMinimumSize(w->window_, logical(s.min_width), logical(s.min_height));
    if (s.max_width || s.max_height)
        SDL_SetWindowMaximumSize(w->window_, s.max_width ? logical(*s.max_width) : INT_MAX / 2,
                                 s.max_height ? logical(*s.max_height) : INT_MAX / 2);
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return std::unexpected(fmt::format("the OpenGL 3.3 context could not be made: {}", SDL_GetError()));
    SDL_GL_MakeCurrent(w->window_, w->context_);
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    w->keeps_frame_ = keeps_frame_here();
    SDL_StartTextInput();
    log::info("window", "opened {}x{} with {}", s.width, s.height,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

Window::~Window() {
    shared_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

std::chrono::nanoseconds steady_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::chrono::nanoseconds wait_left(std::chrono::nanoseconds wait, std::chrono::nanoseconds woke,
                                   std::chrono::nanoseconds now) {
    const auto spent = now - woke;
    return spent >= wait ? std::chrono::nanoseconds{0} : wait - std::max(spent, std::chrono::nanoseconds{0});
}

std::chrono::nanoseconds due_at(std::chrono::nanoseconds last_due, std::chrono::nanoseconds wait,
                                std::chrono::nanoseconds woke) {
    const auto next = last_due + wait;
    return woke < next || woke - next > wait ? woke : next;
}

std::chrono::nanoseconds SteadyShow::hold(std::chrono::nanoseconds took, std::chrono::nanoseconds wait) {
    using std::chrono::nanoseconds;
    nanoseconds steady{0};
    if (const std::size_t n = std::min(count_, kRecent); n > 0) {
        // Nine in ten of the recent frames were ready by then.
        auto sorted = recent_;
        const auto at = sorted.begin() + static_cast<std::ptrdiff_t>((n - 1) * 9 / 10);
        std::nth_element(sorted.begin(), at, sorted.begin() + static_cast<std::ptrdiff_t>(n));
        steady = std::min(*at, wait * 3 / 4);
    }
    recent_[count_++ % kRecent] = std::max(took, nanoseconds{0});
    return took < steady ? steady - took : nanoseconds{0};
}

std::chrono::milliseconds event_timeout(std::chrono::nanoseconds wait) {
    // SDL waits in whole milliseconds of an int.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(wait).count();
    return std::chrono::milliseconds(std::clamp<long long>(ms, 0, INT_MAX));
}

ShownFrame fit_frame(ui::Vec2 frame, ui::Vec2 drawable) {
    if (frame.x <= 0.0f || frame.y <= 0.0f) return {0, 0, drawable.x, drawable.y};
    const float k = std::min(drawable.x / frame.x, drawable.y / frame.y);
    const float w = frame.x * k, h = frame.y * k;
    return {(drawable.x - w) / 2.0f, (drawable.y - h) / 2.0f, w, h};
}

void Window::note(SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
         event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        exposed_ = true;
    map_pointer(event);
}

void Window::map_pointer(SDL_Event& event) const {
    if (!fixed_ || event.type != SDL_MOUSEMOTION) return;
    // The window system's point, over the frame as shown, to the frame's logical pixels.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const ShownFrame shown = fit_frame(*fixed_, {static_cast<float>(w), static_cast<float>(h)});
    if (shown.width <= 0.0f || shown.height <= 0.0f) return;
    const auto to_frame = [&](int v, float origin, float extent, float frame) {
        return static_cast<int>(std::lround((static_cast<float>(v) - origin) / extent * frame / scale_factor_));
    };
    event.motion.x = to_frame(event.motion.x, shown.x, shown.width, fixed_->x);
    event.motion.y = to_frame(event.motion.y, shown.y, shown.height, fixed_->y);
}

bool Window::pump(input::Translator& translator, std::chrono::nanoseconds wait) {
    SDL_Event event;
    bool any = false;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(event_timeout(wait).count())) == 1) {
        note(event);
        translator.feed(event);
        any = true;
    }
    // The wait read every event the system had; the rest are taken without asking it again.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        note(event);
        translator.feed(event);
        any = true;
    }
    translator.end_batch();
    translator.window().physical_size = physical_size();
    return any;
}

void Window::apply(const WindowSettings& now, const WindowSettings& before) {
    if (now.scale_factor_override != before.scale_factor_override || now.scale_factor != before.scale_factor) {
        scale_factor_ = now.scale_factor_override.value_or(now.scale_factor);
        if (scale_factor_ <= 0.0f) scale_factor_ = 1.0f;
    }
    if (now.width != before.width || now.height != before.height || scale_factor_ != (before.scale_factor_override.value_or(before.scale_factor))) {
        const auto logical = [&](std::uint32_t v) { return std::max(1, static_cast<int>(static_cast<float>(v) / scale_factor_)); };
        SDL_SetWindowSize(window_, logical(now.width), logical(now.height));
    }
    if (now.position != before.position && now.position) SDL_SetWindowPosition(window_, now.position->x, now.position->y);
    if (now.fixed_frame) fixed_ = ui::Vec2{static_cast<float>(now.width), static_cast<float>(now.height)};
    else fixed_.reset();
}

#if defined(__linux__)
namespace {

// These parts of a frame drawn upside down in `from` into the window's framebuffer, the right way up.
void blit_upright(unsigned from, std::span<const std::array<int, 4>> parts, int h) {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (const auto& [x, y, pw, ph] : parts)
        glBlitFramebuffer(x, h - y - ph, x + pw, h - y, x, y + ph, x + pw, y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glEnable(GL_FRAMEBUFFER_SRGB);
}

}  // namespace
#endif

bool Window::show(std::span<const std::array<int, 4>> parts, unsigned from) {
#if defined(__linux__)
    if (keeps_frame_) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        const std::array<int, 4> whole{0, 0, w, h};
        if (w != shown_w_ || h != shown_h_) {
            shown_w_ = w;
            shown_h_ = h;
            shared_.reset();
            at_size_ = AtSize::Nothing;
        }
        if (!shared_ && !unshared_) {
            shared_ = SharedImage::make(w, h);
            unshared_ = !shared_;
            if (unshared_) log::info("window", "the X server shares no memory with this window: each part shown waits for it");
        }
        if (at_size_ != AtSize::Swapped && !(from && shared_)) {
            // A framebuffer takes a new size only at a swap, which leaves it undefined. A frame
            // of the renderer's own goes into it first and is shown whole after it, so the swap
            // shows no black frame.
            at_size_ = AtSize::Swapped;
            if (from) blit_upright(from, std::span(&whole, 1), h);
            SDL_GL_SwapWindow(window_);
            if (!from) return false;
            parts = std::span(&whole, 1);
        } else if (at_size_ == AtSize::Nothing) {
            // Put through shared memory, the frame never passes the framebuffer: it is not
            // swapped (a whole window's swap costs a software renderer some 10 ms), and the
            // window's first frame is the picture.
            at_size_ = AtSize::ThroughMemory;
            parts = std::span(&whole, 1);
        }
        if (shared_) {
            shared_->put(parts, from);
            return true;
        }
        // Copying leaves the framebuffer as it was. Each copy waits for the server, so many
        // parts are copied as the box around them.
        constexpr std::size_t kMostParts = 16;
        std::array<int, 4> box{0, 0, w, h};
        if (parts.size() > kMostParts) {
            box = parts.front();
            for (const auto& [x, y, pw, ph] : parts) {
                const int x1 = std::max(box[0] + box[2], x + pw), y1 = std::max(box[1] + box[3], y + ph);
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = x1 - box[0];
                box[3] = y1 - box[1];
            }
        }
        if (parts.empty() || parts.size() > kMostParts) parts = std::span(&box, 1);
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (from) blit_upright(from, parts, h);
        for (const auto& [x, y, pw, ph] : parts) glXCopySubBufferMESA(display, drawable, x, y, pw, ph);
        return true;
    }
#endif
    (void)parts;
    (void)from;
    SDL_GL_SwapWindow(window_);
    return !keeps_frame_;
}

void Window::finish_drawing() { glFinish(); }

void Window::make_current() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

ui::Vec2 Window::physical_size() const {
    if (fixed_) return *fixed_;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w) * scale_factor_, static_cast<float>(h) * scale_factor_};
}

bool Window::focused() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }
std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

std::optional<std::string> Window::clipboard_text() const {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

bool Window::set_clipboard_text(std::string_view text) { return SDL_SetClipboardText(std::string(text).c_str()) == 0; }

}  // namespace engine::window
