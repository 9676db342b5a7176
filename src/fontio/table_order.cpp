/*
 * Chooses the sequence of table tags by which an exported font's table data are laid out.
 * TableOffsetOrderFromFolder, given a folder such as the one from TableOffsetOrderFolder, loads
 * the order file for the outline kind when it is there and falls back to the built-in list when it
 * is not.
 */
#include "fontio/table_order.h"

#include "foundation/stream_helpers.h"
#include "foundation/system_utils.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/string_list.h"

namespace qm {

namespace {

// Starting at position 0, substr accepts an empty line too, and resize then makes it four blanks.
std::u16string PaddedTag(const std::u16string& aLine) {
    std::u16string tag = aLine.substr(0, 4);
    tag.resize(4, u' ');
    return tag;
}

// The first character decides, so a line with a blank before the ";" counts as a tag line.
bool IsCommentLine(const std::u16string& aLine) {
    return !aLine.empty() && aLine[0] == u';';
}

} // namespace

std::u16string TableOffsetOrderFileName(bool aAsCFF) {
    return aAsCFF ? u"TableOffsetOrderCFF.txt" : u"TableOffsetOrder.txt";
}

std::vector<std::u16string> BuiltinTableOffsetOrder(bool aAsCFF) {
    if (aAsCFF) {
        return {u"head", u"hhea", u"maxp", u"OS/2", u"name", u"cmap", u"post", u"CFF ",
                u"hmtx", u"LTSH", u"VDMX", u"hdmx", u"kern", u"gasp", u"PCLT", u"DSIG"};
    }
    return {u"head", u"hhea", u"maxp", u"OS/2", u"hmtx", u"LTSH", u"VDMX", u"hdmx", u"cmap", u"fpgm",
            u"prep", u"cvt ", u"loca", u"glyf", u"kern", u"name", u"post", u"gasp", u"PCLT", u"DSIG"};
}

std::vector<std::u16string> LoadTableOffsetOrder(const std::u16string& aFileName) {
    std::vector<std::u16string> tags;
    TStringList lines;
    // tags is filled after the load, so a failure here gives an empty list and not the built-in
    // one.
    try {
        LoadStringListUTF8(lines, aFileName);
    } catch (const Exception&) {
        // A list that cannot be read only costs the preferred order, never the export.
        return tags;
    }
    tags.reserve(static_cast<size_t>(lines.Count()));
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::u16string& line = lines[i];
        if (!IsCommentLine(line)) {
            tags.push_back(PaddedTag(line));
        }
    }
    return tags;
}

std::vector<std::u16string> TableOffsetOrderFromFolder(const std::u16string& aFolder, bool aAsCFF) {
    const std::u16string fileName = aFolder + u"/" + TableOffsetOrderFileName(aAsCFF);
    // Without the empty test, an unknown folder would turn into a path at the file system's root.
    if (!aFolder.empty() && FileExists(fileName)) {
        return LoadTableOffsetOrder(fileName);
    }
    return BuiltinTableOffsetOrder(aAsCFF);
}

std::u16string TableOffsetOrderFolder() {
    const std::u16string programData = TSystemUtils::ProgramDataFolder();
    return programData.empty() ? std::u16string() : programData + u"/data";
}

} // namespace qm
