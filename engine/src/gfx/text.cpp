/*
 * Turns styled UTF-8 text into positioned glyphs and glyphs into pixel masks, with FreeType
 * supplying glyph indices, metrics and bitmaps. A layout resolves each span's font, flattens the
 * spans into one list of atoms, breaks that list into lines, then places the glyphs of each line
 * on a baseline. Measuring runs the same code without collecting glyphs, so both break lines
 * alike. Advances are cached per font, size and glyph, with a faster table for ASCII, and
 * installing a font must drop what was cached under its id. Font 0 stands in for ids with no face,
 * so it has to be installed before layout.
 */
#include "engine/text.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/check.hpp"
#include "engine/utf8.hpp"

namespace engine::text {

// Where no scalar can be read, U+FFFD is emitted and only one byte is skipped, so decoding picks
// up again at the next possible start. A scalar takes at least one byte, so the reserved byte
// count is enough.
std::vector<char32_t> decode_utf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto scalar = utf8::scalar_at(s, i);
        out.push_back(scalar ? scalar->value : 0xfffd);
        i += scalar ? scalar->length : 1;
    }
    return out;
}

// Surrogates and values above 0x10ffff have no UTF-8 form and are written as U+FFFD. Each branch
// puts the high bits in the lead byte and six bits in each byte after it: 0xe9 becomes 0xc3 0xa9.
std::string encode_utf8(std::span<const char32_t> points) {
    std::string out;
    out.reserve(points.size());
    for (char32_t c : points) {
        if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) c = 0xfffd;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

struct Fonts::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;                   // by font id, null when none
    std::vector<std::vector<unsigned char>> bytes; // each face reads its own copy
    // In 1/64 px; 0 means no size has been set since the face was installed.
    std::vector<FT_F26Dot6> current;              // the char size each face is set to
    std::unordered_map<std::uint64_t, float> advances;

    FT_Face face(ui::FontId id) {
        if (id.index < faces.size() && faces[id.index]) return faces[id.index];
        // Unknown fonts draw in the default one.
        ensure(!faces.empty() && faces[0], "a default font is installed before text is laid out");
        return faces[0];
    }
    // The same fallback as face(), but giving an index and not checking that font 0 exists; layout
    // calls face() as well for that check.
    std::uint32_t resolved(ui::FontId id) const {
        return id.index < faces.size() && faces[id.index] ? id.index : 0;
    }
    // At 72 dpi a point is a pixel, so size is the em height in pixels: 16.5 becomes 1056. A face
    // holds one size at a time, so this must come before loading a glyph or reading the size's
    // metrics.
    void set_size(std::uint32_t font, float size) {
        const FT_F26Dot6 s = static_cast<FT_F26Dot6>(std::lround(size * 64.0f));
        if (current[font] == s) return;
        FT_Set_Char_Size(faces[font], 0, s, 72, 72);
        current[font] = s;
    }
    // Shared by advance() and rasterize(), so the spacing comes from the same hinted outlines that
    // are drawn.
    static constexpr FT_Int32 kLoad = FT_LOAD_TARGET_MONO;

    // Glyphs and advances of the first 128 code points, per font and size.
    struct AsciiTable {
        std::uint32_t font = 0;
        std::int64_t size = 0;
        std::array<std::uint32_t, 128> glyph{};
        std::array<float, 128> advance{};
        // Needed because glyph 0 and an advance of 0 are also valid results of a lookup.
        std::array<bool, 128> known{};
    };
    std::vector<AsciiTable> tables;
    // An index rather than a pointer, as `tables` may reallocate; equal to tables.size() when
    // there is none.
    std::size_t last_table = 0;

    // Code points from 128 up ask FreeType for their index each time, and only their advance is
    // cached.
    std::pair<std::uint32_t, float> glyph_of(std::uint32_t font, float size, char32_t cp) {
        if (cp >= 128) {
            const std::uint32_t g = FT_Get_Char_Index(faces[font], cp);
            return {g, advance(font, size, g)};
        }
        const std::int64_t key = std::lround(size * 64.0f);
        // Consecutive characters mostly share font and size, so the search below is skipped for
        // them.
        if (last_table >= tables.size() || tables[last_table].font != font || tables[last_table].size != key) {
            last_table = tables.size();
            for (std::size_t i = 0; i < tables.size(); ++i)
                if (tables[i].font == font && tables[i].size == key) last_table = i;
            if (last_table == tables.size()) {
                tables.push_back({});
                tables.back().font = font;
                tables.back().size = key;
            }
        }
        auto& t = tables[last_table];
        if (!t.known[cp]) {
            t.glyph[cp] = FT_Get_Char_Index(faces[font], cp);
            t.advance[cp] = advance(font, size, t.glyph[cp]);
            t.known[cp] = true;
        }
        return {t.glyph[cp], t.advance[cp]};
    }

    struct Atom {
        char32_t cp;
        std::uint32_t font, glyph, span;
        float size, advance;
    };
    // Overwritten by the next layout, so layouts on one Fonts must not overlap.
    std::vector<Atom> atoms;  // reused by every layout

    float advance(std::uint32_t font, float size, std::uint32_t glyph) {
        // Font in the top 8 bits, size in 1/64 px in the next 24, glyph in the low 32: font 1 at
        // 16 px, glyph 0x24, gives 0x0100040000000024. install() relies on the font's place here.
        const std::uint64_t key = (std::uint64_t{font} << 56) |
                                  (std::uint64_t(std::lround(size * 64.0f)) & 0xffffffu) << 32 | glyph;
        if (auto it = advances.find(key); it != advances.end()) return it->second;
        set_size(font, size);
        float adv = 0.0f;
        if (FT_Load_Glyph(faces[font], glyph, kLoad) == 0)
            adv = static_cast<float>(faces[font]->glyph->advance.x) / 64.0f;
        // A glyph that fails to load is remembered too, with advance 0, and is not tried again.
        advances.emplace(key, adv);
        return adv;
    }
};

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {
    ensure(FT_Init_FreeType(&impl_->library) == 0, "FreeType starts");
}

