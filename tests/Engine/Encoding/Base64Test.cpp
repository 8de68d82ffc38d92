#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Errors.h"
#include "Engine/Encoding/Base64.h"

using namespace Engine;

namespace {
struct Vector {
    std::string bytes;
    std::string encoded;
};

// RFC 4648 section 10, the Basic credentials of RFC 7617, and bytes that need "+" and "/".
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
    {std::string("\xFB\xFF\xBF", 3), "+/+/"},
    {std::string("\0\0", 2), "AAA="},
};
} // namespace

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    for (const Vector& v : kVectors) {
        EXPECT_EQ(Base64::Encode(v.bytes), v.encoded) << v.encoded;
        const std::vector<uint8_t> decoded = Base64::Decode(v.encoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), v.bytes) << v.encoded;
    }
}

TEST(Base64Test, DecodeRefusesWhatIsNotStrictBase64) {
    const char* bad[] = {
        "Zg=",      // length
        "Zg",       // unpadded
        "Z===",     // too much padding
        "Zg=a",     // data after padding
        "=Zg=",     // padding first
        "Zm9v!A==", // outside the alphabet
        "Zm9v-_==", // the URL-safe alphabet is not this one
        "Zh==",     // bits set in the padding
        "Zm9=",
        "Zg==Zg==", // padding inside
    };
    for (const char* text : bad)
        EXPECT_THROW(Base64::Decode(text), FormatError) << text;
}
