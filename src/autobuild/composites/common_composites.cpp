/*
 * Turns Unicode decompositions into recipes that list a base and its marks, and keeps such recipes
 * in searchable sets. One set is filled from a data file, with read errors logged and not raised;
 * the other is computed by scanning the Unicode table, adding some recipes by hand and sorting the
 * result. Computed recipes pass through one recursive routine that splits the base until it no
 * longer decomposes and swaps in the shapes fonts draw. The computed set depends on the global
 * Unicode and script tables as they stand when it is built.
 */
#include "autobuild/composites/common_composites.h"

#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/system_utils.h"
#include "layout/shaping/unicode_scripts.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <exception>

namespace qm {

namespace {

// Null without a names table, so callers test the result before reading it.
const TUnicodeMapping* RecipeUnicodeInfo(int32_t aCodePoint) {
    return GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodePoint) : nullptr;
}

// Takes the whole block, including marks that sit below or through a letter, such as 0x0323 and
// 0x0338. Whether a mark really sits above is decided by its combining class in
// AddMembersFromMapping.
bool IsCombiningAboveRange(int32_t aCodePoint) {
    return aCodePoint >= 0x0300 && aCodePoint <= 0x036F;
}

// A decomposition into a letter (not a space) and one combining mark of U+0300-U+036F.
bool DecomposesIntoLetterAndMark(const TUnicodeMapping& aInfo) {
    // The 0x0020 test drops free-standing accents: U+00A8 decomposes into a space and 0x0308 and
    // has no letter to build on.
    return aInfo.DecompositionType != TDecompositionType::dtNone && aInfo.DecompositionMapping1 != 0x0020 &&
           IsCombiningAboveRange(aInfo.DecompositionMapping2);
}

// Unicode decompositions are a few levels deep; a hostile data file could make one refer to itself.
constexpr int32_t kMaxDecompositionDepth = 16;

// Members come out innermost first. U+01D5 arrives as 0x00DC with 0x0304; 0x00DC splits again into
// 0x0055 with 0x0308, so the members are 0x0055, 0x0308, 0x0304. The substitutions run only at the
// innermost level, where the base and the first mark meet. At the depth limit the base is added
// unsplit, which ends the recursion.
void AddMembersFromMapping(TCommonComposite& aComposite, int32_t aBase, int32_t aMark, int32_t aDepth) {
    const TUnicodeMapping* baseInfo = RecipeUnicodeInfo(aBase);
    if (baseInfo != nullptr && DecomposesIntoLetterAndMark(*baseInfo) && aDepth < kMaxDecompositionDepth) {
        AddMembersFromMapping(aComposite, baseInfo->DecompositionMapping1, baseInfo->DecompositionMapping2,
                              aDepth + 1);
    } else {
        // Fonts draw the dotless forms under marks above, and comma-like marks beside or below some
        // letters that Unicode decomposes with a caron or a cedilla.
        const TUnicodeMapping* markInfo = RecipeUnicodeInfo(aMark);
        // Class 230 is Unicode's class for marks above. U+0457 (0x0456 with 0x0308) therefore
        // starts from 0x0131, while U+012F (0x0069 with the ogonek 0x0328) keeps its dot.
        if (markInfo != nullptr && markInfo->CanonicalCombiningClass == 230) {
            if (aBase == 0x0069 || aBase == 0x0456) {
                aBase = 0x0131;
            } else if (aBase == 0x006A) {
                aBase = 0x0237;
            }
        }
        // U+010F, a d with caron, becomes 0x0064 with 0x0315. Other bases keep the caron.
        if ((aBase == 0x004C || aBase == 0x0064 || aBase == 0x006C || aBase == 0x0074) && aMark == 0x030C) {
            aMark = 0x0315;
        }
        if ((aBase == 0x0047 || aBase == 0x004B || aBase == 0x004C || aBase == 0x004E || aBase == 0x006B ||
             aBase == 0x006C || aBase == 0x006E) &&
            aMark == 0x0327) {
            aMark = 0x0326;
        }
        // The g has a descender in the way, so its mark goes above: U+0123 becomes 0x0067 with
        // 0x0312, while the capital G takes 0x0326 below.
        if (aBase == 0x0067 && aMark == 0x0327) {
            aMark = 0x0312;
        }
        if ((aBase == 0x0052 || aBase == 0x0072) && aMark == 0x0327) {
            aMark = 0x0326;
        }
        auto member = std::make_unique<TCommonCompositeMember>();
        member->fCodePoints.Add(aBase);
        aComposite.Add(std::move(member));
    }
    // Added after the base in both branches, so an outer mark follows the inner ones.
    auto member = std::make_unique<TCommonCompositeMember>();
    member->fCodePoints.Add(aMark);
    aComposite.Add(std::move(member));
}

// The text before the first ".", trimmed (the whole name trimmed without one).
std::u16string NameBeforeFirstDot(const std::u16string& aName) {
    // "aacute.sc" gives "aacute"; a name that starts with the dot, such as ".notdef", gives an
    // empty text.
    const size_t dot = aName.find(u'.');
    return Trim(dot == std::u16string::npos ? std::u16string_view(aName)
                                            : std::u16string_view(aName).substr(0, dot));
}

// Splits aText at the first aSeparator: the text before it and the text after it; without one the
// whole text is the first part.
void CutRecipeTextAtFirst(std::u16string_view aText, std::u16string_view aSeparator, std::u16string& aBefore,
                          std::u16string& aAfter) {
    // aBefore is written while aText is still needed, so neither output may be the string that
    // aText views.
    const size_t pos = aText.find(aSeparator);
    if (pos == std::u16string_view::npos) {
        aBefore = std::u16string(aText);
        aAfter.clear();
        return;
    }
    aBefore = std::u16string(aText.substr(0, pos));
    aAfter = std::u16string(aText.substr(pos + aSeparator.size()));
}

std::u16string RecipeNameWithoutBlanks(const std::u16string& aText) {
    std::u16string result;
    for (char16_t c : aText) {
        if (c != u' ') {
            result.push_back(c);
        }
    }
    return result;
}

// The glyph name that the Unicode name of a Latin letter with marks spells ("Aringaboveacute").
std::u16string NameFromUnicodeName(const std::u16string& aUnicodeName) {
    if (aUnicodeName.empty()) {
        return {};
    }
    std::u16string prefix;
    std::u16string rest;
    // "LATIN SMALL LETTER A WITH RING ABOVE AND ACUTE" is cut into the prefix "LATIN SMALL", the
    // letter "A" and the marks "RING ABOVE AND ACUTE". The letter is lowered, each mark between
    // the "AND"s is lowered and appended, and the blanks go last, giving "aringaboveacute".
    CutRecipeTextAtFirst(aUnicodeName, u"LETTER", prefix, rest);
    prefix = Trim(prefix);
    std::u16string letter;
    std::u16string marks;
    CutRecipeTextAtFirst(rest, u"WITH", letter, marks);
    letter = Trim(letter);
    std::u16string built;
    if (prefix != u"LATIN") {
        if (prefix == u"LATIN CAPITAL") {
            built = letter;
        } else if (prefix == u"LATIN SMALL") {
            built = LowerCase(letter);
        }
        if (!built.empty()) {
            std::u16string_view remaining = marks;
            while (true) {
                const size_t pos = remaining.find(u"AND");
                // At the last mark pos is npos, and substr then takes all the remaining text.
                built += LowerCase(Trim(remaining.substr(0, pos)));
                if (pos == std::u16string_view::npos) {
                    break;
                }
                remaining = remaining.substr(pos + 3);
            }
            built = RecipeNameWithoutBlanks(built);
        }
    } else {
        built = TitleCaseWords(LowerCase(letter));
    }
    // Reached for other scripts and for names without "LETTER", whose prefix matches none of the
    // cases above; the full Unicode name is used instead.
    if (built.empty()) {
        built = TitleCaseWords(LowerCase(aUnicodeName));
    }
    return built;
}

} // namespace

