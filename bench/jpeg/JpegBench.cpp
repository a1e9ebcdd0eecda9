// The screenshot manager's thumbnail (210 x 140) of 1920 x 1080 JPEGs through DecodeJpegToSize,
// against the yardstick of libjpeg decoding the same file at full size (what any decoder without
// scaling must do before it can shrink). Alternates the two, prints every run, the medians and
// their ratio.
#include "JpegFixture.h"
#include "JpegThumbnail.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Two 1080p pictures that bound what a screenshot costs: one of gradients and flat tiles (sky,
// menus), one with fine texture everywhere, so that the entropy decoder, whose work no scaling
// saves, has as much to do as on a busy scene.
std::string Screenshot(bool detailed)
{
    return MakeJpeg(1920, 1080, [detailed](int x, int y, std::uint8_t* pixel) {
        const int texture =
            detailed ? (x / 3 + y / 5 + (x * y / 64) % 7) % 24 : ((x / 40 + y / 30) % 2) * 30;
        pixel[0] = static_cast<std::uint8_t>(x * 200 / 1920 + texture);
        pixel[1] = static_cast<std::uint8_t>(y * 200 / 1080 + texture);
        pixel[2] = static_cast<std::uint8_t>((x + y) % 200 + texture / 2);
    });
}

// libjpeg's default error handler ends the program: the picture is our own and valid.
std::size_t FullDecode(const std::string& bytes, std::vector<std::uint8_t>& pixels)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels.size();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Alternates the two decodes of one picture; returns the median of scaled / full.
double Measure(const char* name, const std::string& bytes, int runs)
{
    std::printf("%s picture: 1920 x 1080, %zu bytes; thumbnail 210 x 140\n", name, bytes.size());
    std::vector<double> scaled, full;
    std::vector<std::uint8_t> pixels;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        if (!DecodeJpegToSize(bytes, 210, 140)) {
            std::fprintf(stderr, "the scaled decode failed\n");
            std::exit(1);
        }
        scaled.push_back(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        FullDecode(bytes, pixels);
        full.push_back(MillisecondsSince(start));
        std::printf("  run %2d: scaled %7.2f ms, full %7.2f ms\n", run + 1, scaled.back(),
                    full.back());
    }
    const double scaledMedian = Median(scaled), fullMedian = Median(full);
    std::printf("  medians: scaled %.2f ms, full %.2f ms, ratio %.2f\n", scaledMedian, fullMedian,
                scaledMedian / fullMedian);
    return scaledMedian / fullMedian;
}

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const double smooth = Measure("smooth", Screenshot(false), runs);
    const double detailed = Measure("detailed", Screenshot(true), runs);
    std::printf("scaled decode takes %.2f (smooth) to %.2f (detailed) of the full decode's time\n",
                smooth, detailed);
    return 0;
}
