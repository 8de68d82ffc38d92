#include <gtest/gtest.h>

#include <string>

#include "Engine/Net/Uri.h"

using namespace Engine;

namespace {
struct ParseCase {
    std::string text;
    std::string scheme, userInfo, host;
    int port;
    std::string authority, path, query, fragment;
};

const ParseCase kParseCases[] = {
    {"https://Example.COM/a/B?x=1#f", "https", "", "example.com", 443, "example.com", "/a/B", "?x=1", "#f"},
    {"http://127.0.0.1:8080", "http", "", "127.0.0.1", 8080, "127.0.0.1:8080", "", "", ""},
    {"http://host:80/x", "http", "", "host", 80, "host", "/x", "", ""},
    {"HTTPS://host:443", "https", "", "host", 443, "host", "", "", ""},
    {"https://host:80/", "https", "", "host", 80, "host:80", "/", "", ""},
    {"http://host:/x", "http", "", "host", 80, "host", "/x", "", ""},
    {"http://user:pa%40ss@host:81/p@q", "http", "user:pa%40ss", "host", 81, "host:81", "/p@q", "", ""},
    {"http://a@b@host/", "http", "a@b", "host", 80, "host", "/", "", ""},
    {"http://[::1]:9000/x", "http", "", "[::1]", 9000, "[::1]:9000", "/x", "", ""},
    {"http://host?q=/a#/b", "http", "", "host", 80, "host", "", "?q=/a", "#/b"},
    {"https://host/a b/\xC3\xBC", "https", "", "host", 443, "host", "/a b/\xC3\xBC", "", ""},
    {"ftp://files.example/x", "ftp", "", "files.example", 21, "files.example", "/x", "", ""},
    {"custom+x://h:7/x", "custom+x", "", "h", 7, "h:7", "/x", "", ""},
    {"custom://h/x", "custom", "", "h", -1, "h", "/x", "", ""},
};
} // namespace

TEST(UriTest, ParsesSchemeAuthorityAndParts) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        const Uri uri = Uri::Parse(c.text);
        EXPECT_EQ(uri.Scheme(), c.scheme);
        EXPECT_EQ(uri.UserInfo(), c.userInfo);
        EXPECT_EQ(uri.Host(), c.host);
        EXPECT_EQ(uri.Port(), c.port);
        EXPECT_EQ(uri.Authority(), c.authority);
        EXPECT_EQ(uri.SchemeAndAuthority(), c.scheme + "://" + c.authority);
        EXPECT_EQ(uri.Path(), c.path);
        EXPECT_EQ(uri.Query(), c.query);
        EXPECT_EQ(uri.Fragment(), c.fragment);
    }
}

TEST(UriTest, RefusesWhatIsNoAbsoluteUriWithAHost) {
    const std::pair<const char*, const char*> bad[] = {
        {"", "empty"},
        {"not a uri", "no scheme"},
        {"/relative/path", "no scheme"},
        {"http:/one-slash", "no scheme"},
        {"1http://host/", "no scheme"},
        {"http://", "host is empty"},
        {"http://user@:80/", "host is empty"},
        {"http://host:99999/", "out of range"},
        {"http://host:8a/", "not a number"},
        {"http://ho st/", "invalid character"},
        {"http://[::1/", "unterminated"},
        {"http://[::1]x/", "after the IP literal"},
        {"http://h/\n", "control character"},
    };
    for (const auto& [text, reason] : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Uri::TryParse(text));
        try {
            Uri::Parse(text);
            ADD_FAILURE() << "parsed";
        } catch (const UriFormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Uri::Parse(): ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

TEST(UriTest, ParseErrorsNeverShowTheUserInfo) {
    try {
        Uri::Parse("http://name:secret@host:bad/");
        FAIL();
    } catch (const UriFormatError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

TEST(UriTest, AbsoluteUriIsCanonicalAndKeepsEscapes) {
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP://Host:80", "http://host/"},
        {"https://h:8443/a?b#c", "https://h:8443/a?b#c"},
        {"https://h/a b/\xC3\xBC?q=1 2#f g", "https://h/a%20b/%C3%BC?q=1%202#f%20g"},
        {"http://h/a%20b%zz%4", "http://h/a%20b%25zz%254"},
        {"http://h/{x}|\"", "http://h/%7Bx%7D%7C%22"},
    };
    for (const auto& [text, absolute] : cases)
        EXPECT_EQ(Uri::Parse(text).AbsoluteUri(), absolute) << text;
}

TEST(UriTest, SameOriginComparesSchemeHostAndEffectivePort) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"https://a.example/x", "https://A.EXAMPLE:443/y?z", true},
        {"http://h:8080/", "http://h:8080/other", true},
        {"http://h/", "https://h/", false},
        {"http://h:8080/", "http://h:8081/", false},
        {"http://h/", "http://h.example/", false},
        {"http://127.0.0.1/", "http://localhost/", false},
        {"http://u:p@h/", "http://h/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Uri::Parse(c.a).HasSameOrigin(Uri::Parse(c.b)), c.same) << c.a << " " << c.b;
}

TEST(UriTest, EscapeUriStringEscapesAllButUnreservedAndReserved) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {":/?#[]@!$&'()*+,;=", ":/?#[]@!$&'()*+,;="},
        {"http://h:1/a b.ply", "http://h:1/a%20b.ply"},
        {"http://h/sc\xC3\xA8ne \xE2\x82\xAC.zip", "http://h/sc%C3%A8ne%20%E2%82%AC.zip"},
        {"http://h/a%20b", "http://h/a%2520b"}, // already escaped: escaped again
        {"100%", "100%25"},
        {"\"<>\\^`{|}\t", "%22%3C%3E%5C%5E%60%7B%7C%7D%09"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(Uri::EscapeUriString(text), escaped) << text;
}

TEST(UriTest, WithoutUserInfoRemovesOnlyTheUserInfo) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:secret@host/p", "https://host/p"},
        {"https://a@b@host:1/p?q=@#@", "https://host:1/p?q=@#@"},
        {"  http://u:p@h", "  http://h"},
        {"https://host/p@x", "https://host/p@x"},
        {"https://host/p?mail=a@b", "https://host/p?mail=a@b"},
        {"no scheme user@host", "no scheme user@host"},
        {"http://u:p@ho st/not parsable", "http://ho st/not parsable"},
        {"", ""},
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(Uri::WithoutUserInfo(text), safe) << text;
}
