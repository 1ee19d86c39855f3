#include "http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace tolvane::test {

namespace {

std::string lower(std::string text) {
    // Casting through unsigned char keeps tolower's argument in range for bytes above 127.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::string HttpRequest::header(std::string const& name) const {
    // Matches the name case-insensitively as a line prefix up to the colon and trims leading
    // spaces, so "content-length:  12" gives "12"; the first matching line wins and a missing
    // header gives an empty string.
    auto wanted = lower(name) + ":";
    for (auto const& line : headers)
        if (lower(line.substr(0, wanted.size())) == wanted) {
            auto value = line.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    return {};
}

HttpServer::HttpServer(std::function<HttpResponse(HttpRequest const&)> handler, int port)
    : m_handler(std::move(handler)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int reuse = 1;
    // SO_REUSEADDR lets a test bind a port still held in TIME_WAIT by an earlier run.
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    // With port 0 the kernel picks the port, so the real one is read back from getsockname.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
    m_stopping = true;
    // Join before closing, so serve never polls a closed descriptor; shutdown can wait for one 50
    // ms poll or a connection in progress.
    m_thread.join();
    close(m_listener);
}

// Binds port 0 so the kernel picks a free port, reads it back and closes the socket; the port is
// known to be free only at that moment.
int unused_port() {
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot find a free port on 127.0.0.1");
    close(probe);
    return ntohs(address.sin_port);
}

std::string HttpServer::url(std::string const& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<HttpRequest> HttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void HttpServer::serve() {
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Read the request, with a bound on time and size.
        std::string data;
        char buffer[4096];
        auto read_more = [&] {
            pollfd readable{client, POLLIN, 0};
            // Stops at 1 MiB of data, after 2 seconds without input, or on end of stream or error.
            if (data.size() >= (1 << 20) || poll(&readable, 1, 2000) <= 0)
                return false;
            auto got = read(client, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(got));
            return true;
        };
        while (data.find("\r\n\r\n") == std::string::npos && read_more()) {
        }
        auto head_end = data.find("\r\n\r\n");
        HttpRequest request;
        auto line_end = data.find("\r\n");
        auto request_line = data.substr(0, line_end);
        auto first_space = request_line.find(' ');
        // "GET /a HTTP/1.0" gives method "GET" and path "/a"; without a space the path stays
        // default.
        auto second_space = request_line.find(' ', first_space + 1);
        request.method = request_line.substr(0, first_space);
        if (first_space != std::string::npos)
            request.path = request_line.substr(first_space + 1, second_space - first_space - 1);
        // Header lines run from after the request line up to the blank line that ends the head.
        for (auto start = line_end + 2; line_end != std::string::npos && start < head_end;) {
            auto end = data.find("\r\n", start);
            request.headers.push_back(data.substr(start, end - start));
            start = end + 2;
        }
        if (head_end != std::string::npos) {
            // A missing Content-Length converts to 0; reading goes on until the bytes after the
            // blank line reach that length, e.g. head_end 100 with 110 bytes held gives 6 of 20,
            // so more is read.
            auto length = std::strtoull(request.header("Content-Length").c_str(), nullptr, 10);
            while (data.size() - head_end - 4 < length && read_more()) {
            }
            request.body = data.substr(head_end + 4, length);
        }
        // Runs on the server thread; the request is recorded only after the handler returns but
        // before the reply is sent.
        auto response = m_handler(request);
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(std::move(request));
        }
        // announced_length lets a test send a Content-Length that differs from the body actually
        // sent.
        std::string reply =
            "HTTP/1.0 " + std::to_string(response.status) +
            (response.status == 200 ? " OK" : " Not Found") +
            "\r\nContent-Type: text/html; charset=utf-8\r\n"
            "Connection: close\r\nContent-Length: " +
            std::to_string(response.announced_length.value_or(response.body.size())) + "\r\n";
        for (auto const& header : response.headers)
            reply += header + "\r\n";
        reply += "\r\n" + response.body;
        for (std::size_t sent = 0; sent < reply.size();) {
            // A client that has gone must not end the test with SIGPIPE.
            auto wrote = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                break;
            sent += static_cast<std::size_t>(wrote);
        }
        if (response.then_reset) {
            // The callback runs before the zero linger is set and the socket closed.
            response.then_reset();
            // Closing with a zero linger time resets the connection.
            linger reset{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        close(client);
    }
}

} // namespace tolvane::test
