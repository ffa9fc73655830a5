// File operations the jobs share: path pieces, sizes, directories, delete, rename and the safe copy.
#include "program/file_utils.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/message_box.h"

namespace talyx {

namespace {

// Position (0-based) just after the last "\" or ":" of path that is not the second byte of a
// double-width character; 0 when there is none.
std::size_t name_start(std::string_view path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(path[i]);
        if (is_sjis_lead(b)) {
            ++i;
            continue;
        }
        if (b == '\\' || b == ':') start = i + 1;
    }
    return start;
}

// Position (0-based) of the first "." of a file name, or npos.
std::size_t dot_in_name(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(name[i]);
        if (is_sjis_lead(b)) {
            ++i;
            continue;
        }
        if (b == '.') return i;
    }
    return std::string_view::npos;
}

// Copies size bytes from in to out in blocks of 16384, then 4096, then 128 bytes, and the rest at once.
int copy_blocks(DosFile& in, DosFile& out, std::int64_t size, std::vector<char>& buffer) {
    std::int64_t left = size;
    for (const std::int64_t block : {16384, 4096, 128, 1}) {
        const std::int64_t count = block == 1 ? 1 : left / block;
        const std::int64_t length = block == 1 ? left : block;
        for (std::int64_t n = 0; n < count && length > 0; ++n) {
            std::size_t got = 0;
            const int rd = file_read(in, buffer.data(), static_cast<std::size_t>(length), got);
            if (rd != io::ok) return rd;
            if (static_cast<std::int64_t>(got) != length) return io::read_past_end;
            const int wr = file_write(out, buffer.data(), got);
            if (wr != io::ok) return wr;
            left -= length;
        }
    }
    return io::ok;
}

}  // namespace

std::string directory_part(std::string_view path) { return std::string(path.substr(0, name_start(path))); }

std::string name_part(std::string_view path) { return std::string(path.substr(name_start(path))); }

std::string drive_letter_of(std::string_view path) { return std::string(path.substr(0, 1)); }

std::string with_final_backslash(std::string_view path) {
    std::string out(path);
    if (!out.empty() && last_char(out) != '\\') out += '\\';
    return out;
}

std::string change_extension(std::string_view path, std::string_view extension) {
    const std::size_t start = name_start(path);
    std::string_view name = path.substr(start);
    const std::size_t dot = dot_in_name(name);
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    std::string result(path.substr(0, start));
    result += name;
    result += extension;
    return result;
}

std::int32_t file_size(std::string_view path) {
    DosFile f;
    if (file_open(f, path, OpenMode::read) != io::ok) return 0;
    std::int64_t size = 0;
    const int rc = file_length(f, size);
    close_quietly(f);
    if (rc != io::ok || size < 0) return 0;
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(size);
}

std::int32_t cluster_size(std::string_view path) {
    const std::string full = expand_path(path);
    if (full.empty()) return 0;
    std::uint32_t bytes = 0;
    if (dos_cluster_size(full[0], bytes) != io::ok) return 0;
    return static_cast<std::int32_t>(bytes);
}

void make_directory(std::string_view path) {
    std::string target(path);
    if (target.empty()) return;
    char key = 'K';
    message_box(sj("ディレクトリ ") + target + sj(" がありません。新規作成 ? (y/n) "), key);
    if (key != 'Y' && key != 'y') return;
    target = with_final_backslash(target);  // the walk needs its end mark
    int errors = 0;
    for (std::size_t i = 1; i < target.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(target[i]);
        if (is_sjis_lead(b)) {
            ++i;
            continue;
        }
        if (b != '\\') continue;
        const std::string level = target.substr(0, i);
        // The drive itself ("A:") is no directory to create.
        if (!level.empty() && level.back() != ':' && !dir_exists(level)) errors += dos_mkdir(level);
    }
    if (errors > 0) {
        char notice = 'W';
        message_box(sj("ディレクトリを作成できません"), notice);
    }
}

int delete_file(std::string_view path) { return dos_delete(path); }

