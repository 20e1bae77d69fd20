#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Environment variables a test changes (HOME, XDG_DATA_HOME...), put back as they were, set or
// unset, when the scope ends: the tests of a program share one process and its environment.
class EnvironmentScope {
public:
    explicit EnvironmentScope(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            mSaved.push_back({name, value != nullptr, value ? value : ""});
        }
    }
    ~EnvironmentScope() {
        for (const Saved& s : mSaved) {
            if (s.set)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    struct Saved {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<Saved> mSaved;
};
