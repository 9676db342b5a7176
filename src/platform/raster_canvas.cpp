#include "platform/raster_canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {

namespace {

// A pixel's premultiplied channels times aCoverage / 256 (0 .. 256), rounded, two channels at a time.
inline TBitmapPixel ScaleByCoverage(TBitmapPixel aPixel, uint32_t aCoverage) {
    const uint32_t rb = (((aPixel & 0x00FF00FFu) * aCoverage + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((aPixel >> 8) & 0x00FF00FFu) * aCoverage + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// A pixel's channels times aFactor / 255 (0 .. 255), rounded to the nearest value.
inline TBitmapPixel ScaleBy255(TBitmapPixel aPixel, uint32_t aFactor) {
    uint32_t rb = (aPixel & 0x00FF00FFu) * aFactor + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((aPixel >> 8) & 0x00FF00FFu) * aFactor + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// The source-over blend of one colour at a given coverage.
class TColorBlender {
public:
    TColorBlender(uint32_t aColor, float aOpacity) {
        const float opacity = std::isfinite(aOpacity) ? std::clamp(aOpacity, 0.0f, 1.0f) : 0.0f;
        const uint32_t alpha = static_cast<uint32_t>(std::lround(static_cast<float>(aColor >> 24) * opacity));
        fSource = PremultiplyColor((alpha << 24) | (aColor & 0x00FFFFFFu));
        fOpaque = alpha == 255;
    }
    bool Invisible() const { return (fSource >> 24) == 0; }

    void BlendRow(TBitmapPixel* aRow, int32_t aFirst, int32_t aEnd, const uint16_t* aCoverage) const {
        int32_t x = aFirst;
#if defined(__SSE2__)
        for (; x + 4 <= aEnd; x += 4) {
            BlendFour(aRow + x, aCoverage + x);
        }
#endif
        for (; x < aEnd; ++x) {
            const uint32_t coverage = aCoverage[x];
            if (coverage == 0) {
                continue;
            }
            if (coverage == 256 && fOpaque) {
                aRow[x] = fSource;
            } else {
                Blend(aRow[x], static_cast<int32_t>(coverage));
            }
        }
    }

#if defined(__SSE2__)
    // Four pixels, channels widened to 16 bits: the same sums as Blend, rounded alike.
    void BlendFour(TBitmapPixel* aPixels, const uint16_t* aCoverage) const {
        // Four coverages of 256 side by side.
        constexpr uint64_t kFullCoverageOfFour = 0x0100010001000100u;
        uint64_t covered;
        std::memcpy(&covered, aCoverage, sizeof covered);
        if (covered == 0) {
            return;
        }
        if (covered == kFullCoverageOfFour && fOpaque) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(aPixels),
                             _mm_set1_epi32(static_cast<int32_t>(fSource)));
            return;
        }
        const __m128i coverage =
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(aCoverage)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(aCoverage)));
        BlendFourPartly(aPixels, coverage);
    }

    // Four pixels by four coverages 0 .. 256 in 32-bit lanes. Without a test for empty or full groups:
    // the blend leaves a pixel of coverage 0 as it is and gives the colour itself where an opaque colour
    // covers it whole, and a row's changes between the three kinds would cost more in mispredicted
    // branches than the blend they save.
    void BlendFourValues(TBitmapPixel* aPixels, __m128i aValues) const {
        BlendFourPartly(aPixels, _mm_or_si128(aValues, _mm_slli_epi32(aValues, 16)));
    }

    // Four pixels by their coverages, each in both halves of a 32-bit lane.
    void BlendFourPartly(TBitmapPixel* aPixels, __m128i aCoverage) const {
        const __m128i coverage = aCoverage;
        const __m128i zero = _mm_setzero_si128();
        const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(fSource)), zero);
        const __m128i full = _mm_set1_epi16(255);
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(aPixels));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(target, zero)) == 0xFFFF) {
            // Over transparent pixels (a cleared bitmap) only the scaled colour remains.
            const __m128i low = ScaleTwo(source, _mm_unpacklo_epi32(coverage, coverage));
            const __m128i high = ScaleTwo(source, _mm_unpackhi_epi32(coverage, coverage));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(aPixels), _mm_packus_epi16(low, high));
            return;
        }
        const __m128i low =
            BlendTwo(source, _mm_unpacklo_epi32(coverage, coverage), _mm_unpacklo_epi8(target, zero), full);
        const __m128i high =
            BlendTwo(source, _mm_unpackhi_epi32(coverage, coverage), _mm_unpackhi_epi8(target, zero), full);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(aPixels), _mm_packus_epi16(low, high));
    }
#endif

#if defined(__SSE2__)
    // Two pixels in 16-bit channels: source x coverage / 256, rounded.
    static __m128i ScaleTwo(__m128i aSource, __m128i aCoverage) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(aSource, aCoverage), _mm_set1_epi16(128)), 8);
    }

    // Two pixels in 16-bit channels: source x coverage / 256 over target x (255 - its alpha) / 255.
    static __m128i BlendTwo(__m128i aSource, __m128i aCoverage, __m128i aTarget, __m128i aFull) {
        const __m128i half = _mm_set1_epi16(128);
        const __m128i source = ScaleTwo(aSource, aCoverage);
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i rest = _mm_sub_epi16(aFull, alpha);
        const __m128i scaled = _mm_add_epi16(_mm_mullo_epi16(aTarget, rest), half);
        return _mm_add_epi16(source, _mm_srli_epi16(_mm_add_epi16(scaled, _mm_srli_epi16(scaled, 8)), 8));
    }
#endif

    // Pixels aFirst .. aEnd - 1 all at aCoverage: the same sums as Blend, the scaled colour made once.
    void BlendRun(TBitmapPixel* aRow, int32_t aFirst, int32_t aEnd, uint32_t aCoverage) const {
        if (aCoverage == 0 || aFirst >= aEnd) {
            return;
        }
        if (aCoverage == 256 && fOpaque) {
            std::fill(aRow + aFirst, aRow + aEnd, fSource);
            return;
        }
        const TBitmapPixel source = ScaleByCoverage(fSource, aCoverage);
        const uint32_t rest = 255 - (source >> 24);
        for (int32_t x = aFirst; x < aEnd; ++x) {
            aRow[x] = source + ScaleBy255(aRow[x], rest);
        }
    }

    void Blend(TBitmapPixel& aTarget, int32_t aCoverage) const {
        if (aCoverage == 256 && fOpaque) {
            aTarget = fSource;
            return;
        }
        const TBitmapPixel source = ScaleByCoverage(fSource, static_cast<uint32_t>(aCoverage));
        aTarget = source + ScaleBy255(aTarget, 255 - (source >> 24));
    }

