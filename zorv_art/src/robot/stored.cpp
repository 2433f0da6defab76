// The five stored robot pictures: PNG bytes compiled into the program, decoded with libpng
// from memory. They are constants of the build, so a decoding failure stops the program.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "zorv_art/robot.hpp"

namespace zorv_art::embedded {
// Each array is declared without a length, so its separate size constant is the only bound the
// decoder has.
extern const unsigned char robot_punch[];
extern const std::size_t robot_punch_size;
extern const unsigned char robot_cannon[];
extern const std::size_t robot_cannon_size;
extern const unsigned char robot_air[];
extern const std::size_t robot_air_size;
extern const unsigned char robot_sword[];
extern const std::size_t robot_sword_size;
extern const unsigned char robot_push[];
extern const std::size_t robot_push_size;
}  // namespace zorv_art::embedded

namespace zorv_art::robot {

namespace {

// Far above a 256 by 256 picture, far below what would hurt.
constexpr png_alloc_size_t kChunkLimit = 67'108'864;

// What libpng's calls share. Plain data only: an error longjmps over the frames that use it.
struct Reader {
    // Borrowed, not owned: the bytes must outlive the decoding. offset never passes size, which
    // read_bytes relies on.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Holds the text of the last error after the jump. Longer messages are cut to 255 characters.
    char error[256] = {};
};

struct Header {
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    png_byte channels = 0;
};

// libpng asks for an exact count and has no way to accept less, so a short source must be an
// error. Comparing with size - offset avoids the overflow that offset + count could have: with
// size 100 and offset 90, a request for 20 fails because only 10 remain.
void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > r->size - r->offset) png_error(png, "the picture ends early");
    std::memcpy(out, r->data + r->offset, count);
    r->offset += count;
}

// libpng requires that an error handler does not return. The message is saved first, then control
// goes back to the setjmp of whichever function is running, which returns false.
void on_error(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(r->error, sizeof r->error, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The ancillary chunks libpng knows; the decoder reads none of them.
constexpr png_byte kAncillary[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0"
                                  "sPLT\0sRGB\0sTER\0tEXt\0tIME\0tRNS\0zTXt";

// The libpng calls, each behind its own setjmp; false with r.error set on a decoder error.
bool read_header(Reader& r, Header& h) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
    if (!r.png) {
        std::snprintf(r.error, sizeof r.error, "the decoder could not start");
        return false;
    }
    // The jump target is valid only while this function is active, which is why read_rows sets its
    // own. What must survive a jump is kept in r, outside this frame, so the info pointer can
    // still be freed afterwards.
    if (setjmp(png_jmpbuf(r.png))) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) png_error(r.png, "the decoder could not start");
    png_set_chunk_malloc_max(r.png, kChunkLimit);
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    // Each name takes five bytes, four letters and a zero, and the last zero is the literal's own
    // terminator. 19 names make 95 bytes, and 95 / 5 = 19. A name added without its separator
    // would shift the ones after it.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kAncillary, static_cast<int>(sizeof kAncillary / 5));
    // Must come before png_read_info, which already pulls bytes through this callback.
    png_set_read_fn(r.png, &r, read_bytes);
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &h.width, &h.height, &h.bit_depth, &h.colour_type, nullptr, nullptr, nullptr);
    h.channels = png_get_channels(r.png, r.info);
    return true;
}

// Needs a successful read_header on the same Reader and one pointer for each row, each with room
// for a full row. No conversions are requested, so rows arrive in the file's own format.
bool read_rows(Reader& r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, rows);
    png_read_end(r.png, nullptr);
    return true;
}

std::string colour_name(int colour_type) {
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY: return "grey";
        case PNG_COLOR_TYPE_PALETTE: return "palette";
        case PNG_COLOR_TYPE_RGB: return "RGB";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return "grey and alpha";
        case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
        default: return fmt::format("colour type {}", colour_type);
    }
}

// Frees libpng's state however the decoding ends.
struct Session {
    // libpng keeps pointers to this Reader for its error and read callbacks, so it must not move
    // or be copied while decoding goes on.
    Reader reader;
    ~Session() { png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr); }
};

}  // namespace

std::span<const std::uint8_t> stored_picture(std::size_t kind) {
    using namespace embedded;
    // The position in this list is the robot kind, so the order must not change. The spans only
    // view the compiled-in arrays.
    const std::span<const std::uint8_t> pictures[kStoredPictures] = {
        {robot_punch, robot_punch_size}, {robot_cannon, robot_cannon_size}, {robot_air, robot_air_size},
        {robot_sword, robot_sword_size}, {robot_push, robot_push_size},
    };
    engine::ensure(kind < kStoredPictures, "stored robot pictures are kinds 0 to 4");
    return pictures[kind];
}

// Returns the bytes of a whole picture with each row rounded up to full bytes, or nothing if a
// step overflows. 256 by 256 with 4 channels of 8 bits has rows of (8192 + 7) / 8 = 1024 bytes and
// 262144 in all. Ten one-bit pixels need (10 + 7) / 8 = 2 bytes.
std::optional<std::size_t> frame_bytes(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                                       std::uint32_t bit_depth) {
    std::size_t bits = 0, row = 0, total = 0;
    if (__builtin_mul_overflow(std::size_t{width}, std::size_t{channels}, &bits) ||
        __builtin_mul_overflow(bits, std::size_t{bit_depth}, &bits) || __builtin_add_overflow(bits, 7u, &bits)) {
        return std::nullopt;
    }
    row = bits / 8;
    if (__builtin_mul_overflow(row, std::size_t{height}, &total)) return std::nullopt;
    return total;
}

Image decode_stored_picture(std::span<const std::uint8_t> png) {
    Session s;
    s.reader.data = png.data();
    s.reader.size = png.size();
    Header h;
    if (!read_header(s.reader, h)) engine::fail(fmt::format("embedded robot sprite must be a valid PNG: {}", s.reader.error));
    const std::optional<std::size_t> bytes =
        frame_bytes(h.width, h.height, h.channels, static_cast<std::uint32_t>(h.bit_depth));
    if (!bytes) engine::fail(fmt::format("robot sprites are small: {} by {}", h.width, h.height));
    // The vectors live in this frame, outside read_rows, so a jump on a decoder error does not
    // pass over their destructors.
    std::vector<std::uint8_t> pixels(*bytes, 0);
    // Gets the row length back from the total, 262144 / 256 = 1024, with a guard against dividing
    // by a height of 0.
    const std::size_t row = h.height == 0 ? 0 : *bytes / h.height;
    std::vector<png_bytep> rows(h.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * row;
    if (!read_rows(s.reader, rows.data())) engine::fail(fmt::format("embedded robot sprite must decode: {}", s.reader.error));
    // The buffer was sized from the header, so other formats decode without overrunning it and are
    // refused only here. The check matters because the passes over a body picture step through it
    // four bytes at a time.
    if (h.colour_type != PNG_COLOR_TYPE_RGB_ALPHA || h.bit_depth != 8) {
        engine::fail(fmt::format("robot sprites are 8-bit RGBA: found ({}, {}), expected (RGBA, 8)",
                                 colour_name(h.colour_type), h.bit_depth));
    }
    Image out;
    out.pixels = std::move(pixels);
    out.width = h.width;
    out.height = h.height;
    return out;
}

}  // namespace zorv_art::robot
