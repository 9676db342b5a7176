/*
 * Keeps a font's variation sequences as a list of owned entries that point to glyphs owned
 * elsewhere, and carries them between fonts, streams and text files. Wherever entries leave the
 * list, the glyph pointer is turned into something the other side can resolve: the glyph index in
 * Assign and SaveToStream, the glyph name in SaveToFile. Assign and LoadFromFile turn it back into
 * a pointer through fFontContainer, so they need that container as soon as there is an entry to
 * take in. Comparison reuses the stream form.
 */
#include "fontcontainer/uni_var_sequences.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <memory>
#include <string_view>
#include <vector>

namespace qm {

namespace {

// A code point in the application's notation. The notation of bare hexadecimal digits gets "0x", since
// the reader takes bare digits as decimal.
std::u16string CodeTextForFile(int32_t aValue) {
    std::u16string text = CodeToText(aValue);
    if (CodeDisplayMode() == 3) {
        text.insert(0, u"0x");
    }
    return text;
}

// The text from aPosition up to the next blank (or the end), trimmed; aPosition moves past that blank,
// or to the end.
std::u16string NextField(std::u16string_view aLine, size_t& aPosition) {
    if (aPosition >= aLine.size()) {
        return {};
    }
    // Exactly one blank ends a field. For "65 65024 A.alt" the calls return "65", "65024" and
    // "A.alt" with the position at 3, 9 and 14. Two blanks in a row give an empty field between
    // them, and a leading blank gives an empty first field.
    const size_t blank = aLine.find(u' ', aPosition);
    const size_t end = blank == std::u16string_view::npos ? aLine.size() : blank;
    std::u16string field = Trim(aLine.substr(aPosition, end - aPosition));
    aPosition = blank == std::u16string_view::npos ? aLine.size() : blank + 1;
    return field;
}

// A field that reads as a number of at least 0.
bool ReadCodeField(const std::u16string& aField, int32_t& aValue) {
    // Zero is accepted. On a negative number the result is false although aValue may already hold
    // it, so callers must not use aValue then.
    return TryStrToInt(aField, aValue) && aValue >= 0;
}

} // namespace

TUniVarSequence* TUniVarSequences::AddSequence(int32_t aBase, int32_t aSelector, TGlyphContainer* aGlyph) {
    auto sequence = std::make_unique<TUniVarSequence>();
    sequence->Base = aBase;
    sequence->Selector = aSelector;
    sequence->Glyph = aGlyph;
    TUniVarSequence* result = sequence.get();
    // The list takes ownership here, so the raw pointer is fetched before the move. It stays valid
    // until the entry is deleted or the list is cleared.
    Add(std::move(sequence));
    return result;
}

bool TUniVarSequences::Exists(int32_t aBase, int32_t aSelector) const {
    for (const TUniVarSequence* sequence : *this) {
        if (sequence->IsSame(aBase, aSelector)) {
            return true;
        }
    }
    return false;
}

void TUniVarSequences::DeleteMarkedGlyphs() {
    // Deleting shifts the later entries down by one; going backwards, those have been looked at
    // already, so none is passed over. Entries without a glyph stay.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TGlyphContainer* glyph = Items(i)->Glyph;
        if (glyph != nullptr && glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            Delete(i);
        }
    }
}

void TUniVarSequences::SortByBase() {
    // A three-way comparison made without subtracting, since a difference of two int32_t values
    // could overflow.
    Sort([](TUniVarSequence* const& a, TUniVarSequence* const& b) {
        if (a->Base != b->Base) {
            return a->Base < b->Base ? -1 : 1;
        }
        return a->Selector < b->Selector ? -1 : (a->Selector > b->Selector ? 1 : 0);
    });
}