private:
    TBitmapPixel fSource = 0;
    bool fOpaque = false;
};

} // namespace

// Signed-area accumulation over the cells of one bitmap: every line segment adds, in each pixel row it
// crosses, the area it sweeps to its right; a row's running sum is then each pixel's winding coverage.
// Cells hold one extra column on the right (the area right of the last pixel) and stay zero between
// fills: the sweep clears what it reads.
//
// A narrow bitmap (a glyph cell, a text run's glyph) is swept whole from each row's first touched cell
// to its last: its rows are few groups of four cells, read faster in a row than picked out. A wide one
// keeps per row a bit for each group of four cells that some segment touched, and the sweep visits only
// those groups; between two of them the running sum cannot change, so the pixels there share one
// coverage and are filled as a run. Its work is thus the edges' cells plus the runs' pixels, not the
// box of the figure.
class TCoverageRaster {
public:
    void Begin(int32_t aWidth, int32_t aHeight) {
        fWidth = aWidth;
        fHeight = aHeight;
        fStride = (static_cast<size_t>(aWidth) + 2 + kGroup - 1) / kGroup * kGroup;
        fMaskWords = (fStride / kGroup + 63) / 64;
        fSparse = aWidth >= kSparseWidth;
        const size_t needed = fStride * static_cast<size_t>(aHeight);
        if (fCells.size() < needed) {
            fCells.assign(needed, 0.0f);
        }
        if (fSparse && fMask.size() < fMaskWords * static_cast<size_t>(aHeight)) {
            fMask.assign(fMaskWords * static_cast<size_t>(aHeight), 0);
        }
        if (!fSparse && fRowFirst.size() < static_cast<size_t>(aHeight)) {
            fRowFirst.assign(static_cast<size_t>(aHeight), INT32_MAX);
            fRowLast.assign(static_cast<size_t>(aHeight), INT32_MIN);
        }
        if (fCoverage.size() < fStride) {
            fCoverage.resize(fStride);
        }
        ResetBounds();
    }

    size_t CellCount() const { return fCells.size(); }

    // Any segment; clipped to the bitmap (parts left of it count as if on its left edge, where they
    // still change the winding of the pixels to their right).
    void AddLine(TPointF aFrom, TPointF aTo) {
        if (aFrom.Y == aTo.Y) {
            return;
        }
        float dir = 1.0f;
        if (aFrom.Y > aTo.Y) {
            std::swap(aFrom, aTo);
            dir = -1.0f;
        }
        const float height = static_cast<float>(fHeight);
        const float width = static_cast<float>(fWidth);
        // Inside the bitmap, which no infinity or NaN is.
        if (aFrom.Y >= 0.0f && aTo.Y <= height && aFrom.X >= 0.0f && aFrom.X <= width && aTo.X >= 0.0f &&
            aTo.X <= width) {
            AccumulateIn(aFrom.X, aFrom.Y, aTo.X, aTo.Y, dir);
            return;
        }
        if (!std::isfinite(aFrom.X) || !std::isfinite(aFrom.Y) || !std::isfinite(aTo.X) ||
            !std::isfinite(aTo.Y) || aTo.Y <= 0.0f || aFrom.Y >= height) {
            return;
        }
        const double dxdy = (double(aTo.X) - aFrom.X) / (double(aTo.Y) - aFrom.Y);
        if (aFrom.Y < 0.0f) {
            aFrom.X = static_cast<float>(aFrom.X - aFrom.Y * dxdy);
            aFrom.Y = 0.0f;
        }
        if (aTo.Y > height) {
            aTo.X = static_cast<float>(aTo.X - (aTo.Y - height) * dxdy);
            aTo.Y = height;
        }
        if (aFrom.Y >= aTo.Y) {
            return;
        }
        // Pieces left of the bitmap move onto its left edge, pieces right of it onto the extra column.
        float cuts[2];
        int cutCount = 0;
        for (const float edge : {0.0f, width}) {
            if ((aFrom.X < edge) != (aTo.X < edge) && aFrom.X != aTo.X) {
                cuts[cutCount++] = static_cast<float>(aFrom.Y + (edge - aFrom.X) / dxdy);
            }
        }
        if (cutCount == 2 && cuts[0] > cuts[1]) {
            std::swap(cuts[0], cuts[1]);
        }
        TPointF start = aFrom;
        for (int i = 0; i <= cutCount; ++i) {
            TPointF end = aTo;
            if (i < cutCount) {
                end.Y = std::clamp(cuts[i], start.Y, aTo.Y);
                end.X = static_cast<float>(aFrom.X + (end.Y - aFrom.Y) * dxdy);
            }
            if (end.Y > start.Y) {
                AccumulateIn(std::clamp(start.X, 0.0f, width), start.Y, std::clamp(end.X, 0.0f, width), end.Y,
                             dir);
            }
            start = end;
        }
    }

    // Blends aBlender's colour over aBitmap (of the size given to Begin) by the coverage of the cells,
    // and leaves the cells cleared.
    // A narrow bitmap's rows are all looked at (an untouched row's first cell lies beyond its last); a
    // wide one's between the first and the last row its segments touched.
    void Sweep(bool aEvenOdd, TCanvasBitmap& aBitmap, const TColorBlender& aBlender) {
        if (!fSparse) {
            aEvenOdd ? SweepRows<true>(aBitmap, aBlender) : SweepRows<false>(aBitmap, aBlender);
        } else if (fMinY <= fMaxY) {
            aEvenOdd ? SweepMarkedRows<true>(aBitmap, aBlender) : SweepMarkedRows<false>(aBitmap, aBlender);
        }
        ResetBounds();
    }

private:
    // Cells per bit of a row's mask: one SSE register of floats.
    static constexpr size_t kGroup = 4;
    // The narrowest bitmap whose rows are swept by their marks.
    static constexpr int32_t kSparseWidth = 128;

    void AccumulateIn(float aX0, float aY0, float aX1, float aY1, float aDir) {
        if (fSparse) {
            Accumulate<true>(aX0, aY0, aX1, aY1, aDir);
        } else {
            Accumulate<false>(aX0, aY0, aX1, aY1, aDir);
        }
    }

    template <bool EvenOdd> static uint32_t Coverage(float aSum) {
        float cover = std::fabs(aSum);
        if constexpr (EvenOdd) {
            cover = std::fmod(cover, 2.0f);
            cover = cover > 1.0f ? 2.0f - cover : cover;
        }
        return static_cast<uint32_t>(std::min(cover, 1.0f) * 256.0f + 0.5f);
    }

