#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace shell {

/// The frame a document is about to be shown in.
enum class Frame { top, sub };

/// Decides, for one web view, which navigations may enter the local scheme.
///
/// The engine never says which document started a navigation, only where it goes. So the guard
/// keeps a conservative account: once any document that is not on the local origin may be in
/// the web view, only the shell's own loads (`expect_own_load`) enter the local scheme, in the
/// top frame alone. That lasts for the web view's life: a document can outlive the navigation
/// that replaces it, and the engine does not say reliably when it is gone.
class LocalNavigationGuard {
public:
    /// The shell itself is about to load `address` in the top frame; the engine may name it in
    /// its own canonical form `canonical`.
    void expect_own_load(std::string address, std::string canonical);
    /// Whether a navigation to `target`, in any frame, may start.
    bool may_navigate(std::string_view target);
    /// Whether a document from `address` may be shown in `frame` (after its navigation started).
    bool may_show(std::string_view address, Frame frame) const;

private:
    bool m_mixed = false;
    std::optional<std::pair<std::string, std::string>> m_own_load;
};

/// Whether `address` is on the shell's local scheme, whatever its host or form.
bool on_local_scheme(std::string_view address);

} // namespace shell