// Faces go before the library that owns them. Their bytes are still alive here, since impl_ is
// destroyed only after this body.
Fonts::~Fonts() {
    for (auto f : impl_->faces)
        if (f) FT_Done_Face(f);
    FT_Done_FreeType(impl_->library);
}

// The new face is opened before anything is changed, so unreadable bytes leave the font already
// under this id in place. Ids skipped over by the resize stay null and fall back to font 0.
std::expected<ui::FontId, std::string> Fonts::install(ui::FontId id, std::span<const unsigned char> bytes) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    FT_Face face = nullptr;
    const FT_Error err = FT_New_Memory_Face(impl_->library, copy.data(), static_cast<FT_Long>(copy.size()), 0, &face);
    if (err != 0) return std::unexpected(fmt::format("the font could not be read (FreeType error {})", err));
    if (id.index >= impl_->faces.size()) {
        impl_->faces.resize(id.index + 1, nullptr);
        impl_->current.resize(id.index + 1, 0);
        impl_->bytes.resize(id.index + 1);
    }
    if (impl_->faces[id.index]) FT_Done_Face(impl_->faces[id.index]);
    // Moving the vector hands over its heap buffer, so the address FreeType was given stays valid.
    // The old face had to be closed first, as it reads the bytes replaced here.
    impl_->bytes[id.index] = std::move(copy);
    impl_->faces[id.index] = face;
    impl_->current[id.index] = 0;
    std::erase_if(impl_->advances, [&](const auto& kv) { return (kv.first >> 56) == id.index; });
    std::erase_if(impl_->tables, [&](const auto& t) { return t.font == id.index; });
    // Erasing shifts the tables, so the remembered index is reset and the next lookup searches.
    impl_->last_table = impl_->tables.size();
    return id;
}