    template <bool EvenOdd> void SweepRows(TCanvasBitmap& aBitmap, const TColorBlender& aBlender) {
        uint16_t* coverage = fCoverage.data();
        for (int32_t y = 0; y < fHeight; ++y) {
            // Left of a row's first cell the sum is zero, right of its last cell it is back to zero.
            const int32_t first =
                std::max(fRowFirst[static_cast<size_t>(y)], 0) / int32_t{kGroup} * int32_t{kGroup};
            const int32_t last = std::min(fRowLast[static_cast<size_t>(y)], fWidth + 1);
            fRowFirst[static_cast<size_t>(y)] = INT32_MAX;
            fRowLast[static_cast<size_t>(y)] = INT32_MIN;
            if (first > last) {
                continue;
            }
            const int32_t end = (last / int32_t{kGroup} + 1) * int32_t{kGroup};
            float sum = 0.0f;
            SweepGroups<EvenOdd>(fCells.data() + static_cast<size_t>(y) * fStride, first, end,
                                 aBitmap.ScanLine(y), fWidth, aBlender, coverage, sum);
        }
    }

    template <bool EvenOdd> void SweepMarkedRows(TCanvasBitmap& aBitmap, const TColorBlender& aBlender) {
        uint16_t* coverage = fCoverage.data();
        const int32_t width = fWidth;
        const size_t maskWords = fMaskWords;
        for (int32_t y = fMinY; y <= fMaxY; ++y) {
            uint64_t* mask = fMask.data() + static_cast<size_t>(y) * maskWords;
            float* row = fCells.data() + static_cast<size_t>(y) * fStride;
            TBitmapPixel* pixels = aBitmap.ScanLine(y);
            float sum = 0.0f;
            // Pixels before `done` are blended.
            int32_t done = 0;
            for (size_t word = 0; word < maskWords; ++word) {
                uint64_t bits = mask[word];
                mask[word] = 0;
                // Each run of neighbouring marked groups at once.
                while (bits != 0) {
                    const int32_t bit = std::countr_zero(bits);
                    const int32_t count = std::countr_one(bits >> bit);
                    bits = bit + count >= 64 ? 0 : bits & (~uint64_t{0} << (bit + count));
                    const int32_t first =
                        static_cast<int32_t>((word * 64 + static_cast<size_t>(bit)) * kGroup);
                    const int32_t end = first + count * static_cast<int32_t>(kGroup);
                    // Left of a row's first run the sum is zero; between runs it holds still; right of the
                    // last run it is back to zero.
                    if (first > done) {
                        aBlender.BlendRun(pixels, done, std::min(first, width), Coverage<EvenOdd>(sum));
                    }
                    SweepGroups<EvenOdd>(row, first, end, pixels, width, aBlender, coverage, sum);
                    done = end;
                }
            }
        }
    }

    // Blends the pixels of the whole groups of cells aFirst .. aEnd - 1 (those left of aWidth) by their
    // coverage, from the running sum aSum, which it carries on; clears the cells. The sum stays in a
    // register from group to group, and each group's coverage goes straight to its four pixels; only a
    // group reaching past the last pixel passes through aCoverage.
    template <bool EvenOdd>
    static void SweepGroups(float* aCells, int32_t aFirst, int32_t aEnd, TBitmapPixel* aPixels,
                            int32_t aWidth, const TColorBlender& aBlender, uint16_t* aCoverage, float& aSum) {
#if defined(__SSE2__)
        __m128 carry = _mm_set1_ps(aSum);
        __m128i values;
        for (int32_t x = aFirst; x < aEnd; x += static_cast<int32_t>(kGroup)) {
            SumGroup<EvenOdd>(aCells + x, _mm_loadu_ps(aCells + x), carry, values);
            if (x + static_cast<int32_t>(kGroup) <= aWidth) {
                aBlender.BlendFourValues(aPixels + x, values);
            } else if (x < aWidth) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(aCoverage + x), _mm_packs_epi32(values, values));
                aBlender.BlendRow(aPixels, x, aWidth, aCoverage);
            }
        }
        aSum = _mm_cvtss_f32(carry);
#else
        for (int32_t x = aFirst; x < aEnd; ++x) {
            aSum += aCells[x];
            aCells[x] = 0.0f;
            aCoverage[x] = static_cast<uint16_t>(Coverage<EvenOdd>(aSum));
        }
        aBlender.BlendRow(aPixels, aFirst, std::min(aEnd, aWidth), aCoverage);
#endif
    }

#if defined(__SSE2__)
    // One group of cells aCells (loaded in aCells4) onto the running sum aCarry (in every lane): their
    // coverages into aValues; clears the cells.
    template <bool EvenOdd>
    [[gnu::always_inline]] static void SumGroup(float* aCells, __m128 aCells4, __m128& aCarry,
                                                __m128i& aValues) {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 v = aCells4;
        _mm_storeu_ps(aCells, _mm_setzero_ps());
        v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
        v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
        // The carry on to the next group is the last lane's sum, made from the group's own total so that
        // the chain from group to group is one addition (the same sum as the last lane's).
        const __m128 total = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        v = _mm_add_ps(v, aCarry);
        aCarry = _mm_add_ps(aCarry, total);
        if constexpr (!EvenOdd) {
            const __m128 cover = _mm_min_ps(_mm_and_ps(v, magnitude), _mm_set1_ps(1.0f));
            aValues = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cover, _mm_set1_ps(256.0f)), _mm_set1_ps(0.5f)));
        } else {
            float sums[kGroup];
            _mm_storeu_ps(sums, v);
            aValues = _mm_setr_epi32(
                static_cast<int32_t>(Coverage<true>(sums[0])), static_cast<int32_t>(Coverage<true>(sums[1])),
                static_cast<int32_t>(Coverage<true>(sums[2])), static_cast<int32_t>(Coverage<true>(sums[3])));
        }
    }
