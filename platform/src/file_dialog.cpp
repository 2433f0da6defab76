/*
 * Fills one OPENFILENAMEW from the request, runs the save or open dialog on it, and sorts the
 * outcome into a path, no choice or an error number.
 */
#include "platform/file_dialog.hpp"

#ifdef _WIN32

#include "windows_text.hpp"

#include <commdlg.h>
#include <objbase.h>

#include <vector>

namespace platform {

std::expected<std::optional<std::filesystem::path>, std::string> common_file_dialog(const FileDialog& dialog) {
    // The dialog's folder view needs COM on the thread that shows it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    // "name\0pattern\0\0", as the dialog reads its filters.
    std::wstring filter = windows::wide(dialog.filter_name);
    filter += L'\0';
    filter += windows::wide(dialog.filter_pattern);
    // c_str() supplies the second closing NUL, so only one is appended here.
    filter += L'\0';
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring proposed = dialog.save ? windows::wide(dialog.proposed_name) : std::wstring();
    // The same buffer carries the proposed name in and the chosen path out; copying at most size -
    // 1 characters keeps its closing NUL.
    proposed.copy(file.data(), std::min(proposed.size(), file.size() - 1));
    const std::wstring title = windows::wide(dialog.title);
    const std::wstring folder = dialog.folder.native();

    OPENFILENAMEW box{};
    box.lStructSize = sizeof box;
    box.lpstrFilter = filter.c_str();
    box.nFilterIndex = 1;
    box.lpstrFile = file.data();
    box.nMaxFile = static_cast<DWORD>(file.size());
    box.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    box.lpstrTitle = title.c_str();
    box.lpstrDefExt = L"json";
    box.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                (dialog.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = dialog.save ? GetSaveFileNameW(&box) : GetOpenFileNameW(&box);
    // A false result means closed or failed; only this code tells them apart.
    const DWORD error = chosen ? 0 : CommDlgExtendedError();
    // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize; a failed one
    // must not get any.
    if (SUCCEEDED(com)) CoUninitialize();

    if (chosen) return std::filesystem::path(std::wstring(file.data()));
    if (error == 0) return std::nullopt;  // closed without a choice
    return std::unexpected("the file dialog failed (error " + std::to_string(error) + ")");
}

}  // namespace platform

#endif
