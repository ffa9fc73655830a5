/*
 * Refuses any name with a dot before the drives' own name check, and supplies the notice.
 */
#include "jobkit/base_name.h"

#include "dos/dos_files.h"
#include "text/sjis.h"

namespace talyx {

bool valid_base_name(std::string_view name) { return name.find('.') == std::string_view::npos && valid_dos_name(name); }

const std::string& name_only_notice() { return sj("ﾄﾞﾗｲﾌﾞ･ﾃﾞｨﾚｸﾄﾘ名･拡張子を含むことはできません"); }

}  // namespace talyx