// ---- TCommonCompositeMember

int32_t TCommonCompositeMember::FirstCodePoint() const {
    return fCodePoints.Count() > 0 ? fCodePoints.Items(0) : -1;
}

int32_t TCommonCompositeMember::MasterCodePoint() {
    // -2 means not computed yet, which lets a result of -1 be cached too. Fill the code points and
    // glyph names before the first call, because later changes to them do not alter the cached
    // value.
    if (fMasterCodePoint != -2) {
        return fMasterCodePoint;
    }
    int32_t result = FirstCodePoint();
    if (result < 0) {
        result = -1;
        for (int32_t i = 0; i < fGlyphNames.Count() && GlobalGlyphNames != nullptr; ++i) {
            const int32_t found =
                GlobalGlyphNames->GetUnicodeValue(NameBeforeFirstDot(fGlyphNames.Strings(i)));
            if (found >= 0) {
                result = found;
                break;
            }
        }
    }
    fMasterCodePoint = result;
    return result;
}

// The comparison ignores case, so "auto" in a recipe counts as well.
bool TCommonCompositeMember::AutoPos() const {
    return SameText(FPos, u"Auto");
}

bool TCommonCompositeMember::NextPos() const {
    return SameText(FPos, u"Next");
}

// ---- TCommonCompositeAlign

std::u16string TCommonCompositeAlign::GetName() const {
    AbstractError();
}

// ---- TCommonComposite

