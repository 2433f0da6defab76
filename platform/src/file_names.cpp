/*
 * Judges whether a name is fit to be a single plain file name, by Windows rules as well as others.
 * The checks run from the empty name to the length with its ending, and the first that fails
 * supplies the error text.
 */
#include "platform/file_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

namespace platform {

namespace {

constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"com", "lpt"};

// Case is ignored and the digit must be 1 to 9: "COM1" is a device, "com0" and "com10" are not.
bool is_device(std::string_view stem) {
    std::string lower(stem);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::ranges::find(kDevices, lower) != kDevices.end()) return true;
    return lower.size() == 4 && lower[3] >= '1' && lower[3] <= '9' &&
           std::ranges::find(kNumberedDevices, std::string_view(lower).substr(0, 3)) != kNumberedDevices.end();
}

}  // namespace

std::expected<void, std::string> check_plain_file_name(std::string_view name, std::string_view ending) {
    using Fail = std::unexpected<std::string>;
    if (name.empty()) return Fail(std::string("the name is empty"));
    if (name == "." || name == "..") return Fail(fmt::format("\"{}\" names a folder, not a file", name));
    // The length 4 keeps the NUL in the set.
    if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos)
        return Fail(std::string("the name holds a path separator, a drive mark or a NUL byte"));
    // Only the part before the first dot counts: "nul.tar.gz" is refused for its stem "nul".
    if (is_device(name.substr(0, name.find('.'))))
        return Fail(fmt::format("\"{}\" is a device name", name.substr(0, name.find('.'))));
    if (name.size() + ending.size() > kMaxFileNameBytes)
        return Fail(fmt::format("the file name would be {} bytes, more than the {} a file system holds",
                                name.size() + ending.size(), kMaxFileNameBytes));
    return {};
}

}  // namespace platform
