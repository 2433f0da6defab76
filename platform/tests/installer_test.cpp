// The update shell's command line: each argument reads back as itself, whatever it holds.

#include <gtest/gtest.h>

#include "platform/installer.hpp"

namespace platform {
namespace {

struct Case {
    const char* argument;
    const char* written;
};
constexpr Case kArguments[] = {
    {"-EncodedCommand", "-EncodedCommand"},
    {R"(C:\Temp\zorv-install-0123.ps1)", R"(C:\Temp\zorv-install-0123.ps1)"},  // backslashes alone stay single
    {"", R"("")"},
    {"two words", R"("two words")"},
    {"tab\there", "\"tab\there\""},
    {R"(C:\Program Files\ZORV\)", R"("C:\Program Files\ZORV\\")"},  // before the closing quote: doubled
    {R"(say "hi")", R"("say \"hi\"")"},
    {R"(a\"b)", R"("a\\\"b")"},
    {R"(a\\"b c)", R"("a\\\\\"b c")"},
    {R"(" & calc.exe & ")", R"("\" & calc.exe & \"")"},
};

TEST(CommandLineArgument, QuotedOnlyWhereNeededAndEscapedBeforeQuotes) {
    for (const auto& c : kArguments) EXPECT_EQ(command_line_argument(c.argument), c.written) << c.argument;
}

}  // namespace
}  // namespace platform