#endif

    void ResetBounds() {
        fMinY = INT32_MAX;
        fMaxY = INT32_MIN;
    }

    // Marks the groups of cells aCell and aCell + 1 with one store where they share a word: two stores
    // to one word would each wait for the other.
    static void MarkPair(uint64_t* aMask, size_t aCell) {
        const size_t group = aCell / kGroup;
        const uint64_t pair = 1 | uint64_t{aCell % kGroup == kGroup - 1} << 1;
        aMask[group / 64] |= pair << (group % 64);
        if (group % 64 == 63 && pair > 1) {
            aMask[group / 64 + 1] |= 1;
        }
    }

    static void MarkGroup(uint64_t* aMask, size_t aGroup) {
        aMask[aGroup / 64] |= uint64_t{1} << (aGroup % 64);
    }

    // A segment inside the bitmap, aY0 < aY1, both x in 0 .. width; the cells it touches are marked in the
    // rows' masks or widen the rows' first and last cell.
    template <bool Marked> void Accumulate(float aX0, float aY0, float aX1, float aY1, float aDir) {
        const int32_t rowFirst = std::max(0, static_cast<int32_t>(aY0));
        // The ceiling of aY1 (positive, below the largest side): its truncation, one more where that is
        // below it.
        const int32_t y1Trunc = static_cast<int32_t>(aY1);
        const int32_t rowEnd = std::min(fHeight, y1Trunc + (static_cast<float>(y1Trunc) < aY1 ? 1 : 0));
        if (rowFirst >= rowEnd) {
            return;
        }
        if constexpr (Marked) {
            fMinY = std::min(fMinY, rowFirst);
            fMaxY = std::max(fMaxY, rowEnd - 1);
        }
        if (aX0 == aX1) {
            AccumulateVertical<Marked>(aX0, aY0, aY1, aDir, rowFirst, rowEnd);
            return;
        }
        // Locals, as the mask's stores could otherwise change the stride for all the compiler knows.
        const size_t stride = fStride;
        float* row = fCells.data() + static_cast<size_t>(rowFirst) * stride;
        if (rowFirst + 1 == rowEnd) {
            // Within one row, as most of a flattened curve's short lines are: no slope needed.
            CrossRow<Marked>(row, rowFirst, aX0, aX1, (aY1 - aY0) * aDir);
            return;
        }
        const float width = static_cast<float>(fWidth);
        const float dxdy = (aX1 - aX0) / (aY1 - aY0);
        float x = aX0;
        // The row's top as a float of its own: converting the row number every time costs more.
        float rowTop = static_cast<float>(rowFirst);
        for (int32_t y = rowFirst; y < rowEnd; ++y, rowTop += 1.0f, row += stride) {
            // Rows between the first and the last are crossed whole.
            const float dy = y != rowFirst && y + 1 != rowEnd
                                 ? 1.0f
                                 : std::min(rowTop + 1.0f, aY1) - std::max(rowTop, aY0);
            const float xNext = y + 1 == rowEnd ? aX1 : std::clamp(x + dxdy * dy, 0.0f, width);
            CrossRow<Marked>(row, y, x, xNext, dy * aDir);
            x = xNext;
        }
    }

    // The part of a segment inside row aY, from x aX to aXNext (both in 0 .. width), of signed height aD.
    template <bool Marked>
    [[gnu::always_inline]] void CrossRow(float* aRow, int32_t aY, float aX, float aXNext, float aD) {
        const float xa = std::min(aX, aXNext);
        const float xb = std::max(aX, aXNext);
        // Both lie in 0 .. width: truncation is the floor.
        const int32_t xai = static_cast<int32_t>(xa);
        const float xaFloor = static_cast<float>(xai);
        const int32_t xbTrunc = static_cast<int32_t>(xb);
        const int32_t xbi = static_cast<float>(xbTrunc) < xb ? xbTrunc + 1 : xbTrunc;
        const float xbCeil = static_cast<float>(xbi);
        uint64_t* mask = nullptr;
        if constexpr (Marked) {
            mask = fMask.data() + static_cast<size_t>(aY) * fMaskWords;
        } else {
            int32_t& firstCell = fRowFirst[static_cast<size_t>(aY)];
            int32_t& lastCell = fRowLast[static_cast<size_t>(aY)];
            firstCell = std::min(firstCell, xai);
            lastCell = std::max(lastCell, std::max(xbi, xai + 1));
        }
        const float d = aD;
        float* row = aRow;
        if (xbi <= xai + 1) {
            const float xMid = 0.5f * (aX + aXNext) - xaFloor;
            row[xai] += d - d * xMid;
            row[xai + 1] += d * xMid;
            if constexpr (Marked) {
                MarkPair(mask, static_cast<size_t>(xai));
            }
            return;
        }
        const float s = 1.0f / (xb - xa);
        const float xaFrac = xa - xaFloor;
        const float a0 = 0.5f * s * (1.0f - xaFrac) * (1.0f - xaFrac);
        const float xbFrac = xb - xbCeil + 1.0f;
        const float aEnd = 0.5f * s * xbFrac * xbFrac;
        row[xai] += d * a0;
        if (xbi == xai + 2) {
            row[xai + 1] += d * (1.0f - a0 - aEnd);
        } else {
            const float a1 = s * (1.5f - xaFrac);
            row[xai + 1] += d * (a1 - a0);
            for (int32_t xi = xai + 2; xi < xbi - 1; ++xi) {
                row[xi] += d * s;
            }
            const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
            row[xbi - 1] += d * (1.0f - a2 - aEnd);
        }
        row[xbi] += d * aEnd;
        if constexpr (Marked) {
            for (size_t group = static_cast<size_t>(xai) / kGroup; group <= static_cast<size_t>(xbi) / kGroup;
                 ++group) {
                MarkGroup(mask, group);
            }
        }
    }

    // A vertical segment (a stem's side, the most common edge of a glyph): every row it crosses splits its
    // height between the same two cells; only the first and the last row are crossed in part.
    template <bool Marked>
    void AccumulateVertical(float aX, float aY0, float aY1, float aDir, int32_t aRowFirst, int32_t aRowEnd) {
        // aX lies in 0 .. width: truncation is the floor. Right of the last pixel is the extra column,
        // where the cell's own share is the whole height.
        const int32_t cell = static_cast<int32_t>(aX);
        const float right = aX - static_cast<float>(cell);
        const float shareRight = aDir * right;
        const float shareLeft = aDir - shareRight;
        const size_t stride = fStride;
        float* row = fCells.data() + static_cast<size_t>(aRowFirst) * stride + cell;
        const auto add = [&](float* aRow, int32_t aY, float aHeight) {
            aRow[0] += aHeight * shareLeft;
            aRow[1] += aHeight * shareRight;
            if constexpr (Marked) {
                MarkPair(fMask.data() + static_cast<size_t>(aY) * fMaskWords, static_cast<size_t>(cell));
            }
        };
        if (aRowFirst + 1 == aRowEnd) {
            add(row, aRowFirst, aY1 - aY0);
        } else {
            add(row, aRowFirst, static_cast<float>(aRowFirst + 1) - aY0);
            row += stride;
            const int32_t lastRow = aRowEnd - 1;
            for (int32_t y = aRowFirst + 1; y < lastRow; ++y, row += stride) {
                row[0] += shareLeft;
                row[1] += shareRight;
                if constexpr (Marked) {
                    MarkPair(fMask.data() + static_cast<size_t>(y) * fMaskWords, static_cast<size_t>(cell));
                }
            }
            add(row, lastRow, aY1 - static_cast<float>(lastRow));
        }
        if constexpr (!Marked) {
            int32_t* first = fRowFirst.data();
            int32_t* last = fRowLast.data();
            for (int32_t y = aRowFirst; y < aRowEnd; ++y) {
                first[y] = std::min(first[y], cell);
                last[y] = std::max(last[y], cell + 1);
            }
        }
    }

    std::vector<float> fCells;
    std::vector<uint16_t> fCoverage;
    size_t fStride = kGroup;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    bool fSparse = false;
    // For a wide bitmap: a bit per group of cells touched since the last sweep, fMaskWords words a row.
    std::vector<uint64_t> fMask;
    size_t fMaskWords = 1;
    // For a narrow one: the first and last cell touched in each row since the last sweep.
    std::vector<int32_t> fRowFirst;
    std::vector<int32_t> fRowLast;
    // For a wide one: the first and last row touched since the last sweep.
    int32_t fMinY = INT32_MAX;
    int32_t fMaxY = INT32_MIN;
};

