// The Windows resources as a real resource compiler builds them from icons/tolvane.rc.
#include "context/embedded_assets.hpp"
#include "formats.hpp"
#include "icon_checks.hpp"
#include "shell/glib.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::test {
namespace {

// Resource type ordinals compared against Resource::type.ordinal; english_us is the language every
// record must carry.
constexpr std::uint16_t rt_icon = 3;
constexpr std::uint16_t rt_group_icon = 14;
constexpr std::uint16_t rt_version = 16;
constexpr std::uint16_t rt_manifest = 24;
constexpr std::uint16_t english_us = 1033;

class CompiledResources : public ::testing::Test {
protected:
    // The bytes are moved into the member before parsing, so each Resource::data span points into
    // m_bytes and stays valid for the whole test; a failed ASSERT here skips the test body.
    void SetUp() override {
        auto bytes = read_file(TOLVANE_RES_PATH);
        ASSERT_TRUE(bytes) << bytes.error();
        m_bytes = std::move(*bytes);
        auto resources = parse_res(m_bytes);
        ASSERT_TRUE(resources) << resources.error();
        m_resources = std::move(*resources);
    }

    // Matches only records whose type and name are both ordinals, returning the first such record,
    // or null when there is none.
    Resource const* find(std::uint16_t type, std::uint16_t id) const {
        auto it = std::ranges::find_if(m_resources, [&](Resource const& r) {
            return r.type.is_ordinal && r.type.ordinal == type && r.name.is_ordinal &&
                   r.name.ordinal == id;
        });
        return it == m_resources.end() ? nullptr : &*it;
    }

    // Throws instead of returning null; GoogleTest reports an exception escaping a test body as a
    // failure of that test.
    Resource const& get(std::uint16_t type, std::uint16_t id) const {
        Resource const* res = find(type, id);
        if (res == nullptr)
            throw std::runtime_error("no resource of type " + std::to_string(type) + " and id " +
                                     std::to_string(id));
        return *res;
    }

    // The icon group is looked up under id 32512 and parsed as a 14-byte-entry directory.
    std::vector<IconEntry> group() const {
        auto entries = parse_icon_group(get(rt_group_icon, 32512).data);
        if (!entries)
            throw std::runtime_error(entries.error());
        return *entries;
    }

    VersionNode version_block() const {
        auto root = parse_version_block(get(rt_version, 1).data);
        if (!root)
            throw std::runtime_error(root.error());
        return *root;
    }

    std::vector<std::uint8_t> m_bytes;
    std::vector<Resource> m_resources;
};

// The one node below the child `key` of `node`, or null when there is not exactly one.
VersionNode const* sole_grandchild(VersionNode const& node, std::u16string_view key) {
    // Null both when no child has the key and when that child has zero or several children.
    auto it = std::ranges::find(node.children, key, &VersionNode::key);
    if (it == node.children.end() || it->children.size() != 1)
        return nullptr;
    return &it->children.front();
}

TEST_F(CompiledResources, hold_exactly_icons_group_version_and_manifest_in_english) {
    struct Row {
        std::uint16_t type;
        std::uint16_t id;
        std::uint16_t memory_flags; // moveable 0x10, pure 0x20, discardable 0x1000
    };
    static constexpr Row rows[] = {
        {rt_icon, 1, 0x1010},           {rt_icon, 2, 0x1010},    {rt_icon, 3, 0x1010},
        {rt_icon, 4, 0x1010},           {rt_icon, 5, 0x1010},    {rt_icon, 6, 0x1010},
        {rt_group_icon, 32512, 0x1030}, {rt_version, 1, 0x0030}, {rt_manifest, 1, 0x0030},
    };
    // A .res file opens with an empty record that marks it as 32-bit.
    ASSERT_FALSE(m_resources.empty());
    // The leading record carries no data and names type 0, id 0, which is how it is told apart
    // from the real resources.
    Resource const& marker = m_resources.front();
    EXPECT_EQ(marker.data_size, 0u);
    EXPECT_EQ(marker.header_size, 32u);
    EXPECT_TRUE(marker.type.is_ordinal && marker.type.ordinal == 0);
    EXPECT_TRUE(marker.name.is_ordinal && marker.name.ordinal == 0);

    // One more than the expected rows, for that leading record.
    EXPECT_EQ(m_resources.size(), std::size(rows) + 1);
    for (Resource const& res : m_resources) {
        EXPECT_TRUE(res.type.is_ordinal) << "type named \"" << narrow(res.type.text) << '"';
        EXPECT_TRUE(res.name.is_ordinal) << "resource named \"" << narrow(res.name.text) << '"';
    }
    for (Row const& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " id " + std::to_string(row.id));
        // Named records keep ordinal 0 and no row uses 0, so only ordinal records can match;
        // asserting exactly one also catches duplicates.
        auto matches = std::ranges::count_if(m_resources, [&](Resource const& r) {
            return r.type.ordinal == row.type && r.name.ordinal == row.id;
        });
        ASSERT_EQ(matches, 1);
        Resource const& res = get(row.type, row.id);
        // 32 is the header size of a record whose type and name are both ordinals.
        EXPECT_EQ(res.header_size, 32u);
        EXPECT_EQ(res.data_version, 0u);
        EXPECT_EQ(res.memory_flags, row.memory_flags);
        EXPECT_EQ(res.language, english_us);
        EXPECT_EQ(res.version, 0u);
        EXPECT_EQ(res.characteristics, 0u);
        EXPECT_GT(res.data_size, 0u);
    }
}

