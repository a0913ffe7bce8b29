#include "photoroad.h"

#include <QtMath>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include <jpeglib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Above this many pixels the plain road decides (Qt's reader refuses such a bitmap).
constexpr quint64 largestDecodedPixels = quint64(64) * 1024 * 1024;
constexpr int weightBits = 14;
constexpr int weightOne = 1 << weightBits;

// libjpeg reports a fatal error through a callback that must not return: it jumps back to the
// call that set up the decode or encode. Warnings (corrupt data patched over) are only counted.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void countWarning(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

void silent(j_common_ptr) {}

jpeg_error_mgr *quietErrors(ErrorManager &manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jumpOnError;
    manager.pub.emit_message = countWarning;
    manager.pub.output_message = silent;
    return &manager.pub;
}

// How the stored bitmap is turned for display, from the EXIF orientation (1 to 8): a displayed
// pixel (u, v) is stored at (v, u) when transposed, then mirrored within the stored bitmap.
struct Orientation
{
    bool transposed = false;
    bool mirrorX = false;
    bool mirrorY = false;

    static Orientation fromExif(int code)
    {
        Orientation o;
        o.transposed = code >= 5 && code <= 8;
        o.mirrorX = code == 2 || code == 3 || code == 7 || code == 8;
        o.mirrorY = code == 3 || code == 4 || code == 6 || code == 7;
        return o;
    }
    [[nodiscard]] bool isIdentity() const { return !transposed && !mirrorX && !mirrorY; }
};

// The orientation tag of the first EXIF segment, 1 (as stored) when there is none or it is not
// one of the eight.
int exifOrientation(jpeg_saved_marker_ptr marker)
{
    for (; marker; marker = marker->next) {
        const quint64 length = marker->data_length;
        if (marker->marker != JPEG_APP0 + 1 || length < 14 || std::memcmp(marker->data, "Exif\0\0", 6) != 0)
            continue;
        const JOCTET *tiff = marker->data + 6;
        const quint64 size = length - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
            return 1;
        const auto u16 = [&](quint64 at) -> quint32 {
            return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
        };
        const auto u32 = [&](quint64 at) -> quint64 {
            return little ? u16(at) | (quint64(u16(at + 2)) << 16) : (quint64(u16(at)) << 16) | u16(at + 2);
        };
        if (u16(2) != 42)
            return 1;
        const quint64 ifd = u32(4);
        if (ifd + 2 > size)
            return 1;
        const quint32 entries = u16(ifd);
        for (quint32 i = 0; i < entries; ++i) {
            const quint64 entry = ifd + 2 + quint64(i) * 12;
            if (entry + 12 > size)
                break;
            if (u16(entry) == 0x0112) {
                const quint32 code = u16(entry + 8);
                return code >= 1 && code <= 8 ? int(code) : 1;
            }
        }
        return 1;
    }
    return 1;
}

// One output sample's sources along one axis: an even number of consecutive source samples
// from a start (for pairwise multiply-add), each with a fixed-point weight, a sample's weights
// summing to one. Taps past the source's far edge carry no weight.
struct Taps
{
    int count = 0;
    std::vector<int> start;
    std::vector<qint16> weight;
    // How many of a sample's taps carry weight, rounded up to even: the rest are skipped.
    std::vector<int> used;

    // The most taps any sample uses: the column pass gives every pixel as many, so that its loop
    // runs the same way for all of them.
    [[nodiscard]] int widest() const { return *std::max_element(used.begin(), used.end()); }
    // The furthest source sample any output reaches when each takes widest() taps.
    [[nodiscard]] int reach() const { return *std::max_element(start.begin(), start.end()) + widest() - 1; }
};

