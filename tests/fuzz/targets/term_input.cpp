// The terminal's input decoder: any bytes give keys, never a crash, and the keys do not depend on how
// the bytes were split between reads.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "terminal/term_input_decoder.h"

using namespace talyx;

namespace {

// The keys as text. Typed text is compared as text: a run of non-ASCII text is one burst together with
// the ASCII characters that came in the same read (an input method's composed text arrives at once), so
// the same characters split between reads come as bursts and character keys of another grouping.
std::string keys_text(const std::vector<TermKey>& keys) {
    std::string out;
    TermKey run;
    run.burst = true;
    auto end_run = [&] {
        if (!run.sjis.empty() || run.dropped > 0) out += key_log_line(run) + "\n";
        run.sjis.clear();
        run.dropped = 0;
    };
    for (const TermKey& k : keys) {
        if (k.burst) {
            run.sjis += k.sjis;
            run.dropped += k.dropped;
            continue;
        }
        const bool text = (k.scan == 0x80 && k.ch > 0x20 && k.ch < 0x7F && k.shift == 0) ||
                          (k.scan == 0x34 && k.ch == 0x20 && k.shift == 0);
        if (text) {
            run.sjis += static_cast<char>(k.ch);
            continue;
        }
        end_run();
        out += key_log_line(k) + "\n";
    }
    end_run();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes = fuzz::bytes_of(data + 1, size - 1);
    // At once.
    InputDecoder whole;
    std::vector<TermKey> at_once;
    decode_input(whole, bytes, at_once);
    decode_flush(whole, at_once);
    fuzz::check(!decoder_waiting(whole), "bytes still pending after the flush");
    // In reads of 1 .. 16 bytes, the length picked by the first byte.
    const std::size_t step = 1 + data[0] % 16;
    InputDecoder split;
    std::vector<TermKey> in_pieces;
    for (std::size_t at = 0; at < bytes.size(); at += step) decode_input(split, bytes.substr(at, step), in_pieces);
    decode_flush(split, in_pieces);
    if (keys_text(at_once) != keys_text(in_pieces)) {
        std::fprintf(stderr, "at once:\n%sin reads of %zu:\n%s", keys_text(at_once).c_str(), step,
                     keys_text(in_pieces).c_str());
        fuzz::fail("the keys depend on how the bytes were read");
    }
    return 0;
}
