// A back end without a display: it records what the shell asks of it and, while "running",
// plays the events a test gives it to the shell.
#pragma once

#include "shell/app.hpp"
#include "shell/backend.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {

/// Thrown when a script ends without the shell having asked the loop to quit.
struct LoopEnded {};

/// A window that has a label and the title "Tolvane", and remembers where it was opened.
class FakeWindow final : public shell::Window {
public:
    explicit FakeWindow(std::string label, std::string start_address = {})
        : m_label(std::move(label))
        , m_start_address(std::move(start_address)) {}
    std::string const& label() const noexcept override { return m_label; }
    std::string title() const override { return "Tolvane"; }
    std::string const& start_address() const noexcept { return m_start_address; }

private:
    std::string m_label;
    std::string m_start_address;
};

class FakeBackend;

/// What the back end was asked and what the script may reach: shared with the test.
struct FakeRecord {
    std::vector<std::string> log;
    /// Refuse to create a window of this label.
    std::string failing_label;
    /// The windows made, by creation order; they belong to the shell.
    std::vector<FakeWindow*> windows;
    shell::BackendOptions options;
    /// Played while the loop "runs".
    std::function<void(shell::BackendEvents&, FakeRecord&)> script;

    FakeWindow& window(std::string_view label) {
        for (auto* w : windows)
            if (w->label() == label)
                return *w;
        throw std::runtime_error("no window " + std::string(label));
    }
};

class FakeBackend final : public shell::Backend {
public:
    explicit FakeBackend(std::shared_ptr<FakeRecord> record)
        : m_record(std::move(record)) {}

    std::expected<std::unique_ptr<shell::Window>, std::string>
    create_window(shell::WindowConfig const& config, std::string const& start_address,
                  std::optional<shell::Icon>) override {
        if (config.label == m_record->failing_label)
            return std::unexpected("no room for " + config.label);
        m_record->log.push_back("window " + config.label + " " + start_address);
        auto window = std::make_unique<FakeWindow>(config.label, start_address);
        m_record->windows.push_back(window.get());
        return window;
    }
    void run(shell::BackendEvents& events) override {
        events.on_ready();
        if (m_record->script)
            m_record->script(events, *m_record);
        if (!m_quit)
            throw LoopEnded{};
    }
    void quit() override {
        m_record->log.push_back("quit");
        m_quit = true;
    }

private:
    std::shared_ptr<FakeRecord> m_record;
    bool m_quit = false;
};

/// A builder over a fake back end that shares `record` with the test.
inline shell::Builder fake_builder(std::shared_ptr<FakeRecord> record) {
    return shell::Builder([record](shell::BackendOptions const& options)
                              -> std::expected<std::unique_ptr<shell::Backend>, std::string> {
        record->options = options;
        return std::make_unique<FakeBackend>(record);
    });
}

} // namespace tolvane::test