// Area averaging (what Qt's smooth scaling does when shrinking) of the source span
// [start, start + length) onto outCount samples; a linear blend when enlarging.
Taps tapsFor(double start, double length, int outCount, int sourceCount)
{
    Taps taps;
    const double step = length / outCount;
    taps.count = step >= 1 ? int(std::ceil(step)) + 1 : 2;
    taps.count += taps.count % 2;
    taps.start.assign(size_t(outCount), 0);
    taps.weight.assign(size_t(outCount) * taps.count, 0);
    taps.used.assign(size_t(outCount), taps.count);
    std::vector<double> raw(taps.count);
    std::vector<double> folded(taps.count);
    for (int k = 0; k < outCount; ++k) {
        qint16 *weight = &taps.weight[size_t(k) * taps.count];
        std::fill(raw.begin(), raw.end(), 0.0);
        int first = 0;
        if (step >= 1) {
            const double a = start + k * step;
            const double b = a + step;
            first = int(std::floor(a));
            for (int t = 0; t < taps.count; ++t) {
                const double lo = std::max(a, double(first + t));
                const double hi = std::min(b, double(first + t + 1));
                raw[t] = std::max(0.0, hi - lo) / step;
            }
        } else {
            const double centre = start + (k + 0.5) * step - 0.5;
            first = int(std::floor(centre));
            const double f = centre - first;
            raw[0] = 1 - f;
            raw[1] = f;
        }
        // A blend that reaches past either edge takes the edge sample instead: its weight folds
        // onto it, so that the taps stay consecutive.
        const int base = std::clamp(first, 0, sourceCount - 1);
        std::fill(folded.begin(), folded.end(), 0.0);
        for (int t = 0; t < taps.count; ++t)
            folded[std::clamp(first + t, 0, sourceCount - 1) - base] += raw[t];

        int sum = 0;
        int heaviest = 0;
        for (int t = 0; t < taps.count; ++t) {
            weight[t] = qint16(std::lround(folded[t] * weightOne));
            sum += weight[t];
            if (weight[t] > weight[heaviest])
                heaviest = t;
        }
        weight[heaviest] = qint16(weight[heaviest] + weightOne - sum);

        // Weightless taps at either end are dropped; the pair that completes an odd count keeps
        // a weightless partner.
        int lo = 0;
        int hi = taps.count;
        while (lo < hi && weight[lo] == 0)
            ++lo;
        while (hi > lo && weight[hi - 1] == 0)
            --hi;
        std::rotate(weight, weight + lo, weight + taps.count);
        taps.start[k] = base + lo;
        taps.used[k] = std::max(2, (hi - lo + 1) & ~1);
    }
    return taps;
}

// The row pass keeps this many bits of fraction for the column pass, so that rounding happens
// once, at the end.
constexpr int lineBits = 6;
constexpr int lineShift = weightBits - lineBits;
constexpr int byteShift = weightBits + lineBits;

#ifdef __SSE2__
// The most pairs of source rows the vector row pass takes (a shrink by up to 15 times).
constexpr int mostRowPairs = 8;

// A row-pass line over bytes [0, bytes) sixteen at a time from Pairs pairs of source rows (or
// pairCount when Pairs is 0), the weights of each pair packed for one multiply-add; returns where
// it stopped.
template<int Pairs>
int rowPassSpans(const uchar *const *rows, const __m128i *pairs, int pairCount, qint16 *line, int bytes)
{
    const int count = Pairs > 0 ? Pairs : pairCount;
    // Kept in locals: the stores to the line would otherwise reload them every time.
    const uchar *from[2 * mostRowPairs];
    std::copy(rows, rows + 2 * count, from);
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (lineShift - 1));
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i sums[4] = { half, half, half, half };
        for (int p = 0; p < count; ++p) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from[2 * p] + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from[2 * p + 1] + i));
            const __m128i aLow = _mm_unpacklo_epi8(a, zero);
            const __m128i bLow = _mm_unpacklo_epi8(b, zero);
            const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
            const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
            sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), pairs[p]));
            sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), pairs[p]));
            sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), pairs[p]));
            sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), pairs[p]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(line + i),
                         _mm_packs_epi32(_mm_srai_epi32(sums[0], lineShift), _mm_srai_epi32(sums[1], lineShift)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(line + i + 8),
                         _mm_packs_epi32(_mm_srai_epi32(sums[2], lineShift), _mm_srai_epi32(sums[3], lineShift)));
    }
    return i;
}

