/*
 * Reads and writes the 'post' table and keeps one name per glyph in PostScriptNameEntries, which
 * loading fills, the name setters edit and saving turns back into indexes and stored bytes. On
 * loading, the version decides where the names come from: the standard list, the table's own
 * indexes and strings, or nowhere. On saving, the version held is replaced by one chosen from the
 * count of names and how many of them are not standard. Names are single-byte strings inside and
 * UTF-16 at the public methods.
 */
#include "sfnt/post_table.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/table_fields.h"
#include "variation/base_layers.h"
#include "variation/named_instances.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

namespace {

constexpr size_t kMaxPostNameLength = 255;
// The fraction comes first in these initialisers: {0, 2} is 2.0, with Minor 0 and Major 2.
constexpr TFixedRec kPostFormat2{0, 2};
constexpr TFixedRec kPostFormat3{0, 3};

// The 258 names of the standard Macintosh order as single-byte strings, and each name's index.
struct TStandardPostNames {
    std::array<std::string, MacintoshCharacterSetCount> Names;
    // The keys are views into Names, not copies, so the strings must neither change nor move while
    // the index is in use.
    std::unordered_map<std::string_view, uint16_t> Index;

    TStandardPostNames() {
        for (int32_t i = 0; i < MacintoshCharacterSetCount; ++i) {
            Names[static_cast<size_t>(i)] = UnicodeToAnsi(StandardMacGlyphName(i));
        }
        // A second pass, started only once all strings are in place, because each key points at
        // its string's characters. emplace keeps the first entry, so a name that occurred twice
        // would map to its lower index.
        for (int32_t i = 0; i < MacintoshCharacterSetCount; ++i) {
            Index.emplace(Names[static_cast<size_t>(i)], static_cast<uint16_t>(i));
        }
    }
};

const TStandardPostNames& StandardPostNames() {
    // Built on the first call and then shared; handed out by reference, since the views in a
    // copy's Index would still point into the original's Names.
    static const TStandardPostNames names;
    return names;
}

std::string ToPostScriptName(std::u16string_view aValue) {
    std::string name = UnicodeToAnsi(aValue);
    // The table counts a name's length in one byte, so a longer name is cut, not refused: one of
    // 300 characters keeps its first 255.
    if (name.size() > kMaxPostNameLength) {
        name.resize(kMaxPostNameLength);
    }
    return name;
}

// The stored names of a version 2.0 table, read as far as the glyph indexes ask for them.
class TStoredNameReader {
public:
    TStoredNameReader(const uint8_t* aData, size_t aSize) : fData(aData), fSize(aSize) {}

    // The k-th stored name; empty (with one warning) when it lies beyond the table's end.
    const std::string& Name(size_t k) {
        // Each stored name starts where the previous one ends, so the k-th can only be found by
        // walking over all before it. What has been read stays in fNames, and a later call goes on
        // from fAt.
        while (fNames.size() <= k && fAt < fSize) {
            const size_t length = fData[fAt];
            // fAt is below fSize here, so the subtraction cannot wrap. With 4 bytes left a length
            // of 3 still fits and 4 does not; then fAt jumps to the end, so that no later call
            // reads on from a cut-off name.
            if (length > fSize - fAt - 1) {
                fAt = fSize;
                break;
            }
            fNames.emplace_back(reinterpret_cast<const char*>(fData + fAt + 1), length);
            fAt += 1 + length;
        }
        if (k < fNames.size()) {
            // The reference points into fNames, which a later call may grow and reallocate, so the
            // caller has to copy the name before asking for the next.
            return fNames[k];
        }
        if (!fWarned) {
            fWarned = true;
            LogFontWarningFmt(u"'post' stored name %d lies beyond the table's end; read as empty",
                              {static_cast<int64_t>(k)});
        }
        return fEmpty;
    }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fAt = 0;
    std::vector<std::string> fNames;
    std::string fEmpty;
    bool fWarned = false;
};

} // namespace

TTablePost::TTablePost(const TTag& aTableTag) : TFontTable(aTableTag), fFormatType(kPostFormat3) {
    CheckTableTag(aTableTag, kTableTag, StaticClass().ClassName());
}

TTablePost::~TTablePost() = default;

