#include "support/siphash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Vector {
    char const* name;
    std::uint64_t k0, k1;
    std::string data;
    std::uint64_t h1, h2;
};

std::string counting_bytes(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// Known answers: the empty text and the asset path under the table's key, and the first
// counting-byte input that leaves a 7-byte tail under the reference key 00 01 … 0f.
Vector const vectors[] = {
    {"empty", 0, 0xe207de9eb6020399, "", 0x10fd2c74887d5117, 0x5f63b105609ddb8d},
    {"index path", 0, 0xe207de9eb6020399, "/index.html", 0x67e90f015ba0187f, 0x8e34b778be836062},
    {"15 counting bytes", 0x0706050403020100, 0x0f0e0d0c0b0a0908, counting_bytes(15),
     0x6c52bdb205557ec1, 0x09017e1eeccd2129},
};

TEST(SipHash13, matches_known_answers) {
    for (auto const& v : vectors) {
        SCOPED_TRACE(v.name);
        auto const hash = support::siphash13_128(v.k0, v.k1, v.data);
        EXPECT_EQ(hash.h1, v.h1);
        EXPECT_EQ(hash.h2, v.h2);
    }
}

// Every byte and the length count: inputs that differ in one byte, or only by trailing
// zero bytes across a word boundary, hash differently.
TEST(SipHash13, depends_on_every_byte_and_the_length) {
    std::string const base = counting_bytes(17);
    auto const reference = support::siphash13_128(1, 2, base);
    for (std::size_t i = 0; i < base.size(); ++i) {
        SCOPED_TRACE(i);
        std::string changed = base;
        changed[i] = static_cast<char>(changed[i] ^ 0x80);
        EXPECT_NE(support::siphash13_128(1, 2, changed).h1, reference.h1);
    }
    for (std::size_t length = 0; length < 17; ++length) {
        SCOPED_TRACE(length);
        EXPECT_NE(support::siphash13_128(1, 2, std::string(length, '\0')).h1,
                  support::siphash13_128(1, 2, std::string(length + 1, '\0')).h1);
    }
}

} // namespace
