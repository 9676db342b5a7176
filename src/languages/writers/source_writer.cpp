#include "languages/writers/source_writer.h"

#include "fontdata/records/known_tags.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

} // namespace

TAbstractOpenTypeDecompiler::TAbstractOpenTypeDecompiler(TOpenTypeFeatureSet* aFeatureSet,
                                                         std::u16string aFontName, std::u16string aCopyright)
    : fFeatureSet(aFeatureSet), fFontName(std::move(aFontName)), fCopyright(std::move(aCopyright)) {}

TAbstractOpenTypeDecompiler::~TAbstractOpenTypeDecompiler() = default;

std::u16string TAbstractOpenTypeDecompiler::DecompileAll() {
    fDecompilerMode = TDecompilerMode::dmFeatureSet;
    fOutput.clear();
    DecompileDocument();
    return fOutput;
}

std::u16string TAbstractOpenTypeDecompiler::DecompileLookup(TAbstractFeatureSetLookup* aLookup) {
    fDecompilerMode = TDecompilerMode::dmLookup;
    return InternalDecompileLookup(aLookup);
}

// fIndent is a ready-made string that BeginLine appends, so a new character, size or depth takes
// effect only through RebuildIndent; assigning the field alone would leave the old indentation in
// use.
void TAbstractOpenTypeDecompiler::SetIndentChar(char16_t aValue) {
    fIndentChar = aValue;
    RebuildIndent();
}

void TAbstractOpenTypeDecompiler::SetIndentSize(int32_t aValue) {
    fIndentSize = aValue;
    RebuildIndent();
}

// A lookup without subtables still gets its BeginLookup and EndLookup calls. The returned copy
// holds all text so far, not just this lookup's, and a caller that keeps writing to fOutput can
// ignore it.
std::u16string TAbstractOpenTypeDecompiler::InternalDecompileLookup(TAbstractFeatureSetLookup* aLookup) {
    BeginLookup(aLookup);
    // On true the subtable hooks are skipped as well, but EndLookup still runs, so the direct path
    // must leave to EndLookup whatever that hook writes.
    if (!DecompileLookupDirect(aLookup)) {
        TFeatureSetLookupSubList& subTables = aLookup->SubTables();
        for (int32_t i = 0; i < subTables.Count(); ++i) {
            TAbstractFeatureSetLookupSub* subTable = subTables.Items(i);
            BeginSubTable(aLookup, subTable, i);
            // The kind the lookup reports decides, not the subtable's class: the plain context lookups
            // report their chained kind, and an unknown or extension lookup has no rules to write.
            DispatchSubTable(aLookup->GetLookupType(), subTable, i);
            EndSubTable(aLookup, subTable, i);
        }
    }
    EndLookup(aLookup);
    return fOutput;
}

// Kinds 3, 4 and 6 share one operation and the kind is not passed on, so a writer that must tell
// them apart has to find out by other means. A kind outside the list writes no rules, yet the walk
// still calls BeginSubTable and EndSubTable around it.
void TAbstractOpenTypeDecompiler::DispatchSubTable(uint8_t aLookupKind,
                                                   TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) {
    switch (aLookupKind) {
    case 1:
        DecompileGPOSSingle(aSubTable, aIndex);
        break;
    case 2:
        DecompileGPOSPair(aSubTable, aIndex);
        break;
    case 3:
    case 4:
    case 6:
        DecompileGPOSMarkToXXX(aSubTable, aIndex);
        break;
    case 5:
        DecompileGPOSContext(aSubTable, aIndex);
        break;
    case 7:
        DecompileGPOSCursive(aSubTable, aIndex);
        break;
    case 11:
        DecompileGSUBSingle(aSubTable, aIndex);
        break;
    case 12:
        DecompileGSUBMultiple(aSubTable, aIndex);
        break;
    case 13:
        DecompileGSUBAlternate(aSubTable, aIndex);
        break;
    case 14:
        DecompileGSUBLigature(aSubTable, aIndex);
        break;
    case 15:
        DecompileGSUBContext(aSubTable, aIndex);
        break;
    case 17:
        DecompileGSUBReverseChaining(aSubTable, aIndex);
        break;
    default:
        break;
    }
}

void TAbstractOpenTypeDecompiler::EndLookup(TAbstractFeatureSetLookup*) {}

void TAbstractOpenTypeDecompiler::EndSubTable(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookupSub*,
                                              int32_t) {}

void TAbstractOpenTypeDecompiler::BeginLookup(TAbstractFeatureSetLookup*) {}

void TAbstractOpenTypeDecompiler::BeginSubTable(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookupSub*,
                                                int32_t) {}

bool TAbstractOpenTypeDecompiler::DecompileLookupDirect(TAbstractFeatureSetLookup*) {
    return false;
}

// Raising stops a writer that lacks this operation at the first such subtable, instead of letting
// the rules drop out of the text unnoticed.
void TAbstractOpenTypeDecompiler::DecompileGPOSSingle(TAbstractFeatureSetLookupSub*, int32_t) {
    AbstractError();
}

