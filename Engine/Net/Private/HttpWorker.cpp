/*
 * Runs GET requests on one background thread and leaves their outcome in a RequestState shared
 * with the caller. Submit and Cancel only queue a command and wake the thread; Run turns commands
 * into Start or Drop, lets libcurl move data, and hands finished transfers to OnDone. libcurl
 * calls Transfer::OnHeader and OnBody on that same thread while data arrives. OnDone either reuses
 * the handle for the next redirect hop or publishes the result and drops the transfer.
 */
#include "Engine/Net/Private/HttpWorker.h"

#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <optional>
#include <unistd.h>

#include "Engine/Net/Private/RequestState.h"
#include "Engine/Net/Uri.h"
#include "Engine/Text/AsciiCase.h"

namespace Engine::detail {

namespace {
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool IsFollowedRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Resolves a Location value against the URL it came from.
std::optional<std::string> Resolve(const std::string& base, const std::string& location) {
    CURLU* url = curl_url();
    std::optional<std::string> result;
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        result = text;
    curl_free(text);
    curl_url_cleanup(url);
    return result;
}
} // namespace

// One request's libcurl side; lives on the HTTP thread.
struct Transfer {
    // Shared ownership keeps the request's state alive for the callbacks even after the WebRequest
    // itself is gone.
    std::shared_ptr<RequestState> state;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;            // of the current hop
    std::optional<Uri> origin;  // where an Authorization header may go
    int redirects = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The response being received (a hop may see several: 1xx, then the final one).
    long status = 0;
    std::string statusLine;
    std::vector<HttpHeader> headers;
    std::string location;
    int64_t contentLength = -1;

