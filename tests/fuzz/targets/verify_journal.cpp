// The journal of a verification (A's base + ".VFY"): any bytes are read to their end or refused; every line
// read writes back to a line that reads the same, and a line appended after them is read after them, the
// lines before it unchanged (a cut last line is cut off, never read).
#include "verify/verify_journal.h"

#include <vector>

#include "fuzz/fuzz_support.h"

using namespace talyx;

namespace {

struct Read {
    bool sound = false;
    VerifySettings settings;
    std::vector<JournalLine> lines;
};

Read read_all() {
    Read r;
    JournalRead info;
    r.sound = read_journal(
        "C:\\SURVEY.VFY", r.settings,
        [&r](const JournalView& v, std::int64_t) {
            JournalLine line;
            line.kind = v.kind;
            line.decision = {std::string(v.key),   v.item,
                             std::string(v.first), std::string(v.typed),
                             v.decision,           std::string(v.final_value),
                             std::string(v.keyer), std::string(v.time)};
            r.lines.push_back(line);
            return true;
        },
        info);
    return r;
}

std::string written(const JournalLine& l) {
    const JournalDecision& d = l.decision;
    if (l.kind == JournalLine::Kind::keyer) return keyer_line(d.key, d.keyer, d.time);
    if (l.kind == JournalLine::Kind::verified_set) return verified_set_line(d.final_value, d.time);
    return decision_line(d);
}

bool same(const JournalLine& a, const JournalLine& b) { return a.kind == b.kind && written(a) == written(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input(0);
    fuzz::put_file("SURVEY.VFY", fuzz::bytes_of(data, size));
    const Read first = read_all();
    if (!first.sound) return 0;
    VerifySettings again;
    fuzz::check(parse_settings_line(settings_line(first.settings), again) &&
                    settings_line(again) == settings_line(first.settings),
                "the settings do not write back as they read");
    for (const JournalLine& l : first.lines) {
        JournalLine back;
        fuzz::check(parse_journal_line(written(l), back) && same(back, l), "a line does not write back as it read");
    }
    JournalLine added;
    added.kind = JournalLine::Kind::keyer;
    added.decision = {"7", 0, "", "", 0, "", "\"B\", ,", "1993/04/01 12:00:00"};
    fuzz::check(append_journal_line("C:\\SURVEY.VFY", written(added)) == 0, "an append failed");
    const Read after = read_all();
    fuzz::check(after.sound, "the journal does not read after an append");
    fuzz::check(after.lines.size() == first.lines.size() + 1, "an append did not add one line");
    for (std::size_t i = 0; i < first.lines.size(); ++i)
        fuzz::check(same(after.lines[i], first.lines[i]), "an append changed a line before it");
    fuzz::check(same(after.lines.back(), added), "the appended line does not read back");
    return 0;
}
