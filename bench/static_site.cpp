/*
 * Serves the files under a root folder over HTTP on the loopback address. The constructor binds
 * with a zero port, so the system picks a free port, reads that port back, and then starts a
 * thread that runs serve. serve polls the listener so it can notice the stop flag, and hands each
 * accepted socket to a detached thread. That thread runs answer, which reads one request head,
 * maps its path to a file, writes one response and closes the socket. Each detached thread holds
 * its own copy of the root path, not a reference into the object.
 */
#include "static_site.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace bench {

namespace {

// Only the extension decides the type, and the match is case-sensitive, so "logo.PNG" is sent as
// application/octet-stream.
std::string_view content_type(std::filesystem::path const& file) {
    auto const extension = file.extension().string();
    if (extension == ".html")
        return "text/html; charset=utf-8";
    if (extension == ".css")
        return "text/css; charset=utf-8";
    if (extension == ".js")
        return "text/javascript; charset=utf-8";
    if (extension == ".svg")
        return "image/svg+xml";
    if (extension == ".png")
        return "image/png";
    return "application/octet-stream";
}

// send may write fewer bytes than asked, so this loops. MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE. On an error or a zero-byte write it returns quietly and leaves the rest unsent.
void send_all(int client, std::string const& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        auto wrote = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return;
        sent += static_cast<std::size_t>(wrote);
    }
}

void answer(std::filesystem::path const& root, int client) {
    // The request's head, with a bound on time and size; a connection opened ahead of its
    // request waits on its own thread.
    std::string data;
    char buffer[4096];
    // Stops at the blank line that ends the head, at 65536 bytes, after 10 s with no data, or on
    // end of stream or error. Whatever was read is parsed either way.
    while (data.find("\r\n\r\n") == std::string::npos && data.size() < 65536) {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 10'000) <= 0)
            break;
        auto got = read(client, buffer, sizeof buffer);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    std::string_view line(data);
    line = line.substr(0, line.find("\r\n"));
    auto const first = line.find(' ');
    auto const second = line.find(' ', first + 1);
    std::string path(first == std::string_view::npos ? std::string_view()
                                                     : line.substr(first + 1, second - first - 1));
    path = path.substr(0, path.find('?'));
    if (path == "/")
        path = "/index.html";
    std::string body;
    std::string head;
    // Any path containing "..", such as "/../x" or even "/a..b.html", and any path not starting
    // with '/', is answered with a 404.
    bool const served = path.starts_with('/') && path.find("..") == std::string::npos;
    // The leading '/' is dropped because joining an absolute path onto root would replace root
    // entirely.
    auto const file = root / (served ? path.substr(1) : std::string());
    std::ifstream in;
    if (served)
        in.open(file, std::ios::binary);
    if (served && in) {
        body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        head = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(content_type(file)) + "\r\n";
    } else {
        body = "not found";
        head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
    }
    // Content-Length tells the client where the body ends, and "Connection: close" matches the
    // close that follows.
    head += "Content-Length: " + std::to_string(body.size()) +
            "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    send_all(client, head + body);
    close(client);
}

} // namespace

StaticSite::StaticSite(std::filesystem::path root)
    : m_root(std::move(root)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname needs length to hold the buffer size on entry.
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 64) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    // The port comes back in network byte order, hence ntohs.
    m_port = ntohs(address.sin_port);
    // Started last, so serve only runs once the listener and port are set.
    m_thread = std::thread([this] { serve(); });
}

StaticSite::~StaticSite() {
    // The flag is set before the join, so serve leaves its loop within one 50 ms poll. The
    // listener is closed only after the join, so serve never polls a closed descriptor.
    m_stopping = true;
    m_thread.join();
    close(m_listener);
}

std::string StaticSite::url(std::string const& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void StaticSite::serve() {
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 50 ms timeout bounds how long the destructor waits. Timeouts and poll errors both
        // just loop back to the flag check.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            std::thread([root = m_root, client] { answer(root, client); }).detach();
    }
}

} // namespace bench
