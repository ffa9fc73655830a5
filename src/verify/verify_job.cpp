/*
 * Turns A's journal into in-memory tables and gives them back. load_journal drops what an earlier
 * load held, then takes the lines from read_journal in file order: key_code makes each key a
 * number, Charge pays for the entry, and the entry joins its table. The tables are sealed after
 * the last line; a failed load releases them again, so no half-filled table is left behind.
 * job.charged links the two halves: loading adds to it, release_journal returns that amount.
 */
#include "verify/verify_job.h"

#include <algorithm>

#include "machine/memory_budget.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/message_box.h"

namespace talyx {

namespace {

// The tables take the heap in steps of this many entries, each tested before it is taken.
constexpr std::int64_t charge_step = 4096;

struct Charge {
    VerifyJob& job;
    std::int64_t entries = 0;
    bool short_of_memory = false;
    // One more entry of size bytes: true when the heap has room for it.
    bool take(std::int64_t size) {
        // The calls that find 0, 4096, 8192 entries behind them pay for a whole step; those
        // between are already paid for.
        if (entries++ % charge_step != 0) return true;
        if (!mem_take(charge_step * size)) return false;
        job.charged += charge_step * size;
        return true;
    }
};

}  // namespace

std::string journal_path_of(std::string_view first_set) { return change_extension(first_set, ".VFY"); }

// A base of ABCDEFGH with suffix V gives ABCDEFGV, still within the eight bytes of a DOS name.
std::string name_beside(std::string_view first_set, char suffix, std::string_view extension) {
    const std::string base = name_part(change_extension(first_set, ""));
    return directory_part(first_set) + cut_text(base, 7) + suffix + std::string(extension);
}

bool key_code(const VerifySettings& s, std::string_view key, std::uint64_t& code) {
    if (!keyed_by_id(s)) {
        code = text_digest(key);
        return true;
    }
    // Ten digits cannot overflow 64 bits, so the range is tested once, after the loop: 2147483648
    // gets through the loop and is refused there.
    if (key.empty() || key.size() > 10) return false;
    code = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') return false;
        code = code * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return code >= 1 && code <= 2147483647;
}

bool load_journal(VerifyJob& job) {
    release_journal(job);
    // Room for as many decisions as the journal can hold (its shortest line is 34 bytes): taken, not touched,
    // so that the table is never copied while it grows.
    job.decisions.sorted.reserve(static_cast<std::size_t>(std::max<std::int64_t>(file_size(job.journal_path), 0) / 34));
    Charge decisions{job}, keyers{job};
    bool keys_sound = true;
    JournalRead read;
    const bool sound = read_journal(
        job.journal_path, job.settings,
        [&](const JournalView& d, std::int64_t offset) {
            if (d.kind == JournalLine::Kind::verified_set) {
                job.verified_sets.emplace_back(d.final_value);
                return true;
            }
            std::uint64_t code = 0;
            // A refused key and a refused charge both stop the reading with false; keys_sound
            // tells them apart for the message.
            if (!key_code(job.settings, d.key, code)) return keys_sound = false;
            if (d.kind == JournalLine::Kind::keyer) {
                if (!keyers.take(sizeof(std::pair<std::uint64_t, std::uint32_t>))) return false;
                add_keyer(job.keyers, code, d.keyer);
                return true;
            }
            if (!decisions.take(sizeof(DecisionEntry))) return false;
            DecisionEntry e;
            e.key = code;
            e.item = static_cast<std::uint16_t>(d.item);
            e.decision = static_cast<std::uint8_t>(d.decision);
            e.values = pair_digest(d.first, d.final_value);
            // The entry keeps a digest of the values; the offset leads back to their texts in the
            // file.
            e.line = offset;
            add_decision(job.decisions, e);
            return true;
        },
        read);
    job.journal_bytes = read.whole_bytes;
    if (!sound) {
        const bool memory = read.damaged_line == 0 && read.io_error == 0 && keys_sound;
        release_journal(job);
        if (memory) show_error(msg::out_of_memory, box_wait_key, job.journal_path + sj(" は扱えません。"));
        else show_error(msg::job_failed, box_wait_key, job.journal_path + sj(" は扱えません。"));
        return false;
    }
    seal_decisions(job.decisions);
    seal_keyers(job.keyers);
    return true;
}

void release_journal(VerifyJob& job) {
    job.decisions = {};
    job.keyers = {};
    job.verified_sets.clear();
    // With charged set to 0 afterwards, a second release gives nothing back twice.
    if (job.charged > 0) mem_give(job.charged);
    job.charged = 0;
}

}  // namespace talyx
