/*
 * Builds the text lines of a result block and writes them to the work file, which remains only if
 * each line and the close succeeded.
 */
#include "tabulation/result_block.h"

#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "jobkit/tab_output.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx {

std::string value_line(std::string_view label, std::string_view value) {
    std::string line(label);
    line += value_mark;
    line += value;
    return line;
}

std::string value_line(std::string_view label, std::int64_t count) { return value_line(label, std::to_string(count)); }

std::string item_heading(int item) {
    return sj("項目 ") + std::to_string(item) + ")" + fetch_text(store().item_names, item);
}

std::string block_title(std::string_view title, std::int32_t first_id, std::int32_t last_id) {
    return std::string(title) + std::to_string(first_id) + "-" + std::to_string(last_id);
}

bool write_block(const BlockLines& lines) {
    DosFile f;
    if (file_create(f, program().env.work_file) != io::ok) return false;
    bool ok = true;
    // After the first failed line the rest are skipped, but the loop still runs out so that the
    // file is closed below.
    for (const std::string& line : lines)
        if (ok)
            ok = file_write_line(f, line.size() > max_text_length ? cut_text(line, max_text_length) : line) == io::ok;
    // A failing close counts as a failed block even if the lines went through, and it must come
    // before the delete.
    if (file_close(f) != io::ok) ok = false;
    if (!ok) ignore_status(dos_delete(program().env.work_file));  // a block that failed never survives
    return ok;
}

}  // namespace talyx