void TCommonComposite::Add(std::unique_ptr<TCommonCompositeMember> aMember) {
    TheCommonCompositeMemberList.Add(std::move(aMember));
}

void TCommonComposite::AddAlignment(std::unique_ptr<TCommonCompositeAlign> aAlign) {
    TheCommonCompositeAlignmentList.Add(std::move(aAlign));
}

void TCommonComposite::Remove(TCommonCompositeMember* aMember) {
    TheCommonCompositeMemberList.Remove(aMember);
}

int32_t TCommonComposite::GetMemberCompositeGlyphMemberIndex(const std::u16string& MemberId) const {
    const std::u16string id = Trim(MemberId);
    // Members without an id hold an empty one, so a blank search would otherwise match them.
    if (id.empty()) {
        return -1;
    }
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (SameText(Get(i)->ObjectId(), id)) {
            return i;
        }
    }
    return -1;
}

void TCommonComposite::AddMembersFromUnicodeMapping(int32_t vCodePointBase, int32_t vCodePointMark) {
    AddMembersFromMapping(*this, vCodePointBase, vCodePointMark, 0);
}

// A recipe without a positive code point can only offer its own glyph name. Otherwise the listed
// default name wins, then the name built from the Unicode name, then the general lookup, which
// falls back to an empty text.
std::u16string TCommonComposite::FriendlyName() const {
    if (fCodePoint <= 0) {
        return fGlyphName;
    }
    const TUnicodeMapping* info = RecipeUnicodeInfo(fCodePoint);
    const std::u16string built = NameFromUnicodeName(info != nullptr ? info->UnicodeName : std::u16string());
    const std::u16string listed = DefaultGlyphNameForCodePoint(fCodePoint);
    if (!listed.empty()) {
        return listed;
    }
    if (!built.empty()) {
        return built;
    }
    return GlyphNameForCodePointDef(fCodePoint, u"");
}

int CompareRecipes(TCommonComposite* const& aLeft, TCommonComposite* const& aRight) {
    const int32_t left = aLeft->CodePoint();
    const int32_t right = aRight->CodePoint();
    if (left >= 0 && right >= 0) {
        return left < right ? -1 : (left > right ? 1 : 0);
    }
    if (left >= 0) {
        return -1;
    }
    if (right >= 0) {
        return 1;
    }
    if (aLeft->GlyphName().empty() || aRight->GlyphName().empty()) {
        return 0;
    }
    std::u16string leftBase;
    std::u16string leftSuffix;
    std::u16string rightBase;
    std::u16string rightSuffix;
    CutRecipeTextAtFirst(aLeft->GlyphName(), u".", leftBase, leftSuffix);
    CutRecipeTextAtFirst(aRight->GlyphName(), u".", rightBase, rightSuffix);
    // Comparing suffixes first keeps variants together: "jdotaccent" has no suffix and sorts
    // before "ibar.dotless", although its base comes later.
    const int bySuffix = CompareStr(leftSuffix, rightSuffix);
    if (bySuffix != 0) {
        return bySuffix < 0 ? -1 : 1;
    }
    const int byBase = CompareStr(Trim(leftBase), Trim(rightBase));
    return byBase < 0 ? -1 : (byBase > 0 ? 1 : 0);
}

// ---- TCommonCompositesInstance

void TCommonCompositesInstance::Add(std::unique_ptr<TCommonComposite> aComposite) {
    TheCommonCompositesList.Add(std::move(aComposite));
}

void TCommonCompositesInstance::Remove(TCommonComposite* aComposite) {
    TheCommonCompositesList.Remove(aComposite);
}

TCommonComposite* TCommonCompositesInstance::GetByGlyphCodePoint(int32_t aCodePoint) const {
    // Recipes known only by name store -1, so searching for -1 would return one of them.
    if (aCodePoint < 0) {
        return nullptr;
    }
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Get(i)->CodePoint() == aCodePoint) {
            return Get(i);
        }
    }
    return nullptr;
}

TCommonComposite* TCommonCompositesInstance::GetByGlyphName(const std::u16string& aGlyphName) const {
    if (aGlyphName.empty()) {
        return nullptr;
    }
    // Searching from the end lets a recipe added later take precedence over an earlier one of the
    // same name.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Get(i)->GlyphName() == aGlyphName) {
            return Get(i);
        }
    }
    return nullptr;
}

std::u16string TCommonCompositesInstance::LoadDataFile(const std::u16string& Filename) {
    std::u16string text;
    try {
        LoadFromFile(Filename);
        return text;
    } catch (const Exception& e) {
        // The recorded location already names the file, line and column; without one the message
        // stands alone.
        text = fLastErrorLocation.empty() ? e.Message() : fLastErrorLocation + u": " + e.Message();
    } catch (const std::exception& e) {
        text = Filename + u": " + Utf8ToUtf16(e.what());
    }
    // The text is passed as an argument, so a percent sign in it is not read as a format.
    LogError(u"%s", {text});
    return text;
}