void TUniVarSequences::Assign(const TUniVarSequences& aSource) {
    if (&aSource == this) {
        return;
    }
    // The copies are gathered here first. An index error raised halfway then frees them and leaves
    // this list untouched, because Clear runs only after the last lookup has succeeded.
    std::vector<std::unique_ptr<TUniVarSequence>> copies;
    copies.reserve(static_cast<size_t>(aSource.Count()));
    for (const TUniVarSequence* source : aSource) {
        // An entry without a glyph gets -1, which is no valid index, so copying it raises an index
        // error.
        const int32_t glyphIndex = source->Glyph != nullptr ? source->Glyph->GlyphIndex() : -1;
        if (fFontContainer == nullptr) {
            RaiseListIndexError(glyphIndex, 0);
        }
        auto copy = std::make_unique<TUniVarSequence>();
        copy->Base = source->Base;
        copy->Selector = source->Selector;
        copy->Glyph = fFontContainer->Items(glyphIndex);
        copies.push_back(std::move(copy));
    }
    Clear();
    for (auto& copy : copies) {
        Add(std::move(copy));
    }
}

void TUniVarSequences::SaveToStream(TStream& StreamData) const {
    StreamWriteULongBigEndian(StreamData, static_cast<uint32_t>(Count()));
    for (const TUniVarSequence* sequence : *this) {
        // A missing glyph is written as index -1, that is 0xFFFFFFFF.
        const int32_t glyphIndex = sequence->Glyph != nullptr ? sequence->Glyph->GlyphIndex() : -1;
        StreamWriteULongBigEndian(StreamData, static_cast<uint32_t>(sequence->Base));
        StreamWriteULongBigEndian(StreamData, static_cast<uint32_t>(sequence->Selector));
        StreamWriteULongBigEndian(StreamData, static_cast<uint32_t>(glyphIndex));
    }
}

bool TUniVarSequences::EqualsBinary(const TUniVarSequences& Source) const {
    // Entries are compared by glyph index, not by pointer, so lists of two different fonts can be
    // equal.
    TMemoryStream own;
    SaveToStream(own);
    TMemoryStream other;
    Source.SaveToStream(other);
    return SameMemoryStreams(own, other);
}

void TUniVarSequences::LoadFromFile(const std::u16string& aFilename) {
    TStringList lines;
    // Read before Clear, so that a file that cannot be opened leaves the present entries in place.
    lines.LoadFromFile(aFilename);
    Clear();
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::u16string& line = lines[i];
        try {
            size_t position = 0;
            const std::u16string baseField = NextField(line, position);
            if (baseField.empty() || baseField.starts_with(u'#')) {
                continue;
            }
            int32_t base = 0;
            int32_t selector = 0;
            // The second field is read only when the first is a valid number. The order of the
            // NextField calls is the column order of the file.
            if (!ReadCodeField(baseField, base) || !ReadCodeField(NextField(line, position), selector)) {
                continue;
            }
            TGlyphContainer* glyph = nullptr;
            // Without a font container no name can be resolved, so no line is taken and the list
            // ends up empty. Text after the blank behind the glyph name is not looked at.
            if (fFontContainer == nullptr || !fFontContainer->GlyphByName(NextField(line, position), glyph)) {
                continue;
            }
            AddSequence(base, selector, glyph);
        } catch (const Exception&) {
            // A line that cannot be read is skipped like any other unusable line.
        }
    }
}

void TUniVarSequences::SaveToFile(const std::u16string& aFilename) const {
    TStringList lines;
    lines.Add(u"# Unicode Variation Sequences");
    lines.Add(u"# Base Selector GlyphName");
    bool ansiHoldsAll = true;
    const TEncoding* ansi = TEncoding::ANSI();
    for (const TUniVarSequence* sequence : *this) {
        const std::u16string name = sequence->Glyph != nullptr ? sequence->Glyph->Name() : std::u16string();
        // A name fits the ANSI code page when encoding and decoding gives it back unchanged. Only
        // names need the test, the rest of each line being plain ASCII; one failure settles the
        // encoding for the whole file.
        if (ansiHoldsAll && ansi->GetString(ansi->GetBytes(name)) != name) {
            ansiHoldsAll = false;
        }
        lines.Add(Format(u"%s %s %s",
                         {CodeTextForFile(sequence->Base), CodeTextForFile(sequence->Selector), name}));
    }
    lines.SaveToFile(aFilename, ansiHoldsAll ? ansi : TEncoding::UTF8());
}

} // namespace qm
