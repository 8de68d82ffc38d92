/*
 * Saves a variable's old value, overrides it, and restores it on destruction; m_had tells an empty
 * value from an absent one.
 */
#include "Support/ScopedEnvironmentVariable.h"

#include <cstdlib>
#include <utility>

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const char* value) : m_name(std::move(name)) {
    if (const char* old = std::getenv(m_name.c_str())) {
        m_had = true;
        // Copied now, since setenv may invalidate getenv's pointer.
        m_old = old;
    }
    if (value)
        ::setenv(m_name.c_str(), value, 1);
    else
        ::unsetenv(m_name.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (m_had)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}