// Sixteen bytes of a row-pass line between two source rows, a + (b - a) x w: one multiply per
// byte where a multiply-add takes two. The weight comes doubled and the difference scaled so that
// the high half of their product keeps lineBits of fraction (cut, not rounded: a 64th of a level).
inline void blendSpan(const uchar *a, const uchar *b, __m128i doubledWeight, qint16 *line, int i)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
    const auto half = [&](__m128i x, __m128i y) {
        const __m128i step = _mm_slli_epi16(_mm_sub_epi16(y, x), lineShift - 1);
        return _mm_add_epi16(_mm_slli_epi16(x, lineBits), _mm_mulhi_epi16(step, doubledWeight));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i *>(line + i), half(_mm_unpacklo_epi8(from, zero), _mm_unpacklo_epi8(to, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(line + i + 8), half(_mm_unpackhi_epi8(from, zero), _mm_unpackhi_epi8(to, zero)));
}
#endif

// One line of the row pass: the weighted sum of count source rows over bytes [0, bytes).
void rowPass(const uchar *const *from, const qint16 *weight, int count, qint16 *line, int bytes)
{
    int i = 0;
#ifdef __SSE2__
    if (count <= 2 * mostRowPairs) {
        __m128i pairs[mostRowPairs];
        for (int t = 0; t < count; t += 2)
            pairs[t / 2] = _mm_set1_epi32(int(quint16(weight[t])) | (int(weight[t + 1]) << 16));
        // The common shrinking ratios take one or two pairs: their loops unroll. A lone pair's
        // weights sum to one (the second is below one: leading weightless taps are dropped).
        if (count == 2) {
            const __m128i doubled = _mm_set1_epi16(qint16(weight[1] * 2));
            const uchar *a = from[0];
            const uchar *b = from[1];
            for (; i + 16 <= bytes; i += 16)
                blendSpan(a, b, doubled, line, i);
        } else if (count == 4) {
            i = rowPassSpans<2>(from, pairs, 2, line, bytes);
        } else {
            i = rowPassSpans<0>(from, pairs, count / 2, line, bytes);
        }
    }
#endif
    for (; i < bytes; ++i) {
        int sum = 1 << (lineShift - 1);
        for (int t = 0; t < count; ++t)
            sum += weight[t] * from[t][i];
        line[i] = qint16(sum >> lineShift);
    }
}

// Where the resampler writes: pixel x of row y of the stored-orientation output lands at
// origin + x * dx + y * dy of the upright bitmap, so that the turn costs no pass over the result.
struct Placement
{
    uchar *origin = nullptr;
    qsizetype dx = 4;
    qsizetype dy = 0;
};

#ifdef __SSE2__
// Two taps' weights, side by side in every lane, for one multiply-add.
struct PackedPair
{
    __m128i weights;
};

// The column taps' weights packed in pairs, made once for all rows.
std::vector<PackedPair> packedPairs(const Taps &columns)
{
    std::vector<PackedPair> pairs(columns.weight.size() / 2);
    for (size_t t = 0; t < columns.weight.size(); t += 2)
        pairs[t / 2].weights = _mm_set1_epi32(int(quint16(columns.weight[t])) | (int(columns.weight[t + 1]) << 16));
    return pairs;
}

// One output pixel's four channels, still scaled: the sum of its taps over a row-pass line, two
// neighbouring source pixels per load.
template<int Pairs>
inline __m128i columnSum(const qint16 *from, const PackedPair *pair, int pairCount)
{
    __m128i sum = _mm_set1_epi32(1 << (byteShift - 1));
    for (int p = 0; p < (Pairs > 0 ? Pairs : pairCount); ++p, ++pair, from += 8) {
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(two, _mm_srli_si128(two, 8)), pair->weights));
    }
    return _mm_srai_epi32(sum, byteShift);
}

// Pixels [x, width) two at a time, each from pairCount pairs of taps; returns where it stopped.
template<int Pairs>
int columnPassPairs(const Taps &columns, const PackedPair *pairs, int pairCount, const qint16 *line, quint32 *to,
                    int x, int width)
{
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    const size_t pairsPerPixel = size_t(columns.count / 2);
    const int *start = columns.start.data();
    for (; x + 2 <= width; x += 2) {
        const __m128i a = columnSum<Pairs>(line + start[x] * 4, pairs + x * pairsPerPixel, pairCount);
        const __m128i b = columnSum<Pairs>(line + start[x + 1] * 4, pairs + (x + 1) * pairsPerPixel, pairCount);
        const __m128i words = _mm_packs_epi32(a, b);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + x), _mm_or_si128(_mm_packus_epi16(words, words), opaque));
    }
    return x;
}
#endif

