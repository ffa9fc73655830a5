#pragma once
// The data file (".RSD": records of values, each value followed by the separator, then the cushion
// item of "*" and CR LF) and the pointer file (".EPS": one little-endian 32-bit offset per record ID,
// entry k for ID k + 1). Record values live in an item table (normally record_values): slot i for
// item i, slot N + 1 for the cushion item.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "datastore/item_tables.h"
#include "dos/dos_files.h"

namespace talyx {

// The open data set: both files open for reading and writing between open_data_set and close_data_set.
struct DataSet {
    DosFile pointers;
    DosFile data;
    bool open = false;
    std::int64_t known_lf = -1;  // offset of the LF of a CR LF the reader has just passed (-1: none known)
    // A pass of record writes (begin_record_pass .. end_record_pass): in-place rewrites wait in the data
    // file's write run, and the writer keeps the two files' sizes instead of asking the host each time.
    bool in_pass = false;
    std::int64_t pass_data_size = -1, pass_pointer_size = -1;  // -1: measure again
};

// Statuses of read_record besides the system's I/O codes (for example 100: the ID is beyond the
// pointer file).
namespace record_status {
inline constexpr int read = 0;
// The pointer entry points at no record start: a record starts at the file's first byte or right after
// CR LF (an entry at the very end of the file, after its last CR LF, reads as an empty record).
inline constexpr int not_at_record_start = 1;
inline constexpr int short_of_memory = 2;
}  // namespace record_status

// The value of the cushion item of a record whose cushion is length bytes long: that many "*", as many as a
// slot holds at most (none for a negative length).
std::string cushion_text(std::int64_t length);

// The garbage marker written over the first four bytes of an abandoned copy.
inline constexpr char garbage_marker[] = "\xBA\xDE\xD0\x24";  // "ｺﾞﾐ$"

// Opens the pointer file and the data file of the definition, creating missing ones empty first.
[[nodiscard]] bool open_data_set();
void close_data_set();  // errors ignored
// Measures, stores in record_count and returns the number of pointer entries (0 when the pointer file
// cannot be opened).
std::int32_t count_records();
// count_records, then open_data_set when id (1 or more) is one of the records: the same count, the same
// files made and opened, with the pointer file opened once for both when it opens for reading and
// writing. A data set open already (a save left it for this read) is counted and kept as it is; it is
// closed when id is none of its records. opened: the open was tried (id within the count); ok: the data
// set is open.
struct CountedOpen {
    bool opened = false;
    bool ok = false;
};
CountedOpen count_and_open_data_set(std::int32_t id);

// With the data set open: the offset held by the pointer entry of id (100 beyond the pointer file),
// and its replacement (id up to record_count + 1, which adds the entry).
int read_pointer_entry(std::int32_t id, std::int32_t& offset);
int write_pointer_entry(std::int32_t id, std::int32_t offset);

// With the data set open: reads record id into values and gives its length (bytes from its first byte
// up to and including its CR). Status as above.
void read_record(ItemTable& values, std::int32_t id, std::int32_t& length, int& status);
// With the data set open: stores values as record id (1 .. record_count + 1). old_length is the length
// read_record gave (0 for a new record). In place when the values fit the old length (the cushion
// absorbs the difference), otherwise appended with the old copy marked as garbage. ok false on a
// failure (messages 13 and 16 are shown here; write errors are left to the caller). Whatever fails,
// the pointer entry of id points at a complete record: the old one or the new one. Refused (false, no
// message, nothing written) when a value of items 1 .. N holds CR or the separator, or under the
// separator CR an LF: such a record could not be read back. An entry that points at no record start is
// never written through: the record is appended and nothing is marked.
[[nodiscard]] bool write_record(ItemTable& values, std::int32_t id, std::int32_t old_length);
// An empty record of the definition: N separators, cushion length + N "*", CR LF.
std::string empty_record_text();
// With the data set closed: n empty records (appended to the data file) become IDs id .. id + n - 1, the
// records from id on move up by n. Nothing is done (true) for n < 1 or an ID beyond the record count.
// False after a message (16: the data drive lacks room for the records and the new pointer file, or an
// offset would pass 7FFFFFFFh; 7 with the failing file's path): the data set is then as it was. A torn
// pointer-file tail is left out. Sets record_count and forgets the measured free space.
[[nodiscard]] bool insert_empty_records(std::int32_t id, std::int32_t n);
// With the data set closed: ID id is taken out (the IDs after it move down by one) and its copy is marked
// with the garbage marker when it lies at a record start no other ID leads to: all four bytes on a record
// longer than 4 bytes, the marker's bytes before its first CR on a shorter one. Messages as above; a
// failed marker (message 7) leaves the new IDs.
[[nodiscard]] bool delete_record(std::int32_t id);

// A pass of many write_record calls over the open data set, nothing else writing its files meanwhile.
// In-place rewrites of the pass are gathered into larger writes: each is passed to the host (one counted
// flush) before any append or pointer write, before a rewrite elsewhere, when the run is full and at the
// end. A failed flush fails the write_record that asked for it (or end_record_pass); the bytes of the
// run are dropped whole then, so every ID keeps its old record or its new one.
void begin_record_pass();
[[nodiscard]] bool end_record_pass();  // flushes what is gathered; false when that fails

// A record as it lies in the data file's read buffer, for a pass that rewrites records without a value
// table: its offset, the length read_record gives, and the fields read_record would store in slots
// 1 .. N + 1 as views into the buffer (valid until the data file is read or written again).
struct BufferedRecord {
    std::int32_t offset = 0;
    std::int32_t length = 0;
    std::array<std::string_view, table_slots + 1> field{};
};
// With the data set open: true when record id lies wholly in the read buffer in the plain shape (a
// separator other than CR, N values and the cushion of at most 255 bytes each, CR LF) and starts where a
// record may; r then holds what read_record would give, status 0. False when it does not (nothing is
// changed: read_record is the way to read it). Without every_field only the offset, the length and the
// cushion (field N + 1) are set, the answer the same.
[[nodiscard]] bool buffered_record(std::int32_t id, BufferedRecord& r, bool every_field = true);
// With the data set open, before buffered_record is asked again for a record it refused: the read
// buffer filled with a whole buffer's worth from just before record id when the buffer does not hold
// all that a plain record there may take (up to 16 KiB) and no written bytes wait. not_due when nothing
// was done (the record's shape was at fault, bytes wait or its pointer entry does not read: read_record
// is the way then); failed with the I/O code of the fill (read_record would meet it there too).
enum class RecordFill { filled, not_due, failed };
[[nodiscard]] RecordFill fill_for_record(std::int32_t id, int& error);
// Within a pass: record id, read as r (by buffered_record, its pointer entry not written since: r.offset
// stands for it), rewritten in place with items, the values of items 1 .. N each
// followed by the separator (none holding CR or the separator, fewer bytes than r.length), exactly as
// write_record would rewrite it: the same checks, the cushion stored in slot N + 1 of values and the
// same gathered write. Rewrite::failed on a failure (messages as write_record shows them); not_in_place
// when the checks refuse a rewrite in place after all (nothing written: write_record is the way then).
enum class Rewrite { written, failed, not_in_place };
[[nodiscard]] Rewrite rewrite_in_place(ItemTable& values, std::int32_t id, const BufferedRecord& r, std::string& items);

}  // namespace talyx
