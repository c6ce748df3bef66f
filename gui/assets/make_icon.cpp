// Draws the application icon and writes it as a PNG: a teal tile in the application's accent
// colour with a bold "V" and an orange baseline, the mark of a name being rewritten.
//
//   vesk_make_icon OUT.png
//
// Run at build time; the bytes are embedded into the program (window icon and page header).
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Width and height in pixels. The shape coordinates in sample() are absolute numbers laid out for
// 256, so they do not follow a change here.
constexpr int kSize = 256;
constexpr int kSamples = 4;  // per axis, for antialiased edges

struct Rgb {
    double r, g, b;
};

constexpr Rgb kAccent{0x2f, 0x7e, 0x89};
constexpr Rgb kAccentDeep{0x14, 0x3a, 0x41};
constexpr Rgb kText{0xf0, 0xf0, 0xf2};
constexpr Rgb kOrange{0xd0, 0x5d, 0x28};

// Signed distance to the rectangle's outline: negative inside, zero on the edge, positive outside.
// The box is shrunk by the radius, measured, and the radius taken off again, so the radius must
// not exceed half the shorter side. For the tile (8 to 248, radius 54) the half extent becomes 66:
// the point (128, 8) gives 54 - 54 = 0, the centre gives -66 - 54 = -120.
double rounded_rect_distance(double x, double y, double x0, double y0, double x1, double y1, double radius) {
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    double dx = std::max(std::abs(x - cx) - hx, 0.0), dy = std::max(std::abs(y - cy) - hy, 0.0);
    double outside = std::hypot(dx, dy);
    double inside = std::min(std::max(std::abs(x - cx) - hx, std::abs(y - cy) - hy), 0.0);
    return outside + inside - radius;
}

// Distance to the nearest point of the segment a-b. Clamping t to 0..1 stops the projection at the
// end points, which gives strokes round caps. The two ends must differ, or the division is by
// zero.
double segment_distance(double x, double y, double ax, double ay, double bx, double by) {
    double px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
    double t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - t * vx, py - t * vy);
}

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Pixel {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied
    // Lays a colour over what is already there. Colours run 0 to 255 while alpha runs 0 to 1; an
    // alpha of 1 replaces the pixel completely.
    void over(Rgb c, double alpha) {
        r = c.r * alpha + r * (1 - alpha);
        g = c.g * alpha + g * (1 - alpha);
        b = c.b * alpha + b * (1 - alpha);
        a = alpha + a * (1 - alpha);
    }
};

// Colour of one point, painted bottom to top: tile, sheen, letter, baseline. The order matters, as
// each later shape covers the earlier ones.
Pixel sample(double x, double y) {
    Pixel p;
    if (rounded_rect_distance(x, y, 8, 8, 248, 248, 54) > 0) return p;
    // Diagonal gradient: 0 at the top left corner, 0.5 at the centre (256 / 512), 1 at the bottom
    // right.
    double t = std::clamp((x + y) / (2.0 * kSize), 0.0, 1.0);
    p.over(mix(kAccent, kAccentDeep, t), 1.0);
    // A soft sheen across the upper half keeps the tile from looking flat.
    if (y < 128) p.over({255, 255, 255}, 0.06 * (1 - y / 128.0));
    // Two strokes that meet at (128, 178); a distance below 19 makes each 38 pixels wide.
    bool in_v = segment_distance(x, y, 74, 64, 128, 178) < 19 || segment_distance(x, y, 182, 64, 128, 178) < 19;
    if (in_v) p.over(kText, 1.0);
    if (segment_distance(x, y, 86, 212, 170, 212) < 8) p.over(kOrange, 1.0);
    return p;
}

std::vector<std::uint8_t> draw() {
    std::vector<std::uint8_t> rgba(std::size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            Pixel sum;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 by 4 grid within the pixel, at offsets
                    // 0.125, 0.375, 0.625 and 0.875.
                    Pixel s = sample(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
                    sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
                }
            }
            double n = kSamples * kSamples;
            double a = sum.a / n;
            std::uint8_t* out = &rgba[(std::size_t(y) * kSize + x) * 4];
            // PNG stores colour that is not multiplied by alpha, so the average is divided by the
            // coverage. If 4 of 16 samples hit a red of 240, the sum is 960 and a is 0.25: 960 /
            // 16 / 0.25 = 240 again. The test for a > 0 avoids dividing by zero on empty pixels.
            auto channel = [&](double premultiplied) {
                return std::uint8_t(a > 0 ? std::clamp(std::lround(premultiplied / n / a), 0L, 255L) : 0);
            };
            out[0] = channel(sum.r);
            out[1] = channel(sum.g);
            out[2] = channel(sum.b);
            out[3] = std::uint8_t(std::lround(a * 255));
        }
    }
    return rgba;
}

// Most significant byte first, as PNG requires: 256 becomes 0, 0, 1, 0.
void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

// The length counts the data alone, while the checksum covers the type and the data.
void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_u32(out, std::uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put_u32(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string encode_png(const std::vector<std::uint8_t>& rgba) {
    // Every row uses the Sub filter: flat areas become runs of zeros that deflate well.
    std::string raw;
    raw.reserve(std::size_t(kSize) * (kSize * 4 + 1));
    for (int y = 0; y < kSize; ++y) {
        raw += char(1);
        const std::uint8_t* row = &rgba[std::size_t(y) * kSize * 4];
        // Difference to the same channel of the pixel on the left, 4 bytes back; the first pixel
        // has no neighbour and counts from 0. The result wraps modulo 256: 10 after 250 is stored
        // as 16, and 250 + 16 wraps back to 10.
        for (int i = 0; i < kSize * 4; ++i) raw += char(row[i] - (i >= 4 ? row[i - 4] : 0));
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 9) != Z_OK) {
        return {};
    }
    // The buffer was sized for the worst case; compress2 has set size to the bytes really written.
    packed.resize(size);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_u32(header, kSize);
    put_u32(header, kSize);
    header += char(8);  // bit depth
    header += char(6);  // RGBA
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", "");
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk_make_icon OUT.png\n");
        return 2;
    }
    std::string png = encode_png(draw());
    if (png.empty()) {
        std::fprintf(stderr, "vesk_make_icon: compression failed\n");
        return 1;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    // The close is checked too, because buffered bytes may fail to reach the disk only then.
    if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
