/*
 * Gives out two fonts linked into the program as spans over their bytes, without copying, so the
 * spans stay valid for the whole run.
 */
#include "engine/fonts.hpp"

namespace engine::embedded {
extern const unsigned char pixelify_sans[];
extern const std::size_t pixelify_sans_size;
extern const unsigned char departure_mono[];
extern const std::size_t departure_mono_size;
}  // namespace engine::embedded

namespace engine::fonts {

std::span<const unsigned char> pixelify_sans() { return {embedded::pixelify_sans, embedded::pixelify_sans_size}; }
std::span<const unsigned char> departure_mono() { return {embedded::departure_mono, embedded::departure_mono_size}; }

}  // namespace engine::fonts
