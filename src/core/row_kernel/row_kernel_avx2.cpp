// The row kernel's fast path with AVX2 intrinsics, eight pixels a step. The
// fixed-point stage computes the eight pixels in 32-bit integers; a step
// with a value near a tie goes again through the double-precision stage
// (channels darkened as integers, computed as doubles in two halves of four,
// rounded by the shifter), and a pixel that stage cannot trust is settled
// value by value. New channels are clamped to 0..255 by the saturating packs
// on the way back. Called only when the processor has AVX2.
//
// The file is compiled for any x86-64 processor; each function and lambda
// that uses AVX2 says so itself (AVX2 below: AVX2 alone, no FMA, so every
// product is rounded before its sum, as the error bound assumes). An inline
// function of a header included here is thus compiled without AVX2, and the
// copy of it the linker keeps runs anywhere; an intrinsic used in a function
// without the attribute does not compile. The lambdas here that use AVX2
// capture something: one without captures converts to a function pointer,
// whose function would pass vectors without AVX.
#include <cstring>

#include <immintrin.h>

#include "row_kernel_paths.h"

#define AVX2 __attribute__((target("avx2")))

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

    AVX2 explicit Vectors(const RowConstants& row)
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

[[gnu::always_inline]] AVX2 inline FourPixels four_pixels(__m128i r1, __m128i g1, __m128i b1,
                                                          __m128i sum, const Vectors& v) {
    const __m256d grey =
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(sum), v.colour_third), v.shifter);
    // s as a double: the integer part of grey, its fraction bits cleared.
    const __m256d s = _mm256_sub_pd(_mm256_and_pd(grey, v.integer_part), v.base);
    const __m256d shifted_shift = _mm256_add_pd(_mm256_mul_pd(s, v.ramp_factor), v.shifter);
    auto new_channel = [&](__m128i x) AVX2 {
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

    auto high_words = [&](__m256i a, __m256i b) AVX2 {
        const __m256 picked =
            _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD);
        return _mm256_sub_epi32(_mm256_castps_si256(picked), v.base_high_word);
    };
    return {high_words(red, green), high_words(blue, blue), untrusted};
}

// The rare pixels whose roundings are not trusted, settled one by one; out
// of the hot loop. untrusted has pixel i of the first four at bit 2i, pixel
// 4 + i at bit 2i + 1.
[[gnu::noinline, gnu::cold]] AVX2 void redo_untrusted(uint32_t* pixels, __m256i colours,
                                                      int untrusted, const RowConstants& row) {
    uint32_t originals[step_pixels];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(originals), colours);
    for (int i = 0; i < step_pixels; ++i)
        if (untrusted & (1 << (i < 4 ? 2 * i : 2 * (i - 4) + 1)))
            pixels[i] = settle_pixel(originals[i], row);
}

// The first and the last four of eight 32-bit integers.
AVX2 __m128i low_four(__m256i x) {
    return _mm256_castsi256_si128(x);
}
AVX2 __m128i high_four(__m256i x) {
    return _mm256_extracti128_si256(x, 1);
}

// Transforms eight pixels in double precision: the fixed-point stage's
// fallback, out of the hot loop.
[[gnu::noinline, gnu::cold]] AVX2 void darken_step_in_double(uint32_t* pixels,
                                                             const RowConstants& row) {
    const Vectors v(row);
    const __m256i colours = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    auto darkened = [&](__m256i channel) AVX2 {
        return _mm256_sub_epi32(_mm256_and_si256(channel, v.channel_mask), v.step);
    };
    const __m256i r1 = darkened(colours);
    const __m256i g1 = darkened(_mm256_srli_epi32(colours, 8));
    const __m256i b1 = darkened(_mm256_srli_epi32(colours, 16));
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(r1, g1), b1); // exact, -384..1149

    const FourPixels first =
        four_pixels(low_four(r1), low_four(g1), low_four(b1), low_four(sum), v);
    const FourPixels second =
        four_pixels(high_four(r1), high_four(g1), high_four(b1), high_four(sum), v);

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

struct FixedVectors {
    __m256i channel_mask = _mm256_set1_epi32(255);
    __m256i grey_weight, grey_base, ramp_weight, keep_weight, channel_base;
    __m256i trusted_from_less_one = _mm256_set1_epi32(int32_t(fixed_trusted_from - 1));
    // Within each 128-bit lane, from the bytes r0 r1 r2 r3 g0 g1 g2 g3 b0 b1
    // b2 b3 b0 b1 b2 b3 to the pixels 0-3 (the top byte zero: an index with
    // the high bit set); the high lane does the same for pixels 4-7.
    __m256i interleave = _mm256_setr_epi8(0, 4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1, 0,
                                          4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1);

    AVX2 explicit FixedVectors(const RowConstants& row)
        : grey_weight(_mm256_set1_epi32(row.grey_weight)),
          grey_base(_mm256_set1_epi32(row.grey_base)),
          ramp_weight(_mm256_set1_epi32(row.ramp_weight)),
          keep_weight(_mm256_set1_epi32(row.keep_weight)),
          channel_base(_mm256_set1_epi32(row.channel_base)) {}
};

