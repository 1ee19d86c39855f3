#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::capabilities {

inline constexpr std::string_view allow_prefix = "allow-";
inline constexpr std::string_view deny_prefix = "deny-";

/// The constant description of one permission manifest, read in place.
struct ManifestData {
    std::string_view key;
    /// Command names in ascending byte order; each gives one allow and one deny permission.
    std::span<std::string_view const> commands;
    /// The default set's entries in their stored order.
    std::span<std::string_view const> default_set;
};

/// The naming rule: an identifier is `prefix` and the command with each "_" written as "-".
constexpr char identifier_char(char command_char) {
    return command_char == '_' ? '-' : command_char;
}

/// The identifier the naming rule gives for `prefix` and `command`.
constexpr std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier(prefix);
    for (char c : command)
        identifier += identifier_char(c);
    return identifier;
}

/// Whether `identifier` is what the naming rule gives for `prefix` and `command`. It builds no
/// text, so that constant evaluation over whole tables stays cheap.
constexpr bool names_command(std::string_view identifier, std::string_view prefix,
                             std::string_view command) {
    if (identifier.size() != prefix.size() + command.size() || !identifier.starts_with(prefix))
        return false;
    for (std::size_t i = 0; i < command.size(); ++i)
        if (identifier[prefix.size() + i] != identifier_char(command[i]))
            return false;
    return true;
}

/// The command whose allow permission `entry` names, or an empty view when there is none.
constexpr std::string_view allowed_command(ManifestData const& manifest, std::string_view entry) {
    for (std::string_view command : manifest.commands)
        if (names_command(entry, allow_prefix, command))
            return command;
    return {};
}

constexpr bool is_command_name(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return false;
    return true;
}

constexpr bool is_sorted_unique(std::span<std::string_view const> texts) {
    for (std::size_t i = 1; i < texts.size(); ++i)
        if (!(texts[i - 1] < texts[i]))
            return false;
    return true;
}

constexpr bool has_no_duplicates(std::span<std::string_view const> texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i] == texts[j])
                return false;
    return true;
}

/// The invariants every plug-in manifest keeps: commands of lower-case letters and "_" only
/// (so the naming rule can be read back), listed once each in ascending byte order, and a
/// default set that names allow permissions of the same manifest, each once.
constexpr bool is_plugin_manifest(ManifestData const& manifest) {
    if (manifest.commands.empty() || !is_sorted_unique(manifest.commands))
        return false;
    for (std::string_view command : manifest.commands)
        if (!is_command_name(command))
            return false;
    for (std::string_view entry : manifest.default_set)
        if (allowed_command(manifest, entry).empty())
            return false;
    return has_no_duplicates(manifest.default_set);
}

} // namespace tolvane::capabilities
