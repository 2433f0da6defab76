#pragma once
// An environment variable set or unset for the life of a test, and what was there put back
// after, so a mode switched on by one test never leaks into the tests that run after it in one
// process.

#include <cstdlib>
#include <optional>
#include <string>

namespace zorv_game::test {

class ScopedEnv {
public:
    // No value: the variable is unset for the test.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* was = std::getenv(name)) before_ = was;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (before_)
            ::setenv(name_, before_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

}  // namespace zorv_game::test
