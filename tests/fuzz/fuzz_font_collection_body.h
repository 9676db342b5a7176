// One fuzz input as a whole collection file: tested as a file, its member list read, and every member
// read and written as a standalone font.
//
// A hostile collection must end in a clear exception (FontException, or a table reader's EReadError
// naming the field) or give a member list. A finding is any other exception, a file test that raises,
// a complete list whose size is not the header's count, members that do not share the collection's registry
// name, or a written member that cannot be read back with the same tables or whose words do not sum to
// the checksum magic.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/records/table_base.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/font_collection.h"
#include "rtl/strings.h"
#include "sfnt/font_table_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace font_collection {

// FontException and the read errors of the table readers are the reader's documented failures.
inline bool IsReadFailure(const Exception& e) {
    return FuzzIsExactly<FontException>(e) || dynamic_cast<const EReadError*>(&e) != nullptr;
}

inline uint32_t WordSum(const std::vector<uint8_t>& aBytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < aBytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            word = (word << 8) | (i + b < aBytes.size() ? aBytes[i + b] : 0);
        }
        sum += word;
    }
    return sum;
}

inline std::vector<std::u16string> TagsOf(const TFontTables& aTables) {
    std::vector<std::u16string> tags;
    for (int32_t i = 0; i < aTables.Count(); ++i) {
        tags.push_back(TagToString(aTables.Get(i)->TableTag()));
    }
    return tags;
}

inline std::string CheckMember(TStream& aStream, uint32_t aOffset) {
    TTrueTypeCollectionFont member;
    try {
        aStream.SetPosition(aOffset);
        member.LoadFromStream(aStream);
    } catch (const Exception& e) {
        return IsReadFailure(e) ? std::string() : FuzzUnexpected(e);
    }
    TMemoryStream written;
    member.SaveToStream(written);
    const std::vector<uint8_t> bytes = written.ToBytes();
    if (member.FontTableHead() != nullptr && WordSum(bytes) != 0xB1B0AFBA) {
        return "a written member's words do not sum to the checksum magic";
    }
    TTrueTypeCollectionFont reread;
    written.SetPosition(0);
    reread.LoadFromStream(written);
    if (TagsOf(*reread.FontTables) != TagsOf(*member.FontTables)) {
        return "a written member reads back with other tables";
    }
    return {};
}

} // namespace font_collection

inline std::string FuzzFontCollectionInput(const uint8_t* data, size_t size) {
    using namespace font_collection;
    try {
        uint32_t numFonts = 0;
        TTrueTypeCollection::IsValidTrueTypeCollection(
            Utf8ToUtf16(TFuzzFolder::WriteFile("collection.ttc", data, size).string()), numFonts);

        TFuzzSpanStream stream(data, size);
        TTrueTypeCollection collection;
        bool listed = true;
        try {
            collection.ExtractFontInfoFromStream(stream);
        } catch (const Exception& e) {
            if (!IsReadFailure(e)) {
                return FuzzUnexpected(e);
            }
            // The members read before the failure stay listed, without the collection's name.
            listed = false;
        }
        TCollectionDirectory directory;
        stream.SetPosition(0);
        ReadCollectionDirectory(stream, directory);
        const TGeneralFontInfoList& list = collection.TheGeneralFontInfoList;
        if (listed && list.Count() > 0 && static_cast<uint32_t>(list.Count()) != directory.Header.numFonts) {
            return "the member list's size is not the header's count";
        }
        for (int32_t i = 0; listed && i < list.Count(); ++i) {
            const std::u16string& name = list.GetGeneralFontInfo(i)->FontNameForRegistry();
            if (name != list.GetGeneralFontInfo(0)->FontNameForRegistry() || !name.ends_with(u"(TrueType)")) {
                return "the members do not share the collection's registry name";
            }
        }
        // At most a few members: a hostile count repeats one offset many times.
        const size_t members =
            std::min<size_t>(list.Count() > 0 ? directory.TableDirectoryOffsets.size() : 0, 4);
        for (size_t i = 0; i < members; ++i) {
            if (std::string finding = CheckMember(stream, directory.TableDirectoryOffsets[i]);
                !finding.empty()) {
                return finding;
            }
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
