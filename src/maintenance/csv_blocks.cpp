// The blocks of a CSV file on the reader's lent workers: read and cut on the caller's thread, parsed on
// a worker, taken in order.
#include "maintenance/csv_blocks.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datastore/lent_workers.h"

namespace talyx {

namespace {

constexpr std::size_t max_block = std::size_t{8} << 20;  // a record longer than this is read by the job
constexpr char lf = 0x0A, quote = '"';

// True when bytes[0, n) hold an odd number of double quotes: the lanes of sixteen bytes at a time
// flipped at each quote, then the lanes' flips together.
bool odd_quotes(const char* bytes, std::size_t n) {
    std::size_t i = 0;
    unsigned odd = 0;
#if defined(__SSE2__)
    __m128i flips = _mm_setzero_si128();
    for (; n - i >= 16; i += 16)
        flips = _mm_xor_si128(
            flips, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), _mm_set1_epi8(quote)));
    for (auto lanes = static_cast<unsigned>(_mm_movemask_epi8(flips)); lanes != 0; lanes &= lanes - 1) odd ^= 1;
#endif
    for (; i < n; ++i) odd ^= bytes[i] == quote ? 1 : 0;
    return odd != 0;
}

// One slot of the ring. The caller writes the bytes and their place before it posts the block's task;
// the worker writes the work's end (and the job's output of the slot) on lines of their own.
struct alignas(64) RingBlock {
    const CsvBlockRing* ring = nullptr;
    std::unique_ptr<char[]> bytes;
    std::size_t room = 0;
    std::int64_t from = 0;  // file offset of bytes[0]
    bool posted = false;    // false: nothing was handed over from `from` on
    alignas(64) CsvBlockWork work;
    LentTask task;
};

}  // namespace

struct CsvBlockRing {
    LentWorkers workers;
    const DosFile* file = nullptr;
    CsvBlockParse parse = nullptr;
    void* job = nullptr;
    std::vector<RingBlock> blocks;
    std::size_t current = 0;
    std::int64_t next_from = 0;  // where the next block to fill starts
    std::int64_t file_size = 0;
    bool ended = false;  // no block is filled any more

    ~CsvBlockRing() { give_back_workers(workers); }

    static void run(void* arg) {
        RingBlock& b = *static_cast<RingBlock*>(arg);
        b.work.end = 0;
        b.ring->parse(b.ring->job, b.work);
    }

    // Reads and cuts the next block into b and posts it; b stays unposted (from: where it would start)
    // once the file's end is reached or a block cannot be read or cut.
    void fill(RingBlock& b) {
        b.posted = false;
        b.from = next_from;
        if (ended || next_from >= file_size) {
            ended = true;
            return;
        }
        std::size_t want = workers.block_bytes;
        std::size_t cut = 0;
        bool file_end = false;
        for (;;) {
            const auto left = static_cast<std::size_t>(file_size - b.from);
            want = std::min(want, left);
            if (b.room < want) {
                b.bytes = std::make_unique_for_overwrite<char[]>(want);
                b.room = want;
            }
            std::size_t got = 0;
            if (file_read_at(*file, b.from, b.bytes.get(), want, got) != io::ok || got != want) {
                ended = true;
                return;
            }
            file_end = want == left;
            cut = file_end ? want : cut_after_last_record(b.bytes.get(), want);
            if (cut != 0) break;
            if (want >= max_block) {
                ended = true;
                return;
            }
            want *= 2;
        }
        b.work.bytes = std::string_view(b.bytes.get(), cut);
        b.work.file_end = file_end;
        next_from = b.from + static_cast<std::int64_t>(cut);
        b.posted = true;
        post_task(workers, b.task, run, &b);
    }
};

std::size_t cut_after_last_record(const char* bytes, std::size_t n) {
    // Walking back from the end, odd tells the parity of the quotes before byte i.
    bool odd = odd_quotes(bytes, n);
    for (std::size_t i = n; i-- > 0;) {
        if (bytes[i] == quote) odd = !odd;
        else if (bytes[i] == lf && !odd) return i + 1;
    }
    return 0;
}

CsvBlocks::CsvBlocks() = default;
CsvBlocks::~CsvBlocks() = default;

std::size_t CsvBlocks::start(const DosFile& file, std::int64_t from, std::int64_t size, CsvBlockParse parse, void* job,
                             std::size_t max_slots) {
    ring.reset();
    auto r = std::make_unique<CsvBlockRing>();
    const std::size_t n = borrow_workers(r->workers, size - from, csv_block_bytes);
    if (n == 0) return 0;
    r->file = &file;
    r->parse = parse;
    r->job = job;
    r->next_from = from;
    r->file_size = size;
    r->blocks = std::vector<RingBlock>(std::min(max_slots, n + 1));
    for (std::size_t k = 0; k < r->blocks.size(); ++k) {
        r->blocks[k].ring = r.get();
        r->blocks[k].work.slot = k;
    }
    for (RingBlock& b : r->blocks) r->fill(b);
    ring = std::move(r);
    return ring->blocks.size();
}

const CsvBlockWork* CsvBlocks::take() {
    CsvBlockRing& r = *ring;
    RingBlock& b = r.blocks[r.current];
    if (!b.posted) return nullptr;
    wait_task(r.workers, b.task);
    return &b.work;
}

std::int64_t CsvBlocks::resume_at() const {
    const RingBlock& b = ring->blocks[ring->current];
    return b.posted ? b.from + static_cast<std::int64_t>(b.work.end) : b.from;
}

bool CsvBlocks::goes_on() const {
    const RingBlock& b = ring->blocks[ring->current];
    return b.posted && b.work.end == b.work.bytes.size() && !b.work.file_end;
}

void CsvBlocks::release() {
    CsvBlockRing& r = *ring;
    r.fill(r.blocks[r.current]);
    r.current = (r.current + 1) % r.blocks.size();
}

}  // namespace talyx
