#pragma once

#include "support/panic.hpp"

#include <pthread.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace support {

/// The outcome of a thread that ended in a panic.
struct Panicked {};

/// The system's refusal to create a thread.
struct SpawnError {
    int code;
};
std::string describe(SpawnError const& error);

struct ThreadOptions {
    std::string name;
    std::size_t stack_size;
};

namespace detail {

template <typename T>
struct Packet {
    std::optional<T> result;
};

template <typename T, typename F>
struct Start {
    std::string name;
    F body;
    std::shared_ptr<Packet<T>> packet;
};

template <typename T, typename F>
void* thread_entry(void* raw) noexcept {
    std::unique_ptr<Start<T, F>> start(static_cast<Start<T, F>*>(raw));
    set_current_thread_name(start->name);
    // A panic ends only this thread; its report is already written. The empty slot says so.
    try {
        start->packet->result.emplace(std::move(start->body)());
    } catch (Panic const&) { // NOLINT(bugprone-empty-catch): reported already, as said above
    } catch (...) {
        report_foreign_exception();
    }
    return nullptr;
}

} // namespace detail

/// Owns a running thread until it is joined.
template <typename T>
class JoinHandle {
public:
    JoinHandle(pthread_t thread, std::shared_ptr<detail::Packet<T>> packet)
        : m_thread(thread)
        , m_packet(std::move(packet)) {}
    JoinHandle(JoinHandle&& other) noexcept
        : m_thread(other.m_thread)
        , m_packet(std::move(other.m_packet)) {}
    JoinHandle& operator=(JoinHandle&&) = delete;
    ~JoinHandle() {
        if (m_packet)
            pthread_detach(m_thread);
    }

    /// Waits, without a time limit, for the thread to end and takes its outcome.
    std::expected<T, Panicked> join() && {
        pthread_join(m_thread, nullptr);
        auto packet = std::move(m_packet);
        if (packet.use_count() != 1)
            panic("threads should not terminate unexpectedly");
        auto& result = packet->result;
        if (!result)
            return std::unexpected(Panicked{});
        return std::move(*result);
    }

private:
    pthread_t m_thread;
    std::shared_ptr<detail::Packet<T>> m_packet;
};

/// Starts `body` on a new thread with the given name and stack size.
template <typename F, typename T = std::invoke_result_t<F>>
std::expected<JoinHandle<T>, SpawnError> spawn(ThreadOptions options, F body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    struct AttrGuard {
        pthread_attr_t* attributes;
        ~AttrGuard() { pthread_attr_destroy(attributes); }
    } guard{&attributes};
    if (int rc = pthread_attr_setstacksize(&attributes, options.stack_size); rc != 0)
        return std::unexpected(SpawnError{rc});

    auto packet = std::make_shared<detail::Packet<T>>();
    auto start =
        std::make_unique<detail::Start<T, F>>(std::move(options.name), std::move(body), packet);
    pthread_t thread;
    if (int rc = pthread_create(&thread, &attributes, &detail::thread_entry<T, F>, start.get());
        rc != 0)
        return std::unexpected(SpawnError{rc});
    start.release(); // the thread owns it now
    return JoinHandle<T>(thread, std::move(packet));
}

} // namespace support
