/*
 * Builds kerning classes from semicolon-separated text and keeps them in a list. A load runs once
 * through the lines, and a usable line becomes a class that later lines can refer to by name, so
 * line order matters. The current line number is list state, which lets the member parser name it
 * in error reports. Whether the list itself frees its classes depends on its having been given a
 * font.
 */
#include "layout/lookups/kerning/kerning_classes.h"

#include "fontcontainer/font_container.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

namespace qm {

namespace {

constexpr int32_t kKerningClassColumns = 4;

// The parts between the semicolons, empty ones included.
std::vector<std::u16string> SplitColumns(const std::u16string& aLine) {
    // A line with n semicolons yields n + 1 parts: "Round;l;O,Q;" gives the expected four, the
    // last one empty, while "Round;l;O,Q" gives three. Quotes have no effect here, so a semicolon
    // as a member has to be written as $003B.
    std::vector<std::u16string> columns;
    size_t start = 0;
    for (;;) {
        const size_t end = aLine.find(u';', start);
        columns.push_back(
            aLine.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) {
            return columns;
        }
        start = end + 1;
    }
}

// The column is compared whole and untrimmed, so an "l" with a blank beside it counts as both
// directions.
TFontKernDirection DirectionOf(const std::u16string& aColumn) {
    if (aColumn == u"l" || aColumn == u"L") {
        return TFontKernDirection::fkdLeft;
    }
    if (aColumn == u"r" || aColumn == u"R") {
        return TFontKernDirection::fkdRight;
    }
    return TFontKernDirection::fkdBoth;
}

} // namespace

// The sub-class list gets no font and so owns nothing: its entries belong to the list they were
// found in, and owning them here too would free them twice.
TFontKerningClass::TFontKerningClass() : fSubClasses(std::make_unique<TFontKerningClasses>(nullptr)) {}

TFontKerningClass::~TFontKerningClass() = default;

TFontKerningClasses::TFontKerningClasses(TFontContainer* aFontContainer)
    : TObjectList<TFontKerningClass>(aFontContainer != nullptr), fFontContainer(aFontContainer) {}

TFontKerningClasses::~TFontKerningClasses() = default;

bool TFontKerningClasses::FindByName(const std::u16string& aName, TFontKerningClass*& aClass) const {
    for (TFontKerningClass* kerningClass : *this) {
        if (kerningClass->fName == aName) {
            aClass = kerningClass;
            return true;
        }
    }
    aClass = nullptr;
    return false;
}

void TFontKerningClasses::LoadFromFile(const std::u16string& aFileName) {
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    TMemoryStream memory;
    memory.CopyFrom(file, 0);
    memory.SetPosition(0);
    LoadFromStream(memory);
}

void TFontKerningClasses::LoadFromStream(TStream& aStream) {
    TStringList lines;
    lines.LoadFromStream(aStream);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        fLineNumber = i + 1;
        const std::u16string line = Trim(lines[i]);
        if (line.empty() || line[0] == u'#') {
            continue;
        }
        const std::vector<std::u16string> columns = SplitColumns(line);
        if (static_cast<int32_t>(columns.size()) != kKerningClassColumns) {
            ReportErrorFmt(u"Line %u does not contain the right amount of columns (%d found %d expected)",
                           {fLineNumber, static_cast<int32_t>(columns.size()), kKerningClassColumns});
            continue;
        }
        AddClassFromLine(columns[0], DirectionOf(columns[1]), columns[2]);
    }
}

TGlyphContainer* TFontKerningClasses::GlyphOf(int64_t aCodePoint) const {
    TGlyphContainer* glyph = nullptr;
    if (fFontContainer == nullptr || !fFontContainer->GlyphByCodepoint(aCodePoint, glyph)) {
        return nullptr;
    }
    return glyph;
}

void TFontKerningClasses::AddClassFromLine(const std::u16string& aName, TFontKernDirection aDirection,
                                           const std::u16string& aMembers) {
    auto kerningClass = std::make_unique<TFontKerningClass>();
    kerningClass->fName = aName;
    kerningClass->fDirection = aDirection;
    TStringList members;
    members.SetCommaText(aMembers);
    for (int32_t i = 0; i < members.Count(); ++i) {
        const std::u16string& member = members[i];
        // Whether the member named something this font or list has; a first member that does not ends
        // the line.
        bool found = true;
        if (member.empty()) {
            ReportErrorFmt(u"Invalid fileformat! Empty item in members on line %d", {fLineNumber});
            continue;
        }
        // Length is tested first so that a lone "$" or "@" stands for its own glyph. A character
        // that takes two UTF-16 units fails this test and is ignored unless given as a $ code
        // point.
        if (member.size() == 1) {
            TGlyphContainer* glyph = GlyphOf(member[0]);
            found = glyph != nullptr;
            if (found && kerningClass->fGlyphs.IndexOf(glyph) < 0) {
                kerningClass->fGlyphs.Add(glyph);
            }
        } else if (member[0] == u'$') {
            int64_t codePoint = 0;
            if (!TryStrToInt64(member, codePoint)) {
                ReportErrorFmt(u"Invalid unicode value \"%s\" on line %d", {member, fLineNumber});
                continue;
            }
            TGlyphContainer* glyph = GlyphOf(codePoint);
            found = glyph != nullptr;
            if (found && kerningClass->fGlyphs.IndexOf(glyph) < 0) {
                kerningClass->fGlyphs.Add(glyph);
            }
        } else if (member[0] == u'@') {
            TFontKerningClass* subClass = nullptr;
            // The class being read joins the list only after its members, so it cannot find itself
            // or a class of a later line.
            found = FindByName(member.substr(1), subClass);
            if (found) {
                kerningClass->fSubClasses->Add(subClass);
            }
        }
        if (!found && i == 0) {
            break;
        }
    }
    // One glyph alone makes no class: "A" and "A,A" are dropped, "A,B" is kept when the font maps
    // both to different glyphs, and a single sub-class is enough. An empty members column gives an
    // empty class, but a line whose members all failed is dropped.
    if (kerningClass->fGlyphs.Count() > 1 || kerningClass->fSubClasses->Count() > 0 || members.Count() == 0) {
        // The unique_ptr still holds the class during Add, so an exception there frees it;
        // ownership is settled only afterwards.
        Add(kerningClass.get());
        if (OwnsObjects()) {
            kerningClass.release();
        } else {
            fReadClasses.push_back(std::move(kerningClass));
        }
    }
}

void TFontKerningClasses::SaveToFile(const std::u16string& aFileName) const {
    TFileStream file(aFileName, TFileMode::fmCreate);
    SaveToStream(file);
}

void TFontKerningClasses::SaveToStream(TStream& aStream) const {
    (void)aStream;
}

void TFontKerningClasses::ReportError(const std::u16string& aMessage) const {
    if (fStrict) {
        throw Exception(aMessage);
    }
}

void TFontKerningClasses::ReportErrorFmt(std::u16string_view aFormat,
                                         std::initializer_list<TVarRec> aArgs) const {
    // Tested before formatting so that lenient loads do not build messages nobody sees.
    if (fStrict) {
        ReportError(Format(aFormat, aArgs));
    }
}

} // namespace qm
