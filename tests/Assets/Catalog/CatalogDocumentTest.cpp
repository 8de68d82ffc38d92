/*
 * Checks how a catalog document, a bare JSON array of entries, becomes SplatCatalogWrapper items,
 * and which exception text a bad document gives. Texts that the wrapper words itself are compared
 * in full, so rewording one there means changing the table here.
 */
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "Assets/Scripts/SplatItemData.h"

using Viewer::SplatCatalogWrapper;

TEST(CatalogDocument, ReadsTheBareArrayInOrder) {
    const SplatCatalogWrapper catalog = SplatCatalogWrapper::FromBareArray(R"(
        [ {"title": "Garden", "thumbnailUrl": "https://h/g.png", "splatUrl": "https://h/g.ply", "size": 12},
          {"splatUrl": "https://h/b.zip", "title": "Bicycle", "extra": {"nested": [1, 2]}},
          {"title": null, "thumbnailUrl": "", "splatUrl": "x"} ]
    )");
    ASSERT_EQ(catalog.items.size(), 3u);
    EXPECT_EQ(catalog.items[0].title, "Garden");
    EXPECT_EQ(catalog.items[0].thumbnailUrl, "https://h/g.png");
    EXPECT_EQ(catalog.items[0].splatUrl, "https://h/g.ply");
    EXPECT_EQ(catalog.items[1].title, "Bicycle");
    EXPECT_EQ(catalog.items[1].thumbnailUrl, "") << "a missing member reads as empty text";
    EXPECT_EQ(catalog.items[1].splatUrl, "https://h/b.zip");
    EXPECT_EQ(catalog.items[2].title, "") << "null reads as empty text";
    EXPECT_EQ(catalog.items[2].splatUrl, "x");

    EXPECT_TRUE(SplatCatalogWrapper::FromBareArray("[]").items.empty());
    EXPECT_TRUE(SplatCatalogWrapper::FromBareArray(" \n[ ]\n").items.empty());
    EXPECT_EQ(SplatCatalogWrapper::FromBareArray(R"([{"title":"Sz\u00e8ne \u20ac"}])").items.at(0).title,
              "Sz\xC3\xA8ne \xE2\x82\xAC");
}

TEST(CatalogDocument, RefusesWhatIsNoArrayOfEntries) {
    // The body [], "items": 5 is no JSON document on its own, yet the not-an-array message is
    // expected and no parse error: it is read as the value of an "items" member, where the later 5
    // replaces the empty array. Entries count from 0, so the 7 after one object is entry 1.
    const struct {
        const char* body;
        const char* message; // empty: the JSON reader's own message
    } cases[] = {
        {"", ""},
        {"not json", ""},
        {"[{\"title\": \"a\"}", ""},
        {"[], \"items\": 5", "SplatCatalogWrapper::FromBareArray(): \"items\" is not an array"},
        {"{\"title\": \"a\"}", "SplatCatalogWrapper::FromBareArray(): \"items\" is not an array"},
        {"null", "SplatCatalogWrapper::FromBareArray(): \"items\" is not an array"},
        {"[{\"title\": \"a\"}, 7]", "SplatCatalogWrapper::FromBareArray(): entry 1 is not an object"},
        {"[{\"title\": 5}]", "SplatCatalogWrapper::FromBareArray(): \"title\" of entry 0 is not text"},
        {"[{\"splatUrl\": [\"a\"]}]", "SplatCatalogWrapper::FromBareArray(): \"splatUrl\" of entry 0 is not text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        try {
            SplatCatalogWrapper::FromBareArray(c.body);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& error) {
            if (*c.message)
                EXPECT_STREQ(error.what(), c.message);
            else
                EXPECT_NE(std::string(error.what()).find("parse error"), std::string::npos) << error.what();
        }
    }
}
