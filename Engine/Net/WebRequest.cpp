/*
 * Implements the caller's side of a request: it checks and collects the settings in a
 * RequestState, hands that to the HTTP worker in Send, and reads progress and results back from
 * it. Setters work without a lock because they refuse to run once the request is sent; the getters
 * for results take the state's mutex, as the HTTP thread may be writing. Abort finishes a request
 * from this side, and Dispose, the destructor and move assignment all go through it.
 */
#include "Engine/Net/WebRequest.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "Engine/Net/HttpSettings.h"
#include "Engine/Net/Private/HttpWorker.h"
#include "Engine/Net/Private/RequestState.h"
#include "Engine/Net/Uri.h"
#include "Engine/Text/AsciiCase.h"

namespace Engine {

namespace {
// RFC 9110 token characters.
bool IsToken(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        // isalnum is undefined for negative char values, hence the cast; the test against 0x80
        // refuses non-ASCII letters that a locale might accept.
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || std::strchr("!#$%&'*+-.^_`|~", c)) || u >= 0x80)
            return false;
    }
    return true;
}

// Gives a copy of the first match, so of several "Set-Cookie" headers only the first is found. A
// header with an empty value yields an empty string, not nullopt.
std::optional<std::string> Find(const std::vector<HttpHeader>& headers, std::string_view name) {
    for (const HttpHeader& header : headers)
        if (AsciiCase::Equals(header.name, name))
            return header.value;
    return std::nullopt;
}

// Lets Data return a reference to something lasting while the body is still being filled.
const std::vector<uint8_t> kNoData;
} // namespace

const char* ToString(WebRequestResult result) {
    switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
    }
    // Reached only by a value outside the enum, for instance one made by a cast.
    return "Unknown";
}

WebRequest WebRequest::Get(std::string_view url) {
    const Uri uri = Uri::Parse(url);
    if (uri.Scheme() != "http" && uri.Scheme() != "https")
        throw UriFormatError("WebRequest::Get(): the scheme '" + uri.Scheme() + "' is not http or https");
    auto state = std::make_shared<detail::RequestState>();
    state->url = uri.AbsoluteUri();
    return WebRequest(std::move(state));
}

WebRequest::WebRequest(std::shared_ptr<detail::RequestState> state) : m_state(std::move(state)) {}

// The source is left without a state: it counts as disposed, and its destructor does nothing.
WebRequest::WebRequest(WebRequest&& other) noexcept : m_state(std::move(other.m_state)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    // Without this test, assigning a request to itself would abort and free it.
    if (this != &other) {
        Dispose();
        m_state = std::move(other.m_state);
    }
    return *this;
}

WebRequest::~WebRequest() { Dispose(); }

// Public calls reach the state through here, so use after disposal throws with the method's name
// instead of following a null pointer.
detail::RequestState& WebRequest::State(const char* method) const {
    if (!m_state)
        throw std::logic_error(std::string("WebRequest::") + method + "(): the request was disposed");
    return *m_state;
}

const std::string& WebRequest::Url() const { return State("Url").url; }

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    detail::RequestState& s = State("SetRequestHeader");
    if (s.sent)
        throw std::logic_error("WebRequest::SetRequestHeader(): the request was already sent");
    if (!IsToken(name))
        throw std::invalid_argument("WebRequest::SetRequestHeader(): '" + std::string(name) +
                                    "' is not a header name");
    // The length 3 is given because the null is part of the set; without it the view would end
    // before the null.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw std::invalid_argument("WebRequest::SetRequestHeader(): the value of '" + std::string(name) +
                                    "' holds a line break or a null character");
    for (HttpHeader& header : s.headers)
        if (AsciiCase::Equals(header.name, name)) {
            // The entry keeps its place and the spelling of the first call: "Accept" and then
            // "accept" leave one "Accept" header with the second value.
            header.value = std::string(value);
            return;
        }
    s.headers.push_back({std::string(name), std::string(value)});
}

std::optional<std::string> WebRequest::RequestHeader(std::string_view name) const {
    return Find(State("RequestHeader").headers, name);
}

void WebRequest::DownloadToFile(std::string path) {
    detail::RequestState& s = State("DownloadToFile");
    if (s.sent)
        throw std::logic_error("WebRequest::DownloadToFile(): the request was already sent");
    if (path.empty())
        throw std::invalid_argument("WebRequest::DownloadToFile(): the path is empty");
    // Only remembered here; the file is not touched until Send.
    s.filePath = std::move(path);
}

void WebRequest::SetRedirectLimit(int limit) {
    detail::RequestState& s = State("SetRedirectLimit");
    if (s.sent)
        throw std::logic_error("WebRequest::SetRedirectLimit(): the request was already sent");
    // Negative limits count as 0, which makes the first redirect with a Location end the request
    // as an error.
    s.redirectLimit = limit < 0 ? 0 : limit;
}

