#include "JpegThumbnail.h"

#include "PictureFormat.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <new>

#include <jpeglib.h>

namespace {

// A real progressive picture has about ten scans; a crafted one can have thousands, each a pass
// over the whole picture.
constexpr int kMaxScans = 100;

// What libjpeg calls back into while decoding. Plain data, so that leaving by longjmp skips no
// destructor; `errors` comes first, so the library's error pointer is the trap's address.
struct DecodeTrap {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
};

[[noreturn]] void LeaveDecode(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<DecodeTrap*>(info->err)->jump, 1);
}

// Warnings (a file cut short, damaged data) would go to stderr; the picture is used all the same.
void IgnoreMessage(j_common_ptr) {}

void LimitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        LeaveDecode(info);
}

// Owns libjpeg's decoder; destroying it frees what the library allocated, whether decoding ended
// normally or by longjmp. A zeroed state is safe to destroy.
struct Decompressor {
    jpeg_decompress_struct info{};
    DecodeTrap trap{};

    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// The smallest of libjpeg's scales n/8 at which the picture still covers the target both ways;
// full size when none does.
void ChooseScale(jpeg_decompress_struct& info, int width, int height)
{
    info.scale_denom = 8;
    for (unsigned int n = 1; n <= 8; ++n) {
        info.scale_num = n;
        jpeg_calc_output_dimensions(&info);
        if (info.output_width >= static_cast<unsigned int>(width) &&
            info.output_height >= static_cast<unsigned int>(height))
            return;
    }
}

// libjpeg hands CMYK over as stored: Adobe's programs store ink inverted (255 is no ink), others
// plainly. Same four bytes a pixel in and out.
void CmykToBgra(std::vector<std::uint8_t>& pixels, bool inverted)
{
    for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        std::uint8_t* p = &pixels[i];
        unsigned int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        p[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
        p[3] = 255;
    }
}

// Decodes at the chosen scale into `scaled`. Every call into libjpeg happens below this frame and
// may come back through setjmp: nothing here has a destructor, and `scaled` belongs to the caller.
bool DecodeScaled(Decompressor& decoder, std::string_view bytes, int width, int height,
                  std::uint64_t maxPixels, BgraPicture& scaled)
{
    jpeg_decompress_struct& info = decoder.info;
    info.err = jpeg_std_error(&decoder.trap.errors);
    decoder.trap.errors.error_exit = LeaveDecode;
    decoder.trap.errors.output_message = IgnoreMessage;
    if (setjmp(decoder.trap.jump) != 0)
        return false;
    jpeg_create_decompress(&info);
    decoder.trap.progress.progress_monitor = LimitScans;
    info.progress = &decoder.trap.progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (static_cast<std::uint64_t>(info.image_width) * info.image_height > maxPixels)
        return false;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // Smooth chroma upsampling makes libjpeg widen the chroma's inverse DCT at reduced scales (at
    // half scale, decoding took 1.6 times as long here); the area average blurs the difference.
    info.do_fancy_upsampling = FALSE;
    ChooseScale(info, width, height);
    jpeg_start_decompress(&info);
    scaled.width = static_cast<int>(info.output_width);
    scaled.height = static_cast<int>(info.output_height);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    scaled.pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = scaled.pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (cmyk)
        CmykToBgra(scaled.pixels, info.saw_Adobe_marker != FALSE);
    return true;
}

// Which source pixels a target pixel covers along one axis, and how much of each: target pixel i
// covers source [i * source / target, (i + 1) * source / target). Weights are the overlaps in
// units of 1/target of a source pixel, so they add up to `source` for every target pixel.
struct Coverage {
    int first = 0;
    std::vector<std::uint32_t> weights;
};

std::vector<Coverage> AxisCoverage(int source, int target)
{
    std::vector<Coverage> axis(static_cast<std::size_t>(target));
    const std::uint64_t unit = static_cast<std::uint64_t>(target);
    for (int i = 0; i < target; ++i) {
        const std::uint64_t begin = static_cast<std::uint64_t>(i) * source;
        const std::uint64_t end = begin + source;
        std::uint64_t j = begin / unit;
        axis[i].first = static_cast<int>(j);
        for (; j * unit < end; ++j) {
            const std::uint64_t low = std::max(begin, j * unit);
            const std::uint64_t high = std::min(end, (j + 1) * unit);
            axis[i].weights.push_back(static_cast<std::uint32_t>(high - low));
        }
    }
    return axis;
}

// Area average: each target pixel is the mean of the source area under it, which keeps flat
// colours exact and does not alias when shrinking by odd factors.
BgraPicture Resize(const BgraPicture& source, int width, int height)
{
    const std::vector<Coverage> columns = AxisCoverage(source.width, width);
    const std::vector<Coverage> rows = AxisCoverage(source.height, height);
    const std::uint64_t total = static_cast<std::uint64_t>(source.width) * source.height;
    const std::size_t sourceStride = static_cast<std::size_t>(source.width) * 4;
    BgraPicture target;
    target.width = width;
    target.height = height;
    target.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    // One target row at a time: the covered source rows summed per column (at most 255 x height,
    // which fits 32 bits), then the covered columns summed into the pixel.
    std::vector<std::uint32_t> columnSums(static_cast<std::size_t>(source.width) * 3);
    std::uint8_t* out = target.pixels.data();
    for (const Coverage& row : rows) {
        std::fill(columnSums.begin(), columnSums.end(), 0u);
        for (std::size_t r = 0; r < row.weights.size(); ++r) {
            const std::uint8_t* in = source.pixels.data() + sourceStride * (row.first + r);
            const std::uint32_t weight = row.weights[r];
            for (std::size_t x = 0; x < static_cast<std::size_t>(source.width); ++x)
                for (int channel = 0; channel < 3; ++channel)
                    columnSums[x * 3 + channel] += weight * in[x * 4 + channel];
        }
        for (const Coverage& column : columns) {
            std::uint64_t sums[3] = {0, 0, 0};
            for (std::size_t c = 0; c < column.weights.size(); ++c)
                for (int channel = 0; channel < 3; ++channel)
                    sums[channel] += static_cast<std::uint64_t>(column.weights[c]) *
                                     columnSums[(column.first + c) * 3 + channel];
            for (int channel = 0; channel < 3; ++channel)
                *out++ = static_cast<std::uint8_t>((sums[channel] + total / 2) / total);
            *out++ = 255;
        }
    }
    return target;
}

} // namespace

std::optional<BgraPicture> DecodeJpegToSize(std::string_view bytes, int width, int height,
                                            std::uint64_t maxPixels)
{
    if (PictureFormatOf(std::string(bytes.substr(0, 3))) != PictureFormat::Jpeg || width <= 0 ||
        height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels ||
        bytes.size() > std::numeric_limits<unsigned long>::max())
        return std::nullopt;
    try {
        BgraPicture scaled;
        {
            Decompressor decoder;
            if (!DecodeScaled(decoder, bytes, width, height, maxPixels, scaled))
                return std::nullopt;
        }
        if (scaled.width == width && scaled.height == height)
            return scaled;
        return Resize(scaled, width, height);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