namespace {

// Flattening tolerance in pixels, and the most segments one curve is cut into.
constexpr float kFlatness = 0.0625f;
constexpr int32_t kMaxCurveSegments = 1024;

bool FinitePoint(const TPointF& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

TPointF Lerp(const TPointF& a, const TPointF& b, float t) {
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// The curve lies wholly outside the bitmap: its chord changes the visible winding as it does.
[[gnu::always_inline]] inline bool CurveOutside(std::initializer_list<TPointF> aPoints, float aWidth,
                                                float aHeight) {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const TPointF& p : aPoints) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    return maxY <= 0 || minY >= aHeight || maxX <= 0 || minX >= aWidth;
}

int32_t SegmentCount(float aDeviation, float aFactor) {
    const float n = std::ceil(std::sqrt(aDeviation * aFactor / kFlatness));
    if (!(n < static_cast<float>(kMaxCurveSegments))) {
        return kMaxCurveSegments;
    }
    return std::max(1, static_cast<int32_t>(n));
}

// Walks a recorded path as polylines: aLine(from, to) for every flattened segment, aFigureEnd(closed)
// after each figure. Curves outside aWidth x aHeight are taken as their chords (aClipCurves).
template <class TLineFn, class TFigureFn>
void FlattenPath(const TRecordedPathData& aPath, float aWidth, float aHeight, bool aClipCurves,
                 TLineFn&& aLine, TFigureFn&& aFigureEnd) {
    TPointF current;
    TPointF start;
    bool open = false;
    auto finishFigure = [&](bool aClosed) {
        if (open) {
            aFigureEnd(aClosed);
        }
        open = false;
    };
    auto lineTo = [&](const TPointF& p) {
        aLine(current, p);
        current = p;
    };
    for (const TPathCommand& command : aPath.Commands()) {
        const TPointF* p = command.Points;
        const int32_t count = command.PointCount();
        bool finite = true;
        for (int32_t i = 0; i < count; ++i) {
            finite = finite && FinitePoint(p[i]);
        }
        if (!finite) {
            finishFigure(false);
            continue;
        }
        if (command.Kind != TPathCommandKind::pckMoveTo && command.Kind != TPathCommandKind::pckClosePath &&
            !open) {
            // A figure without a move starts where the last one ended.
            start = current;
            open = true;
        }
        switch (command.Kind) {
        case TPathCommandKind::pckMoveTo:
            finishFigure(false);
            current = start = p[0];
            open = true;
            break;
        case TPathCommandKind::pckLineTo:
            lineTo(p[0]);
            break;
        case TPathCommandKind::pckQuadCurveTo: {
            if (aClipCurves && CurveOutside({current, p[0], p[1]}, aWidth, aHeight)) {
                lineTo(p[1]);
                break;
            }
            // Halved until each piece's second difference is below a quarter pixel (a chord within a
            // sixteenth of a pixel of the curve), as font rasterizers cut quadratic curves.
            float deviation = std::max(std::fabs(current.X - 2 * p[0].X + p[1].X),
                                       std::fabs(current.Y - 2 * p[0].Y + p[1].Y));
            int32_t n = 1;
            while (deviation > 0.25f && n < kMaxCurveSegments) {
                deviation /= 4;
                n *= 2;
            }
            const TPointF p0 = current;
            for (int32_t i = 1; i < n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                lineTo(Lerp(Lerp(p0, p[0], t), Lerp(p[0], p[1], t), t));
            }
            lineTo(p[1]);
            break;
        }
        case TPathCommandKind::pckCurveTo: {
            if (aClipCurves && CurveOutside({current, p[0], p[1], p[2]}, aWidth, aHeight)) {
                lineTo(p[2]);
                break;
            }
            const float d1 = std::hypot(current.X - 2 * p[0].X + p[1].X, current.Y - 2 * p[0].Y + p[1].Y);
            const float d2 = std::hypot(p[0].X - 2 * p[1].X + p[2].X, p[0].Y - 2 * p[1].Y + p[2].Y);
            const int32_t n = SegmentCount(std::max(d1, d2), 0.75f);
            const TPointF p0 = current;
            for (int32_t i = 1; i < n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                const TPointF a = Lerp(p0, p[0], t), b = Lerp(p[0], p[1], t), c = Lerp(p[1], p[2], t);
                lineTo(Lerp(Lerp(a, b, t), Lerp(b, c, t), t));
            }
            lineTo(p[2]);
            break;
        }
        case TPathCommandKind::pckClosePath:
            if (open) {
                lineTo(start);
                finishFigure(true);
                current = start;
            }
            break;
        }
    }
    finishFigure(false);
}

// Signed double area of a polygon.
float PolygonArea(const std::vector<TPointF>& aPoints) {
    float area = 0;
    for (size_t i = 0, n = aPoints.size(); i < n; ++i) {
        const TPointF& a = aPoints[i];
        const TPointF& b = aPoints[(i + 1) % n];
        area += a.X * b.Y - b.X * a.Y;
    }
    return area;
}

// The pieces of a stroke, all accumulated with the same orientation so that overlaps do not cancel.
class TStrokeBuilder {
public:
    TStrokeBuilder(TCoverageRaster& aRaster, float aHalfWidth, TStrokeCap aCap, TStrokeJoin aJoin)
        : fRaster(aRaster), fHalf(aHalfWidth), fCap(aCap), fJoin(aJoin) {
        // A regular polygon within a tenth of a pixel of the circle.
        const float ratio = std::clamp(1.0f - kFlatness / std::max(fHalf, kFlatness), -1.0f, 1.0f);
        const int32_t sides =
            std::clamp(static_cast<int32_t>(std::ceil(std::numbers::pi_v<float> / std::acos(ratio))), 8, 256);
        for (int32_t i = 0; i < sides; ++i) {
            const float angle =
                -2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
            fCircle.push_back({std::cos(angle) * fHalf, std::sin(angle) * fHalf});
        }
    }

    void AddPoint(const TPointF& aPoint) {
        if (fPoints.empty() || fPoints.back().X != aPoint.X || fPoints.back().Y != aPoint.Y) {
            fPoints.push_back(aPoint);
        }
    }
    void StartFigure(const TPointF& aPoint) {
        fPoints.clear();
        fPoints.push_back(aPoint);
    }

    void EndFigure(bool aClosed) {
        if (aClosed && fPoints.size() > 2 && fPoints.front().X == fPoints.back().X &&
            fPoints.front().Y == fPoints.back().Y) {
            fPoints.pop_back();
        }
        const size_t n = fPoints.size();
        if (n == 1) {
            if (fCap == TStrokeCap::scRound) {
                AddCircle(fPoints[0]);
            }
        } else if (n > 1) {
            const size_t segments = aClosed && n > 2 ? n : n - 1;
            for (size_t i = 0; i < segments; ++i) {
                AddSegment(fPoints[i], fPoints[(i + 1) % n]);
            }
            for (size_t i = 1; i + 1 < n; ++i) {
                AddJoin(fPoints[i - 1], fPoints[i], fPoints[i + 1]);
            }
            if (segments == n) {
                AddJoin(fPoints[n - 2], fPoints[n - 1], fPoints[0]);
                AddJoin(fPoints[n - 1], fPoints[0], fPoints[1]);
            } else if (fCap == TStrokeCap::scRound) {
                AddCircle(fPoints.front());
                AddCircle(fPoints.back());
            }
        }
        fPoints.clear();
    }

private:
    void AddPolygon(std::vector<TPointF>& aPoints) {
        if (PolygonArea(aPoints) > 0) {
            std::reverse(aPoints.begin(), aPoints.end());
        }
        for (size_t i = 0, n = aPoints.size(); i < n; ++i) {
            fRaster.AddLine(aPoints[i], aPoints[(i + 1) % n]);
        }
    }

    TPointF Normal(const TPointF& a, const TPointF& b) const {
        const float dx = b.X - a.X, dy = b.Y - a.Y;
        const float length = std::hypot(dx, dy);
        return {-dy / length * fHalf, dx / length * fHalf};
    }

    void AddSegment(const TPointF& a, const TPointF& b) {
        const TPointF n = Normal(a, b);
        fScratch = {
            {a.X + n.X, a.Y + n.Y}, {b.X + n.X, b.Y + n.Y}, {b.X - n.X, b.Y - n.Y}, {a.X - n.X, a.Y - n.Y}};
        AddPolygon(fScratch);
    }

    void AddCircle(const TPointF& c) {
        for (size_t i = 0, n = fCircle.size(); i < n; ++i) {
            const TPointF& a = fCircle[i];
            const TPointF& b = fCircle[(i + 1) % n];
            fRaster.AddLine({c.X + a.X, c.Y + a.Y}, {c.X + b.X, c.Y + b.Y});
        }
    }

    void AddJoin(const TPointF& aPrev, const TPointF& aAt, const TPointF& aNext) {
        const TPointF n1 = Normal(aPrev, aAt);
        const TPointF n2 = Normal(aAt, aNext);
        const float cross = n1.X * n2.Y - n1.Y * n2.X;
        const float dot = n1.X * n2.X + n1.Y * n2.Y;
        // The gap a small turn leaves between two segments is far below a pixel.
        if (std::fabs(cross) * fHalf <= 0.02f * fHalf * fHalf && dot > 0) {
            return;
        }
        if (fJoin == TStrokeJoin::sjRound) {
            AddCircle(aAt);
            return;
        }
        // The outer side of the turn: the offsets away from it are inside the segments already.
        const float side = cross > 0 ? -1.0f : 1.0f;
        const TPointF o1{aAt.X + side * n1.X, aAt.Y + side * n1.Y};
        const TPointF o2{aAt.X + side * n2.X, aAt.Y + side * n2.Y};
        fScratch = {aAt, o1, o2};
        if (fJoin == TStrokeJoin::sjMiter) {
            // The miter tip lies along the bisector at half width / cos(half the turn); limit 4.
            const float bx = n1.X + n2.X, by = n1.Y + n2.Y;
            const float bisector = std::hypot(bx, by);
            const float cosHalf = bisector / (2 * fHalf);
            if (cosHalf > 0.25f) {
                const float reach = fHalf / cosHalf;
                fScratch = {aAt,
                            o1,
                            {aAt.X + side * bx / bisector * reach, aAt.Y + side * by / bisector * reach},
                            o2};
            }
        }
        AddPolygon(fScratch);
    }

    TCoverageRaster& fRaster;
    float fHalf;
    TStrokeCap fCap;
    TStrokeJoin fJoin;
    std::vector<TPointF> fCircle;
    std::vector<TPointF> fPoints;
    std::vector<TPointF> fScratch;
};

} // namespace

namespace {

// The cells of the last canvas freed on this thread, for the next one: a grid of overview cells or a
// text run makes a canvas per glyph, and the cells would otherwise be allocated and zeroed each time.
// Kept only up to four million cells (16 MB).
constexpr size_t kMaxSpareCells = size_t{1} << 22;
thread_local std::unique_ptr<TCoverageRaster> tSpareRaster;

} // namespace

TRasterCanvas::TRasterCanvas(TCanvasBitmap& aBitmap)
    : fBitmap(aBitmap),
      fRaster(tSpareRaster ? std::move(tSpareRaster) : std::make_unique<TCoverageRaster>()) {}

TRasterCanvas::~TRasterCanvas() {
    if (!tSpareRaster && fRaster->CellCount() <= kMaxSpareCells) {
        tSpareRaster = std::move(fRaster);
    }
}

namespace {

// Cuts each figure of a stroke into the pieces under the "on" lengths of a dash pattern, each a figure of
// its own (capped, never closed); the pattern starts afresh with each figure.
class TDashWalker {
public:
    TDashWalker(TStrokeBuilder& aStroke, const std::vector<float>& aPattern, float aOffset)
        : fStroke(aStroke), fPattern(aPattern) {
        double total = 0;
        for (const float length : fPattern) {
            total += length;
        }
        fStartOffset = std::fmod(static_cast<double>(aOffset), total);
        if (fStartOffset < 0) {
            fStartOffset += total;
        }
        Restart();
    }

