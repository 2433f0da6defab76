// The update check's reply.

#include <gtest/gtest.h>

#include "account_records/latest.hpp"

namespace zorv_server_api {
namespace {

// Reads the update check's reply from a table of texts, each paired with either the version it
// must yield or the exact error it must give. Objects and one-element arrays are both accepted.
TEST(Latest, OneRequiredTextOtherKeysSkipped) {
    struct Case {
        const char* text;
        const char* version;  // null: refused with `error`
        const char* error;
    };
    // Errors are compared in full, columns included. For {"url":"x"} the missing key is reported
    // at the closing brace, column 11; for {"version":2} the column is that of the number, 12.
    const Case cases[] = {
        {R"({"version":"1.4.2"})", "1.4.2", nullptr},
        {R"({"url":"https://example.com/zorv.zip","version":"1.4.2-rc1","sha256":"ab","size":1024})", "1.4.2-rc1", nullptr},
        {R"(["2.0"])", "2.0", nullptr},
        {R"({"url":"x"})", nullptr, "missing field `version` at line 1 column 11"},
        {R"({"version":2})", nullptr, "invalid type: integer `2`, expected a string at line 1 column 12"},
        {R"([])", nullptr, "invalid length 0, expected struct Latest with 1 element at line 1 column 2"},
        {R"("1.4.2")", nullptr, "invalid type: string \"1.4.2\", expected struct Latest at line 1 column 7"},
    };
    for (const auto& c : cases) {
        const auto latest = read_latest_json(c.text);
        // A null version marks a refused text, so error is read only in the other branch.
        if (c.version) {
            ASSERT_TRUE(latest.has_value()) << c.text << ": " << latest.error();
            EXPECT_EQ(latest->version, c.version);
        } else {
            ASSERT_FALSE(latest.has_value()) << c.text;
            EXPECT_EQ(latest.error(), c.error) << c.text;
        }
    }
}

}  // namespace
}  // namespace zorv_server_api
