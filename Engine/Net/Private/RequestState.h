#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Net/WebRequest.h"

namespace Engine::detail {

// What the main thread and the HTTP thread share about one request.
struct RequestState {
    // Fixed before Send; read by the HTTP thread afterwards.
    std::string url;
    std::vector<HttpHeader> headers;
    std::string filePath; // empty: body in memory
    std::string caBundlePath;
    long connectTimeoutSeconds = 30;
    long stallTimeoutSeconds = 30;
    int redirectLimit = WebRequest::k_DefaultRedirectLimit;
    bool sent = false; // main thread only

    // Everything below is guarded by mutex until done; once done only the main thread
    // touches it.
    mutable std::mutex mutex;
    bool done = false;
    bool aborted = false;
    WebRequestResult result = WebRequestResult::InProgress;
    int64_t responseCode = 0;
    std::vector<HttpHeader> responseHeaders;
    std::string error;
    uint64_t received = 0;
    int64_t expected = -1; // Content-Length of the final response, -1 while unknown
    std::vector<uint8_t> body;
    int fd = -1;           // the body file while open
    std::string writeError; // set when writing the body failed
};

} // namespace Engine::detail