    void Segment(const TPointF& a, const TPointF& b) {
        const double length = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
        double done = 0;
        TPointF from = a;
        int64_t pieces = 0;
        while (length - done > fLeft) {
            // A segment far longer than its dashes keeps its current dash beyond a million pieces.
            if (++pieces > kMaxPiecesPerSegment) {
                fLeft = length - done + 1;
                break;
            }
            done += fLeft;
            const float t = static_cast<float>(done / length);
            const TPointF to{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
            if (On()) {
                if (!fDrawing) {
                    fStroke.StartFigure(from);
                }
                fStroke.AddPoint(to);
                fStroke.EndFigure(false);
                fDrawing = false;
            }
            from = to;
            fIndex = (fIndex + 1) % fPattern.size();
            fLeft = fPattern[fIndex];
        }
        fLeft -= length - done;
        if (On()) {
            if (!fDrawing) {
                fStroke.StartFigure(from);
                fDrawing = true;
            }
            fStroke.AddPoint(b);
        }
    }

    void EndFigure() {
        if (fDrawing) {
            fStroke.EndFigure(false);
        }
        Restart();
    }

private:
    static constexpr int64_t kMaxPiecesPerSegment = 1 << 20;

    bool On() const { return fIndex % 2 == 0; }
    void Restart() {
        fDrawing = false;
        fIndex = 0;
        double offset = fStartOffset;
        while (offset >= fPattern[fIndex]) {
            offset -= fPattern[fIndex];
            fIndex = (fIndex + 1) % fPattern.size();
        }
        fLeft = fPattern[fIndex] - offset;
    }

    TStrokeBuilder& fStroke;
    const std::vector<float>& fPattern;
    double fStartOffset = 0;
    size_t fIndex = 0;
    double fLeft = 0;
    bool fDrawing = false;
};

} // namespace

bool TRasterCanvas::BeginScene() {
    ++fSceneDepth;
    return true;
}

void TRasterCanvas::EndScene() {
    if (fSceneDepth > 0) {
        --fSceneDepth;
    }
}

void TRasterCanvas::Clear(uint32_t aColor) {
    fBitmap.Fill(PremultiplyColor(aColor));
}

void TRasterCanvas::FillRect(const TRectF& aRect, uint32_t aColor, float aOpacity) {
    TRecordedPathData path;
    path.MoveTo({aRect.Left, aRect.Top});
    path.LineTo({aRect.Right, aRect.Top});
    path.LineTo({aRect.Right, aRect.Bottom});
    path.LineTo({aRect.Left, aRect.Bottom});
    path.ClosePath();
    const TFillRule rule = FillRule();
    SetFillRule(TFillRule::frNonZero);
    FillPath(path, aColor, aOpacity);
    SetFillRule(rule);
}

void TRasterCanvas::FillPath(const TRecordedPathData& aPath, uint32_t aColor, float aOpacity) {
    const TColorBlender blender(aColor, aOpacity);
    if (fBitmap.IsEmpty() || blender.Invisible()) {
        return;
    }
    TCoverageRaster& raster = *fRaster;
    raster.Begin(fBitmap.Width(), fBitmap.Height());
    const float width = static_cast<float>(fBitmap.Width());
    const float height = static_cast<float>(fBitmap.Height());
    TPointF figureStart;
    TPointF figureEnd;
    bool first = true;
    FlattenPath(
        aPath, width, height, true,
        [&](const TPointF& a, const TPointF& b) {
            if (first) {
                figureStart = a;
                first = false;
            }
            raster.AddLine(a, b);
            figureEnd = b;
        },
        [&](bool) {
            // Filling closes every figure.
            if (!first) {
                raster.AddLine(figureEnd, figureStart);
            }
            first = true;
        });
    raster.Sweep(FillRule() == TFillRule::frEvenOdd, fBitmap, blender);
}

void TRasterCanvas::StrokePath(const TRecordedPathData& aPath, uint32_t aColor, float aThickness,
                               float aOpacity) {
    const TColorBlender blender(aColor, aOpacity);
    if (fBitmap.IsEmpty() || blender.Invisible() || !(aThickness > 0) || !std::isfinite(aThickness)) {
        return;
    }
    TCoverageRaster& raster = *fRaster;
    raster.Begin(fBitmap.Width(), fBitmap.Height());
    TStrokeBuilder stroke(raster, aThickness / 2, StrokeCap(), StrokeJoin());
    const std::vector<float>& dashes = DashPattern();
    if (dashes.empty()) {
        bool first = true;
        // Curves are kept whole: a figure outside the bitmap may still reach into it by the pen's width.
        FlattenPath(
            aPath, 0, 0, false,
            [&](const TPointF& a, const TPointF& b) {
                if (first) {
                    stroke.StartFigure(a);
                    first = false;
                }
                stroke.AddPoint(b);
            },
            [&](bool aClosed) {
                if (!first) {
                    stroke.EndFigure(aClosed);
                }
                first = true;
            });
    } else {
        TDashWalker walker(stroke, dashes, DashOffset());
        FlattenPath(
            aPath, 0, 0, false, [&](const TPointF& a, const TPointF& b) { walker.Segment(a, b); },
            [&](bool) { walker.EndFigure(); });
    }
    raster.Sweep(false, fBitmap, blender);
}

void TRasterCanvas::FillEllipse(const TRectF& aRect, uint32_t aColor, float aOpacity) {
    TRecordedPathData path;
    AddEllipseToPath(path, aRect);
    const TFillRule rule = FillRule();
    SetFillRule(TFillRule::frNonZero);
    FillPath(path, aColor, aOpacity);
    SetFillRule(rule);
}

void TRasterCanvas::StrokeEllipse(const TRectF& aRect, uint32_t aColor, float aThickness, float aOpacity) {
    TRecordedPathData path;
    AddEllipseToPath(path, aRect);
    StrokePath(path, aColor, aThickness, aOpacity);
}

void TRasterCanvas::StrokeLine(const TPointF& aFrom, const TPointF& aTo, uint32_t aColor, float aThickness,
                               float aOpacity) {
    TRecordedPathData path;
    path.MoveTo(aFrom);
    path.LineTo(aTo);
    StrokePath(path, aColor, aThickness, aOpacity);
}

bool TRasterCanvas::CopyToBitmap(const TRect& aSource, TCanvasBitmap& aTarget) {
    const int32_t width = std::max(0, aSource.Width());
    const int32_t height = std::max(0, aSource.Height());
    aTarget.SetSize(width, height);
    const int32_t left = std::max(aSource.Left, 0);
    const int32_t right = std::min(aSource.Right, fBitmap.Width());
    for (int32_t y = std::max(aSource.Top, 0); y < std::min(aSource.Bottom, fBitmap.Height()); ++y) {
        if (left < right) {
            std::copy(fBitmap.ScanLine(y) + left, fBitmap.ScanLine(y) + right,
                      aTarget.ScanLine(y - aSource.Top) + (left - aSource.Left));
        }
    }
    return true;
}

void TRasterCanvas::StretchBitmap(const TCanvasBitmap& aBitmap, const TRect& aDest) {
    const int64_t destWidth = aDest.Width();
    const int64_t destHeight = aDest.Height();
    if (aBitmap.IsEmpty() || destWidth <= 0 || destHeight <= 0) {
        return;
    }
    const int32_t left = std::max(aDest.Left, 0);
    const int32_t right = std::min(aDest.Right, fBitmap.Width());
    for (int32_t y = std::max(aDest.Top, 0); y < std::min(aDest.Bottom, fBitmap.Height()); ++y) {
        // Nearest source pixel of each target pixel's centre.
        const int64_t sourceY = ((int64_t{y - aDest.Top} * 2 + 1) * aBitmap.Height()) / (destHeight * 2);
        const TBitmapPixel* source = aBitmap.ScanLine(static_cast<int32_t>(sourceY));
        TBitmapPixel* target = fBitmap.ScanLine(y);
        for (int32_t x = left; x < right; ++x) {
            const int64_t sourceX = ((int64_t{x - aDest.Left} * 2 + 1) * aBitmap.Width()) / (destWidth * 2);
            target[x] = source[sourceX];
        }
    }
}

void TRasterCanvas::DrawBitmap(const TCanvasBitmap& aBitmap, const TRectF& aDest, float aOpacity) {
    const float opacity = std::isfinite(aOpacity) ? std::clamp(aOpacity, 0.0f, 1.0f) : 0.0f;
    const float destWidth = aDest.Width();
    const float destHeight = aDest.Height();
    if (aBitmap.IsEmpty() || fBitmap.IsEmpty() || opacity <= 0 || !(destWidth > 0) || !(destHeight > 0) ||
        !std::isfinite(destWidth) || !std::isfinite(destHeight)) {
        return;
    }
    const auto firstPixel = [](float aEdge, int32_t aLimit) {
        return static_cast<int32_t>(std::clamp(std::ceil(aEdge - 0.5f), 0.0f, static_cast<float>(aLimit)));
    };
    const int32_t left = firstPixel(aDest.Left, fBitmap.Width());
    const int32_t right = firstPixel(aDest.Right, fBitmap.Width());
    const int32_t top = firstPixel(aDest.Top, fBitmap.Height());
    const int32_t bottom = firstPixel(aDest.Bottom, fBitmap.Height());
    const uint32_t weight = static_cast<uint32_t>(std::lround(opacity * 256));
    for (int32_t y = top; y < bottom; ++y) {
        // Nearest source pixel of each target pixel's centre.
        const auto sourceY =
            std::clamp(static_cast<int32_t>((static_cast<float>(y) + 0.5f - aDest.Top) / destHeight *
                                            static_cast<float>(aBitmap.Height())),
                       0, aBitmap.Height() - 1);
        const TBitmapPixel* source = aBitmap.ScanLine(sourceY);
        TBitmapPixel* target = fBitmap.ScanLine(y);
        for (int32_t x = left; x < right; ++x) {
            const auto sourceX =
                std::clamp(static_cast<int32_t>((static_cast<float>(x) + 0.5f - aDest.Left) / destWidth *
                                                static_cast<float>(aBitmap.Width())),
                           0, aBitmap.Width() - 1);
            const TBitmapPixel pixel = source[sourceX];
            // Source over, premultiplied, every channel scaled by the opacity.
            const uint32_t alpha = ((pixel >> 24) * weight + 128) >> 8;
            const uint32_t inverse = 255 - alpha;
            TBitmapPixel result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t s = (((pixel >> shift) & 0xFF) * weight + 128) >> 8;
                const uint32_t d = (target[x] >> shift) & 0xFF;
                result |= std::min<uint32_t>(255, s + (d * inverse + 127) / 255) << shift;
            }
            target[x] = result;
        }
    }
}

void TRasterCanvas::FillText(const TRectF& aRect, std::u16string_view aText, const TTextSettings& aSettings,
                             float aOpacity) {
    fTexts.push_back({aRect, std::u16string(aText), aSettings, aOpacity,
                      PlaceTextInRect(aRect, MeasureText(aText, aSettings), aSettings)});
}

TRectF PlaceTextInRect(const TRectF& aRect, const TPointF& aSize, const TTextSettings& aSettings) {
    const auto place = [](float aStart, float aEnd, float aExtent, TTextAlign aAlign) {
        switch (aAlign) {
        case TTextAlign::taCenter:
            return (aStart + aEnd - aExtent) / 2;
        case TTextAlign::taTrailing:
            return aEnd - aExtent;
        case TTextAlign::taLeading:
            break;
        }
        return aStart;
    };
    const float left = place(aRect.Left, aRect.Right, aSize.X, aSettings.HorzAlign);
    const float top = place(aRect.Top, aRect.Bottom, aSize.Y, aSettings.VertAlign);
    return {left, top, left + aSize.X, top + aSize.Y};
}

void AddEllipseToPath(TPathData& aPath, const TRectF& aRect) {
    // The control distance that makes a cubic quarter circle meet the circle at its middle.
    constexpr float kappa = 0.5522847498f;
    const float cx = (aRect.Left + aRect.Right) / 2;
    const float cy = (aRect.Top + aRect.Bottom) / 2;
    const float rx = aRect.Width() / 2;
    const float ry = aRect.Height() / 2;
    const float kx = rx * kappa;
    const float ky = ry * kappa;
    aPath.MoveTo({cx + rx, cy});
    aPath.CurveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    aPath.CurveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    aPath.CurveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    aPath.CurveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    aPath.ClosePath();
}

} // namespace qm
