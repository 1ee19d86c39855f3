// Readers for the files the Windows and bundle icons come in: compiled resource files (.res),
// version blocks, icon directories (.ico), Apple icon families (.icns) and PNG images.
// Each checks the structure it walks and reports the first fault as text.
#pragma once

#include "tests/common/files.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tolvane::test {

using Bytes = std::span<const std::uint8_t>;

/// The little-endian 32-bit value at `pos`; the caller has checked that it fits.
std::uint32_t le32(Bytes b, std::size_t pos);

/// A resource type or name: an ordinal, or a UTF-16 text when `is_ordinal` is false.
struct ResourceName {
    bool is_ordinal = true;
    std::uint16_t ordinal = 0;
    std::u16string text;
};

/// One record of a compiled resource file, its data borrowed from the file's bytes.
struct Resource {
    std::uint32_t data_size = 0;
    std::uint32_t header_size = 0;
    ResourceName type;
    ResourceName name;
    std::uint32_t data_version = 0;
    std::uint16_t memory_flags = 0;
    std::uint16_t language = 0;
    std::uint32_t version = 0;
    std::uint32_t characteristics = 0;
    Bytes data;
};

/// Every record of a .res file in file order, including its leading empty record.
std::expected<std::vector<Resource>, std::string> parse_res(Bytes file);

/// One node of a version block: length, value length, type, key, value and children.
struct VersionNode {
    std::uint16_t length = 0;
    std::uint16_t value_length = 0;
    std::uint16_t type = 0;
    std::u16string key;
    Bytes value;
    std::vector<VersionNode> children;
};

std::expected<VersionNode, std::string> parse_version_block(Bytes data);

/// The text of a text-typed (type 1) version value, without its terminating NUL.
std::u16string version_text(VersionNode const& node);

/// One entry of an icon directory, in the file (.ico) or in a group resource.
struct IconEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colour_count = 0;
    std::uint8_t reserved = 0;
    std::uint16_t planes = 0;
    std::uint16_t bit_count = 0;
    std::uint32_t byte_size = 0;
    std::uint32_t offset_or_id = 0; // file offset in an .ico, icon identifier in a group
    Bytes image;                    // the image itself; empty in a group
};

/// An icon group resource (GRPICONDIR with 14-byte entries).
std::expected<std::vector<IconEntry>, std::string> parse_icon_group(Bytes data);

/// An .ico file (ICONDIR with 16-byte entries), each image located in the file.
std::expected<std::vector<IconEntry>, std::string> parse_ico(Bytes file);

/// The element types of an .icns file, after checking its magic and total length.
std::expected<std::vector<std::string>, std::string> parse_icns(Bytes file);

/// The header of a PNG file whose chunk sequence has been checked.
struct PngInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    std::uint8_t interlace = 0;
    std::vector<std::string> chunks;
};

/// Walks a PNG file: signature, every chunk's length and CRC, IEND at the very end.
std::expected<PngInfo, std::string> inspect_png(Bytes file);

/// A UTF-16 text made printable for failure messages (non-ASCII as '?').
std::string narrow(std::u16string_view text);

} // namespace tolvane::test