// One output row from one row-pass line, each pixel the weighted sum of its first `taps` column
// taps (those past its own carry no weight).
void columnPass(const Taps &columns, int taps, [[maybe_unused]] const void *packed, const qint16 *line, quint32 *to,
                int width)
{
    int x = 0;
#ifdef __SSE2__
    const auto *pairs = static_cast<const PackedPair *>(packed);
    // The common shrinking ratios take one or two pairs: their loops unroll.
    if (taps == 2)
        x = columnPassPairs<1>(columns, pairs, 1, line, to, x, width);
    else if (taps == 4)
        x = columnPassPairs<2>(columns, pairs, 2, line, to, x, width);
    else
        x = columnPassPairs<0>(columns, pairs, taps / 2, line, to, x, width);
#endif
    for (; x < width; ++x) {
        const qint16 *weight = columns.weight.data() + size_t(x) * columns.count;
        const qint16 *from = line + columns.start[x] * 4;
        int sum[3] = { 0, 0, 0 };
        for (int t = 0; t < taps; ++t)
            for (int c = 0; c < 3; ++c)
                sum[c] += weight[t] * from[t * 4 + c];
        uchar *pixel = reinterpret_cast<uchar *>(to + x);
        for (int c = 0; c < 3; ++c)
            pixel[c] = uchar(std::clamp((sum[c] + (1 << (byteShift - 1))) >> byteShift, 0, 255));
        pixel[3] = 0xff;
    }
}

// A 4-byte-per-pixel bitmap (B, G, R, X) in memory, handed to the resampler row by row.
struct Pixels
{
    const uchar *bits = nullptr;
    qsizetype stride = 0;
    QSize size;

    [[nodiscard]] QSize sourceSize() const { return size; }
    // Every row stays in memory.
    void keep(int) {}
    [[nodiscard]] const uchar *row(int index) const { return bits + index * stride; }
};

// Stored rows turned upright are written a block at a time: each pixel of a stored row lands in
// a different upright row, and a block puts that many neighbours side by side in one write.
constexpr int turnBlockRows = 16;

// Writes count stored rows of width pixels (one after another in block) where place puts them,
// from the first at origin.
void turnBlock(const quint32 *block, int width, int count, uchar *origin, const Placement &place)
{
    int x = 0;
#ifdef __SSE2__
    // Turned upright, four stored rows by four pixels make four runs of four upright neighbours:
    // a 4 x 4 transpose in registers, each run written whole (backwards when mirrored).
    if (place.dy == 4 || place.dy == -4) {
        const bool backwards = place.dy < 0;
        for (; x + 4 <= width; x += 4) {
            int j = 0;
            for (; j + 4 <= count; j += 4) {
                const quint32 *from = block + size_t(j) * width + x;
                const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
                const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + width));
                const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 2 * width));
                const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 3 * width));
                const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
                const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
                const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
                const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
                const __m128i runs[4] = { _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                          _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3) };
                for (int i = 0; i < 4; ++i) {
                    uchar *to = origin + (x + i) * place.dx + j * place.dy;
                    if (backwards)
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(to - 12), _mm_shuffle_epi32(runs[i], _MM_SHUFFLE(0, 1, 2, 3)));
                    else
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), runs[i]);
                }
            }
            for (; j < count; ++j)
                for (int i = 0; i < 4; ++i)
                    *reinterpret_cast<quint32 *>(origin + (x + i) * place.dx + j * place.dy) = block[size_t(j) * width + x + i];
        }
    }
#endif
    for (; x < width; ++x) {
        uchar *to = origin + x * place.dx;
        for (int j = 0; j < count; ++j, to += place.dy)
            *reinterpret_cast<quint32 *>(to) = block[size_t(j) * width + x];
    }
}

