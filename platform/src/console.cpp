/*
 * Reopens on the parent's console each standard stream whose handle is null, leaving redirected
 * ones alone.
 */
#include "platform/console.hpp"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace platform {

void use_parent_console() {
#ifdef _WIN32
    const bool output = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr;
    const bool errors = GetStdHandle(STD_ERROR_HANDLE) != nullptr;
    // With no parent console the attach fails and nothing is reopened.
    if ((output && errors) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output) (void)std::freopen("CONOUT$", "w", stdout);
    if (!errors) (void)std::freopen("CONOUT$", "w", stderr);
#endif
}

}  // namespace platform