void TTablePost::LoadFromStream(TStream& aStream) {
    PostScriptNameEntries.Clear();
    TTableFieldReader r(aStream, u"post");
    r.Read(TFields::Header, *this);
    fMinMemType42 = fMaxMemType42 = fMinMemType1 = fMaxMemType1 = 0;

    // A header too short to hold a version reads as 0.0 and ends in the last branch, held as 2.0
    // without names.
    const int32_t major = fFormatType.Major;
    const int32_t minor = fFormatType.Minor;
    // Version 2.5 has to be tested before the general test of the minor part, which its 0x5000
    // would also meet.
    if (fFormatType.AsFixed() == 0x00025000) {
        LogFontWarningFmt(u"Unsupported Post Space Saving Table FormatType %d.%d", {major, minor});
        fFormatType = kPostFormat2;
    } else if (minor != 0) {
        LogFontWarningFmt(u"Unknown Post FormatType %d.%d", {major, minor});
        fFormatType = kPostFormat2;
    } else if (major == 1) {
        PostScriptNameEntries.SetCapacity(MacintoshCharacterSetCount);
        for (const std::string& name : StandardPostNames().Names) {
            auto entry = std::make_unique<TPostScriptNameEntry>();
            entry->PostScriptGlyphName = name;
            PostScriptNameEntries.Add(std::move(entry));
        }
        // The names now stand as ordinary entries for glyphs 0 to 257, so the rest of the class
        // handles them like those of version 2.0.
        fFormatType = kPostFormat2;
    } else if (major == 2) {
        if (!r.Truncated()) {
            ReadVersion2Names(aStream);
        }
    } else if (major == 3) {
        // No names.
    } else if (major == 4) {
        LogFontWarningFmt(u"[Apple for use with QuickDraw GX] Unsupported Post FormatType %d.%d",
                          {major, minor});
        fFormatType = kPostFormat2;
    } else {
        LogFontWarningFmt(u"Unknown Post FormatType %d.%d", {major, minor});
        fFormatType = kPostFormat2;
    }
}

void TTablePost::ReadVersion2Names(TStream& aStream) {
    TPostVersion2Header version2;
    TTableFieldReader(aStream, u"post").Read(TFields::Version2, version2);
    const uint16_t numGlyphs = version2.numGlyphs;
    if (numGlyphs == 0) {
        return;
    }
    const int64_t left = aStream.Size() - aStream.Position();
    // Only the index array is required in full: 3 glyphs need 6 bytes after numGlyphs. The check
    // has to come before data is indexed below, while missing name strings are left to
    // TStoredNameReader.
    if (left < 2 * static_cast<int64_t>(numGlyphs)) {
        RaiseFontExceptionFmt(u"'post' table cannot hold the name indexes of %d glyphs in its %d bytes",
                              {static_cast<int32_t>(numGlyphs), aStream.Size()});
    }
    std::vector<uint8_t> data(static_cast<size_t>(left));
    aStream.ReadBuffer(data.data(), left);
    const size_t namesAt = 2 * static_cast<size_t>(numGlyphs);
    TStoredNameReader stored(data.data() + namesAt, data.size() - namesAt);
    const TStandardPostNames& standard = StandardPostNames();
    PostScriptNameEntries.SetCapacity(numGlyphs);
    for (size_t i = 0; i < numGlyphs; ++i) {
        // Index 5 takes standard name 5, 258 the first stored name and 300 the stored name with k
        // = 42. Several glyphs may carry the same index; each then gets its own copy of the name.
        const auto index = LoadBigEndian<uint16_t>(&data[2 * i]);
        auto entry = std::make_unique<TPostScriptNameEntry>();
        entry->PostScriptGlyphName = index < kFirstStoredNameIndex
                                         ? standard.Names[index]
                                         : stored.Name(static_cast<size_t>(index - kFirstStoredNameIndex));
        PostScriptNameEntries.Add(std::move(entry));
    }
}

void TTablePost::SaveToStream(TStream& aStream) {
    const int32_t count = PostScriptNameEntries.Count();
    const int32_t stored = StoredNameCount();
    // numGlyphs is 16 bits wide, and so is each glyph's name index.
    const bool fits =
        count != 0 && count <= kMaxNameIndex && stored <= kMaxNameIndex - kFirstStoredNameIndex + 1;
    if (count != 0 && !fits) {
        // An index past 65,535 would wrap onto another glyph's name: no names at all is the honest form.
        LogFontWarningFmt(u"'post' table: %d of the %d glyph names are not standard names, more than the "
                          u"%d a version 2.0 table can store; written as version 3.0 without glyph names",
                          {stored, count, kMaxNameIndex - kFirstStoredNameIndex + 1});
    }
    // Set before the header is written, since the version field is taken from this member.
    fFormatType = fits ? kPostFormat2 : kPostFormat3;
    TFields::Header.Write(aStream, *this);
    if (fFormatType == kPostFormat2) {
        WriteVersion2Names(aStream);
    }
}

