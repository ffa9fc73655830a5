// The record scan's code, included twice by record_stream_internal.h: once as it stands, once in
// namespace v3 compiled for AVX2, POPCNT and BMI2 with TALYX_SCAN_WIDE defined (GCC's target pragma does
// not define __AVX2__ or __POPCNT__ for the code under it). No include guard on purpose; it holds nothing
// but the two functions, and what they use is declared before the include.

// Set bits of a mask, without a library call on machines built without a popcount instruction. The
// empty asm keeps the compiler from recognising the steps as a popcount, which it would turn back into
// that very call.
inline int bits_set(std::uint64_t x) {
#if defined(__POPCNT__) || defined(TALYX_SCAN_WIDE)
    return __builtin_popcountll(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ull);
    __asm__("" : "+r"(x));
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
}

// Finds the fields of the record at offset p in the source's bytes, as read_record would. A source
// has base() (base()[offset] is the byte at that file offset), end() (the offset after its last byte)
// and more(p, rc) (moves on; p is the record's start, rc the I/O code when it failed).
// next_read[c] is the first slot after c whose place the caller needs (above every slot when none):
// the fields before it are only counted, stretches of them of at most 11 bytes each from the masks at
// once, and their places are left as they were.
template <class Source>
inline void scan_record(Source& src, std::int64_t p, int item_count, std::uint8_t separator,
                        const std::uint16_t* next_read, RawRecord& r) {
    r.status = record_status::read;
    int count = 0;  // kept in registers while the bytes are scanned
    std::int64_t pieces = 0;
    RawField* const fields = r.field.data();
    const int last = item_count + 1;
    const char sep = static_cast<char>(separator);
    std::int64_t value_at = p;
    std::int64_t pos = p;
    bool after_cr = false;
    auto close_value = [&](std::int64_t end) {
        const auto kept = static_cast<std::uint32_t>(std::min<std::int64_t>(end - value_at, max_text_length));
        pieces += text_nodes(kept);
        fields[++count] = RawField{value_at, kept, end};
        value_at = end + 1;
        return count < last;  // false: the record ends here
    };
    auto finish = [&](std::int64_t length) {
        r.count = count;
        r.pieces = pieces;
        r.length = static_cast<std::int32_t>(length);
    };
    for (;;) {
        if (pos >= src.end()) {
            int rc = io::ok;
            const More more = src.more(p, rc);
            if (more == More::failed) {
                r.status = rc;
                finish(pos - p);
                return;
            }
            if (more == More::out_of_bytes) {
                r.status = incomplete;
                finish(pos - p);
                return;
            }
            if (more == More::end_of_file) {  // the end of the file ends the record, keeping a last value with bytes
                if (pos > value_at) close_value(pos);
                finish(pos - p);
                return;
            }
        }
        const char* base = src.base();
        const std::int64_t end = src.end();
        if (sep != cr) {
#if defined(__SSE2__)
            // Sixteen bytes at a time into masks of 64 bytes: the separators and CRs among them, and the
            // CRs alone; the record ends at its first CR or at its last field's separator.
#if defined(__AVX2__) || defined(TALYX_SCAN_WIDE)
            const __m256i seps = _mm256_set1_epi8(sep), crs = _mm256_set1_epi8(cr);
#else
            const __m128i seps = _mm_set1_epi8(sep), crs = _mm_set1_epi8(cr);
#endif
            while (end - pos >= 64) {
                std::uint64_t delimiters = 0, returns = 0;
#if defined(__AVX2__) || defined(TALYX_SCAN_WIDE)
                for (int q = 0; q < 2; ++q) {
                    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + pos + 32 * q));
                    const __m256i c = _mm256_cmpeq_epi8(v, crs);
                    delimiters |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                                      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, seps), c))))
                                  << (32 * q);
                    returns |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(c)))
                               << (32 * q);
                }
#else
                for (int q = 0; q < 4; ++q) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos + 16 * q));
                    const __m128i c = _mm_cmpeq_epi8(v, crs);
                    delimiters |= static_cast<std::uint64_t>(static_cast<unsigned>(
                                      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, seps), c))))
                                  << (16 * q);
                    returns |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << (16 * q);
                }
#endif
                const std::uint64_t first_return = returns & (~returns + 1);
                if (first_return != 0) delimiters &= first_return | (first_return - 1);
                while (delimiters != 0) {
                    if (const int skip = std::min<int>(next_read[count] - 1, last) - count; skip > 0) {
                        // The fields before the next one read at once (up to the rest of the mask and the
                        // record's last field), when none is longer than 11 bytes (one node each when not
                        // empty).
                        std::uint64_t run = delimiters;
                        int ending = bits_set(delimiters);
                        if (skip < ending) {
                            std::uint64_t rest = delimiters;
                            for (int k = 0; k < skip; ++k) rest &= rest - 1;
                            run ^= rest;
                            ending = skip;
                        }
                        const int lowest = __builtin_ctzll(run);
                        const int highest = 63 - __builtin_clzll(run);
                        const std::uint64_t zeros = ~run;
                        const std::uint64_t r2 = zeros & (zeros >> 1), r4 = r2 & (r2 >> 2), r8 = r4 & (r4 >> 4);
                        const std::uint64_t inside =
                            ((std::uint64_t{1} << highest) - 1) & ~((std::uint64_t{2} << lowest) - 1);
                        const std::int64_t first_length = pos + lowest - value_at;
                        if (first_length <= 11 && (r8 & (r4 >> 8) & inside) == 0) {
                            pieces += bits_set(run & ~(run << 1)) - (first_length == 0 ? 1 : 0);
                            count += ending;
                            value_at = pos + highest + 1;
                            if (count == last) {  // the last field's separator (or the CR) ends the record
                                finish(pos + highest + 1 - p);
                                return;
                            }
                            delimiters ^= run;
                            continue;
                        }
                    }
                    const std::int64_t at = pos + __builtin_ctzll(delimiters);
                    delimiters &= delimiters - 1;
                    if (!close_value(at)) {
                        finish(at + 1 - p);
                        return;
                    }
                }
                if (first_return != 0) {
                    finish(pos + __builtin_ctzll(first_return) + 1 - p);
                    return;
                }
                pos += 64;
            }
#endif
            for (; pos < end; ++pos) {
                const char c = base[pos];
                if (c == sep) {
                    if (!close_value(pos)) break;
                } else if (c == cr) {
                    close_value(pos);
                    break;
                }
            }
            if (pos < end) {
                finish(pos + 1 - p);
                return;
            }
        } else {
            for (; pos < end; ++pos) {
                const char c = base[pos];
                if (c == lf && after_cr) {
                    finish(pos - p);
                    return;
                }
                after_cr = c == cr;
                if (c == cr && !close_value(pos)) {
                    finish(pos + 1 - p);
                    return;
                }
            }
        }
    }
}