// The region of source (in its pixels, fractional edges allowed) resampled to out, in the
// source's own orientation, and turned upright by o on the way out: rows first, over whole rows
// at a time, then columns. The source hands its rows over in order (row(), null once it cannot),
// holding the last keep() of them at once; a null image when it failed.
template<typename Source>
QImage resample(Source &source, QRectF region, QSize out, Orientation o = {})
{
    const QSize sourceSize = source.sourceSize();
    const Taps rows = tapsFor(region.top(), region.height(), out.height(), sourceSize.height());
    const Taps columns = tapsFor(region.left(), region.width(), out.width(), sourceSize.width());
    source.keep(rows.count);

    // Only the columns the crop reaches take part in the row pass; the weightless taps past the
    // source's edge read zeros.
    const int firstColumn = *std::min_element(columns.start.begin(), columns.start.end());
    const int spanBytes = (std::min(columns.reach(), sourceSize.width() - 1) - firstColumn + 1) * 4;
    const int columnTaps = columns.widest();
    Taps shifted = columns;
    for (int &start : shifted.start)
        start -= firstColumn;

    QImage result(o.transposed ? out.transposed() : out, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    // Stored pixel (x, y) is mirrored within the output, then transposed to upright (u, v).
    const qsizetype stride = result.bytesPerLine();
    const qsizetype alongX = o.transposed ? stride : 4;
    const qsizetype alongY = o.transposed ? 4 : stride;
    Placement place{ result.bits(), o.mirrorX ? -alongX : alongX, o.mirrorY ? -alongY : alongY };
    if (o.mirrorX)
        place.origin += alongX * (out.width() - 1);
    if (o.mirrorY)
        place.origin += alongY * (out.height() - 1);

#ifdef __SSE2__
    const std::vector<PackedPair> pairs = packedPairs(shifted);
    const void *packed = pairs.data();
#else
    const void *packed = nullptr;
#endif
    std::vector<qint16> line(size_t(columns.reach() - firstColumn + 1) * 4, 0);
    std::vector<const uchar *> from(rows.count);
    // Rows that keep their pixel order (upright, or only flipped top to bottom) go straight to the
    // result; the others wait in a block and are turned or mirrored on the way out.
    const bool direct = !o.transposed && !o.mirrorX;
    std::vector<quint32> block(direct ? 0 : size_t(turnBlockRows) * out.width());
    int blockStart = 0;
    const auto flushBlock = [&](int end) {
        turnBlock(block.data(), out.width(), end - blockStart, place.origin + blockStart * place.dy, place);
        blockStart = end;
    };
    for (int y = 0; y < out.height(); ++y) {
        const int used = rows.used[y];
        for (int t = 0; t < used; ++t) {
            const uchar *row = source.row(std::min(rows.start[y] + t, sourceSize.height() - 1));
            if (!row)
                return {};
            from[t] = row + firstColumn * 4;
        }
        rowPass(from.data(), &rows.weight[size_t(y) * rows.count], used, line.data(), spanBytes);
        if (direct) {
            columnPass(shifted, columnTaps, packed, line.data(), reinterpret_cast<quint32 *>(place.origin + y * place.dy), out.width());
            continue;
        }
        columnPass(shifted, columnTaps, packed, line.data(), &block[size_t(y - blockStart) * out.width()], out.width());
        if (y + 1 - blockStart == turnBlockRows || y + 1 == out.height())
            flushBlock(y + 1);
    }
    return result;
}

// The upload's pixel size for a crop of the given points and pixels: the crop itself when it
// already fits.
QSize uploadPixelsFor(QSizeF cropPoints, QSize cropPixels)
{
    const QSizeF points = Photo::resizedSize(cropPoints, PhotoRoad::uploadMaxSide);
    return points == cropPoints ? cropPixels : Photo::pixelsOf(points);
}

// A camera JPEG decoded at a reduced DCT scale and only where the crop lies, a few rows at a time
// as the resampler takes them, so that the decoded crop never sits in memory whole. Rows below
// the crop are never decoded.
class CropDecoder
{
public:
    CropDecoder() = default;
    CropDecoder(const CropDecoder &) = delete;
    CropDecoder &operator=(const CropDecoder &) = delete;
    ~CropDecoder()
    {
        if (m_created)
            jpeg_destroy_decompress(&m_info);
    }

    // Reads the header and sets the decode up. False when libjpeg fails, or the bitmap would be
    // larger than the plain road accepts: then the plain road decides.
    bool open(const QByteArray &encoded)
    {
        m_info.err = quietErrors(m_errors);
        if (setjmp(m_errors.jump))
            return false;
        jpeg_create_decompress(&m_info);
        m_created = true;
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char *>(encoded.constData()), (unsigned long)encoded.size());
        jpeg_save_markers(&m_info, JPEG_APP0 + 1, 0xffff);
        if (jpeg_read_header(&m_info, TRUE) != JPEG_HEADER_OK
            || quint64(m_info.image_width) * m_info.image_height > largestDecodedPixels)
            return false;

        const int ws = int(m_info.image_width);
        const int hs = int(m_info.image_height);
        const Orientation o = Orientation::fromExif(exifOrientation(m_info.marker_list));
        const QSize uprightSize = o.transposed ? QSize(hs, ws) : QSize(ws, hs);
        const QRect crop = Photo::centerCropPixels(QSizeF(uprightSize), 1.0, uprightSize);
        if (crop.isEmpty())
            return false;
        const QSize out = uploadPixelsFor(QSizeF(crop.size()), crop.size());

        // The crop and the output in the stored bitmap's own frame.
        int x0 = o.transposed ? crop.top() : crop.left();
        int x1 = o.transposed ? crop.bottom() + 1 : crop.right() + 1;
        int y0 = o.transposed ? crop.left() : crop.top();
        int y1 = o.transposed ? crop.right() + 1 : crop.bottom() + 1;
        if (o.mirrorX)
            std::tie(x0, x1) = std::pair(ws - x1, ws - x0);
        if (o.mirrorY)
            std::tie(y0, y1) = std::pair(hs - y1, hs - y0);
        const QSize storedOut = o.transposed ? out.transposed() : out;

        // The smallest of the DCT scales libjpeg-turbo runs in SIMD (1/8, 1/4, 1/2, 1) at which the
        // crop covers at least 94% of the output. The odd eighths take its scalar IDCTs (the chroma at
        // twice the size), which cost more than the full decode saves; the few percent a 1/2 decode
        // may be stretched by stay far inside the quality budget the tests hold the road to.
        int m = 1;
        while (m < 8 && ((x1 - x0) * m * 100 < storedOut.width() * 8 * 94 || (y1 - y0) * m * 100 < storedOut.height() * 8 * 94))
            m *= 2;
        m_info.scale_num = unsigned(m);
        m_info.scale_denom = 8;
        m_info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&m_info);

        const double k = m / 8.0;
        const QRectF scaled(x0 * k, y0 * k, (x1 - x0) * k, (y1 - y0) * k);
        JDIMENSION left = JDIMENSION(std::floor(scaled.left()));
        JDIMENSION width = std::min(JDIMENSION(std::ceil(scaled.right())), m_info.output_width) - left;
        if (left > 0 || width < m_info.output_width)
            jpeg_crop_scanline(&m_info, &left, &width);
        m_top = JDIMENSION(std::floor(scaled.top()));
        const JDIMENSION bottom = std::min(JDIMENSION(std::ceil(scaled.bottom())), m_info.output_height);
        if (m_top > 0 && jpeg_skip_scanlines(&m_info, m_top) != m_top)
            return false;

        m_decoded = QSize(int(m_info.output_width), int(bottom - m_top));
        m_region = scaled.translated(-double(left), -double(m_top));
        m_orientation = o;
        m_cropPixels = crop.size();
        m_uploadPixels = out;
        return true;
    }

    [[nodiscard]] QSize sourceSize() const { return m_decoded; }
    [[nodiscard]] QRectF region() const { return m_region; }
    [[nodiscard]] Orientation orientation() const { return m_orientation; }
    [[nodiscard]] QSize cropPixels() const { return m_cropPixels; }
    [[nodiscard]] QSize uploadPixels() const { return m_uploadPixels; }

    // The resampler holds at most this many rows at once: the rows before them may be reused.
    void keep(int rows)
    {
        m_ringRows = std::max(rows, 1);
        m_ring.resize(size_t(m_ringRows) * m_decoded.width() * 4);
    }

    // Row index of the crop's decoded rows, decoding up to it; null when libjpeg fails or warns.
    const uchar *row(int index)
    {
        while (m_next <= index) {
            if (!readRow(slot(m_next)) || m_errors.pub.num_warnings != 0)
                return nullptr;
            ++m_next;
        }
        return slot(index);
    }