TEST_F(CompiledResources, icon_group_lists_six_images_with_icons_1_to_6) {
    auto const entries = group();
    ASSERT_EQ(entries.size(), group_images.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        IconEntry const& entry = entries[i];
        expect_directory_entry(entry, group_images[i]);
        // Icon identifiers follow the directory's order, so entry i (counted from 0) names icon i
        // + 1.
        EXPECT_EQ(entry.offset_or_id, i + 1);
        Resource const* icon = find(rt_icon, static_cast<std::uint16_t>(entry.offset_or_id));
        ASSERT_NE(icon, nullptr);
        // The directory's stated byte size must match the size of the icon record it points to.
        EXPECT_EQ(entry.byte_size, icon->data_size);
    }
}

TEST_F(CompiledResources, every_icon_is_a_complete_rgba_png_of_its_stated_size) {
    auto const entries = group();
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("icon " + std::to_string(entries[i].offset_or_id));
        Resource const* icon = find(rt_icon, static_cast<std::uint16_t>(entries[i].offset_or_id));
        ASSERT_NE(icon, nullptr);
        // A stated width of 0 stands for 256 pixels, as in group_images.
        expect_icon_png(icon->data, entries[i].width == 0 ? 256 : entries[i].width);
    }
}

TEST_F(CompiledResources, finds_the_256_pixel_image_through_its_0x0_entry) {
    auto const entries = group();
    auto large = std::ranges::find_if(
        entries, [](IconEntry const& e) { return e.width == 0 && e.height == 0; });
    ASSERT_TRUE(large != entries.end()) << "no entry states 0x0";
    // Exactly one entry may state 0, so the lookup above cannot pick an ambiguous image.
    EXPECT_EQ(std::ranges::count_if(entries, [](IconEntry const& e) { return e.width == 0; }), 1);
    auto png = inspect_png(get(rt_icon, static_cast<std::uint16_t>(large->offset_or_id)).data);
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(png->width, 256u);
    EXPECT_EQ(png->height, 256u);
}

// The program file's icon and the windows' icon must look the same: the 32-pixel image decodes
// to the window icon constant and to icons/32x32.png, which that constant is generated from.
TEST_F(CompiledResources, the_32_pixel_icon_has_the_pixels_of_the_window_icon) {
    auto const entries = group();
    auto small = std::ranges::find_if(entries, [](IconEntry const& e) { return e.width == 32; });
    ASSERT_TRUE(small != entries.end()) << "no entry states 32x32";
    auto icon = decode_rgba(get(rt_icon, static_cast<std::uint16_t>(small->offset_or_id)).data);
    ASSERT_TRUE(icon) << icon.error();
    // Comparing sizes first reports a wrong image size on its own before the pixel comparison.
    ASSERT_EQ(icon->size(), window_icon_rgba.size());
    EXPECT_TRUE(std::ranges::equal(*icon, window_icon_rgba));
    auto png = decode_rgba(icon_file("32x32.png"));
    ASSERT_TRUE(png) << png.error();
    EXPECT_TRUE(*icon == *png);
}

