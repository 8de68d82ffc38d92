#pragma once

#include <string>

// Sets an environment variable (or unsets it, for a null value) for its lifetime, then puts
// back what was there. As a fixture member declared before the objects that read the variable,
// it outlives them, so their clean-up still sees the test's value.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};