int WebRequest::RedirectLimit() const { return State("RedirectLimit").redirectLimit; }

void WebRequest::Send() {
    detail::RequestState& s = State("Send");
    if (s.sent)
        throw std::logic_error("WebRequest::Send(): the request was already sent");
    // Set before anything can fail, so a request whose file could not be opened cannot be sent
    // again.
    s.sent = true;
    // The settings are copied now; changing them later does not affect this request.
    s.caBundlePath = HttpSettings::CaBundlePath();
    s.connectTimeoutSeconds = HttpSettings::ConnectTimeoutSeconds();
    s.stallTimeoutSeconds = HttpSettings::StallTimeoutSeconds();
    if (!s.filePath.empty()) {
        // An existing file is emptied at this point, before it is known whether the transfer will
        // succeed.
        const int fd = ::open(s.filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Saved first, because locking and building the message may change errno.
            const int error = errno;
            std::lock_guard lock(s.mutex);
            s.result = WebRequestResult::DataProcessingError;
            s.error = "Cannot open '" + s.filePath + "' for writing: " + std::strerror(error);
            s.done = true;
            return;
        }
        // No lock is needed yet: the HTTP thread first learns of this state through Submit.
        s.fd = fd;
    }
    detail::HttpWorker::Instance().Submit(m_state);
}

bool WebRequest::IsSent() const { return State("IsSent").sent; }

bool WebRequest::IsDone() const {
    detail::RequestState& s = State("IsDone");
    std::lock_guard lock(s.mutex);
    return s.done;
}

WebRequestResult WebRequest::Result() const {
    detail::RequestState& s = State("Result");
    std::lock_guard lock(s.mutex);
    return s.result;
}

float WebRequest::DownloadProgress() const {
    detail::RequestState& s = State("DownloadProgress");
    std::lock_guard lock(s.mutex);
    // Done means finished in any way, so a failed or aborted request also reports 1.
    if (s.done)
        return 1.0f;
    // Covers both an unknown length (-1) and an empty body (0), and avoids dividing by zero.
    if (s.expected <= 0)
        return 0.0f;
    const double progress = double(s.received) / double(s.expected);
    // 512 of 2048 bytes gives 0.25. The cap matters when more bytes arrive than the header
    // announced.
    return progress < 1.0 ? float(progress) : 1.0f;
}

uint64_t WebRequest::DownloadedBytes() const {
    detail::RequestState& s = State("DownloadedBytes");
    std::lock_guard lock(s.mutex);
    return s.received;
}

int64_t WebRequest::ResponseCode() const {
    detail::RequestState& s = State("ResponseCode");
    std::lock_guard lock(s.mutex);
    return s.responseCode;
}

std::vector<HttpHeader> WebRequest::ResponseHeaders() const {
    detail::RequestState& s = State("ResponseHeaders");
    std::lock_guard lock(s.mutex);
    return s.responseHeaders;
}

std::optional<std::string> WebRequest::ResponseHeader(std::string_view name) const {
    detail::RequestState& s = State("ResponseHeader");
    std::lock_guard lock(s.mutex);
    return Find(s.responseHeaders, name);
}

std::string WebRequest::Error() const {
    detail::RequestState& s = State("Error");
    std::lock_guard lock(s.mutex);
    return s.error;
}

// The reference stays valid until the request is disposed or assigned to. A failed or aborted
// request gives whatever had arrived in memory, such as the page sent with a 404.
const std::vector<uint8_t>& WebRequest::Data() const {
    detail::RequestState& s = State("Data");
    std::lock_guard lock(s.mutex);
    // Once done the HTTP thread no longer touches the body.
    return s.done ? s.body : kNoData;
}

std::string WebRequest::Text() const {
    const std::vector<uint8_t>& data = Data();
    return std::string(data.begin(), data.end());
}

// Marks the request done right here, without waiting for the HTTP thread. OnBody writes under the
// same mutex, so no write is in progress when the file is closed.
void WebRequest::Abort() {
    detail::RequestState& s = State("Abort");
    {
        std::lock_guard lock(s.mutex);
        if (s.done)
            return;
        s.aborted = true;
        s.done = true;
        s.result = WebRequestResult::ConnectionError;
        s.error = "Request aborted";
        if (s.fd >= 0)
            ::close(s.fd);
        // Marks the file as closed, so the HTTP thread does not close the same descriptor number
        // again after it may have been reused.
        s.fd = -1;
    }
    // Queued after the lock is released. The command holds its own shared pointer, so Dispose can
    // drop this one at once while the worker still cleans up.
    if (s.sent)
        detail::HttpWorker::Instance().Cancel(m_state);
}

void WebRequest::Dispose() {
    // Makes repeated disposal, and destroying a moved-from request, harmless.
    if (!m_state)
        return;
    Abort();
    m_state.reset();
}

} // namespace Engine