TEST_F(CompiledResources, version_block_fixed_fields_say_0_1_0_0_application) {
    VersionNode const root = version_block();
    EXPECT_EQ(narrow(root.key), "VS_VERSION_INFO");
    EXPECT_EQ(root.type, 0);
    // The fixed part is thirteen 32-bit fields, 13 * 4 = 52 bytes, and a type-0 node counts its
    // value in bytes.
    ASSERT_EQ(root.value_length, 52);
    ASSERT_EQ(root.value.size(), 52u);
    struct Field {
        char const* name;
        std::size_t offset;
        std::uint32_t value;
    };
    static constexpr Field fields[] = {
        {"signature", 0, 0xFEEF04BD},
        {"structure version", 4, 0x00010000},
        {"file version, high", 8, 0x00000001},
        {"file version, low", 12, 0x00000000},
        {"product version, high", 16, 0x00000001},
        {"product version, low", 20, 0x00000000},
        {"flags mask", 24, 0x3F},
        {"flags", 28, 0},
        {"operating system", 32, 0x40004},
        {"file type", 36, 1},
        {"file subtype", 40, 0},
        {"date, high", 44, 0},
        {"date, low", 48, 0},
    };
    // Each version field packs two 16-bit parts, high then low; e.g. 0x00000001 as the high field
    // gives 0.1, and with a low field of 0 the version reads 0.1.0.0.
    for (Field const& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(le32(root.value, field.offset), field.value);
    }
    // StringFileInfo must come before VarFileInfo.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(narrow(root.children[0].key), "StringFileInfo");
    EXPECT_EQ(narrow(root.children[1].key), "VarFileInfo");
}

TEST_F(CompiledResources, string_table_000004b0_holds_exactly_the_five_texts_in_order) {
    VersionNode const root = version_block();
    VersionNode const* found = sole_grandchild(root, u"StringFileInfo");
    ASSERT_NE(found, nullptr) << "no single string table";
    VersionNode const& table = *found;
    EXPECT_EQ(narrow(table.key), "000004b0");
    EXPECT_EQ(table.value_length, 0);
    struct Entry {
        std::u16string_view key;
        std::u16string_view text;
    };
    static constexpr Entry entries[] = {
        {u"CompanyName", u"tolvane"}, {u"FileDescription", u"Tolvane"}, {u"FileVersion", u"0.1.0"},
        {u"ProductName", u"Tolvane"}, {u"ProductVersion", u"0.1.0"},
    };
    ASSERT_EQ(table.children.size(), std::size(entries));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(narrow(entries[i].key));
        VersionNode const& text = table.children[i];
        EXPECT_EQ(narrow(text.key), narrow(entries[i].key));
        EXPECT_EQ(text.type, 1);
        // The value length counts UTF-16 units including the terminating NUL.
        EXPECT_EQ(text.value_length, entries[i].text.size() + 1);
        EXPECT_EQ(narrow(version_text(text)), narrow(entries[i].text));
        ASSERT_GE(text.value.size(), 2u);
        // The last two bytes form the terminating NUL unit.
        EXPECT_EQ(text.value[text.value.size() - 2], 0);
        EXPECT_EQ(text.value[text.value.size() - 1], 0);
    }
}

