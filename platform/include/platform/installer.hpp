#pragma once
// Starts a verified update script in a hidden shell and lets it run on its own.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The shell's arguments for the script's path (UTF-8); built by portable code, never spliced.
using InstallerArguments = std::function<std::vector<std::string>(const std::string& script_path)>;

// One argument of a Windows command line, as the C runtime and CommandLineToArgvW read it back:
// in double quotes when empty or holding a space, tab or quote, each quote escaped, and the
// backslashes before a quote or the closing quote doubled.
std::string command_line_argument(std::string_view argument);

// Windows: writes `script` exactly to a new file "%TEMP%\zorv-install-<16 hex>.ps1" (created
// exclusively), then starts powershell.exe by its absolute path under the system folder, each
// argument given through command_line_argument, with no window, no inherited handles and the
// standard streams connected to nothing, and closes both handles without waiting. True once the
// process has started; on any failure the script file is gone. Here updates cannot start:
// always false.
bool launch_installer(std::string_view script, const InstallerArguments& arguments);

}  // namespace platform