    ~Transfer() {
        // The easy handle goes first because it still points at the header list, which libcurl
        // does not copy.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    // The body of a redirect that will be followed is not the body of the request.
    bool DiscardsBody() const {
        // With a limit of 10, redirects is 0 to 9 for the hops that are followed; the redirect
        // response that arrives at 10 is treated as final. OnHeader, OnBody and OnDone all ask
        // this, so they agree on which response counts.
        return IsFollowedRedirect(status) && !location.empty() && redirects < state->redirectLimit;
    }

    // Called for the first URL and again for each hop. The comparison is with the first URL, not
    // the previous hop, so a chain that leaves the origin and returns to it carries Authorization
    // again. If either URL does not parse, the header is held back.
    void BuildHeaders() {
        curl_slist_free_all(headerList);
        headerList = nullptr;
        const std::optional<Uri> target = Uri::TryParse(url);
        const bool sameOrigin = origin && target && origin->HasSameOrigin(*target);
        for (const HttpHeader& header : state->headers) {
            if (AsciiCase::Equals(header.name, "Authorization") && !sameOrigin)
                continue;
            // "Name;" is libcurl's way of sending a header with an empty value.
            const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        // Set even when the list is null: that clears the handle's pointer to the list freed
        // above.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    }

    void ResetResponse() {
        status = 0;
        statusLine.clear();
        headers.clear();
        location.clear();
        contentLength = -1;
    }

    // libcurl passes one header line per call, without a terminating null. Returning anything but
    // length would make it fail the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto& self = *static_cast<Transfer*>(user);
        const size_t length = size * count;
        const std::string_view line(data, length);
        // A status line starts a new response, so what an earlier one (a 1xx, say) left behind is
        // cleared first.
        if (line.starts_with("HTTP/")) {
            self.ResetResponse();
            self.statusLine = std::string(Trim(line));
            const size_t space = self.statusLine.find(' ');
            // For "HTTP/1.1 404 Not Found" the first space is at index 8; parsing starts at "404"
            // and stops at the next space. The whole line is kept as the error text for statuses
            // from 400 up.
            if (space != std::string::npos)
                self.status = std::strtol(self.statusLine.c_str() + space + 1, nullptr, 10);
            return length;
        }
        const std::string_view content = Trim(line);
        if (content.empty()) {
            // End of this response's headers: the size of the body to come is known now.
            if (self.status >= 200 && !self.DiscardsBody()) {
                std::lock_guard lock(self.state->mutex);
                self.state->expected = self.contentLength;
            }
            return length;
        }
        // The leading blank has to be looked for in the raw line, as Trim has already removed it
        // from content.
        if ((line.front() == ' ' || line.front() == '\t') && !self.headers.empty()) {
            self.headers.back().value += " " + std::string(content); // folded line
            return length;
        }
        const size_t colon = content.find(':');
        if (colon == std::string_view::npos)
            return length;
        HttpHeader header{std::string(Trim(content.substr(0, colon))), std::string(Trim(content.substr(colon + 1)))};
        if (AsciiCase::Equals(header.name, "Location"))
            self.location = header.value;
        if (AsciiCase::Equals(header.name, "Content-Length"))
            self.contentLength = std::strtoll(header.value.c_str(), nullptr, 10);
        self.headers.push_back(std::move(header));
        return length;
    }

    // Stores a piece of the body in memory or in the file. Returning 0 for a non-empty piece tells
    // libcurl to end the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto& self = *static_cast<Transfer*>(user);
        const size_t length = size * count;
        if (self.DiscardsBody())
            return length;
        RequestState& s = *self.state;
        // Holding the lock while writing lets Abort promise that no byte follows it.
        std::lock_guard lock(s.mutex);
        // Abort has closed the file by now, so this test must come before any write.
        if (s.aborted)
            return 0;
        if (s.filePath.empty()) {
            s.body.insert(s.body.end(), data, data + length);
        } else {
            size_t done = 0;
            while (done < length) {
                // write may take fewer bytes than asked, so the loop goes on from done; a signal
                // that interrupts it just means another try.
                const ssize_t written = ::write(s.fd, data + done, length - done);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0) {
                    // A return of 0 sets no errno, so it is reported as a full disk.
                    const int error = written < 0 ? errno : ENOSPC;
                    s.writeError = "Cannot write the body to '" + s.filePath + "': " + std::strerror(error);
                    return 0; // ends the transfer with CURLE_WRITE_ERROR
                }
                done += size_t(written);
            }
        }
        // Counted only once the whole piece is stored; after a failed file write the total leaves
        // that piece out.
        s.received += length;
        return length;
    }
};

HttpWorker& HttpWorker::Instance() {
    // Created on first use, which also starts the thread; C++ makes this initialization
    // thread-safe.
    static HttpWorker worker;
    return worker;
}

HttpWorker::HttpWorker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The multi handle must exist before the thread starts, because Run uses it straight away.
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    // After the join no other thread uses m_transfers or the multi handle, so the rest runs
    // without the queue lock.
    m_thread.join();
    for (auto& [state, transfer] : m_transfers) {
        curl_multi_remove_handle(m_multi, transfer->easy);
        std::lock_guard lock(state->mutex);
        if (state->fd >= 0)
            ::close(state->fd);
        state->fd = -1;
        state->result = WebRequestResult::ConnectionError;
        state->error = "The HTTP client shut down";
        state->done = true;
    }
    // Destroying the transfers cleans up their easy handles, which must happen after their removal
    // from the multi handle and before the global cleanup.
    m_transfers.clear();
    curl_multi_cleanup(m_multi);
    curl_global_cleanup();
}

void HttpWorker::Submit(std::shared_ptr<RequestState> state) { Post({false, std::move(state)}); }

void HttpWorker::Cancel(std::shared_ptr<RequestState> state) { Post({true, std::move(state)}); }

void HttpWorker::Post(Command command) {
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(command));
    }
    // A wakeup sent while the thread is not polling is remembered and ends its next poll at once,
    // so a command posted just before the poll does not wait for the timeout.
    curl_multi_wakeup(m_multi);
}

void HttpWorker::Run() {
    for (;;) {
        std::vector<Command> commands;
        {
            std::lock_guard lock(m_queueMutex);
            if (m_stopping)
                return;
            // Swapping the queue out keeps the lock short: callers can post while transfers are
            // being set up. Commands keep their order, so a Submit is handled before the Cancel of
            // the same request.
            commands.swap(m_queue);
        }
        for (Command& command : commands) {
            if (command.cancel)
                Drop(command.state.get());
            else
                Start(command.state);
        }

        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            void* user = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
            // The result code is passed by value because the message becomes invalid once OnDone
            // removes the handle from the multi handle.
            OnDone(*static_cast<Transfer*>(user), message->data.result);
        }
        // Sleeps until a socket is ready, a libcurl timer is due or a wakeup arrives, and for at
        // most 1000 ms.
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
}

