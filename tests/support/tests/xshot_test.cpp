/*
 * Runs the xshot program against the fixture's server and compares what it saves with what XClient
 * reads back. read_png decodes a PNG into a bench::Image through libpng's simplified API, so a
 * saved window compares pixel for pixel with get_image. The second test checks the exit codes and
 * messages for bad arguments and a missing display.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <png.h>

#include "bench.h"
#include "probe_fixture.h"

namespace {

// The PNG's pixels as 0xRRGGBB, through libpng's simplified reader.
bench::Image read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("not a PNG: " + path);
    // Asking for RGB makes libpng convert any stored format to 3 bytes per pixel, which the loop
    // below packs as 0xRRGGBB.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        throw std::runtime_error("unreadable PNG: " + path);
    std::vector<uint32_t> pixels(image.width * image.height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(bytes[i * 3]) << 16 | uint32_t(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
    return bench::Image(static_cast<int>(image.width), static_cast<int>(image.height), pixels);
}

}  // namespace

using XShot = ProbeOnServer;

TEST_F(XShot, SavesAWindowOrTheRootAsPng) {
    start_probe();
    bench::TempDir out;
    bench::Environment environment = bench::Environment::for_display(server);
    char hex[32];
    snprintf(hex, sizeof hex, "0x%x", window);
    // The window id is passed once in hex and once in decimal; both must give the same picture.
    for (const std::string& id : {std::string(hex), std::to_string(window)}) {
        bench::RunResult shot = bench::run(bench::program_path("xshot"), {out.path() + "/w.png", id}, environment);
        ASSERT_EQ(shot.exit_code, 0) << shot.out;
        EXPECT_EQ(read_png(out.path() + "/w.png"), x.get_image(window)) << id;
    }

    // With no window id the root is shot, here 1024 by 768.
    bench::RunResult root = bench::run(bench::program_path("xshot"), {out.path() + "/root.png"}, environment);
    ASSERT_EQ(root.exit_code, 0) << root.out;
    bench::Image screen = read_png(out.path() + "/root.png");
    EXPECT_EQ(screen.width(), 1024);
    EXPECT_EQ(screen.height(), 768);
    bench::Point at = x.absolute_position(window);
    EXPECT_EQ(screen.pixel(at.x + 1, at.y + 1), kProbeTopColour);
}

TEST_F(XShot, RefusesWhatItCannotShoot) {
    bench::TempDir out;
    bench::Environment environment = bench::Environment::for_display(server);
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
    };
    // No arguments exit with 2; the two bad ids and the unwritable path exit with 1, each printing
    // a message.
    for (const Case& c : {Case{{}, 2}, Case{{out.path() + "/a.png", "12x"}, 1},
                          Case{{out.path() + "/a.png", "0x7fffff01"}, 1},
                          Case{{"/nonexistent/folder/a.png"}, 1}}) {
        bench::RunResult result = bench::run(bench::program_path("xshot"), c.arguments, environment);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.out;
        EXPECT_FALSE(result.out.empty());
    }
    bench::RunResult no_display = bench::run(bench::program_path("xshot"), {out.path() + "/b.png"},
                                             bench::Environment::minimal());
    EXPECT_EQ(no_display.exit_code, 1);
    EXPECT_EQ(no_display.out, "xshot: cannot connect to the X server\n");
    // No failing run may leave a file behind.
    EXPECT_FALSE(out.exists("a.png") || out.exists("b.png"));
}
