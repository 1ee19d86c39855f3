// How the real program paints on a machine without a GPU render node (Xvfb has none): the web
// view's processes start with the engine's CPU painting switched on unless the user chose
// otherwise, and a page with a 3-D transform, an animation, a canvas and text looks the same
// as with the engine's default painting.

#include "tests/common/files.hpp"
#include "tests/common/http_server.hpp"
#include "tests/common/process.hpp"
#include "tests/common/xwindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

using namespace std::chrono_literals;
using tolvane::test::Pixel;
using tolvane::test::Process;
using tolvane::test::wait_until;
using tolvane::test::XWindowId;

namespace {

namespace fs = std::filesystem;

constexpr auto limit = 60s;
constexpr char const* cpu_switch = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr char const* threads_switch = "WEBKIT_SKIA_GPU_PAINTING_THREADS";

// The box turns about its vertical axis under a perspective, so its near edge is drawn taller
// than its far one; the animation is held at its middle; the canvas and the text are plain.
constexpr std::string_view page = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>painting</title><style>
html, body { margin: 0; height: 100%; background: #f4f1ea; color: #222;
             font: 16px/1.4 "DejaVu Sans", sans-serif; }
.stage { position: absolute; left: 80px; top: 60px; perspective: 600px; }
.box { width: 300px; height: 200px; background: #1f6fd1; transform: rotateY(45deg); }
@keyframes slide { from { transform: translateX(0); } to { transform: translateX(400px); } }
.mover { position: absolute; left: 500px; top: 100px; width: 100px; height: 100px;
         background: #d14b1f; animation: slide 2s linear infinite -1s paused; }
canvas { position: absolute; left: 80px; top: 380px; }
p { position: absolute; left: 500px; top: 380px; width: 600px; margin: 0; }
</style></head><body>
<div class="stage"><div class="box"></div></div>
<div class="mover"></div>
<canvas width="300" height="200"></canvas>
<p>The quick brown fox jumps over the lazy dog — 0123456789. Portez ce vieux whisky au juge
blond qui fume.</p>
<script>
const g = document.querySelector('canvas').getContext('2d');
const fill = g.createLinearGradient(0, 0, 300, 0);
fill.addColorStop(0, '#2a9d8f');
fill.addColorStop(1, '#e9c46a');
g.fillStyle = fill;
g.fillRect(0, 0, 300, 200);
g.fillStyle = '#264653';
g.beginPath();
g.arc(150, 100, 60, 0, 2 * Math.PI);
g.fill();
g.fillStyle = '#fff';
g.font = '20px "DejaVu Sans"';
g.fillText('canvas', 115, 107);
</script></body></html>)HTML";

constexpr Pixel box_colour{0x1f, 0x6f, 0xd1};
constexpr Pixel mover_colour{0xd1, 0x4b, 0x1f};
constexpr Pixel circle_colour{0x26, 0x46, 0x53};

bool near(Pixel a, Pixel b, int tolerance = 10) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;

    Pixel at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

bool same(Picture const& a, Picture const& b) {
    return a.width == b.width && a.height == b.height &&
           std::ranges::equal(a.pixels, b.pixels, [](Pixel p, Pixel q) {
               return p.r == q.r && p.g == q.g && p.b == q.b;
           });
}

// What the page shows, as measured on the picture.
struct Seen {
    double edge_ratio = 0; // the box's taller side edge over its shorter one
    int mover_left = -1;   // the held animation's left edge
    bool circle = false;   // the canvas's circle at the canvas's centre
    int text_pixels = 0;   // dark pixels where the paragraph is

    bool complete() const { return mover_left >= 0 && circle && text_pixels > 0 && edge_ratio > 0; }
};

Seen look_at(Picture const& picture) {
    Seen seen;
    int left = picture.width, right = -1;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 480; ++x)
            if (near(picture.at(x, y), box_colour)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    auto column_height = [&](int x) {
        int count = 0;
        for (int y = 0; y < 360; ++y)
            count += near(picture.at(x, y), box_colour);
        return count;
    };
    if (right - left > 20) {
        int const a = column_height(left + 3), b = column_height(right - 3);
        if (a > 0 && b > 0)
            seen.edge_ratio = static_cast<double>(std::max(a, b)) / std::min(a, b);
    }
    for (int x = 480; x < picture.width && seen.mover_left < 0; ++x)
        if (near(picture.at(x, 150), mover_colour))
            seen.mover_left = x;
    seen.circle = near(picture.at(230, 480), circle_colour);
    for (int y = 380; y < 430; ++y)
        for (int x = 500; x < 1100; ++x) {
            auto p = picture.at(x, y);
            seen.text_pixels += p.r < 100 && p.g < 100 && p.b < 100;
        }
    return seen;
}

// The greatest difference of any colour channel, pixel by pixel.
std::vector<int> difference(Picture const& a, Picture const& b) {
    std::vector<int> d(a.pixels.size());
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = std::max({std::abs(a.pixels[i].r - b.pixels[i].r),
                         std::abs(a.pixels[i].g - b.pixels[i].g),
                         std::abs(a.pixels[i].b - b.pixels[i].b)});
    return d;
}

void save(fs::path const& path, int width, int height, std::vector<std::uint8_t> const& rgb) {
    auto written = tolvane::test::write_png(path, rgb, width, height);
    EXPECT_TRUE(written.has_value()) << written.error();
    std::cout << "picture: " << fs::absolute(path).string() << '\n';
}

void save(fs::path const& path, Picture const& picture) {
    std::vector<std::uint8_t> rgb;
    for (auto p : picture.pixels)
        rgb.insert(rgb.end(), {p.r, p.g, p.b});
    save(path, picture.width, picture.height, rgb);
}

bool machine_has_render_node() {
    std::error_code error;
    for (auto const& entry : fs::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD"))
            return true;
    return false;
}

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        if (machine_has_render_node())
            GTEST_SKIP() << "this machine has a GPU render node: the program leaves painting be";
    }

    XWindowId open(Process& program) {
        std::optional<XWindowId> window;
        wait_until([&] { return (window = x.find_window(program.pid())) || !program.running(); },
                   limit);
        if (!window)
            ADD_FAILURE() << "no window appeared; stderr:\n" << program.stderr_text();
        return window.value_or(0);
    }

    // The environment the web view's processes started with, as name → value, once each of
    // them runs a program of its own: until its exec, a child shows the environment the
    // program itself started with.
    std::map<std::string, std::string> engine_environment(Process& program) {
        auto const executable = [](pid_t pid) {
            std::error_code error;
            return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        };
        auto const own = executable(program.pid());
        std::vector<std::string> environments;
        bool started = wait_until(
            [&] {
                environments.clear();
                for (pid_t child : tolvane::test::children_of(program.pid())) {
                    auto const exe = executable(child);
                    if (exe.empty() || exe == own)
                        return false;
                    environments.push_back(tolvane::test::environ_of(child));
                }
                return !environments.empty() &&
                       std::ranges::none_of(environments, &std::string::empty);
            },
            limit);
        EXPECT_TRUE(started) << "the web view started no process";
        std::map<std::string, std::string> variables;
        if (environments.empty())
            return variables;
        for (auto const& environment : environments)
            EXPECT_EQ(environment, environments.front()) << "the processes started differently";
        std::string_view rest = environments.front();
        while (!rest.empty()) {
            auto entry = rest.substr(0, rest.find('\0'));
            rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
            if (auto eq = entry.find('='); eq != std::string_view::npos)
                variables.emplace(entry.substr(0, eq), entry.substr(eq + 1));
        }
        return variables;
    }

    // The window's picture once the page is all there and the picture holds still.
    Picture settled_picture(XWindowId window) {
        auto area = x.geometry(window);
        Picture previous, current;
        bool settled = wait_until(
            [&] {
                previous = std::move(current);
                current = {area.width, area.height,
                           x.pixels(window, {0, 0, area.width, area.height})};
                return look_at(current).complete() && same(current, previous);
            },
            limit);
        EXPECT_TRUE(settled) << "the page was not drawn whole and still";
        return current;
    }

    void close(Process& program, XWindowId window) {
        x.request_close(window);
        auto ended = program.wait(limit);
        ASSERT_TRUE(ended.has_value()) << "the program did not end after its window closed";
        EXPECT_EQ(ended->exit_code, 0) << program.stderr_text();
    }

    tolvane::test::XDisplay x;
    tolvane::test::TempProfile profile;
};

TEST_F(Painting, web_view_paints_on_the_processor_unless_the_user_set_a_painting_switch) {
    struct Case {
        char const* name;
        std::map<std::string, std::string> user;
        std::optional<std::string> cpu, threads;
    };
    Case const cases[] = {
        {"no switch set", {}, "1", std::nullopt},
        {"CPU painting turned off", {{cpu_switch, "0"}}, "0", std::nullopt},
        {"painting threads chosen", {{threads_switch, "2"}}, std::nullopt, "2"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // Unset whatever the test's own environment holds, then set the row's values.
        std::map<std::string, std::string> env{{cpu_switch, ""}, {threads_switch, ""}};
        for (auto const& [name, value] : row.user)
            env[name] = value;
        Process program({TOLVANE_BINARY}, profile.env(env));
        XWindowId window = open(program);
        ASSERT_NE(window, 0u);
        auto environment = engine_environment(program);
        auto value = [&](char const* name) -> std::optional<std::string> {
            auto found = environment.find(name);
            if (found == environment.end())
                return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(value(cpu_switch), row.cpu);
        EXPECT_EQ(value(threads_switch), row.threads);
        close(program, window);
    }
}

// The same page drawn with the program's CPU painting and with the engine's default painting
// (the user's value turning it off): each keeps the box in 3-D and the animation at its middle,
// and the two pictures differ at most in the antialiasing of a few edges.
TEST_F(Painting, page_looks_the_same_painted_on_the_processor) {
    tolvane::test::HttpServer site([](tolvane::test::HttpRequest const&) {
        return tolvane::test::HttpResponse{{}, std::string(page)};
    });
    struct Run {
        char const* name;
        char const* cpu_value; // empty: not set by the user
        char const* expected_in_engine;
        Picture picture;
    };
    Run runs[] = {{"cpu", "", "1", {}}, {"engine-default", "0", "0", {}}};
    for (auto& run : runs) {
        SCOPED_TRACE(run.name);
        Process program({TOLVANE_HARNESS, "--window-url=" + site.url("/")},
                        profile.env({{cpu_switch, run.cpu_value}, {threads_switch, ""}}));
        XWindowId window = open(program);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(engine_environment(program)[cpu_switch], run.expected_in_engine);
        run.picture = settled_picture(window);
        save(fs::path("painting-" + std::string(run.name) + ".png"), run.picture);
        auto seen = look_at(run.picture);
        EXPECT_GT(seen.edge_ratio, 1.2) << "the turned box is drawn flat";
        EXPECT_NEAR(seen.mover_left, 700, 2) << "the animation is not at its middle";
        EXPECT_TRUE(seen.circle) << "no circle on the canvas";
        EXPECT_GT(seen.text_pixels, 300) << "no text";
        close(program, window);
    }

    auto const& a = runs[0].picture;
    auto const& b = runs[1].picture;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    auto const d = difference(a, b);
    auto const differing = std::ranges::count_if(d, [](int v) { return v > 16; });
    auto const largest = std::ranges::max(d);
    double const share = static_cast<double>(differing) / static_cast<double>(d.size());
    std::cout << "pixels differing by more than 16/255: " << differing << " of " << d.size() << " ("
              << share * 100 << " %), largest difference " << largest << "/255\n";
    std::vector<std::uint8_t> shown;
    for (int v : d)
        shown.insert(shown.end(), 3, static_cast<std::uint8_t>(255 - std::min(255, 4 * v)));
    save("painting-difference.png", a.width, a.height, shown);
    EXPECT_LE(share, 0.01);
}

} // namespace