int32_t TTablePost::StoredNameCount() const {
    const TStandardPostNames& standard = StandardPostNames();
    int32_t stored = 0;
    for (int32_t i = 0; i < PostScriptNameEntries.Count(); ++i) {
        const std::string& name = PostScriptNameEntries.Items(i)->PostScriptGlyphName;
        // The same test as in WriteVersion2Names, where an empty name is stored too, as a length
        // byte of 0. If the two differed, the check in SaveToStream would no longer bound the
        // indexes.
        if (name.empty() || !standard.Index.contains(name)) {
            ++stored;
        }
    }
    return stored;
}

void TTablePost::WriteVersion2Names(TStream& aStream) const {
    // SaveToStream has made sure that every glyph's index fits 16 bits.
    const int32_t count = PostScriptNameEntries.Count();
    std::vector<uint8_t> indexes(TFields::Version2.Size + 2 * static_cast<size_t>(count));
    std::vector<uint8_t> names;
    TFields::Version2.Store(indexes, TPostVersion2Header{static_cast<uint16_t>(count)});
    const TStandardPostNames& standard = StandardPostNames();
    // Glyphs named .notdef, foo and foo get the indexes 0, 258 and 259, and names becomes 3 f o o
    // 3 f o o. A new index for each stored name keeps the strings in index order, which is how the
    // reader counts them.
    int32_t nextIndex = kFirstStoredNameIndex;
    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = PostScriptNameEntries.Items(i)->PostScriptGlyphName;
        uint16_t index = 0;
        if (const auto found = name.empty() ? standard.Index.end() : standard.Index.find(name);
            found != standard.Index.end()) {
            index = found->second;
        } else {
            index = static_cast<uint16_t>(nextIndex++);
            names.push_back(static_cast<uint8_t>(name.size()));
            names.insert(names.end(), name.begin(), name.end());
        }
        StoreBigEndian(&indexes[TFields::Version2.Size + 2 * static_cast<size_t>(i)], index);
    }
    aStream.WriteBuffer(indexes.data(), static_cast<int64_t>(indexes.size()));
    if (!names.empty()) {
        aStream.WriteBuffer(names.data(), static_cast<int64_t>(names.size()));
    }
}

std::u16string TTablePost::GetPostScriptName(int32_t Index) const {
    if (Index < 0 || Index >= PostScriptNameEntries.Count()) {
        return {};
    }
    return AnsiToUnicode(PostScriptNameEntries.Items(Index)->PostScriptGlyphName);
}

void TTablePost::SetPostScriptName(int32_t Index, std::u16string_view Value) {
    if (Index < 0 || Index >= PostScriptNameEntries.Count()) {
        RaiseFontExceptionFmt(u"SetPostScriptName Index %d, Value %s, while count is %d",
                              {Index, Value, PostScriptNameEntries.Count()});
    }
    PostScriptNameEntries.Items(Index)->PostScriptGlyphName = ToPostScriptName(Value);
}

void TTablePost::AddPostScriptName(std::u16string_view Value) {
    auto entry = std::make_unique<TPostScriptNameEntry>();
    entry->PostScriptGlyphName = ToPostScriptName(Value);
    PostScriptNameEntries.Add(std::move(entry));
}

void TTablePost::ExportData(const TVariationMetrics& aVariationMetrics,
                            const TMetricsExtended& aMetricsExtended, const TVarInstance& aVarInstance) {
    fItalicAngle = TFixedRec::FromFixed(DoubleToFixed(aMetricsExtended.fItalicAngle));
    // PANOSE Latin text (family kind 2) with monospaced proportion (9).
    fIsFixedPitch = aVarInstance.fPanose.FamilyType == 2 && aVarInstance.fPanose.Proportion == 9 ? 1 : 0;
    fUnderlineThickness = SaturateInt16(aVariationMetrics.f_unds, u"'post' underlineThickness");
    fUnderlinePosition = SaturateInt16(aVariationMetrics.f_undo, u"'post' underlinePosition");
}

// Only the italic angle goes back; the fixed-pitch flag that ExportData derives from PANOSE is not
// imported.
void TTablePost::GlobalMetricsImport(TMetricsExtended& aMetricsExtended) const {
    aMetricsExtended.fItalicAngle = FixedToDouble(fItalicAngle.AsFixed());
}

void TTablePost::VariationMetricsImport(TVariationMetrics& aVariationMetrics) const {
    aVariationMetrics.f_unds = fUnderlineThickness;
    aVariationMetrics.f_undo = fUnderlinePosition;
}

} // namespace qm
