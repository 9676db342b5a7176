#pragma once
// The process-wide sink into which the readers of font files report non-fatal problems.
//
// The collector is inactive: it keeps nothing, so Warnings is always empty and no behaviour depends on
// it. Readers on several threads share it; every operation is safe to call from any thread, and AddFmt
// never raises, not even for a format that does not match its arguments.

#include "rtl/format.h"
#include "rtl/string_list.h"

#include <initializer_list>
#include <string_view>

namespace qm {

class TWarningCollector {
public:
    TWarningCollector() = delete;

    // Drops the text.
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