// A fixed-point value's fraction (its low bits bits), moved to the top of 32
// bits.
AVX2 __m256i fraction_on_top(__m256i x, int bits) {
    return _mm256_slli_epi32(x, 32 - bits);
}

// A new channel in fixed point rounded to an integer (the rounding offset is
// in channel_base): an arithmetic shift, the floor.
AVX2 __m256i rounded_channel(__m256i x) {
    return _mm256_srai_epi32(x, channel_fraction_bits);
}

// Transforms eight pixels in fixed point; a step with a value that may lie
// near a tie goes through the double-precision stage instead.
[[gnu::always_inline]] AVX2 inline void darken_step(uint32_t* pixels, const FixedVectors& f,
                                                    const RowConstants& row) {
    const __m256i colours = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    const __m256i red = _mm256_and_si256(colours, f.channel_mask);
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(colours, 8), f.channel_mask);
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(colours, 16), f.channel_mask);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(red, green), blue); // 0..765

    // No product or sum leaves 32 bits (row_kernel.h bounds them).
    const __m256i grey = _mm256_add_epi32(_mm256_mullo_epi32(sum, f.grey_weight), f.grey_base);
    const __m256i s = _mm256_srai_epi32(grey, grey_fraction_bits);
    const __m256i shift = _mm256_add_epi32(_mm256_mullo_epi32(s, f.ramp_weight), f.channel_base);
    auto new_channel = [&](__m256i channel) AVX2 {
        return _mm256_add_epi32(_mm256_mullo_epi32(channel, f.keep_weight), shift);
    };
    const __m256i red2 = new_channel(red), green2 = new_channel(green), blue2 = new_channel(blue);

    // The smallest of the four fractions, each moved to the top 32 bits.
    const __m256i smallest =
        _mm256_min_epu32(_mm256_min_epu32(fraction_on_top(grey, grey_fraction_bits),
                                          fraction_on_top(red2, channel_fraction_bits)),
                         _mm256_min_epu32(fraction_on_top(green2, channel_fraction_bits),
                                          fraction_on_top(blue2, channel_fraction_bits)));
    const __m256i near_tie =
        _mm256_cmpeq_epi32(_mm256_min_epu32(smallest, f.trusted_from_less_one), smallest);
    if (!_mm256_testz_si256(near_tie, near_tie)) [[unlikely]] {
        darken_step_in_double(pixels, row);
        return;
    }

    // |new| <= 1150 fits 16 bits; the unsigned pack clamps to 0..255.
    const __m256i blue_rounded = rounded_channel(blue2);
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_packs_epi32(rounded_channel(red2), rounded_channel(green2)),
                            _mm256_packs_epi32(blue_rounded, blue_rounded));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels),
                        _mm256_shuffle_epi8(bytes, f.interleave));
}

// A row whose channels each become their value less the step, clamped to
// 0..255, with the top byte cleared: saturating byte arithmetic does it.
AVX2 void darken_row_by_step(uint32_t* pixels, int32_t count, int32_t step) {
    // |step| <= 128 fits a byte; the top byte's lane is masked anyway.
    const __m256i amount = _mm256_set1_epi32((step < 0 ? -step : step) * 0x010101);
    const __m256i colour_bits = _mm256_set1_epi32(0xFFFFFF);
    int32_t done = 0;
    for (; count - done >= step_pixels; done += step_pixels) {
        auto* at = reinterpret_cast<__m256i*>(pixels + done);
        const __m256i colours = _mm256_loadu_si256(at);
        const __m256i moved =
            step < 0 ? _mm256_adds_epu8(colours, amount) : _mm256_subs_epu8(colours, amount);
        _mm256_storeu_si256(at, _mm256_and_si256(moved, colour_bits));
    }
    for (; done < count; ++done) {
        uint32_t result = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t channel = static_cast<int32_t>((pixels[done] >> shift) & 255) - step;
            result |= uint32_t(channel < 0 ? 0 : (channel > 255 ? 255 : channel)) << shift;
        }
        pixels[done] = result;
    }
}

// A row with a grey shift, eight pixels a step.
AVX2 void darken_row_in_steps(uint32_t* pixels, int32_t count, const RowConstants& row) {
    const FixedVectors f(row);
    int32_t done = 0;
    for (; count - done >= step_pixels; done += step_pixels)
        darken_step(pixels + done, f, row);
    if (done < count) {
        // The last partial step goes through a full one; the unused pixels
        // are black and harmless.
        uint32_t tail[step_pixels] = {};
        const size_t bytes = size_t(count - done) * sizeof(uint32_t);
        std::memcpy(tail, pixels + done, bytes);
        darken_step(tail, f, row);
        std::memcpy(pixels + done, tail, bytes);
    }
}

} // namespace

// As row_kernel_paths.h declares it, without the attribute: the functions
// above do the AVX2 work.
void darken_row_avx2(uint32_t* pixels, int32_t count, const RowConstants& row) {
    if (row.step_only)
        darken_row_by_step(pixels, count, row.step);
    else
        darken_row_in_steps(pixels, count, row);
}

} // namespace duskline::row_kernel

#undef AVX2