private:
    uchar *slot(int index) { return m_ring.data() + size_t(index % m_ringRows) * m_decoded.width() * 4; }

    // Its own jump target, so that a fatal error unwinds no C++ frame.
    bool readRow(JSAMPROW to)
    {
        if (setjmp(m_errors.jump))
            return false;
        return jpeg_read_scanlines(&m_info, &to, 1) == 1;
    }

    jpeg_decompress_struct m_info{};
    ErrorManager m_errors{};
    bool m_created = false;
    JDIMENSION m_top = 0;
    QSize m_decoded;
    QRectF m_region;
    Orientation m_orientation;
    QSize m_cropPixels;
    QSize m_uploadPixels;
    std::vector<uchar> m_ring;
    int m_ringRows = 1;
    int m_next = 0;
};

// An opaque bitmap in memory, resampled.
QImage resampled(const QImage &image, QRectF region, QSize out)
{
    Pixels source{ image.constBits(), image.bytesPerLine(), image.size() };
    return resample(source, region, out);
}

bool encodeRows(const QImage &image, int quality, QByteArray &bytes)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    info.err = quietErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar *>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return true;
}

// The upload's bitmap done: its JPEG, and the history's copy scaled down from it.
PreparedPhoto finish(QImage upload, QSizeF cropPoints)
{
    PreparedPhoto prepared;
    if (upload.isNull())
        return prepared;
    prepared.upload = PhotoRoad::encodeJpeg(upload, PhotoRoad::uploadQuality);
    if (prepared.upload.isEmpty())
        return prepared;

    const QSizeF storedPoints = Photo::resizedSize(cropPoints, PhotoRoad::storedMaxSide);
    const QSize storedPixels = storedPoints == cropPoints ? upload.size() : Photo::pixelsOf(storedPoints);
    const QImage stored = storedPixels == upload.size()
            ? upload
            : resampled(upload, QRectF(QPointF(0, 0), QSizeF(upload.size())), storedPixels);
    prepared.stored = PhotoRoad::encodeJpeg(stored, PhotoRoad::storedQuality);
    prepared.review = Photo::withPointSize(std::move(upload), cropPoints);
    return prepared;
}

} // namespace