bool Fonts::has(ui::FontId id) const { return id.index < impl_->faces.size() && impl_->faces[id.index]; }

std::string Fonts::family(ui::FontId id) const {
    if (!has(id)) return {};
    const char* name = impl_->faces[id.index]->family_name;
    return name ? name : "";
}

bool Fonts::is_cff(ui::FontId id) const {
    if (!has(id)) return false;
    const char* format = FT_Get_Font_Format(impl_->faces[id.index]);
    return format && std::string_view(format) == "CFF";
}

Laid Fonts::lay_out(const ui::Text& text, std::optional<float> wrap_width, float scale) {
    Laid out;
    lay_out_into(text, wrap_width, scale, &out);
    return out;
}

// The returned value carries only width and height; glyphs are appended to `glyphs_out`, or not
// computed when it is null. Sizes and positions are in physical pixels, scale included.
Laid Fonts::lay_out_into(const ui::Text& text, std::optional<float> wrap_width, float scale, Laid* glyphs_out) {
    using Atom = Impl::Atom;
    auto& atoms = impl_->atoms;
    atoms.clear();
    for (std::uint32_t si = 0; si < text.spans.size(); ++si) {
        const auto& span = text.spans[si];
        const std::uint32_t font = impl_->resolved(span.font);
        (void)impl_->face(span.font);
        const float size = span.size * scale;
        auto add = [&](char32_t cp) {
            if (cp == U'\n') {
                // A newline keeps its span's font and size, from which an empty line takes its
                // height.
                atoms.push_back({cp, font, 0, si, size, 0.0f});
                return;
            }
            const auto [glyph, adv] = impl_->glyph_of(font, size, cp);
            atoms.push_back({cp, font, glyph, si, size, adv});
        };
        bool ascii = true;
        for (char c : span.text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            for (char c : span.text) add(static_cast<char32_t>(c));
        } else {
            for (char32_t cp : decode_utf8(span.text)) add(cp);
        }
    }
    const bool wraps = text.wrap && wrap_width.has_value();
    const float limit = wraps ? *wrap_width : 0.0f;

    struct LineOut {
        std::size_t first = 0, last = 0;  // atoms [first, last)
        float width = 0.0f;
        float size = 0.0f;
        std::uint32_t font = 0;
    };
    thread_local std::vector<LineOut> lines;
    lines.clear();
    LineOut line;
    float pen = 0.0f;       // width including trailing spaces
    float visible = 0.0f;   // width without trailing spaces
    auto close_line = [&](std::size_t end) {
        line.last = end;
        line.width = visible;
        lines.push_back(line);
        line = LineOut{end, end, 0.0f, 0.0f, 0};
        pen = visible = 0.0f;
    };
    std::size_t i = 0;
    while (i < atoms.size()) {
        if (atoms[i].cp == U'\n') {
            close_line(i);
            // The newline belongs to neither line: "a\nb" gives atoms [0, 1) and [2, 3).
            line.first = line.last = i + 1;
            ++i;
            continue;
        }
        if (atoms[i].cp == U' ') {
            pen += atoms[i].advance;
            ++i;
            continue;
        }
        // One word.
        std::size_t j = i;
        float word = 0.0f;
        while (j < atoms.size() && atoms[j].cp != U' ' && atoms[j].cp != U'\n') word += atoms[j++].advance;
        // A word that does not fit starts the next line; the spaces before it stay behind.
        if (wraps && visible > 0.0f && pen + word > limit) close_line(i);
        // With a limit of 100, words of 60 and a space of 10, the second word would reach 130, so
        // the first line closed at width 60 and pen restarts from 0. A word too wide for an empty
        // line is kept whole and overflows.
        pen += word;
        visible = pen;
        i = j;
    }
    // Runs for empty text and after a final newline too, so both still yield a line with height.
    close_line(atoms.size());

    Laid out;
    float y = 0.0f;
    for (auto& ln : lines) {
        float size = 0.0f;
        std::uint32_t font = 0;
        for (std::size_t k = ln.first; k < ln.last; ++k)
            if (atoms[k].size > size) { size = atoms[k].size; font = atoms[k].font; }
        if (size == 0.0f) {
            // An empty line takes the size of the span it stands in.
            const std::size_t at = std::min(ln.first, atoms.empty() ? 0 : atoms.size() - 1);
            // After a final newline ln.first is one past the end; the clamp picks that newline's
            // atom.
            if (!atoms.empty()) { size = atoms[at].size; font = atoms[at].font; }
            else if (!text.spans.empty()) { size = text.spans[0].size * scale; font = impl_->resolved(text.spans[0].font); }
        }
        const float height = size * text.line_height;
        out.width = std::max(out.width, ln.width);
        y += height;
        if (!glyphs_out) continue;  // measuring needs no glyphs
        float ascent = 0.0f, descent = 0.0f;
        if (size > 0.0f) {
            impl_->set_size(font, size);
            const auto& m = impl_->faces[font]->size->metrics;
            ascent = static_cast<float>(m.ascender) / 64.0f;
            descent = static_cast<float>(-m.descender) / 64.0f;
        }
        // The space left over is split evenly above and below: a first line of height 20 with
        // ascent 12 and descent 4 has its baseline at 0 + 2 + 12 = 14. Rounding keeps it on a
        // whole pixel row.
        const float baseline = std::round(y - height + (height - (ascent + descent)) * 0.5f + ascent);
        float x = 0.0f;
        for (std::size_t k = ln.first; k < ln.last; ++k) {
            const Atom& a = atoms[k];
            if (a.cp == U'\n') continue;
            if (a.cp != U' ') glyphs_out->glyphs.push_back({ui::FontId{a.font}, a.glyph, a.size, x, baseline, a.span});
            x += a.advance;
        }
    }
    out.height = y;
    if (glyphs_out) {
        glyphs_out->width = out.width;
        glyphs_out->height = out.height;
    }
    return out;
}

