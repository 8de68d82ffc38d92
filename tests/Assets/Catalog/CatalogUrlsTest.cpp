#include <gtest/gtest.h>

#include "Assets/Scripts/CatalogUrls.h"
#include "Engine/Net/Uri.h"

using Viewer::CatalogUrls;

namespace {
struct UrlCase {
    const char* input;
    const char* expected;
};
} // namespace

TEST(CatalogUrls, RootIsSchemeAndAuthorityOfTheTrimmedCatalogUrl) {
    const UrlCase cases[] = {
        {"https://catalog.example.org/catalog.json", "https://catalog.example.org"},
        {"  https://Catalog.Example.org:443/catalog.json\t", "https://catalog.example.org"},
        {"http://127.0.0.1:8080/sub/catalog.json?v=2", "http://127.0.0.1:8080"},
        {"https://reader:secret@catalog.example.org/catalog.json", "https://catalog.example.org"},
    };
    for (const UrlCase& c : cases)
        EXPECT_EQ(CatalogUrls::CatalogRoot(c.input), c.expected) << c.input;
    EXPECT_THROW(CatalogUrls::CatalogRoot(""), Engine::UriFormatError);
    EXPECT_THROW(CatalogUrls::CatalogRoot("catalog.json"), Engine::UriFormatError);
}

TEST(CatalogUrls, LoopbackEntriesMoveToTheCatalogServer) {
    const char root[] = "https://cat.example.org";
    const UrlCase cases[] = {
        {"http://127.0.0.1/scenes/a.ply", "https://cat.example.org/scenes/a.ply"},
        {"http://localhost/scenes/a.ply", "https://cat.example.org/scenes/a.ply"},
        // A port stays behind the replaced text.
        {"http://127.0.0.1:8080/a.ply", "https://cat.example.org:8080/a.ply"},
        {"http://localhost:8080/a.ply", "https://cat.example.org:8080/a.ply"},
        // Exact and case-sensitive: another scheme or the name in capitals stays.
        {"https://127.0.0.1/a.ply", "https://127.0.0.1/a.ply"},
        {"https://localhost/a.ply", "https://localhost/a.ply"},
        {"http://LOCALHOST/a.ply", "http://LOCALHOST/a.ply"},
        {"HTTP://127.0.0.1/a.ply", "HTTP://127.0.0.1/a.ply"},
        // Every occurrence, of either form.
        {"http://127.0.0.1/a?m=http://localhost/b&n=http://127.0.0.1/c",
         "https://cat.example.org/a?m=https://cat.example.org/b&n=https://cat.example.org/c"},
        {"https://cdn.example.org/a.ply", "https://cdn.example.org/a.ply"},
        {"", ""},
    };
    for (const UrlCase& c : cases)
        EXPECT_EQ(CatalogUrls::RewriteLoopback(c.input, root), c.expected) << c.input;
}

TEST(CatalogUrls, RootOnTheLoopbackNameIsNotRewrittenTwice) {
    EXPECT_EQ(CatalogUrls::RewriteLoopback("http://127.0.0.1/a.ply", "http://localhost:8080"),
              "http://localhost:8080/a.ply");
    EXPECT_EQ(CatalogUrls::RewriteLoopback("http://localhost/a.ply", "http://localhost:8080"),
              "http://localhost:8080/a.ply");
}

TEST(CatalogUrls, EntryUrlsAreTrimmedRewrittenAndEscaped) {
    const char root[] = "https://cat.example.org";
    const UrlCase cases[] = {
        {"  http://127.0.0.1/my scene.ply \n", "https://cat.example.org/my%20scene.ply"},
        {"https://cdn.example.org/sz\xC3\xA8ne \xE2\x82\xAC.zip", "https://cdn.example.org/sz%C3%A8ne%20%E2%82%AC.zip"},
        // Already escaped text is escaped again.
        {"https://cdn.example.org/a%20b.ply", "https://cdn.example.org/a%2520b.ply"},
        // Reserved and unreserved characters stay.
        {"https://cdn.example.org/a-b_c.~d/e?x=1&y=[2]#f!$'()*+,;=:@",
         "https://cdn.example.org/a-b_c.~d/e?x=1&y=[2]#f!$'()*+,;=:@"},
        {"https://cdn.example.org/{x}|\"<>\\^`", "https://cdn.example.org/%7Bx%7D%7C%22%3C%3E%5C%5E%60"},
        {"   ", ""},
    };
    for (const UrlCase& c : cases)
        EXPECT_EQ(CatalogUrls::EncodeEntryUrl(c.input, root), c.expected) << c.input;
}