namespace PhotoRoad {

QByteArray encodeJpeg(const QImage &image, qreal quality)
{
    if (image.isNull())
        return {};
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            || image.format() == QImage::Format_ARGB32_Premultiplied;
    QByteArray bytes;
    if (!encodeRows(direct ? image : image.convertToFormat(QImage::Format_RGB32), Photo::writerQuality(quality), bytes))
        return {};
    return bytes;
}

PreparedPhoto fromPhoto(const Photo &photo)
{
    if (photo.isNull())
        return {};
    const QRect crop = Photo::centerCropPixels(photo.size(), photo.scale(), photo.image().size());
    if (crop.isEmpty())
        return {};
    QImage image = photo.image();
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);

    const QSizeF cropPoints = QSizeF(crop.size()) / photo.scale();
    const QSize out = uploadPixelsFor(cropPoints, crop.size());
    QImage upload = out == crop.size()
            ? image.copy(crop)
            : resampled(image, QRectF(crop), out);
    return finish(std::move(upload), cropPoints);
}

PreparedPhoto fromEncoded(const QByteArray &encoded)
{
    QImage upload;
    QSizeF cropPoints;
    {
        CropDecoder decoder;
        if (decoder.open(encoded)) {
            const Orientation o = decoder.orientation();
            upload = resample(decoder, decoder.region(), o.transposed ? decoder.uploadPixels().transposed() : decoder.uploadPixels(), o);
            cropPoints = QSizeF(decoder.cropPixels());
        }
    }
    if (upload.isNull())
        return fromPhoto(Photo::fromEncoded(encoded));
    return finish(std::move(upload), cropPoints);
}

} // namespace PhotoRoad
