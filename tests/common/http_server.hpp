#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::test {

/// One request as the server read it: method, path, header lines and body.
struct HttpRequest {
    std::string method;
    std::string path;
    std::vector<std::string> headers;
    std::string body;

    /// The value of header `name` (case-insensitive), or empty.
    std::string header(std::string const& name) const;
};

/// A response: extra header lines (each without CRLF), an HTML body and the status.
struct HttpResponse {
    std::vector<std::string> headers;
    std::string body;
    int status = 200;
    /// For a response cut short: the length the header announces, beyond the body.
    std::optional<std::size_t> announced_length = std::nullopt;
    /// For a server that fails while it answers: runs once the body is sent, and the connection
    /// is then reset instead of closed. The server answers no other request meanwhile.
    std::function<void()> then_reset = nullptr;
};

/// An HTTP/1.0 server on 127.0.0.1 and `port`, or one the system picks, for one test; stops
/// when destroyed.
class HttpServer {
public:
    explicit HttpServer(std::function<HttpResponse(HttpRequest const&)> handler, int port = 0);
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

/// A port on 127.0.0.1 that nothing listens on now, for an address that is not served yet.
int unused_port();

} // namespace tolvane::test