void TAbstractOpenTypeDecompiler::DecompileGPOSPair(TAbstractFeatureSetLookupSub*, int32_t) {
    AbstractError();
}

void TAbstractOpenTypeDecompiler::DecompileGPOSCursive(TAbstractFeatureSetLookupSub*, int32_t) {
    AbstractError();
}

void TAbstractOpenTypeDecompiler::DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub*, int32_t) {
    AbstractError();
}

void TAbstractOpenTypeDecompiler::DecompileGPOSContext(TAbstractFeatureSetLookupSub*, int32_t) {
    AbstractError();
}

void TAbstractOpenTypeDecompiler::DecompileGSUBSingle(TAbstractFeatureSetLookupSub* aSubTable,
                                                      int32_t aIndex) {
    DecompileGSUBSimple(aSubTable, aIndex);
}

void TAbstractOpenTypeDecompiler::DecompileGSUBMultiple(TAbstractFeatureSetLookupSub* aSubTable,
                                                        int32_t aIndex) {
    DecompileGSUBSimple(aSubTable, aIndex);
}

void TAbstractOpenTypeDecompiler::DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable,
                                                         int32_t aIndex) {
    DecompileGSUBSimple(aSubTable, aIndex);
}

void TAbstractOpenTypeDecompiler::DecompileGSUBLigature(TAbstractFeatureSetLookupSub* aSubTable,
                                                        int32_t aIndex) {
    DecompileGSUBSimple(aSubTable, aIndex);
}

void TAbstractOpenTypeDecompiler::DecompileGSUBSimple(TAbstractFeatureSetLookupSub*, int32_t) {}

void TAbstractOpenTypeDecompiler::DecompileGSUBContext(TAbstractFeatureSetLookupSub*, int32_t) {
    AbstractError();
}

void TAbstractOpenTypeDecompiler::DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub*, int32_t) {
    AbstractError();
}

void TAbstractOpenTypeDecompiler::DecompileDocument() {
    AbstractError();
}

// Both flushes must come before the indentation, or the breaks would land behind it. After
// WriteLine "a", RequestEmptyLine and WriteLine "b" without indentation, the output is a, CR LF,
// CR LF, b.
void TAbstractOpenTypeDecompiler::BeginLine() {
    FlushEmptyLine();
    FlushLineEnd();
    fOutput += fIndent;
}

// The break makes an empty line only together with a pending line end; after text without
// RequestLineEnd it merely ends that line.
void TAbstractOpenTypeDecompiler::FlushEmptyLine() {
    if (fPendingEmptyLine) {
        fPendingEmptyLine = false;
        fOutput += kLineBreak;
    }
}

void TAbstractOpenTypeDecompiler::FlushLineEnd() {
    if (fPendingEndLine) {
        fPendingEndLine = false;
        fOutput += kLineBreak;
    }
}

// The text is appended as it stands, so a percent sign in a name is not taken for a format
// specifier.
void TAbstractOpenTypeDecompiler::WriteLine(std::u16string_view aText) {
    BeginLine();
    fOutput += aText;
    RequestLineEnd();
}

void TAbstractOpenTypeDecompiler::WriteLine(std::u16string_view aFormat,
                                            std::initializer_list<TVarRec> aArgs) {
    WriteLine(Format(aFormat, aArgs));
}

void TAbstractOpenTypeDecompiler::WriteEmptyLine() {
    // Dropping the pending request keeps this call from producing two empty lines, one requested
    // earlier and one written here.
    fPendingEmptyLine = false;
    BeginLine();
    RequestLineEnd();
}

void TAbstractOpenTypeDecompiler::WriteFormat(std::u16string_view aText) {
    fOutput += aText;
}

void TAbstractOpenTypeDecompiler::WriteFormat(std::u16string_view aFormat,
                                              std::initializer_list<TVarRec> aArgs) {
    fOutput += Format(aFormat, aArgs);
}

void TAbstractOpenTypeDecompiler::WriteLanguageIdComment(int32_t aLanguageId) {
    fOutput += u" # ";
    fOutput += LanguageIdToText(aLanguageId);
}

void TAbstractOpenTypeDecompiler::Indent() {
    ++fIndentCount;
    RebuildIndent();
}

// Only lines begun later are affected; the indentation of the current line is already in fOutput.
void TAbstractOpenTypeDecompiler::Unindent() {
    --fIndentCount;
    RebuildIndent();
}

void TAbstractOpenTypeDecompiler::RebuildIndent() {
    // An unbalanced Unindent leaves no indentation rather than a negative count of characters.
    const int64_t width = std::max<int64_t>(0, static_cast<int64_t>(fIndentCount) * fIndentSize);
    // Count 2 and size 2 give four characters. Only the width is clamped, not the count: after one
    // Unindent too many the count is -1, and the next Indent brings it back to 0, still without
    // indentation.
    fIndent.assign(static_cast<size_t>(width), fIndentChar);
}

// Callers must be ready for null, which stands for a missing default master layer.
const TOTGPOSValue* DefaultValue(const TGPOSValueLayers& aLayers) {
    const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster();
    return layer != nullptr ? layer->Value() : nullptr;
}

} // namespace qm
