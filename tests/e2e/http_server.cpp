/*
 * Runs a loopback HTTP server on a background thread that handles one connection at a time. The
 * constructor binds port 0, reads back the port the system chose and starts serve. serve accepts a
 * client, reads the request head, parses the path and header lines, calls the handler, logs the
 * request under m_mutex, writes the reply and closes the connection. requests() copies the log
 * under the same mutex. The destructor stops the loop through the atomic flag and joins the thread
 * before closing the listener.
 */
#include "http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testing_support {

namespace {

std::string lower(std::string text) {
    // Each char is cast to unsigned char first, so bytes above 127 reach tolower as valid
    // non-negative values.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::string HttpRequest::header(std::string const& name) const {
    // For example "Cookie" becomes "cookie:", which matches a line "COOKIE:  a=b" by its lowered
    // prefix, giving "a=b" once the leading spaces are removed.
    auto wanted = lower(name) + ":";
    for (auto const& line : headers)
        if (lower(line.substr(0, wanted.size())) == wanted) {
            auto value = line.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            // The first matching line wins, even if the header appears more than once.
            return value;
        }
    return {};
}

HttpServer::HttpServer(std::function<HttpResponse(HttpRequest const&)> handler)
    : m_handler(std::move(handler)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below writes the real port back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    // The thread starts last, after the listener and m_port are set, so serve only sees finished
    // state.
    m_thread = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
    m_stopping = true;
    // The join comes before close so that serve never polls a closed descriptor; the loop sees
    // m_stopping within one 50 ms poll, or later if a client is being served.
    m_thread.join();
    close(m_listener);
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
        // The 50 ms timeout lets the loop check m_stopping regularly even when no client connects.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Read the head of the request, with a bound on time and size.
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd readable{client, POLLIN, 0};
            // Two seconds without data ends the read, and whatever has arrived is parsed anyway.
            if (poll(&readable, 1, 2000) <= 0)
                break;
            auto got = read(client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        HttpRequest request;
        auto line_end = head.find("\r\n");
        auto request_line = head.substr(0, line_end);
        auto first_space = request_line.find(' ');
        // For "GET /p HTTP/1.0", first_space is 3 and second_space is 6, so the path is substr(4,
        // 2), which is "/p".
        auto second_space = request_line.find(' ', first_space + 1);
        if (first_space != std::string::npos)
            request.path = request_line.substr(first_space + 1, second_space - first_space - 1);
        // When line_end is npos, line_end + 2 wraps, but the condition tests line_end first, so no
        // header is read.
        for (auto start = line_end + 2; line_end != std::string::npos && start < head.size();) {
            auto end = head.find("\r\n", start);
            // An empty line (end == start) is the blank line that ends the head.
            if (end == std::string::npos || end == start)
                break;
            request.headers.push_back(head.substr(start, end - start));
            start = end + 2;
        }
        // The handler runs on the server thread without holding the lock; the request body is
        // never read.
        auto response = m_handler(request);
        {
            std::lock_guard lock(m_mutex);
            // A request is logged only after its handler returns.
            m_requests.push_back(std::move(request));
        }
        // The status is always 200 and each connection is closed; Content-Length is the body's
        // byte count.
        std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                            "Connection: close\r\nContent-Length: " +
                            std::to_string(response.body.size()) + "\r\n";
        for (auto const& header : response.headers)
            reply += header + "\r\n";
        reply += "\r\n" + response.body;
        // write can send part of the reply, so the loop continues from sent; an error or zero
        // return abandons the rest.
        for (std::size_t sent = 0; sent < reply.size();) {
            auto wrote = write(client, reply.data() + sent, reply.size() - sent);
            if (wrote <= 0)
                break;
            sent += static_cast<std::size_t>(wrote);
        }
        close(client);
    }
}

} // namespace testing_support