TEST_F(CompiledResources, translation_is_language_neutral_in_code_page_1200) {
    VersionNode const root = version_block();
    VersionNode const* found = sole_grandchild(root, u"VarFileInfo");
    ASSERT_NE(found, nullptr) << "no single variable";
    VersionNode const& var = *found;
    EXPECT_EQ(narrow(var.key), "Translation");
    EXPECT_EQ(var.type, 0);
    ASSERT_EQ(var.value_length, 4);
    std::vector<std::uint8_t> const pair(var.value.begin(), var.value.end());
    // Two little-endian 16-bit values: language 0, and code page 0x04B0, which is 1200 and matches
    // the "04b0" ending of the string table's key.
    EXPECT_EQ(pair, (std::vector<std::uint8_t>{0x00, 0x00, 0xB0, 0x04}));
}

// The manifest's elements by path, each with its attributes, in document order.
struct Element {
    std::string path;
    std::map<std::string, std::string> attributes;
};

// The callbacks are capture-free lambdas, so they convert to the plain function pointers
// GMarkupParser holds, and reach the state through the user pointer; `error` is set only when
// parsing fails, and elements collected before a failure are still returned.
std::vector<Element> parse_manifest(Bytes data, std::string& error) {
    struct State {
        std::vector<std::string> open;
        std::vector<Element> elements;
    } state;
    GMarkupParser parser{};
    parser.start_element = [](GMarkupParseContext*, gchar const* name, gchar const** names,
                              gchar const** values, gpointer user, GError**) {
        auto& s = *static_cast<State*>(user);
        s.open.emplace_back(name);
        Element element;
        // The path joins the whole open stack, the new element included, with "/", so the root
        // element's path is just its name.
        for (auto const& part : s.open)
            element.path += (element.path.empty() ? "" : "/") + part;
        // GMarkup passes attribute names and values as parallel arrays ending in null; a repeated
        // name keeps its first value, since map emplace does not overwrite.
        for (; *names != nullptr; ++names, ++values)
            element.attributes.emplace(*names, *values);
        s.elements.push_back(std::move(element));
    };
    parser.end_element = [](GMarkupParseContext*, gchar const*, gpointer user, GError**) {
        // Pops the element that matching start_element pushed, relying on GMarkup pairing every
        // end with a start.
        static_cast<State*>(user)->open.pop_back();
    };
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, G_MARKUP_TREAT_CDATA_AS_TEXT, &state, nullptr);
    shell::GOwnedError failure;
    if (g_markup_parse_context_parse(context, reinterpret_cast<gchar const*>(data.data()),
                                     static_cast<gssize>(data.size()), shell::out(failure)))
        g_markup_parse_context_end_parse(context, shell::out(failure));
    if (failure)
        error = failure->message;
    g_markup_parse_context_free(context);
    return state.elements;
}

TEST_F(CompiledResources, manifest_only_depends_on_common_controls_6) {
    std::string error;
    auto const elements = parse_manifest(get(rt_manifest, 1).data, error);
    ASSERT_EQ(error, "");
    std::vector<std::string> paths;
    for (Element const& element : elements)
        paths.push_back(element.path);
    // Exactly these elements: no trustInfo (execution level), no dpiAware, no compatibility.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "assembly",
                         "assembly/dependency",
                         "assembly/dependency/dependentAssembly",
                         "assembly/dependency/dependentAssembly/assemblyIdentity",
                     }));
    // Asserted before indexing the four elements below, so a wrong count cannot read out of range.
    ASSERT_EQ(elements.size(), 4u);
    // std::map equality ignores the order in which the attributes were written.
    EXPECT_EQ(elements[0].attributes, (std::map<std::string, std::string>{
                                          {"xmlns", "urn:schemas-microsoft-com:asm.v1"},
                                          {"manifestVersion", "1.0"},
                                      }));
    EXPECT_TRUE(elements[1].attributes.empty());
    EXPECT_TRUE(elements[2].attributes.empty());
    EXPECT_EQ(elements[3].attributes, (std::map<std::string, std::string>{
                                          {"type", "win32"},
                                          {"name", "Microsoft.Windows.Common-Controls"},
                                          {"version", "6.0.0.0"},
                                          {"processorArchitecture", "*"},
                                          {"publicKeyToken", "6595b64144ccf1df"},
                                          {"language", "*"},
                                      }));
}

} // namespace
} // namespace tolvane::test
