// The terminal's input decoder, with the probe's answer filter before it or not: any bytes give keys,
// never a crash, and the keys (and the answers found) do not depend on how the bytes were split between
// reads.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "terminal/term_input_decoder.h"
#include "terminal/term_probe.h"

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

// The bytes in reads of step bytes (0: at once) through the probe's answer filter when it is on (as
// while the probe's answers may come), then the decoder.
std::vector<TermKey> decode_in_reads(const std::string& bytes, std::size_t step, bool filter_on,
                                     ProbeAnswers& answers) {
    ProbeFilter filter;
    filter.graphics = true;
    InputDecoder decoder;
    std::vector<TermKey> keys;
    if (step == 0) step = bytes.size() + 1;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        const std::string chunk = bytes.substr(at, step);
        decode_input(decoder, filter_on ? filter_probe_answers(filter, chunk) : chunk, keys);
    }
    decode_input(decoder, flush_probe_filter(filter), keys);
    decode_flush(decoder, keys);
    fuzz::check(!decoder_waiting(decoder), "bytes still pending after the flush");
    answers = filter.answers;
    return keys;
}

std::string answers_text(const ProbeAnswers& a) {
    return std::to_string(a.width) + " " + std::to_string(a.kitty) + std::to_string(a.sixel) + " " +
           std::to_string(a.cell_w) + "x" + std::to_string(a.cell_h) + " " + std::to_string(a.attributes);
}

}  // namespace

// The first byte picks the length of the reads (1 .. 16 bytes) and, with its top bit, whether the probe's
// answer filter runs before the decoder; the answers it finds must not depend on the reads either.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes = fuzz::bytes_of(data + 1, size - 1);
    const bool filter_on = (data[0] & 0x80) != 0;
    const std::size_t step = 1 + data[0] % 16;
    ProbeAnswers whole_answers, split_answers;
    const std::vector<TermKey> at_once = decode_in_reads(bytes, 0, filter_on, whole_answers);
    const std::vector<TermKey> in_pieces = decode_in_reads(bytes, step, filter_on, split_answers);
    if (keys_text(at_once) != keys_text(in_pieces)) {
        std::fprintf(stderr, "at once:\n%sin reads of %zu:\n%s", keys_text(at_once).c_str(), step,
                     keys_text(in_pieces).c_str());
        fuzz::fail("the keys depend on how the bytes were read");
    }
    fuzz::check(answers_text(whole_answers) == answers_text(split_answers),
                "the answers depend on how the bytes were read");
    return 0;
}
