#pragma once
// TAbstractOpenTypeDecompiler: the base of the writers that turn a feature set (or one lookup of it)
// back into layout source text (otlfd, VOLT, feature files). It owns the output text and its line
// discipline, walks a lookup's subtables and hands each to the operation of the lookup's kind; a writer
// decides the document order (DecompileDocument) and the text of every construct.
//
// Line discipline: a statement line is BeginLine, its text, RequestLineEnd. The line break (CR LF) is
// written only when the next line begins, so the text ends without one unless the last call was
// WriteEmptyLine; any number of empty-line requests before the next line give one empty line; text
// appended after RequestLineEnd without a BeginLine stays on the same line.

#include "foundation/base_object.h"
#include "rtl/format.h"
#include "rtl/sets.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TOpenTypeFeatureSet;
class TGPOSValueLayers;
class TOTGPOSValue;

enum class TDecompilerOption : uint8_t { doIncludeSubtableSyntax };
using TDecompilerOptions = TSet<TDecompilerOption, 8>;

enum class TDecompilerMode : uint8_t { dmFeatureSet, dmLookup };

class TAbstractOpenTypeDecompiler : public TObjectEx {
    QM_CLASS(TAbstractOpenTypeDecompiler, TObjectEx)
public:
    // The feature set is not owned; the font name and copyright are for writers that put them in a
    // header.
    TAbstractOpenTypeDecompiler(TOpenTypeFeatureSet* aFeatureSet, std::u16string aFontName,
                                std::u16string aCopyright);
    ~TAbstractOpenTypeDecompiler() override;

    // The whole feature set, on an emptied output.
    std::u16string DecompileAll();
    // Appends one lookup to what the writer holds and returns the whole text.
    std::u16string DecompileLookup(TAbstractFeatureSetLookup* aLookup);

    TDecompilerOptions Options() const { return fOptions; }
    void SetOptions(TDecompilerOptions aValue) { fOptions = aValue; }
    char16_t IndentChar() const { return fIndentChar; }
    void SetIndentChar(char16_t aValue);
    int32_t IndentSize() const { return fIndentSize; }
    void SetIndentSize(int32_t aValue);

protected:
    // The slots a writer fills in, in their order.
    virtual void EndLookup(TAbstractFeatureSetLookup* aLookup);
    virtual void EndSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                             int32_t aIndex);
    virtual void BeginLookup(TAbstractFeatureSetLookup* aLookup);
    virtual void BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                               int32_t aIndex);
    // True when the writer wrote the whole lookup itself: the subtable walk is skipped. False here.
    virtual bool DecompileLookupDirect(TAbstractFeatureSetLookup* aLookup);
    // The operations below raise EAbstractError here unless said otherwise.
    virtual void DecompileGPOSSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    virtual void DecompileGPOSPair(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    virtual void DecompileGPOSCursive(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    // Mark to base, mark to mark and mark to ligature.
    virtual void DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    // Contextual and chained contextual positioning.
    virtual void DecompileGPOSContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    // The four simple substitutions call DecompileGSUBSimple here, which does nothing.
    virtual void DecompileGSUBSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    virtual void DecompileGSUBMultiple(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    virtual void DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    virtual void DecompileGSUBLigature(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    virtual void DecompileGSUBSimple(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    // Contextual and chained contextual substitution.
    virtual void DecompileGSUBContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    virtual void DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
    // Writes the whole feature set.
    virtual void DecompileDocument();

    // BeginLookup, the subtables (unless DecompileLookupDirect), EndLookup; the whole text so far.
    std::u16string InternalDecompileLookup(TAbstractFeatureSetLookup* aLookup);

    // Text operations.
    void BeginLine();
    void FlushEmptyLine();
    void FlushLineEnd();
    void RequestLineEnd() { fPendingEndLine = true; }
    void RequestEmptyLine() { fPendingEmptyLine = true; }
    void CancelEmptyLine() { fPendingEmptyLine = false; }
    // A line of this very text (no formatting).
    void WriteLine(std::u16string_view aText);
    void WriteLine(std::u16string_view aFormat, std::initializer_list<TVarRec> aArgs);
    // A line holding only the indentation.
    void WriteEmptyLine();
    // Appends at the current position, without line handling.
    void WriteFormat(std::u16string_view aText);
    void WriteFormat(std::u16string_view aFormat, std::initializer_list<TVarRec> aArgs);
    // " # " and the display name of a Windows language id.
    void WriteLanguageIdComment(int32_t aLanguageId);
    void Indent();
    void Unindent();

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    TDecompilerMode DecompilerMode() const { return fDecompilerMode; }
    const std::u16string& FontName() const { return fFontName; }
    const std::u16string& Copyright() const { return fCopyright; }

    TDecompilerOptions fOptions;
    TOpenTypeFeatureSet* fFeatureSet;
    TDecompilerMode fDecompilerMode = TDecompilerMode::dmFeatureSet;
    std::u16string fFontName;
    std::u16string fCopyright;
    std::u16string fIndent;
    char16_t fIndentChar = u' ';
    int32_t fIndentCount = 0;
    int32_t fIndentSize = 0;
    bool fPendingEmptyLine = false;
    bool fPendingEndLine = false;
    std::u16string fOutput;

private:
    void RebuildIndent();
    void DispatchSubTable(uint8_t aLookupKind, TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex);
};

// The default master's value of a value record's layers (nil without one): what the writers write when
// they write one value.
const TOTGPOSValue* DefaultValue(const TGPOSValueLayers& aLayers);

} // namespace qm
