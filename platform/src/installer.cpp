/*
 * Quotes arguments for a Windows command line and, on Windows, starts a PowerShell script without
 * waiting for it. launch_installer writes the script to a randomly named file in the temporary
 * folder, has the given function build the arguments from that path, and creates the process. A
 * failure after the file is written deletes it and gives false; true says only that the process
 * started. On other systems the result is false.
 */
#include "platform/installer.hpp"

#ifdef _WIN32
#include <windows.h>

#include <random>

#include "windows_text.hpp"
#endif

namespace platform {

std::string command_line_argument(std::string_view argument) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(argument);
    std::string out = "\"";
    // The run is held back because its length in the output depends on what follows: a\"b becomes
    // "a\\\"b".
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are plain text unless a quote follows them.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    out += '"';
    return out;
}

#ifdef _WIN32

bool launch_installer(std::string_view script, const InstallerArguments& arguments) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD temp_length = GetTempPathW(MAX_PATH + 1, temp);
    if (temp_length == 0 || temp_length > MAX_PATH) return false;
    std::random_device device;
    std::wstring hex;
    for (int i = 0; i < 16; ++i) hex += L"0123456789abcdef"[device() % 16];
    const std::wstring path = std::wstring(temp) + L"zorv-install-" + hex + L".ps1";

    BOOL wrote = FALSE;
    DWORD written = 0;
    {
        const windows::Handle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.ok()) return false;
        wrote = WriteFile(file.value, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
    }
    if (!wrote || written != script.size()) {
        DeleteFileW(path.c_str());
        return false;
    }

    // By absolute path: a bare name is looked up in the game's folder and the current folder
    // first.
    wchar_t system[MAX_PATH];
    const UINT system_length = GetSystemDirectoryW(system, MAX_PATH);
    if (system_length == 0 || system_length >= MAX_PATH) {
        DeleteFileW(path.c_str());
        return false;
    }
    const std::wstring shell = std::wstring(system) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
    std::wstring command = L"\"" + shell + L"\"";
    for (const auto& argument : arguments(windows::narrow(path)))
        command += L" " + windows::wide(command_line_argument(argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // all three null: connected to nothing
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (!CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, temp,
                        &startup, &process)) {
        DeleteFileW(path.c_str());
        return false;
    }
    // Closing the handles does not end the process.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

#else

bool launch_installer(std::string_view, const InstallerArguments&) { return false; }

#endif

}  // namespace platform
