// The row kernel's fast path with AVX2 intrinsics, eight pixels a step: the
// channels are split and darkened as 32-bit integers, computed as doubles in
// two halves of four, rounded by the shifter, and clamped to 0..255 by the
// saturating packs on the way back. Compiled with -mavx2 alone (no FMA: every
// product is rounded before its sum, as the error bound assumes); called only
// when the processor has AVX2.
#include <cstring>

#include <immintrin.h>

#include "darkening.h"
#include "row_kernel_paths.h"

namespace duskline::row_kernel {

namespace {

constexpr int step_pixels = 8;

struct Vectors {
    __m256i channel_mask = _mm256_set1_epi32(255);
    __m256i step;
    __m256d colour_third, keep, ramp_factor;
    __m256d shifter = _mm256_set1_pd(rounding_shifter);
    __m256d integer_part = _mm256_castsi256_pd(_mm256_set1_epi64x(int64_t(0xFFFFFFFF00000000)));
    __m256d base = _mm256_set1_pd(shifter_base);
    __m256i base_high_word = _mm256_set1_epi32(int32_t(shifter_base_high_word));
    __m256i untrusted_fraction = _mm256_set1_epi32(int32_t(row_kernel::untrusted_fraction));
    // Within each 128-bit lane, from the bytes r0 r1 g0 g1 r4 r5 g4 g5 b0 b1
    // b0 b1 b4 b5 b4 b5 to the pixels 0, 1, 4, 5 (the top byte zero: an index
    // with the high bit set); the high lane does the same for 2, 3, 6, 7.
    __m256i interleave = _mm256_setr_epi8(0, 2, 8, -1, 1, 3, 9, -1, 4, 6, 12, -1, 5, 7, 13, -1, 0,
                                          2, 8, -1, 1, 3, 9, -1, 4, 6, 12, -1, 5, 7, 13, -1);

    explicit Vectors(const RowConstants& row)
        : step(_mm256_set1_epi32(row.step)), colour_third(_mm256_set1_pd(row.colour_third)),
          keep(_mm256_set1_pd(row.keep)), ramp_factor(_mm256_set1_pd(row.ramp_factor)) {}
};

// Four pixels' results: the rounded channels as 32-bit integers (red_green:
// r0 r1 g0 g1 | r2 r3 g2 g3; blue: b0 b1 b0 b1 | b2 b3 b2 b3), and a bit for
// each pixel not trusted: pixel i at bit 2i.
struct FourPixels {
    __m256i red_green, blue;
    int untrusted;
};

[[gnu::always_inline]] inline FourPixels four_pixels(__m128i r1, __m128i g1, __m128i b1,
                                                     __m128i sum, const Vectors& v) {
    const __m256d grey =
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(sum), v.colour_third), v.shifter);
    // s as a double: the integer part of grey, its fraction bits cleared.
    const __m256d s = _mm256_sub_pd(_mm256_and_pd(grey, v.integer_part), v.base);
    const __m256d shifted_shift = _mm256_add_pd(_mm256_mul_pd(s, v.ramp_factor), v.shifter);
    auto new_channel = [&](__m128i x) {
        const __m256d product = _mm256_mul_pd(_mm256_cvtepi32_pd(x), v.keep);
        return _mm256_castpd_si256(_mm256_add_pd(product, shifted_shift));
    };
    const __m256i red = new_channel(r1), green = new_channel(g1), blue = new_channel(b1);

    // The smallest fraction (low 32 bits) of the four values; the high words
    // never come near the limit.
    const __m256i fraction = _mm256_min_epu32(_mm256_min_epu32(_mm256_castpd_si256(grey), red),
                                              _mm256_min_epu32(green, blue));
    const __m256i near_tie =
        _mm256_cmpeq_epi32(_mm256_min_epu32(fraction, v.untrusted_fraction), fraction);
    const int untrusted = _mm256_movemask_ps(_mm256_castsi256_ps(near_tie)) & 0x55;

    auto high_words = [&](__m256i a, __m256i b) {
        const __m256 picked =
            _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD);
        return _mm256_sub_epi32(_mm256_castps_si256(picked), v.base_high_word);
    };
    return {high_words(red, green), high_words(blue, blue), untrusted};
}

// The rare pixels whose roundings are not trusted, again through
// darken_pixel; out of the hot loop. untrusted has pixel i of the first four
// at bit 2i, pixel 4 + i at bit 2i + 1.
[[gnu::noinline, gnu::cold]] void redo_untrusted(uint32_t* pixels, __m256i colours, int untrusted,
                                                 const RowConstants& row) {
    uint32_t originals[step_pixels];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(originals), colours);
    for (int i = 0; i < step_pixels; ++i)
        if (untrusted & (1 << (i < 4 ? 2 * i : 2 * (i - 4) + 1)))
            pixels[i] = darken_pixel(originals[i], row.row_offset, row.ramp_length,
                                     row.darken_amount, row.colour_factor);
}

// Transforms eight pixels.
[[gnu::always_inline]] inline void darken_step(uint32_t* pixels, const Vectors& v,
                                               const RowConstants& row) {
    const __m256i colours = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    auto darkened = [&](__m256i channel) {
        return _mm256_sub_epi32(_mm256_and_si256(channel, v.channel_mask), v.step);
    };
    const __m256i r1 = darkened(colours);
    const __m256i g1 = darkened(_mm256_srli_epi32(colours, 8));
    const __m256i b1 = darkened(_mm256_srli_epi32(colours, 16));
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(r1, g1), b1); // exact, -384..1149

    auto low = [](__m256i x) { return _mm256_castsi256_si128(x); };
    auto high = [](__m256i x) { return _mm256_extracti128_si256(x, 1); };
    const FourPixels first = four_pixels(low(r1), low(g1), low(b1), low(sum), v);
    const FourPixels second = four_pixels(high(r1), high(g1), high(b1), high(sum), v);

    // |channel| <= 1150 fits 16 bits; the unsigned pack clamps to 0..255.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(first.red_green, second.red_green),
                                              _mm256_packs_epi32(first.blue, second.blue));
    const __m256i shuffled = _mm256_shuffle_epi8(bytes, v.interleave);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels),
                        _mm256_permute4x64_epi64(shuffled, 0xD8)); // pixels 0-3, then 4-7

    const int untrusted = first.untrusted | second.untrusted << 1;
    if (untrusted != 0) [[unlikely]]
        redo_untrusted(pixels, colours, untrusted, row);
}

} // namespace

void darken_row_avx2(uint32_t* pixels, int32_t count, const RowConstants& row) {
    const Vectors v(row);
    int32_t done = 0;
    for (; count - done >= step_pixels; done += step_pixels)
        darken_step(pixels + done, v, row);
    if (done < count) {
        // The last partial step goes through a full one; the unused pixels
        // are black and harmless.
        uint32_t tail[step_pixels] = {};
        const size_t bytes = size_t(count - done) * sizeof(uint32_t);
        std::memcpy(tail, pixels + done, bytes);
        darken_step(tail, v, row);
        std::memcpy(pixels + done, tail, bytes);
    }
}

} // namespace duskline::row_kernel
