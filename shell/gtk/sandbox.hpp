#pragma once

#include <webkit2/webkit2.h>

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace shell::gtk {

/// Whether this system can run the engine's web-process sandbox, found out by a trial run of
/// the sandbox's launcher that goes on while the rest of the program starts.
class SandboxCheck {
public:
    /// Starts the trial, unless the engine's own switch has turned the sandbox off.
    SandboxCheck();
    SandboxCheck(SandboxCheck&& other) noexcept;
    SandboxCheck& operator=(SandboxCheck&&) = delete;
    ~SandboxCheck();

    /// Waits for the trial's answer, then turns the sandbox on for `context`, or says in one line
    /// on the error stream why pages run without it. Only the first call acts, and it must come
    /// before `context` starts a web process.
    void apply(WebKitWebContext* context);

private:
    std::optional<std::string> obstacle();
    void end_trial() noexcept;

    std::optional<std::string> m_found;
    bool m_opted_out = false;
    bool m_applied = false;
    pid_t m_trial = -1;
    int m_trial_output = -1;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace shell::gtk
