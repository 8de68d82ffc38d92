#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Encoding/Base64.h"

namespace Orvex::Test {

// Fails the test for every log line that holds credential material: the user name, the
// password, the Base64 token of "user:password", or an "Authorization:" header line. Words
// such as "Basic" are no credential: a 401's WWW-Authenticate header and the failure
// checklist name the scheme.
inline void ExpectNoCredentials(const std::vector<std::string>& lines, const std::string& user,
                                const std::string& password) {
    const std::string token = Engine::Base64::Encode(user + ":" + password);
    for (const std::string& line : lines)
        for (const std::string& secret : {user, password, token, std::string("Authorization:")})
            EXPECT_EQ(line.find(secret), std::string::npos) << "credential material in the log: " << line;
}

} // namespace Orvex::Test