// ---- the two sets

TCommonCompositesInstance1::TCommonCompositesInstance1() {
    try {
        // The second lookup runs only when the first finds nothing, so the two copies are never
        // merged. With neither, the set stays empty.
        std::u16string path;
        // The user's copy in the settings folder first, then the program's in its "data" folder.
        if (TSystemUtils::GetBestDataPath(u"Composites", u"CompositeData.xml", path) ||
            TSystemUtils::GetBestSourceDataPath(u"data/Composites", u"CompositeData.xml", path)) {
            LoadDataFile(path);
        }
    } catch (const std::exception&) {
        // The set stays as read so far; locating the file is no reason to stop the program.
    }
}

TCommonCompositesInstance2::TCommonCompositesInstance2() {
    // Must come first, since it clears the set and would discard recipes added before it. Sorting
    // comes last to cover the hand-made ones too.
    AddUnicodeDecompositions();
    AddExtraDecompositions();
    AddRecipe(-1, u"idotaccent", 0x0131, 0x0307);
    AddRecipe(-1, u"jdotaccent", 0x0237, 0x0307);
    SortRecipes();
}

// Pass -1 for a glyph known only by name, and a null name for one known by its code point. The
// pair still goes through the usual splitting and substitutions.
void TCommonCompositesInstance2::AddRecipe(int32_t aCodePoint, const char16_t* aGlyphName, int32_t aBase,
                                           int32_t aMark) {
    auto composite = std::make_unique<TCommonComposite>(this);
    composite->SetCodePoint(aCodePoint);
    if (aGlyphName != nullptr) {
        composite->SetGlyphName(aGlyphName);
    }
    composite->AddMembersFromUnicodeMapping(aBase, aMark);
    Add(std::move(composite));
}

void TCommonCompositesInstance2::AddUnicodeDecompositions() {
    // Clearing before the null test means that missing Unicode data leaves an empty set, not an
    // old one.
    Clear();
    if (GlobalUnicodeNames == nullptr) {
        return;
    }
    const TUnicodeNames& names = *GlobalUnicodeNames;
    for (int32_t i = names.Count() - 1; i >= 0; --i) {
        const TUnicodeMapping& info = names.Items(i);
        // The limit keeps the accented letters of 0x1E00-0x1EFF but drops symbols such as U+2260,
        // an equals sign with 0x0338.
        if (info.UnicodeValue >= 0x2000 || !DecomposesIntoLetterAndMark(info)) {
            continue;
        }
        auto composite = std::make_unique<TCommonComposite>(this);
        composite->SetCodePoint(info.UnicodeValue);
        composite->AddMembersFromUnicodeMapping(info.DecompositionMapping1, info.DecompositionMapping2);
        // The script is taken from the innermost base after substitution. Member 0 exists because
        // the mapping call adds at least a base and a mark. U+03AC starts from the Greek 0x03B1,
        // so its recipe is not added and is freed at the end of the pass.
        const uint32_t script =
            GlobalUnicodeScripts != nullptr
                ? GlobalUnicodeScripts->GetScript(composite->Get(0)->FirstCodePoint()).Script()
                : ScriptCodeNone;
        if (script == ScriptTag("latn") || script == ScriptTag("cyrl")) {
            Add(std::move(composite));
        }
    }
}

void TCommonCompositesInstance2::AddExtraDecompositions() {
    // The scan cannot supply these three: U+1E9A decomposes with 0x02BE, outside the accepted mark
    // range, and U+00D8 and U+00F8 have no Unicode decomposition.
    AddRecipe(0x1E9A, nullptr, 0x0061, 0x0357);
    AddRecipe(0x00D8, nullptr, 0x004F, 0x0338);
    AddRecipe(0x00F8, nullptr, 0x006F, 0x0338);
    // Marks below or through the letter leave the i dotted in the normal substitutions, so the
    // dotless variants name 0x0131 or 0x0237 as the base outright.
    AddRecipe(-1, u"iogonek.dotless", 0x0131, 0x0328);
    AddRecipe(-1, u"ibar.dotless", 0x0131, 0x0335);
    AddRecipe(-1, u"itildebelow.dotless", 0x0131, 0x0330);
    AddRecipe(-1, u"idotbelow.dotless", 0x0131, 0x0323);
    AddRecipe(-1, u"jbar.dotless", 0x0237, 0x0335);
}

void TCommonCompositesInstance2::SortRecipes() {
    // Sorting changes only the order seen by index; the lookups by code point and name scan the
    // list and do not rely on it.
    TheCommonCompositesList.Sort(CompareRecipes);
}

} // namespace qm
