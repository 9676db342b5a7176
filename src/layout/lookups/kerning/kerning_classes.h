#pragma once
// Kerning classes: named groups of glyphs meant to kern alike on one side, and a list of them read from
// a small text format, one class a line:
//
//   name;direction;members;comment
//
// The direction is "l"/"L" (left), "r"/"R" (right) or anything else (both). Members are split at
// commas and blanks, a quoted part staying together: a single character stands for the glyph the font
// maps it to, "$0041" for the glyph of a hexadecimal code point, "@Name" for an earlier class of the
// list (a sub-class); other members are ignored. Empty lines and lines beginning with "#" are skipped.
// Format problems are reported: raised as an exception in strict mode, skipped silently otherwise.

#include "fontcontainer/glyph_container_list.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;
class TStream;
class TFontKerningClasses;

enum class TFontKernDirection : uint8_t { fkdBoth, fkdLeft, fkdRight };

class TFontKerningClass : public TObjectEx {
    QM_CLASS(TFontKerningClass, TObjectEx)
public:
    TFontKerningClass();
    ~TFontKerningClass() override;

    // The member glyphs in the order added (not owned).
    TGlyphContainerList fGlyphs;
    std::u16string fName;
    TFontKernDirection fDirection = TFontKernDirection::fkdBoth;
    // The classes referenced as members (not owned).
    std::unique_ptr<TFontKerningClasses> fSubClasses;
};

class TFontKerningClasses : public TObjectList<TFontKerningClass> {
public:
    // Owns its classes exactly when a font is given.
    explicit TFontKerningClasses(TFontContainer* aFontContainer);
    ~TFontKerningClasses() override;

    // The first class named exactly aName.
    bool FindByName(const std::u16string& aName, TFontKerningClass*& aClass) const;
    void LoadFromFile(const std::u16string& aFileName);
    // Appends the classes the text defines.
    void LoadFromStream(TStream& aStream);
    // SaveToStream writes nothing, so the file is empty.
    void SaveToFile(const std::u16string& aFileName) const;
    void SaveToStream(TStream& aStream) const;
    // Raises a plain exception with the message in strict mode; nothing otherwise.
    void ReportError(const std::u16string& aMessage) const;
    void ReportErrorFmt(std::u16string_view aFormat, std::initializer_list<TVarRec> aArgs) const;

    TFontContainer* fFontContainer = nullptr;
    bool fStrict = false;
    // The 1-based number of the line being read.
    int32_t fLineNumber = 0;

private:
    void AddClassFromLine(const std::u16string& aName, TFontKernDirection aDirection,
                          const std::u16string& aMembers);
    // The glyph the font maps the code point to; null when none does.
    TGlyphContainer* GlyphOf(int64_t aCodePoint) const;

    // The classes a list that owns none read itself: freed with the list.
    std::vector<std::unique_ptr<TFontKerningClass>> fReadClasses;
};

} // namespace qm
