/*
 * Gives one test a folder of its own, made with mkdtemp, and decides at destruction whether to
 * delete or keep it.
 */
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace {
// Suite and test name, with what a file name cannot hold (parameterised names carry '/').
std::string TestName() {
    // Null outside a running test; the folder is then named after "no-test".
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            c = '_';
    return name;
}
} // namespace

TestFolder::TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / ("orvex-" + TestName() + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so after success the pattern is the real path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("TestFolder: cannot make a folder like '" + pattern + "'");
    m_path = pattern;
}

TestFolder::~TestFolder() {
    if (::testing::Test::HasFailure()) {
        std::cerr << "The failed test's files stay in " << m_path.string() << "\n";
        return;
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}
