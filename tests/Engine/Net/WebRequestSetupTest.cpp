#include <gtest/gtest.h>

#include <string>

#include "Engine/Net/Uri.h"
#include "Engine/Net/WebRequest.h"

using namespace Engine;

// What a request refuses before anything goes on the wire.

TEST(WebRequestSetupTest, GetTakesOnlyAbsoluteHttpUrlsAndSendsThemCanonical) {
    EXPECT_THROW(WebRequest::Get(""), UriFormatError);
    EXPECT_THROW(WebRequest::Get("catalog.json"), UriFormatError);
    EXPECT_THROW(WebRequest::Get("file:///etc/passwd"), UriFormatError);
    EXPECT_THROW(WebRequest::Get("ftp://host/x"), UriFormatError);
    EXPECT_EQ(WebRequest::Get("HTTP://Host:80/a b").Url(), "http://host/a%20b");
}

TEST(WebRequestSetupTest, HeadersAreValidatedReplacedAndFixedOnceSent) {
    WebRequest request = WebRequest::Get("http://127.0.0.1:9/");
    request.SetRequestHeader("Accept-Encoding", "identity");
    request.SetRequestHeader("authorization", "Basic first");
    request.SetRequestHeader("Authorization", "Basic second");
    EXPECT_EQ(request.RequestHeader("AUTHORIZATION"), "Basic second");
    EXPECT_EQ(request.RequestHeader("Accept-Encoding"), "identity");
    EXPECT_FALSE(request.RequestHeader("Cookie"));

    EXPECT_THROW(request.SetRequestHeader("Bad Name", "x"), std::invalid_argument);
    EXPECT_THROW(request.SetRequestHeader("", "x"), std::invalid_argument);
    try {
        request.SetRequestHeader("Authorization", "Basic c2VjcmV0\r\nX-Injected: 1");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).find("c2VjcmV0"), std::string::npos) << "the value must not show";
        EXPECT_NE(std::string(e.what()).find("WebRequest::SetRequestHeader(): "), std::string::npos);
    }

    request.Send();
    EXPECT_THROW(request.SetRequestHeader("X-Late", "1"), std::logic_error);
    EXPECT_THROW(request.DownloadToFile("late.bin"), std::logic_error);
    EXPECT_THROW(request.Send(), std::logic_error);
}

TEST(WebRequestSetupTest, DisposedRequestRefusesUse) {
    WebRequest request = WebRequest::Get("http://127.0.0.1:9/");
    request.Dispose();
    EXPECT_TRUE(request.IsDisposed());
    EXPECT_THROW(request.IsDone(), std::logic_error);
    EXPECT_NO_THROW(request.Dispose());

    WebRequest moved = WebRequest::Get("http://127.0.0.1:9/");
    WebRequest target = std::move(moved);
    EXPECT_TRUE(moved.IsDisposed());
    EXPECT_FALSE(target.IsDisposed());
}