void HttpWorker::Start(const std::shared_ptr<RequestState>& state) {
    {
        std::lock_guard lock(state->mutex);
        // The request may have been aborted while queued. No transfer is made then, and the Cancel
        // that follows finds nothing to drop.
        if (state->aborted)
            return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->state = state;
    transfer->url = state->url;
    transfer->origin = Uri::TryParse(state->url);
    CURL* easy = transfer->easy = curl_easy_init();

    // libcurl keeps this raw pointer, as it does those to the callback data and the error buffer.
    // They stay valid because the Transfer is on the heap: moving the unique_ptr into the map does
    // not move the object.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, so that headers can be chosen per hop.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name; the peer check above covers only its
    // chain of trust.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!state->caBundlePath.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, state->caBundlePath.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, state->connectTimeoutSeconds);
    // A stalled transfer ends with CURLE_OPERATION_TIMEDOUT, a connection error.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, state->stallTimeoutSeconds);
    // Keeps libcurl from using signals for timeouts, which does not work well in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orvex");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    transfer->BuildHeaders();

    curl_multi_add_handle(m_multi, easy);
    m_transfers[state.get()] = std::move(transfer);
}

// Frees the Transfer, so references to it are dead afterwards. Dropping a request that never
// started or has already finished does nothing.
void HttpWorker::Drop(RequestState* state) {
    auto it = m_transfers.find(state);
    if (it == m_transfers.end())
        return;
    curl_multi_remove_handle(m_multi, it->second->easy);
    m_transfers.erase(it);
}

void HttpWorker::OnDone(Transfer& transfer, int code) {
    const std::shared_ptr<RequestState> keep = transfer.state; // Drop may free the transfer's copy
    RequestState& s = *keep;
    const auto result = static_cast<CURLcode>(code);
    bool aborted = false;
    {
        std::lock_guard lock(s.mutex);
        aborted = s.aborted;
    }
    // Abort has already set the result, so only the transfer is left to clean up.
    if (aborted) {
        Drop(&s);
        return;
    }

    if (result == CURLE_OK && transfer.DiscardsBody()) {
        const std::optional<std::string> next = Resolve(transfer.url, transfer.location);
        const std::optional<Uri> target = next ? Uri::TryParse(*next) : std::nullopt;
        // A target that cannot be resolved or has another scheme falls through and is reported
        // below as an unsupported URL.
        if (target && (target->Scheme() == "http" || target->Scheme() == "https")) {
            // A finished handle has to leave the multi handle and be added again before it will
            // run another transfer.
            curl_multi_remove_handle(m_multi, transfer.easy);
            ++transfer.redirects;
            transfer.url = *next;
            transfer.ResetResponse();
            // Otherwise a message from this hop could be reported for a later one.
            transfer.errorBuffer[0] = '\0';
            curl_easy_setopt(transfer.easy, CURLOPT_URL, transfer.url.c_str());
            transfer.BuildHeaders();
            curl_multi_add_handle(m_multi, transfer.easy);
            return;
        }
    }

    {
        std::lock_guard lock(s.mutex);
        s.responseCode = transfer.status;
        s.responseHeaders = std::move(transfer.headers);
        if (s.fd >= 0) {
            // Closing can reveal a write error that was delayed until now. An earlier error is
            // kept, as it is nearer the cause.
            if (::close(s.fd) != 0 && s.writeError.empty()) {
                const int error = errno;
                s.writeError = "Cannot write the body to '" + s.filePath + "': " + std::strerror(error);
            }
            s.fd = -1;
        }
        const bool writeFailed = !s.writeError.empty();
        // The order of these cases decides the result. A write error that OnBody recorded is not a
        // connection error, but an error status outranks it: a 404 whose body could not be stored
        // is a ProtocolError, a 200 a DataProcessingError.
        if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && writeFailed)) {
            s.result = WebRequestResult::ConnectionError;
            s.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(result);
        } else if (transfer.status >= 400) {
            s.result = WebRequestResult::ProtocolError;
            s.error = transfer.statusLine;
        } else if (writeFailed) {
            s.result = WebRequestResult::DataProcessingError;
            s.error = s.writeError;
        } else if (IsFollowedRedirect(transfer.status) && !transfer.location.empty()) {
            s.result = WebRequestResult::ConnectionError;
            s.error = transfer.redirects >= s.redirectLimit ? "Redirect limit exceeded"
                                                             : "Redirect to an unsupported URL";
        } else {
            s.result = WebRequestResult::Success;
        }
        // Set under the same lock as the result, so a caller that sees done also sees the fields
        // above.
        s.done = true;
    }
    // Runs after the lock is released; keep holds the state, and with it the mutex, until the
    // function returns.
    Drop(&s);
}

} // namespace Engine::detail
