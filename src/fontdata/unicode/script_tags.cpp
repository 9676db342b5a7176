/*
 * Names, classifies and compares OpenType script codes, and turns typed text into a tag. Look-ups
 * by code or by name walk the constant table KnownScripts from the top, so its row order decides
 * which name a shared tag gets. Names that no row answers go on to a second, smaller table, and
 * codes found in a row are moved to their version-2 tag. The group tests use fixed lists of tags
 * instead of the table, and the filter functions are built on those tests. Nothing here changes
 * shared state, so no order of calls is needed.
 */
#include "fontdata/unicode/script_tags.h"

#include "rtl/strings.h"

#include <algorithm>
#include <initializer_list>

namespace qm {

// Unpacks the signature into its four bytes, lowest byte first, so 0x6E74616C gives "latn".
std::string TOpenTypeScriptTag::ToAnsiString2() const {
    std::array<char, 4> bytes = Tag();
    // The length is passed explicitly because the bytes have no terminating zero, and because zero
    // bytes are part of the result: ScriptCodeCommon gives four characters, a 1 followed by three
    // zeros.
    return std::string(bytes.data(), bytes.size());
}

// Goes through the single-byte form, so blanks that pad a short tag are still there;
// ScriptCodeToTagText is the variant that trims them.
std::u16string TOpenTypeScriptTag::ToString() const {
    return AnsiToUnicode(ToAnsiString2());
}

// Row order is a rule as well as a display order: searches stop at the first hit, so 'kana' is
// named Hiragana and never Katakana. The size has to match the number of rows. With too few, the
// remaining elements would be filled with signature 0, and ScriptCodeNone would then count as a
// known script; with too many, the code does not compile. Tags shorter than four letters carry
// their blanks ('yi  '), and case matters, as in 'DFLT'.
const std::array<TOpenTypeScriptDesc, 174> KnownScripts = {{
    {u"Adlam", u"Adlam", TOpenTypeScriptTag(ScriptTag("adlm"))},
    {u"Ahom", u"Ahom", TOpenTypeScriptTag(ScriptTag("ahom"))},
    {u"Anatolian Hieroglyphs", u"AnatolianHieroglyphs", TOpenTypeScriptTag(ScriptTag("hluw"))},
    {u"Arabic", u"Arabic", TOpenTypeScriptTag(ScriptTag("arab"))},
    {u"Armenian", u"Armenian", TOpenTypeScriptTag(ScriptTag("armn"))},
    {u"Avestan", u"Avestan", TOpenTypeScriptTag(ScriptTag("avst"))},
    {u"Balinese", u"Balinese", TOpenTypeScriptTag(ScriptTag("bali"))},
    {u"Bamum", u"Bamum", TOpenTypeScriptTag(ScriptTag("bamu"))},
    {u"Bassa Vah", u"BassaVah", TOpenTypeScriptTag(ScriptTag("bass"))},
    {u"Batak", u"Batak", TOpenTypeScriptTag(ScriptTag("batk"))},
    {u"Bengali", u"Bengali", TOpenTypeScriptTag(ScriptTag("beng"))},
    {u"Bengali v.2", u"BengaliV2", TOpenTypeScriptTag(ScriptTag("bng2"))},
    {u"Bhaiksuki", u"Bhaiksuki", TOpenTypeScriptTag(ScriptTag("bhks"))},
    {u"Bopomofo", u"Bopomofo", TOpenTypeScriptTag(ScriptTag("bopo"))},
    {u"Brahmi", u"Brahmi", TOpenTypeScriptTag(ScriptTag("brah"))},
    {u"Braille", u"Braille", TOpenTypeScriptTag(ScriptTag("brai"))},
    {u"Buginese", u"Buginese", TOpenTypeScriptTag(ScriptTag("bugi"))},
    {u"Buhid", u"Buhid", TOpenTypeScriptTag(ScriptTag("buhd"))},
    {u"Byzantine Music", u"ByzantineMusic", TOpenTypeScriptTag(ScriptTag("byzm"))},
    {u"Canadian Syllabics", u"CanadianSyllabics", TOpenTypeScriptTag(ScriptTag("cans"))},
    {u"Carian", u"Carian", TOpenTypeScriptTag(ScriptTag("cari"))},
    {u"Caucasian Albanian", u"CaucasianAlbanian", TOpenTypeScriptTag(ScriptTag("aghb"))},
    {u"Chakma", u"Chakma", TOpenTypeScriptTag(ScriptTag("cakm"))},
    {u"Cham", u"Cham", TOpenTypeScriptTag(ScriptTag("cham"))},
    {u"Cherokee", u"Cherokee", TOpenTypeScriptTag(ScriptTag("cher"))},
    {u"Chorasmian", u"Chorasmian", TOpenTypeScriptTag(ScriptTag("chrs"))},
    {u"CJK Ideographic", u"CJKIdeographic", TOpenTypeScriptTag(ScriptTag("hani"))},
    {u"Coptic", u"Coptic", TOpenTypeScriptTag(ScriptTag("copt"))},
    {u"Cypriot Syllabary", u"CypriotSyllabary", TOpenTypeScriptTag(ScriptTag("cprt"))},
    {u"Cypro-Minoan", u"CyproMinoan", TOpenTypeScriptTag(ScriptTag("cpmn"))},
    {u"Cyrillic", u"Cyrillic", TOpenTypeScriptTag(ScriptTag("cyrl"))},
    {u"Default", u"Default", TOpenTypeScriptTag(ScriptTag("DFLT"))},
    {u"Deseret", u"Deseret", TOpenTypeScriptTag(ScriptTag("dsrt"))},
    {u"Devanagari", u"Devanagari", TOpenTypeScriptTag(ScriptTag("deva"))},
    {u"Devanagari v.2", u"DevanagariV2", TOpenTypeScriptTag(ScriptTag("dev2"))},
    {u"Dives Akuru", u"DivesAkuru", TOpenTypeScriptTag(ScriptTag("diak"))},
    {u"Dogra", u"Dogra", TOpenTypeScriptTag(ScriptTag("dogr"))},
    {u"Duployan", u"Duployan", TOpenTypeScriptTag(ScriptTag("dupl"))},
    {u"Egyptian Hieroglyphs", u"EgyptianHieroglyphs", TOpenTypeScriptTag(ScriptTag("egyp"))},
    {u"Elbasan", u"Elbasan", TOpenTypeScriptTag(ScriptTag("elba"))},
    {u"Elymaic", u"Elymaic", TOpenTypeScriptTag(ScriptTag("elym"))},
    {u"Ethiopic", u"Ethiopic", TOpenTypeScriptTag(ScriptTag("ethi"))},
    {u"Georgian", u"Georgian", TOpenTypeScriptTag(ScriptTag("geor"))},
    {u"Glagolitic", u"Glagolitic", TOpenTypeScriptTag(ScriptTag("glag"))},
    {u"Gothic", u"Gothic", TOpenTypeScriptTag(ScriptTag("goth"))},
    {u"Grantha", u"Grantha", TOpenTypeScriptTag(ScriptTag("gran"))},
    {u"Greek", u"Greek", TOpenTypeScriptTag(ScriptTag("grek"))},
    {u"Gujarati", u"Gujarati", TOpenTypeScriptTag(ScriptTag("gujr"))},
    {u"Gujarati v.2", u"GujaratiV2", TOpenTypeScriptTag(ScriptTag("gjr2"))},
    {u"Gunjala Gondi", u"GunjalaGondi", TOpenTypeScriptTag(ScriptTag("gong"))},
    {u"Gurmukhi", u"Gurmukhi", TOpenTypeScriptTag(ScriptTag("guru"))},
    {u"Gurmukhi v.2", u"GurmukhiV2", TOpenTypeScriptTag(ScriptTag("gur2"))},
    {u"Hangul", u"Hangul", TOpenTypeScriptTag(ScriptTag("hang"))},
    {u"Hangul Jamo", u"HangulJamo", TOpenTypeScriptTag(ScriptTag("jamo"))},
    {u"Hanifi Rohingya", u"HanifiRohingya", TOpenTypeScriptTag(ScriptTag("rohg"))},
    {u"Hanunoo", u"Hanunoo", TOpenTypeScriptTag(ScriptTag("hano"))},
    {u"Hatran", u"Hatran", TOpenTypeScriptTag(ScriptTag("hatr"))},
    {u"Hebrew", u"Hebrew", TOpenTypeScriptTag(ScriptTag("hebr"))},
    {u"Hiragana", u"Hiragana", TOpenTypeScriptTag(ScriptTag("kana"))},
    {u"Imperial Aramaic", u"ImperialAramaic", TOpenTypeScriptTag(ScriptTag("armi"))},
    {u"Inscriptional Pahlavi", u"InscriptionalPahlavi", TOpenTypeScriptTag(ScriptTag("phli"))},
    {u"Inscriptional Parthian", u"InscriptionalParthian", TOpenTypeScriptTag(ScriptTag("prti"))},
    {u"Javanese", u"Javanese", TOpenTypeScriptTag(ScriptTag("java"))},
    {u"Kaithi", u"Kaithi", TOpenTypeScriptTag(ScriptTag("kthi"))},
    {u"Kannada", u"Kannada", TOpenTypeScriptTag(ScriptTag("knda"))},
    {u"Kannada v.2", u"KannadaV2", TOpenTypeScriptTag(ScriptTag("knd2"))},
    {u"Katakana", u"Katakana", TOpenTypeScriptTag(ScriptTag("kana"))},
    {u"Kayah Li", u"KayahLi", TOpenTypeScriptTag(ScriptTag("kali"))},
    {u"Kharosthi", u"Kharosthi", TOpenTypeScriptTag(ScriptTag("khar"))},
    {u"Khitan Small Script", u"KhitanSmallScript", TOpenTypeScriptTag(ScriptTag("kits"))},
    {u"Khmer", u"Khmer", TOpenTypeScriptTag(ScriptTag("khmr"))},
    {u"Khojki", u"Khojki", TOpenTypeScriptTag(ScriptTag("khoj"))},
    {u"Khudawadi", u"Khudawadi", TOpenTypeScriptTag(ScriptTag("sind"))},
    {u"Lao", u"Lao", TOpenTypeScriptTag(ScriptTag("lao "))},
    {u"Latin", u"Latin", TOpenTypeScriptTag(ScriptTag("latn"))},
    {u"Lepcha", u"Lepcha", TOpenTypeScriptTag(ScriptTag("lepc"))},
    {u"Limbu", u"Limbu", TOpenTypeScriptTag(ScriptTag("limb"))},
    {u"Linear A", u"LinearA", TOpenTypeScriptTag(ScriptTag("lina"))},
    {u"Linear B", u"LinearB", TOpenTypeScriptTag(ScriptTag("linb"))},
    {u"Lisu", u"Lisu", TOpenTypeScriptTag(ScriptTag("lisu"))},
    {u"Lycian", u"Lycian", TOpenTypeScriptTag(ScriptTag("lyci"))},
    {u"Lydian", u"Lydian", TOpenTypeScriptTag(ScriptTag("lydi"))},
    {u"Mahajani", u"Mahajani", TOpenTypeScriptTag(ScriptTag("mahj"))},
    {u"Makasar", u"Makasar", TOpenTypeScriptTag(ScriptTag("maka"))},
    {u"Malayalam", u"Malayalam", TOpenTypeScriptTag(ScriptTag("mlym"))},
    {u"Malayalam v.2", u"MalayalamV2", TOpenTypeScriptTag(ScriptTag("mlm2"))},
    {u"Mandaic, Mandaean", u"MandaicMandaean", TOpenTypeScriptTag(ScriptTag("mand"))},
    {u"Manichaean", u"Manichaean", TOpenTypeScriptTag(ScriptTag("mani"))},
    {u"Marchen", u"Marchen", TOpenTypeScriptTag(ScriptTag("marc"))},
    {u"Masaram Gondi", u"MasaramGondi", TOpenTypeScriptTag(ScriptTag("gonm"))},
    {u"Mathematical Alphanumeric Symbols", u"MathematicalAlphanumericSymbols",
     TOpenTypeScriptTag(ScriptTag("math"))},
    {u"Medefaidrin", u"Medefaidrin", TOpenTypeScriptTag(ScriptTag("medf"))},
    {u"Meitei Mayek", u"MeiteiMayek", TOpenTypeScriptTag(ScriptTag("mtei"))},
    {u"Mende Kikakui", u"MendeKikakui", TOpenTypeScriptTag(ScriptTag("mend"))},
    {u"Meroitic Cursive", u"MeroiticCursive", TOpenTypeScriptTag(ScriptTag("merc"))},
    {u"Meroitic Hieroglyphs", u"MeroiticHieroglyphs", TOpenTypeScriptTag(ScriptTag("mero"))},
    {u"Miao", u"Miao", TOpenTypeScriptTag(ScriptTag("plrd"))},
    {u"Modi", u"Modi", TOpenTypeScriptTag(ScriptTag("modi"))},
    {u"Mongolian", u"Mongolian", TOpenTypeScriptTag(ScriptTag("mong"))},
    {u"Mro", u"Mro", TOpenTypeScriptTag(ScriptTag("mroo"))},
    {u"Multani", u"Multani", TOpenTypeScriptTag(ScriptTag("mult"))},
    {u"Musical Symbols", u"MusicalSymbols", TOpenTypeScriptTag(ScriptTag("musc"))},
    {u"Myanmar", u"Myanmar", TOpenTypeScriptTag(ScriptTag("mymr"))},
    {u"Myanmar v.2", u"MyanmarV2", TOpenTypeScriptTag(ScriptTag("mym2"))},
    {u"Nabataean", u"Nabataean", TOpenTypeScriptTag(ScriptTag("nbat"))},
    {u"Nandinagari", u"Nandinagari", TOpenTypeScriptTag(ScriptTag("nand"))},
    {u"Newa", u"Newa", TOpenTypeScriptTag(ScriptTag("newa"))},
    {u"New Tai Lue", u"NewTaiLue", TOpenTypeScriptTag(ScriptTag("talu"))},
    {u"N'Ko", u"NKo", TOpenTypeScriptTag(ScriptTag("nko "))},
    {u"Nüshu", u"Nushu", TOpenTypeScriptTag(ScriptTag("nshu"))},
    {u"Nyiakeng Puachue Hmong", u"NyiakengPuachueHmong", TOpenTypeScriptTag(ScriptTag("hmnp"))},
    {u"Odia", u"Odia", TOpenTypeScriptTag(ScriptTag("orya"))},
    {u"Odia v.2", u"OdiaV2", TOpenTypeScriptTag(ScriptTag("ory2"))},
    {u"Ogham", u"Ogham", TOpenTypeScriptTag(ScriptTag("ogam"))},
    {u"Ol Chiki", u"OlChiki", TOpenTypeScriptTag(ScriptTag("olck"))},
    {u"Old Italic", u"OldItalic", TOpenTypeScriptTag(ScriptTag("ital"))},
    {u"Old Hungarian", u"OldHungarian", TOpenTypeScriptTag(ScriptTag("hung"))},
    {u"Old North Arabian", u"OldNorthArabian", TOpenTypeScriptTag(ScriptTag("narb"))},
    {u"Old Permic", u"OldPermic", TOpenTypeScriptTag(ScriptTag("perm"))},
    {u"Old Persian Cuneiform", u"OldPersianCuneiform", TOpenTypeScriptTag(ScriptTag("xpeo"))},
    {u"Old Sogdian", u"OldSogdian", TOpenTypeScriptTag(ScriptTag("sogo"))},
    {u"Old South Arabian", u"OldSouthArabian", TOpenTypeScriptTag(ScriptTag("sarb"))},
    {u"Old Turkic, Orkhon Runic", u"OldTurkicOrkhonRunic", TOpenTypeScriptTag(ScriptTag("orkh"))},
    {u"Old Uyghur", u"OldUyghur", TOpenTypeScriptTag(ScriptTag("ougr"))},
    {u"Osage", u"Osage", TOpenTypeScriptTag(ScriptTag("osge"))},
    {u"Osmanya", u"Osmanya", TOpenTypeScriptTag(ScriptTag("osma"))},
    {u"Pahawh Hmong", u"PahawhHmong", TOpenTypeScriptTag(ScriptTag("hmng"))},
    {u"Palmyrene", u"Palmyrene", TOpenTypeScriptTag(ScriptTag("palm"))},
    {u"Pau Cin Hau", u"PauCinHau", TOpenTypeScriptTag(ScriptTag("pauc"))},
    {u"Phags-pa", u"PhagsPa", TOpenTypeScriptTag(ScriptTag("phag"))},
    {u"Phoenician", u"Phoenician", TOpenTypeScriptTag(ScriptTag("phnx"))},
    {u"Psalter Pahlavi", u"PsalterPahlavi", TOpenTypeScriptTag(ScriptTag("phlp"))},
    {u"Rejang", u"Rejang", TOpenTypeScriptTag(ScriptTag("rjng"))},
    {u"Runic", u"Runic", TOpenTypeScriptTag(ScriptTag("runr"))},
    {u"Samaritan", u"Samaritan", TOpenTypeScriptTag(ScriptTag("samr"))},
    {u"Saurashtra", u"Saurashtra", TOpenTypeScriptTag(ScriptTag("saur"))},
    {u"Sharada", u"Sharada", TOpenTypeScriptTag(ScriptTag("shrd"))},
    {u"Shavian", u"Shavian", TOpenTypeScriptTag(ScriptTag("shaw"))},
    {u"Siddham", u"Siddham", TOpenTypeScriptTag(ScriptTag("sidd"))},
    {u"Sign Writing", u"SignWriting", TOpenTypeScriptTag(ScriptTag("sgnw"))},
    {u"Sinhala", u"Sinhala", TOpenTypeScriptTag(ScriptTag("sinh"))},
    {u"Sogdian", u"Sogdian", TOpenTypeScriptTag(ScriptTag("sogd"))},
    {u"Sora Sompeng", u"SoraSompeng", TOpenTypeScriptTag(ScriptTag("sora"))},
    {u"Soyombo", u"Soyombo", TOpenTypeScriptTag(ScriptTag("soyo"))},
    {u"Sumero-Akkadian Cuneiform", u"SumeroAkkadianCuneiform", TOpenTypeScriptTag(ScriptTag("xsux"))},
    {u"Sundanese", u"Sundanese", TOpenTypeScriptTag(ScriptTag("sund"))},
    {u"Syloti Nagri", u"SylotiNagri", TOpenTypeScriptTag(ScriptTag("sylo"))},
    {u"Syriac", u"Syriac", TOpenTypeScriptTag(ScriptTag("syrc"))},
    {u"Tagalog", u"Tagalog", TOpenTypeScriptTag(ScriptTag("tglg"))},
    {u"Tagbanwa", u"Tagbanwa", TOpenTypeScriptTag(ScriptTag("tagb"))},
    {u"Tai Le", u"TaiLe", TOpenTypeScriptTag(ScriptTag("tale"))},
    {u"Tai Tham", u"TaiTham", TOpenTypeScriptTag(ScriptTag("lana"))},
    {u"Tai Viet", u"TaiViet", TOpenTypeScriptTag(ScriptTag("tavt"))},
    {u"Takri", u"Takri", TOpenTypeScriptTag(ScriptTag("takr"))},
    {u"Tamil", u"Tamil", TOpenTypeScriptTag(ScriptTag("taml"))},
    {u"Tamil v.2", u"TamilV2", TOpenTypeScriptTag(ScriptTag("tml2"))},
    {u"Tangsa", u"Tangsa", TOpenTypeScriptTag(ScriptTag("tnsa"))},
    {u"Tangut", u"Tangut", TOpenTypeScriptTag(ScriptTag("tang"))},
    {u"Telugu", u"Telugu", TOpenTypeScriptTag(ScriptTag("telu"))},
    {u"Telugu v.2", u"TeluguV2", TOpenTypeScriptTag(ScriptTag("tel2"))},
    {u"Thaana", u"Thaana", TOpenTypeScriptTag(ScriptTag("thaa"))},
    {u"Thai", u"Thai", TOpenTypeScriptTag(ScriptTag("thai"))},
    {u"Tibetan", u"Tibetan", TOpenTypeScriptTag(ScriptTag("tibt"))},
    {u"Tifinagh", u"Tifinagh", TOpenTypeScriptTag(ScriptTag("tfng"))},
    {u"Tirhuta", u"Tirhuta", TOpenTypeScriptTag(ScriptTag("tirh"))},
    {u"Toto", u"Toto", TOpenTypeScriptTag(ScriptTag("toto"))},
    {u"Ugaritic Cuneiform", u"UgariticCuneiform", TOpenTypeScriptTag(ScriptTag("ugar"))},
    {u"Vai", u"Vai", TOpenTypeScriptTag(ScriptTag("vai "))},
    {u"Vithkuqi", u"Vithkuqi", TOpenTypeScriptTag(ScriptTag("vith"))},
    {u"Wancho", u"Wancho", TOpenTypeScriptTag(ScriptTag("wcho"))},
    {u"Warang Citi", u"WarangCiti", TOpenTypeScriptTag(ScriptTag("wara"))},
    {u"Yezidi", u"Yezidi", TOpenTypeScriptTag(ScriptTag("yezi"))},
    {u"Yi", u"Yi", TOpenTypeScriptTag(ScriptTag("yi  "))},
    {u"Zanabazar Square", u"ZanabazarSquare", TOpenTypeScriptTag(ScriptTag("zanb"))},
}};

namespace {

// Linear search for an exact match. A version-1 tag and its version-2 tag are different codes
// here, so a list that is to accept both must name both.
bool IsOneOfScripts(uint32_t script, std::initializer_list<uint32_t> codes) {
    return std::find(codes.begin(), codes.end(), script) != codes.end();
}

// The single search by code that the naming and existence functions share. The pointer refers into
// the constant table, so it stays valid and is not to be freed. Codes without a row, including the
// small special values such as ScriptCodeMixed, give null, which callers must handle.
const TOpenTypeScriptDesc* FindScriptRow(uint32_t script) {
    for (const TOpenTypeScriptDesc& row : KnownScripts) {
        // Compares all four bytes, padding included: 'lao ' with its blank is found, while a code
        // whose last byte is zero instead of a blank is not.
        if (row.Script.IsSame(script)) {
            return &row;
        }
    }
    return nullptr;
}

// Unicode Script values whose identifier differs from the Description of their row, or that have no
// row of their own. The Indic names are deliberately not moved to their version-2 tags here.
struct TScriptCodeFallback {
    // Compared character for character, so it must be spelled with the underscores and capitals of
    // the property value, unlike the ShortName of a table row.
    std::u16string_view Name;
    // Returned unchanged, without a pass through ScriptTagToVersion2: "Oriya" gives 'orya',
    // whereas the name "Odia", found in a row, gives 'ory2'.
    uint32_t Code;
};
// Consulted only after the rows have failed, so an entry whose name also matches a ShortName would
// never be reached. "Mandaic" needs its entry because the row's identifier is "MandaicMandaean".
// An entry with ScriptCodeNoTag tells a script that is recognised but has no tag here from an
// unknown name, which gives ScriptCodeNone.
constexpr std::array<TScriptCodeFallback, 13> kScriptCodeFallbacks = {{
    {u"Common", ScriptCodeCommon},
    {u"Oriya", ScriptTag("orya")},
    {u"Canadian_Aboriginal", ScriptCodeNoTag},
    {u"Han", ScriptTag("hani")},
    {u"Inherited", ScriptCodeInherited},
    {u"Ugaritic", ScriptTag("ugar")},
    {u"Cypriot", ScriptTag("cprt")},
    {u"Old_Persian", ScriptTag("xpeo")},
    {u"Kharoshthi", ScriptTag("khar")},
    {u"Cuneiform", ScriptCodeNoTag},
    {u"Meetei_Mayek", ScriptTag("mtei")},
    {u"Old_Turkic", ScriptTag("orkh")},
    {u"Mandaic", ScriptTag("mand")},
}};

} // namespace

// Tries the rows first and the fallbacks second. "Old_Italic" becomes "OLDITALIC", matches the row
// "OldItalic" and gives 'ital'; "Devanagari" matches the 'deva' row and gives 'dev2'; "Han"
// matches no row and gets 'hani' from the fallbacks. An empty or unknown name gives
// ScriptCodeNone.
uint32_t ScriptCodeFromPropertyName(std::u16string_view name) {
    // Underscores are dropped because the ShortNames have none. The key serves the row search
    // only; the fallback search below uses the name as it was passed.
    std::u16string key = UpperCase(StringReplaceAll(name, u"_", u""));
    for (const TOpenTypeScriptDesc& row : KnownScripts) {
        // SameText ignores case, so "NKO" made from "Nko" still meets the ShortName "NKo".
        if (SameText(row.ShortName, key)) {
            // The row found may hold the older tag, so the move to version 2 happens here and the
            // rows can keep both versions apart under their own names.
            return ScriptTagToVersion2(row.Script.Signature);
        }
    }
    for (const TScriptCodeFallback& fallback : kScriptCodeFallbacks) {
        if (fallback.Name == name) {
            return fallback.Code;
        }
    }
    // Reached for names in neither table. The result is 0, which MergeScriptCodes treats as no
    // information rather than as a script of its own.
    return ScriptCodeNone;
}

// Applying it twice changes nothing more, since none of the version-2 tags appears on the left
// side of a pair. The special values, such as Common, pass through as well.
uint32_t ScriptTagToVersion2(uint32_t script) {
    // Each pair holds the old tag first and the new one second. A script added here also changes
    // what ScriptCodeFromPropertyName returns for its row.
    static constexpr std::array<std::pair<uint32_t, uint32_t>, 10> kVersion2 = {{
        {ScriptTag("deva"), ScriptTag("dev2")},
        {ScriptTag("beng"), ScriptTag("bng2")},
        {ScriptTag("gujr"), ScriptTag("gjr2")},
        {ScriptTag("guru"), ScriptTag("gur2")},
        {ScriptTag("knda"), ScriptTag("knd2")},
        {ScriptTag("mlym"), ScriptTag("mlm2")},
        {ScriptTag("orya"), ScriptTag("ory2")},
        {ScriptTag("taml"), ScriptTag("tml2")},
        {ScriptTag("telu"), ScriptTag("tel2")},
        {ScriptTag("mymr"), ScriptTag("mym2")},
    }};
    for (const auto& [v1, v2] : kVersion2) {
        if (script == v1) {
            return v2;
        }
    }
    return script;
}

// The special values have no row either, so Common, Inherited and Mixed are also shown as
// "Unknown". The view from the table is copied into a string that the caller owns.
std::u16string ScriptCodeToName(uint32_t script) {
    const TOpenTypeScriptDesc* row = FindScriptRow(script);
    return row ? std::u16string(row->Description) : std::u16string(u"Unknown");
}

// Not an exact inverse of ScriptCodeFromPropertyName: "Devanagari" leads to 'dev2', which comes
// back as "DevanagariV2", and "Katakana" leads to 'kana', which comes back as "Hiragana". An
// unlisted tag such as 'abcd' gives "Unknown_abcd", so different unlisted tags stay
// distinguishable.
std::u16string ScriptCodeToPropertyName(uint32_t script) {
    const TOpenTypeScriptDesc* row = FindScriptRow(script);
    return row ? std::u16string(row->ShortName) : u"Unknown_" + ScriptCodeToTagText(script);
}

std::u16string ScriptCodeToTagText(uint32_t script) {
    // Trimming works on the text, not on the code, so the result may be shorter than four
    // characters; TryStringToTagValue pads it again, taking "yi" back to 'yi  '.
    return Trim(TOpenTypeScriptTag(script).ToString());
}

// True for any code with a row, which includes 'DFLT' although it names no particular script. The
// special values give false.
bool IsKnownScriptCode(uint32_t script) {
    return FindScriptRow(script) != nullptr;
}

bool ScriptCodeExists(uint32_t script) {
    // Simply forwards, so the two functions cannot disagree about a code.
    return IsKnownScriptCode(script);
}

// ScriptCodeNoTag and ScriptCodeMixed are not included: the first stands for a definite script,
// the second for at least two, so neither is an open question that neighbouring text could settle.
bool IsUndeterminedScriptCode(uint32_t script) {
    return script == ScriptCodeNone || script == ScriptCodeCommon || script == ScriptCodeInherited;
}

// Common and Inherited are listed, so text of digits and punctuation passes this test too, while
// ScriptCodeNone and ScriptCodeMixed do not.
bool IsEuropeanScript(uint32_t script) {
    return IsOneOfScripts(script, {ScriptCodeCommon, ScriptCodeInherited, ScriptTag("grek"),
                                   ScriptTag("cyrl"), ScriptTag("ogam"), ScriptTag("armn"), ScriptTag("latn"),
                                   ScriptTag("runr"), ScriptTag("geor")});
}

// Also the basis of ScriptMatchesDirection, so a tag added here moves from filter 0 to filter 1
// there. 'nko ' must keep its blank, as the tag is compared with all four bytes. Codes outside the
// list, the special values included, give false.
bool IsRightToLeftScript(uint32_t script) {
    return IsOneOfScripts(script,
                          {ScriptTag("nko "), ScriptTag("thaa"), ScriptTag("arab"), ScriptTag("syrc"),
                           ScriptTag("mand"), ScriptTag("adlm"), ScriptTag("hebr"), ScriptTag("samr")});
}

// Devanagari and Telugu are listed under both their old and their new tags because the comparison
// is exact. This list decides what a Common or Inherited filter accepts in
// ScriptMatchesComplexFilter.
bool IsComplexPreviewScript(uint32_t script) {
    return IsOneOfScripts(script, {ScriptTag("tel2"), ScriptTag("dev2"), ScriptTag("thaa"), ScriptTag("deva"),
                                   ScriptTag("arab"), ScriptTag("syrc"), ScriptTag("beng"), ScriptTag("thai"),
                                   ScriptTag("hebr"), ScriptTag("telu")});
}

// A narrower list than the one in IsComplexPreviewScript: 'thai' and 'thaa', for instance, pass
// there but not here. It plays the same part for ScriptMatchesShapingFilter.
bool IsShapingFilterScript(uint32_t script) {
    return IsOneOfScripts(script, {ScriptTag("dev2"), ScriptTag("deva"), ScriptTag("arab"), ScriptTag("syrc"),
                                   ScriptTag("beng"), ScriptTag("hebr")});
}

// The codes are ranked None, Inherited, Common, then real scripts; the weaker side gives way to
// the stronger, and two different strong ones give Mixed. Inherited with Common gives Common,
// Common with 'latn' gives 'latn', and 'latn' with 'cyrl' gives Mixed. The order of the arguments
// does not matter, so a text can be merged character by character, starting from ScriptCodeNone.
uint32_t MergeScriptCodes(uint32_t a, uint32_t b) {
    if (a == ScriptCodeNone) {
        return b;
    }
    if (b == ScriptCodeNone) {
        return a;
    }
    // Has to come before the Common tests: if Common were tested first, Common merged with
    // Inherited would end as Inherited.
    if (a == ScriptCodeInherited) {
        return b;
    }
    if (b == ScriptCodeInherited) {
        return a;
    }
    if (a == ScriptCodeCommon) {
        return b;
    }
    if (b == ScriptCodeCommon) {
        return a;
    }
    // Mixed is compared like a script, so once reached it stays: Mixed with 'latn' differs and
    // gives Mixed again. ScriptCodeNoTag behaves like a real script too, and beside 'latn' it also
    // gives Mixed.
    return a != b ? ScriptCodeMixed : a;
}

// The special codes are not in the right-to-left list, so Common and Inherited pass filter 0 and
// fail filter 1.
bool ScriptMatchesDirection(uint32_t script, int32_t directionFilter) {
    switch (directionFilter) {
    case 0:
        return !IsRightToLeftScript(script);
    case 1:
        return IsRightToLeftScript(script);
    default:
        return true;
    }
}

namespace {
// Shared by the three filter functions below, so that they agree on which filters are wildcards.
// ScriptCodeNone is not one of them: as a filter it matches only the script code None.
bool IsAllScriptsFilter(uint32_t filter) {
    return filter == ScriptCodeCommon || filter == ScriptCodeInherited;
}
} // namespace

// The list of complex scripts matters only for a wildcard filter. A definite filter is an equality
// test, so the filter 'latn' accepts 'latn' although Latin is not in that list.
bool ScriptMatchesComplexFilter(uint32_t script, uint32_t filter) {
    return IsAllScriptsFilter(filter) ? IsComplexPreviewScript(script) : script == filter;
}

bool ScriptMatchesShapingFilter(uint32_t script, uint32_t filter) {
    return IsAllScriptsFilter(filter) ? IsShapingFilterScript(script) : script == filter;
}

// Unlike the two functions above, a wildcard filter accepts any code here, even ScriptCodeNone and
// ScriptCodeMixed.
bool ScriptMatchesFilter(uint32_t script, uint32_t filter, bool latinFallback) {
    if (IsAllScriptsFilter(filter)) {
        return true;
    }
    if (latinFallback && (filter == ScriptTag("cyrl") || filter == ScriptTag("grek"))) {
        // The filter is replaced, not widened: with latinFallback and the filter 'cyrl', 'latn'
        // passes and 'cyrl' fails. The parameter is a copy, so the caller's filter stays
        // unchanged.
        filter = ScriptTag("latn");
    }
    return script == filter;
}

// The length is counted in UTF-16 units. The trimmed text is used only to refuse empty or blank
// input; blanks inside or in front of other characters are accepted and keep their place in the
// tag.
bool IsValidTagText(std::u16string_view text) {
    if (text.size() > 4 || Trim(text).empty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7E; });
}

// Validation comes first because the steps after it rely on it: at most four characters keep the
// writes inside the array, and the ASCII range makes the cast to char lossless.
bool TryStringToTagValue(std::u16string_view text, TOpenTypeScriptTag& tag) {
    if (!IsValidTagText(text)) {
        return false;
    }
    // Starting from blanks gives the padding: "lao" overwrites three of them and leaves 'lao ',
    // the code 0x206F616C.
    std::array<char, 4> bytes = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[i] = static_cast<char>(text[i]);
    }
    // ScriptTag takes an array of exactly five characters, as a literal has; the fifth is only
    // there to fit that type and is not read.
    char literal[5] = {bytes[0], bytes[1], bytes[2], bytes[3], 0};
    tag = TOpenTypeScriptTag(ScriptTag(literal));
    return true;
}

} // namespace qm