layout::Size Fonts::measure(const ui::Text& text, std::optional<float> width, layout::Space ws, float scale) {
    // A width handed back by the layout (a measured width over the scale, less padding added
    // before) comes back a rounding step short at fractional scales; lines are whole 1/64 px,
    // so half of that never lets a longer line through.
    constexpr float kSlack = 1.0f / 128.0f;
    // A given width wins over the available space. A limit of 0 puts each word on its own line,
    // the narrowest layout; with no limit only newlines break.
    std::optional<float> wrap;
    if (width) wrap = *width * scale + kSlack;
    else if (ws.kind == layout::Space::Kind::MinContent) wrap = 0.0f;
    else if (ws.kind == layout::Space::Kind::Definite) wrap = ws.value * scale + kSlack;
    const Laid laid = lay_out_into(text, wrap, scale, nullptr);
    // Whole physical pixels, so the drawn lines fit the box they were measured for.
    return {std::ceil(laid.width) / scale, laid.height / scale};
}

// Gives an empty bitmap when the glyph can't be loaded or rendered. The pixels are copied out
// because the face's glyph slot is reused by the next load.
Bitmap Fonts::rasterize(ui::FontId id, float size, std::uint32_t glyph) {
    Bitmap out;
    const std::uint32_t font = impl_->resolved(id);
    impl_->set_size(font, size);
    FT_Face face = impl_->faces[font];
    if (FT_Load_Glyph(face, glyph, Impl::kLoad) != 0) return out;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return out;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.alpha.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        // Rows are `pitch` bytes apart, which may exceed the width's bytes or be negative, hence
        // the signed offset.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        for (int col = 0; col < out.width; ++col) {
            // Eight pixels to a byte, leftmost in the highest bit: column 10 is byte 1, shifted
            // right by 5.
            const bool on = (src[col >> 3] >> (7 - (col & 7))) & 1;
            out.alpha[static_cast<std::size_t>(row * out.width + col)] = on ? 255 : 0;
        }
    }
    return out;
}

}  // namespace engine::text
