#pragma once
// The process-wide sink into which the readers of font files report non-fatal problems, so that the
// importer can show what a file made it skip or repair.
//
// The collector keeps up to kMaxWarningLines lines per collection (from one Clear to the next); after that
// it keeps one more line that says how many further warnings were dropped, brought up to date as more
// come. Readers on several threads share it; every operation is safe to call from any thread, and AddFmt
// never raises, not even for a format that does not match its arguments.

#include "rtl/format.h"
#include "rtl/string_list.h"

#include <initializer_list>
#include <string_view>

namespace qm {

class TWarningCollector {
public:
    // A hostile file can produce a warning per byte: beyond this many lines only the count grows.
    static constexpr int32_t kMaxWarningLines = 10000;

    TWarningCollector() = delete;

    // Keeps the text as one line.
    static void Add(std::u16string_view Msg);
    // Formats without ever raising, then passes the text to Add.
    static void AddFmt(std::u16string_view Msg, std::initializer_list<TVarRec> Args);
    static void AddFmt(std::u16string_view Msg, TVarRecs Args);
    // Called by the importer before it reads a file.
    static void Clear();
    // A copy of the collected lines, taken under the collector's lock.
    static TStringList Warnings();
};

} // namespace qm
