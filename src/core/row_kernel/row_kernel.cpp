#include "row_kernel.h"

#include <atomic>
#include <cmath>

#include "darkening.h"
#include "darkening_steps.h"
#include "extended_real.h"
#include "row_kernel_paths.h"

namespace duskline {

namespace {

bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

std::atomic<KernelPath> forced_path{KernelPath::automatic};

// The ranges for which the fast path's error bound holds; false for a NaN.
bool within_proven_ranges(int32_t row_offset, int32_t ramp_length, long double darken_amount,
                          long double colour_factor) {
    return row_offset >= 0 && ramp_length >= 0 && std::fabs(darken_amount) <= 128 &&
           std::fabs(colour_factor) <= 1;
}

// The row constants by the operations of darken_pixel, in its order.
row_kernel::RowConstants row_constants(int32_t row_offset, int32_t ramp_length,
                                       long double darken_amount, long double colour_factor) {
    const extended ramp_factor = darkening::ramp_factor(row_offset, ramp_length);
    const int64_t k = darkening::darkening_step(ramp_factor, darken_amount);
    const extended c = darkening::colour_change(ramp_factor, colour_factor);
    const extended keep = darkening::kept_part(c);

    row_kernel::RowConstants row;
    row.colour_factor = colour_factor;
    row.ramp_factor_ext = ramp_factor;
    row.keep_ext = keep;
    row.step = static_cast<int32_t>(k); // -128..128 within the proven ranges
    row.step_only = c == 0;

    // The fixed-point weights: each scaling by a power of two is exact, each
    // product of k is off by at most 256 * 2^-64 before it is scaled, and
    // the rounding to an integer adds at most half a unit (row_kernel.h).
    using namespace row_kernel;
    const extended grey_unit = std::ldexp(1.0L, grey_fraction_bits);
    const extended channel_unit = std::ldexp(1.0L, channel_fraction_bits);
    auto fixed = [](extended x) { return static_cast<int32_t>(round_to_int64(x)); };
    const extended minus_k = static_cast<extended>(-k);
    row.grey_weight = fixed(ext_mul(ext_div(colour_factor, 3), grey_unit));
    row.grey_base = fixed(ext_mul(ext_mul(minus_k, colour_factor), grey_unit)) +
                    (1 << (grey_fraction_bits - 1)) + grey_error_bound;
    row.ramp_weight = fixed(ext_mul(ramp_factor, channel_unit));
    row.keep_weight = fixed(ext_mul(keep, channel_unit));
    row.channel_base = fixed(ext_mul(ext_mul(minus_k, keep), channel_unit)) +
                       (1 << (channel_fraction_bits - 1)) + channel_error_bound;

    row.colour_third = static_cast<double>(ext_div(colour_factor, 3));
    row.keep = static_cast<double>(keep);
    row.ramp_factor = static_cast<double>(ramp_factor);
    return row;
}

} // namespace

void force_kernel_path(KernelPath path) {
    forced_path.store(path, std::memory_order_relaxed);
}

KernelPath active_kernel_path() {
    const KernelPath path = forced_path.load(std::memory_order_relaxed);
    if (path == KernelPath::portable || !cpu_has_avx2())
        return KernelPath::portable;
    return KernelPath::avx2;
}

void darken_row(uint32_t* pixels, int32_t count, int32_t row_offset, int32_t ramp_length,
                long double darken_amount, long double colour_factor) {
    if (count <= 0)
        return;
    if (!within_proven_ranges(row_offset, ramp_length, darken_amount, colour_factor)) {
        for (int32_t i = 0; i < count; ++i)
            pixels[i] =
                darken_pixel(pixels[i], row_offset, ramp_length, darken_amount, colour_factor);
        return;
    }
    const auto row = row_constants(row_offset, ramp_length, darken_amount, colour_factor);
    if (active_kernel_path() == KernelPath::avx2)
        row_kernel::darken_row_avx2(pixels, count, row);
    else
        row_kernel::darken_row_portable(pixels, count, row);
}

} // namespace duskline
