#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

/// One request as the server read it: the request line's path and the header lines.
struct HttpRequest {
    std::string path;
    std::vector<std::string> headers;

    /// The value of header `name` (case-insensitive), or empty.
    std::string header(std::string const& name) const;
};

/// A response: extra header lines (each without CRLF) and an HTML body.
struct HttpResponse {
    std::vector<std::string> headers;
    std::string body;
};

/// An HTTP/1.0 server on 127.0.0.1 and a port the system picks, for one test; stops when destroyed.
class HttpServer {
public:
    explicit HttpServer(std::function<HttpResponse(HttpRequest const&)> handler);
    HttpServer(HttpServer const&) = delete;
    HttpServer& operator=(HttpServer const&) = delete;
    ~HttpServer();

    int port() const noexcept { return m_port; }
    std::string url(std::string const& path) const;
    std::vector<HttpRequest> requests() const;

private:
    void serve();

    std::function<HttpResponse(HttpRequest const&)> m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<HttpRequest> m_requests;
    std::thread m_thread;
};

} // namespace testing_support
