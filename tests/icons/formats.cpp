/*
 * Walks the byte layouts of compiled resource records, version blocks, icon groups, .ico files,
 * .icns families and PNG chunk streams, checking every length against the bytes that are really
 * there and returning the first problem as text with its byte offset. The little- and big-endian
 * readers do no checks of their own, so each caller first proves the read fits with fits or an
 * explicit end bound. Record-by-record walkers advance by a length read from the data, rounded up
 * to 4 bytes where the format pads. Results borrow spans of the caller's buffer (Resource::data,
 * VersionNode::value, IconEntry::image), so that buffer must outlive them.
 */
#include "formats.hpp"

#include <zlib.h>

#include <array>
#include <cstring>

namespace tolvane::test {
namespace {

// Returns a bare std::unexpected, which converts to any std::expected<T, std::string>, so every
// parser below can return it whatever its value type.
std::unexpected<std::string> fault(std::string what, std::size_t offset) {
    return std::unexpected(what + " at offset " + std::to_string(offset));
}

// Checks pos first and then compares count with the room left, so pos + count is never formed and
// cannot wrap; e.g. size 10, pos 8, count 4 fails because 4 > 2.
bool fits(Bytes bytes, std::size_t pos, std::size_t count) {
    return pos <= bytes.size() && count <= bytes.size() - pos;
}

// No bounds check. The bytes are promoted to int before shifting, so the high byte keeps its bits;
// e.g. bytes 0x34 0x12 give 0x1234.
std::uint16_t le16(Bytes b, std::size_t pos) {
    return static_cast<std::uint16_t>(b[pos] | b[pos + 1] << 8);
}

// The first byte is widened to 32 bits before the shift by 24, so a leading byte of 0x80 or more
// does not shift into a signed int; e.g. bytes 00 00 00 0D give 13.
std::uint32_t be32(Bytes b, std::size_t pos) {
    return static_cast<std::uint32_t>(b[pos]) << 24 | b[pos + 1] << 16 | b[pos + 2] << 8 |
           b[pos + 3];
}

// Rounds up to a multiple of 4, e.g. 5 and 7 become 8 and 8 stays 8; the result is relative to the
// start of whichever buffer the offset indexes.
constexpr std::size_t align4(std::size_t pos) { return (pos + 3) & ~std::size_t{3}; }

// A NUL-terminated UTF-16 text starting at `pos`, ending before `end`; `pos` moves past the NUL.
std::expected<std::u16string, std::string> read_utf16z(Bytes b, std::size_t& pos, std::size_t end) {
    std::u16string text;
    for (;;) {
        // Checked before every unit, so a text with no NUL before `end` fails instead of reading
        // past it; an empty text is just a 0 unit and returns "" with `pos` moved by 2.
        if (pos + 2 > end)
            return fault("unterminated UTF-16 text", pos);
        char16_t const unit = le16(b, pos);
        pos += 2;
        if (unit == 0)
            return text;
        text.push_back(unit);
    }
}

// Four bytes are required even for a text name, the size of the shortest text (one unit plus its
// NUL); a leading 0xFFFF marks the ordinal form, whose number is the next 16 bits.
std::expected<ResourceName, std::string> read_name(Bytes b, std::size_t& pos, std::size_t end) {
    if (pos + 4 > end)
        return fault("truncated resource name", pos);
    if (le16(b, pos) == 0xFFFF) {
        ResourceName name{.is_ordinal = true, .ordinal = le16(b, pos + 2), .text = {}};
        pos += 4;
        return name;
    }
    auto text = read_utf16z(b, pos, end);
    if (!text)
        return std::unexpected(text.error());
    return ResourceName{.is_ordinal = false, .ordinal = 0, .text = std::move(*text)};
}

// The fields an icon directory entry has in both of its forms; the last field differs.
IconEntry read_icon_entry(Bytes b, std::size_t at) {
    // Reads only the first 12 bytes shared by both entry forms, without bounds checks; the caller
    // has validated the entry's position and fills offset_or_id from byte 12 on, 2 bytes in a
    // group and 4 in an .ico.
    return {.width = b[at],
            .height = b[at + 1],
            .colour_count = b[at + 2],
            .reserved = b[at + 3],
            .planes = le16(b, at + 4),
            .bit_count = le16(b, at + 6),
            .byte_size = le32(b, at + 8),
            .offset_or_id = 0,
            .image = {}};
}

// One node of a version block spanning [start, end) of `data`; offsets are relative to the
// resource data, which the resource file aligns to 4 bytes, so alignment is relative to it too.
std::expected<VersionNode, std::string> parse_version_node(Bytes data, std::size_t start,
                                                           std::size_t end) {
    if (start + 6 > end)
        return fault("truncated version node", start);
    VersionNode node;
    node.length = le16(data, start);
    node.value_length = le16(data, start + 2);
    node.type = le16(data, start + 4);
    // Rejecting lengths under 6 guarantees that each child advances the parent's loop below, so it
    // always ends; a node must also fit inside its parent's span.
    if (node.length < 6 || start + node.length > end)
        return fault("version node length " + std::to_string(node.length) + " out of bounds",
                     start);
    std::size_t const node_end = start + node.length;
    if (node.type > 1)
        return fault("version node type " + std::to_string(node.type), start);
    std::size_t pos = start + 6;
    auto key = read_utf16z(data, pos, node_end);
    if (!key)
        return std::unexpected(key.error());
    node.key = std::move(*key);
    pos = align4(pos);
    // Text nodes (type 1) count their value in UTF-16 units, binary ones in bytes; e.g. "0.1.0"
    // with its NUL has value_length 6, which is 12 bytes here.
    std::size_t const value_bytes = node.value_length * (node.type == 1 ? 2u : 1u);
    if (pos + value_bytes > node_end)
        return fault("version value runs past its node", pos);
    node.value = data.subspan(pos, value_bytes);
    pos = align4(pos + value_bytes);
    // Whatever follows the key and value inside the node is children, each starting on a 4-byte
    // boundary.
    while (pos < node_end) {
        auto child = parse_version_node(data, pos, node_end);
        if (!child)
            return std::unexpected(child.error());
        // A child's length does not include the padding after it, so the next child starts at the
        // aligned position.
        pos = align4(pos + child->length);
        node.children.push_back(std::move(*child));
    }
    return node;
}

} // namespace

// Built from two 16-bit halves, low half first; the caller must have checked that all 4 bytes fit.
std::uint32_t le32(Bytes b, std::size_t pos) {
    return le16(b, pos) | static_cast<std::uint32_t>(le16(b, pos + 2)) << 16;
}

// Each record is an 8-byte size pair, type and name, padding to 4 bytes, 16 bytes of fixed fields,
// then the data and zero padding to the next 4-byte boundary; the walk stops exactly at the file's
// end or fails.
std::expected<std::vector<Resource>, std::string> parse_res(Bytes file) {
    std::vector<Resource> resources;
    std::size_t pos = 0;
    while (pos < file.size()) {
        if (!fits(file, pos, 8))
            return fault("truncated resource header", pos);
        Resource res;
        res.data_size = le32(file, pos);
        res.header_size = le32(file, pos + 4);
        // 32 is the smallest possible header: 8 bytes of sizes, two ordinal names of 4 bytes each
        // and 16 bytes of fields.
        if (res.header_size < 32 || !fits(file, pos, res.header_size))
            return fault("resource header size " + std::to_string(res.header_size), pos);
        std::size_t const header_end = pos + res.header_size;
        std::size_t field = pos + 8;
        auto type = read_name(file, field, header_end);
        if (!type)
            return std::unexpected(type.error());
        auto name = read_name(file, field, header_end);
        if (!name)
            return std::unexpected(name.error());
        res.type = std::move(*type);
        res.name = std::move(*name);
        field = align4(field);
        // After the names and their padding exactly 16 bytes must remain; e.g. with two ordinal
        // names `field` is pos + 16 and header_end is pos + 32.
        if (header_end - field != 16)
            return fault("resource header size does not match its fields", pos);
        res.data_version = le32(file, field);
        res.memory_flags = le16(file, field + 4);
        res.language = le16(file, field + 6);
        res.version = le32(file, field + 8);
        res.characteristics = le32(file, field + 12);
        if (!fits(file, header_end, res.data_size))
            return fault("resource data runs past the end of the file", header_end);
        res.data = file.subspan(header_end, res.data_size);
        // For 5 data bytes after a header ending at 32 the next record starts at 40, and bytes 37
        // to 39 must all be zero.
        std::size_t const next = align4(header_end + res.data_size);
        if (next > file.size())
            return fault("missing padding after resource data", header_end + res.data_size);
        for (std::size_t p = header_end + res.data_size; p < next; ++p)
            if (file[p] != 0)
                return fault("non-zero padding", p);
        resources.push_back(std::move(res));
        pos = next;
    }
    return resources;
}

std::expected<VersionNode, std::string> parse_version_block(Bytes data) {
    auto root = parse_version_node(data, 0, data.size());
    // The root's stated length must cover the whole resource, so trailing bytes after the block
    // are reported.
    if (root && root->length != data.size())
        return fault("version block length " + std::to_string(root->length) +
                         " differs from the resource size " + std::to_string(data.size()),
                     0);
    return root;
}

std::u16string version_text(VersionNode const& node) {
    std::u16string text;
    // Reads whole units only, so a trailing odd byte is ignored; only one terminating NUL is
    // dropped.
    for (std::size_t pos = 0; pos + 1 < node.value.size(); pos += 2)
        text.push_back(le16(node.value, pos));
    if (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

std::expected<std::vector<IconEntry>, std::string> parse_icon_group(Bytes data) {
    // An icon group header is reserved 0, type 1 and an entry count, 6 bytes in all.
    if (data.size() < 6 || le16(data, 0) != 0 || le16(data, 2) != 1)
        return fault("not an icon group header", 0);
    std::size_t const count = le16(data, 4);
    // The size must be exact, e.g. 6 entries need 6 + 14 * 6 = 90 bytes.
    if (data.size() != 6 + 14 * count)
        return fault("icon group of " + std::to_string(count) + " entries has " +
                         std::to_string(data.size()) + " bytes",
                     0);
    std::vector<IconEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t const at = 6 + 14 * i;
        IconEntry entry = read_icon_entry(data, at);
        entry.offset_or_id = le16(data, at + 12);
        entries.push_back(entry);
    }
    return entries;
}

std::expected<std::vector<IconEntry>, std::string> parse_ico(Bytes file) {
    if (file.size() < 6 || le16(file, 0) != 0 || le16(file, 2) != 1)
        return fault("not an icon file header", 0);
    std::size_t const count = le16(file, 4);
    // With 16-byte entries, 6 entries put the end of the directory at 102.
    if (!fits(file, 6, 16 * count))
        return fault("icon directory runs past the end of the file", 6);
    std::vector<IconEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t const at = 6 + 16 * i;
        IconEntry entry = read_icon_entry(file, at);
        entry.offset_or_id = le32(file, at + 12);
        // An image may not start inside the header or directory, and must lie wholly within the
        // file.
        if (entry.offset_or_id < 6 + 16 * count || !fits(file, entry.offset_or_id, entry.byte_size))
            return fault("icon image " + std::to_string(i + 1) + " lies outside the file", at);
        entry.image = file.subspan(entry.offset_or_id, entry.byte_size);
        entries.push_back(entry);
    }
    return entries;
}

std::expected<std::vector<std::string>, std::string> parse_icns(Bytes file) {
    if (file.size() < 8 || std::memcmp(file.data(), "icns", 4) != 0)
        return fault("no \"icns\" magic", 0);
    // An .icns file states its own total length big-endian at offset 4.
    if (be32(file, 4) != file.size())
        return fault("stated length " + std::to_string(be32(file, 4)) + " differs from " +
                         std::to_string(file.size()) + " bytes",
                     4);
    std::vector<std::string> types;
    for (std::size_t pos = 8; pos < file.size();) {
        // Each element is a 4-byte type and a big-endian length that includes those 8 header
        // bytes; a length under 8 is rejected so the walk always moves forward.
        if (!fits(file, pos, 8) || be32(file, pos + 4) < 8 || !fits(file, pos, be32(file, pos + 4)))
            return fault("malformed icon element", pos);
        types.emplace_back(reinterpret_cast<char const*>(file.data() + pos), 4);
        pos += be32(file, pos + 4);
    }
    return types;
}

std::expected<PngInfo, std::string> inspect_png(Bytes file) {
    static constexpr std::array<std::uint8_t, 8> signature{0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1A, '\n'};
    if (file.size() < signature.size() ||
        !std::equal(signature.begin(), signature.end(), file.begin()))
        return fault("no PNG signature", 0);
    PngInfo info;
    std::size_t pos = signature.size();
    // Walks chunk by chunk until the last recorded chunk is IEND.
    while (info.chunks.empty() || info.chunks.back() != "IEND") {
        // A chunk is 4 bytes of length, 4 of type, the data and 4 of CRC, 12 + length bytes in
        // all; the second check covers the data and CRC that follow the 12 bytes.
        if (!fits(file, pos, 12) || !fits(file, pos + 12, be32(file, pos)))
            return fault("truncated chunk", pos);
        std::uint32_t const length = be32(file, pos);
        std::string const type(reinterpret_cast<char const*>(file.data() + pos + 4), 4);
        // The CRC covers the type and data but not the length field, and starts from zlib's
        // initial value 0.
        auto const crc = static_cast<std::uint32_t>(::crc32(0, file.data() + pos + 4, length + 4));
        if (crc != be32(file, pos + 8 + length))
            return fault("bad CRC in chunk " + type, pos);
        // Only the first chunk is decoded: width and height at data offsets 0 and 4, then depth,
        // colour type, compression, filter and interlace bytes.
        if (info.chunks.empty()) {
            if (type != "IHDR" || length != 13)
                return fault("first chunk is not a 13-byte IHDR", pos);
            info.width = be32(file, pos + 8);
            info.height = be32(file, pos + 12);
            info.bit_depth = file[pos + 16];
            info.colour_type = file[pos + 17];
            if (file[pos + 18] != 0 || file[pos + 19] != 0)
                return fault("unknown compression or filter method", pos);
            info.interlace = file[pos + 20];
        }
        info.chunks.push_back(type);
        pos += 12 + length;
    }
    // Any bytes left after IEND make the file fail.
    if (pos != file.size())
        return fault(std::to_string(file.size() - pos) + " bytes after IEND", pos);
    return info;
}

// Maps one UTF-16 unit to one character, so a character outside the basic plane becomes two '?'.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

} // namespace tolvane::test