int rename_file(std::string_view old_path, std::string_view new_path) { return dos_rename(old_path, new_path); }

std::string spare_name(std::string_view directory) {
    for (int n = 0; n < 10000; ++n) {
        std::string number = std::to_string(n);
        std::string name = std::string(directory) + "$CPY" + std::string(4 - number.size(), '0') + number + ".$$$";
        std::uint8_t attr = 0;
        if (dos_get_attr(name, attr) != io::ok) return name;
    }
    return std::string(directory) + "$CPY9999.$$$";
}

namespace {

// The move of replace_file.
int move_over(std::string_view finished, std::string_view destination) {
    // The drive layer's rename makes every check of a move (same drive, writable, the fault injector)
    // and, as the system always did, refuses a name that is taken. Over an existing destination the
    // move is then made by the host's rename, which replaces the old file in one step, so there is no
    // moment at which the destination is missing or half-written.
    const int rc = dos_rename(finished, destination);
    if (rc != io::access_denied) return rc;
    // A read-only destination is not written over, as the system never did.
    std::uint8_t attr = 0;
    if (dos_get_attr(destination, attr) != io::ok || (attr & (dos_attr::directory | dos_attr::read_only)) != 0)
        return rc;
    std::string from, to;
    if (dos_host_path(finished, from) != io::ok || dos_host_path(destination, to) != io::ok) return rc;
    if (std::rename(from.c_str(), to.c_str()) != 0) return io::access_denied;
    return io::ok;
}

}  // namespace

int replace_file(std::string_view finished, std::string_view destination) {
    // The new file's bytes reach the disk before it takes the destination's name, and the directory's
    // new entry right after: after a power loss the destination holds the old or the whole new content,
    // never a file the disk had not written yet.
    if (const int rc = dos_sync_file(finished)) return rc;
    if (const int rc = move_over(finished, destination)) return rc;
    // The move is made; a directory that cannot be synced leaves it to the system's own write-back.
    ignore_status(dos_sync_dir(directory_part(expand_path(destination))));
    return io::ok;
}

bool copy_file(std::string_view source, std::string_view destination) {
    bool ok = false;
    const std::string from = expand_path(source);
    const std::string to = expand_path(destination);
    // Refusals come before anything is opened.
    if (from == to) return ok;
    if (drive_state(from) > 224 || !file_exists(from)) return ok;
    if (drive_state(to) >= 224) return ok;
    std::uint8_t attr = 0;
    if (dos_get_attr(from, attr) != io::ok) return ok;
    std::uint8_t old_attr = 0;
    if (dos_get_attr(to, old_attr) == io::ok && (old_attr & (dos_attr::read_only | dos_attr::directory)) != 0)
        return ok;  // a read-only destination is not overwritten, nor is a directory

    // The copy is written beside the destination and moved into place only when it is complete, so the
    // destination never holds a part of the new content.
    const std::string spare = spare_name(directory_part(to));
    DosFile in, out;
    std::vector<char> buffer(16384);
    bool done = file_open(in, from, OpenMode::read) == io::ok;
    std::int64_t size = 0;
    if (done) done = file_length(in, size) == io::ok;
    if (done) done = file_create(out, spare) == io::ok;
    // A program stays a program: where the host keeps no permissions the copy goes on without them.
    if (done) ignore_status(file_keep_execute(in, out));
    if (done) done = copy_blocks(in, out, size, buffer) == io::ok;
    std::uint16_t date = 0, time = 0;
    if (done) done = file_get_time(in, date, time) == io::ok;
    if (done) done = file_flush(out) == io::ok;
    if (done) done = file_set_time(out, date, time) == io::ok;
    if (done) done = file_close(out) == io::ok;
    close_quietly(out);
    close_quietly(in);
    if (done) done = replace_file(spare, to) == io::ok;
    if (!done) {
        ignore_status(dos_delete(spare));
        return ok;
    }
    ignore_status(dos_set_attr(to, attr));
    ignore_status(dos_set_attr(from, attr));
    ok = true;
    return ok;
}

}  // namespace talyx
