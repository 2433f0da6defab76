#pragma once
// Reply texts shared by the account record tests.

#include <string>
#include <string_view>

namespace zorv_server_api::samples {

// A complete profile with every key in declaration order.
inline const std::string kProfile =
    R"({"accountId":"acc-1","avatarBot":"punch","avatarMap":"evergreen_forest","coins":120,)"
    R"("createdAt":"2026-01-01T00:00:00Z","defaultAiDifficulty":"expert","defaultAiSquad":"own",)"
    R"("effectsVolume":7,"handle":"ann","id":"prof-1","musicVolume":5,"primaryColor":"coral",)"
    R"("secondaryColor":"mint","showTutorial":true,"updatedAt":"2026-01-02T00:00:00Z"})";

// `text` with the first `"key":value` member replaced by `member` (empty: removed).
inline std::string with_member(std::string text, std::string_view key, std::string_view member) {
    const std::string start = "\"" + std::string(key) + "\":";
    const auto at = text.find(start);
    if (at == std::string::npos) return text;
    // The member ends at the first comma or closing bracket outside nested values and texts.
    std::size_t end = at + start.size();
    int depth = 0;
    bool in_text = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (in_text) {
            if (c == '\\') ++end;
            else if (c == '"') in_text = false;
            continue;
        }
        if (c == '"') in_text = true;
        else if (c == '{' || c == '[') ++depth;
        else if (c == '}' || c == ']') {
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0) break;
    }
    if (member.empty()) {
        // Take the comma on one side with the member.
        if (end < text.size() && text[end] == ',') return text.erase(at, end + 1 - at);
        return text.erase(at - 1, end - at + 1);
    }
    return text.replace(at, end - at, member);
}

}  // namespace zorv_server_api::samples
