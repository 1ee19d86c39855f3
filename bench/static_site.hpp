// A folder of files served over HTTP on 127.0.0.1, for pages the benchmarks load.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace bench {

/// Serves the files of `root` on 127.0.0.1 at a port the system picks ("/" is index.html), one
/// thread per connection, each connection closed after its answer. Stops when destroyed.
class StaticSite {
public:
    explicit StaticSite(std::filesystem::path root);
    StaticSite(StaticSite const&) = delete;
    StaticSite& operator=(StaticSite const&) = delete;
    ~StaticSite();

    /// The address of `path` on this site.
    std::string url(std::string const& path) const;

private:
    void serve();

    std::filesystem::path m_root;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace bench
