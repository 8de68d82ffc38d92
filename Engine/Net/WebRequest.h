#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

namespace detail {
struct RequestState;
}

struct HttpHeader {
    std::string name;
    std::string value;
};

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,     // no whole response: refused, name not resolved, TLS failure, stalled, aborted,
                         // too many redirects
    ProtocolError,       // the server answered with an HTTP error status (400 and above)
    DataProcessingError, // the response arrived but its body could not be stored
};

const char* ToString(WebRequestResult result);

// An HTTP(S) GET. Build it, set headers and where the body goes, Send(), then poll IsDone()
// from the main thread (or co_await WaitForRequest{request}); the transfer itself runs on
// the engine's HTTP thread. Move-only; destroying or disposing a running request aborts it.
//
// TLS certificates are always verified (HttpSettings names the CA bundle). Redirects are
// followed up to RedirectLimit(); an "Authorization" header goes only to the scheme, host
// and port of the URL the request was made for.
class WebRequest {
public:
    static constexpr int k_DefaultRedirectLimit = 10;

    // Throws UriFormatError when url is not an absolute http or https URI. The URL is sent
    // in canonical form (characters that may not stand in a URI percent-encoded).
    static WebRequest Get(std::string_view url);

    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    // The URL as sent; may hold user info, so log Uri::WithoutUserInfo(Url()).
    const std::string& Url() const;

    // Before Send. A second call with the same name (any letter case) replaces the value.
    // Throws std::invalid_argument for a name that is no HTTP token or a value holding a
    // line break (the message never shows the value).
    void SetRequestHeader(std::string_view name, std::string_view value);
    std::optional<std::string> RequestHeader(std::string_view name) const;

    // Before Send. The body is written to path as it arrives (file created or truncated by
    // Send), so it is never held in memory. Without this the body is kept in memory.
    void DownloadToFile(std::string path);
    void SetRedirectLimit(int limit);
    int RedirectLimit() const;

    // Starts the transfer; once only. When the body file cannot be opened the request is
    // done at once with DataProcessingError.
    void Send();
    bool IsSent() const;

    // Until done, the fields below show the progress so far.
    bool IsDone() const;
    WebRequestResult Result() const;
    // Bytes received / Content-Length of the final response; 0 while unknown, 1 when done.
    float DownloadProgress() const;
    uint64_t DownloadedBytes() const;
    // Of the final response; 0 when none arrived.
    int64_t ResponseCode() const;
    // Of the final response, in the order received. Values may be secrets ("Set-Cookie").
    std::vector<HttpHeader> ResponseHeaders() const;
    std::optional<std::string> ResponseHeader(std::string_view name) const;
    // Empty on success; otherwise what went wrong (the status line for an HTTP error).
    std::string Error() const;

    // The body kept in memory, once done (empty for a body written to a file).
    const std::vector<uint8_t>& Data() const;
    std::string Text() const;

    // Ends a running request at once: done, ConnectionError, "Request aborted". No byte is
    // written to the body file after Abort returns. Done requests: nothing.
    void Abort();
    // Aborts when running and frees everything; any later call but Dispose and IsDisposed
    // throws std::logic_error.
    void Dispose();
    bool IsDisposed() const { return m_state == nullptr; }

private:
    explicit WebRequest(std::shared_ptr<detail::RequestState> state);
    detail::RequestState& State(const char* method) const;

    std::shared_ptr<detail::RequestState> m_state;
};

} // namespace Engine
