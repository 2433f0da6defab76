#pragma once
// Names from outside (server ids, script texts) that become file names: each must name a file
// directly inside the folder it is joined to, on every system the files may travel to.

#include <expected>
#include <string>
#include <string_view>

namespace platform {

// The longest file name the common file systems hold, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Whether `name` followed by `ending` is a plain file name: `name` is not empty, ".", or "..",
// holds no "/", "\", ":" or NUL byte, is no Windows device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9 in any case, also with an extension), and the whole name fits kMaxFileNameBytes. The
// error is a lower-case sentence saying why not.
std::expected<void, std::string> check_plain_file_name(std::string_view name, std::string_view ending = {});

}  // namespace platform
