#include "fontdata/records/known_tags.h"

#include "fontdata/records/font_vocabulary.h"
#include "rtl/strings.h"

namespace qm {

namespace {

// Tags compare as counted strings: the same length and the same bytes.
bool SameCountedTag(const TTag& a, const TTag& b) {
    return a.Bytes() == b.Bytes();
}

const TKnownFontTable* FindKnownTableRow(const TTag& tag) {
    for (const TKnownFontTable& row : KnownFontTables) {
        if (SameCountedTag(row.Tag, tag)) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

const std::array<TKnownFontTable, 100> KnownFontTables = {{
    {Tag("cmap"), 1, "Character to glyph mapping"},
    {Tag("head"), 6, "Font header"},
    {Tag("hhea"), 7, "Horizontal header"},
    {Tag("hmtx"), 8, "Horizontal metrics"},
    {Tag("maxp"), 11, "Maximum profile"},
    {Tag("name"), 13, "Naming table"},
    {Tag("OS/2"), 19, "OS/2 and Windows specific metrics"},
    {Tag("post"), 14, "PostScript information"},
    {Tag("cvt "), 2, "Control value table"},
    {Tag("fpgm"), 3, "Font program"},
    {Tag("glyf"), 5, "Glyph data"},
    {Tag("loca"), 10, "Index to location"},
    {Tag("prep"), 15, "CVT program"},
    {Tag("CFF "), 20, "Compact Font Format 1.0"},
    {Tag("CFF2"), 21, "Compact Font Format 2.0"},
    {Tag("VORG"), 39, "Vertical Origin"},
    {Tag("MMSD"), 17, "Multiple master supplementary data"},
    {Tag("MMFX"), 18, "Multiple master font metrics"},
    {Tag("BASE"), 23, "Baseline data"},
    {Tag("GDEF"), 24, "Glyph definition data"},
    {Tag("GPOS"), 25, "Glyph positioning data"},
    {Tag("GSUB"), 26, "Glyph substitution data"},
    {Tag("JSTF"), 27, "Justification data"},
    {Tag("MATH"), 28, "Math layout data"},
    {Tag("EBDT"), 29, "Embedded bitmap data"},
    {Tag("EBLC"), 30, "Embedded bitmap location data"},
    {Tag("EBSC"), 31, "Embedded bitmap scaling data"},
    {Tag("DSIG"), 32, "Digital signature"},
    {Tag("gasp"), 4, "Grid-fitting/Scan-conversion"},
    {Tag("hdmx"), 33, "Horizontal device metrics"},
    {Tag("kern"), 9, "Kerning"},
    {Tag("LTSH"), 34, "Linear threshold data"},
    {Tag("PCLT"), 35, "PCL 5 data"},
    {Tag("VDMX"), 36, "Vertical device metrics"},
    {Tag("vhea"), 37, "Vertical Metrics header"},
    {Tag("vmtx"), 38, "Vertical Metrics"},
    {Tag("acnt"), 40, "Accent attachment"},
    {Tag("ankr"), 97, "Anchor point"},
    {Tag("bdat"), 42, "Bitmap data"},
    {Tag("bhed"), 43, "Bitmap font header"},
    {Tag("bloc"), 44, "Bitmap location"},
    {Tag("bsln"), 45, "Baseline"},
    {Tag("fdsc"), 47, "Font descriptor"},
    {Tag("fmtx"), 49, "Font metrics"},
    {Tag("fond"), 98, "Font family compatibility"},
    {Tag("gcid"), 99, "Characters to CIDs"},
    {Tag("hsty"), 56, "horizontal style"},
    {Tag("just"), 57, "Justification"},
    {Tag("kerx"), 58, "Extended kerning"},
    {Tag("lcar"), 59, "Ligature caret"},
    {Tag("ltag"), 60, "Numeric code to IETF language tag mapping"},
    {Tag("opbd"), 63, "Optical bounds"},
    {Tag("prop"), 64, "Properties"},
    {Tag("feat"), 48, "Layout feature"},
    {Tag("mort"), 61, "Metamorphosis"},
    {Tag("morx"), 62, "Extended metamorphosis"},
    {Tag("sbix"), 96, "Standard bitmap graphics"},
    {Tag("trak"), 65, "Tracking"},
    {Tag("xref"), 100, "Cross-reference"},
    {Tag("Zapf"), 66, "Glyph reference"},
    {Tag("PfEd"), 67, "FontForge extensions table"},
    {Tag("TeX "), 68, "TeX metrics table"},
    {Tag("BDF "), 69, "BDF properties table"},
    {Tag("FFTM"), 70, "FontForge time stamp table"},
    {Tag("COLR"), 71, "Color"},
    {Tag("CPAL"), 72, "Color palette"},
    {Tag("CBDT"), 73, "Color bitmap data"},
    {Tag("CBLC"), 74, "Color bitmap location data"},
    {Tag("SVG "), 95, "Scalable Vector Graphics"},
    {Tag("Silf"), 88, "Graphite \"Silf\" table"},
    {Tag("Sile"), 89, "Graphite \"Sile\" table"},
    {Tag("Sill"), 90, "Graphite \"Sill\" table"},
    {Tag("Silt"), 91, "Graphite \"Silt\" table"},
    {Tag("Gloc"), 92, "Graphite \"Gloc\" table"},
    {Tag("Glat"), 93, "Graphite \"Glat\" table"},
    {Tag("Feat"), 94, "Graphite \"Feat\" table"},
    {Tag("TSI0"), 75, "Microsoft VTT data 0"},
    {Tag("TSI1"), 76, "Microsoft VTT data 1"},
    {Tag("TSI2"), 77, "Microsoft VTT data 2"},
    {Tag("TSI3"), 78, "Microsoft VTT data 3"},
    {Tag("TSI4"), 79, "Microsoft VTT data 4"},
    {Tag("TSI5"), 80, "Microsoft VTT data 5"},
    {Tag("TSIB"), 81, "Microsoft VOLT BASE table"},
    {Tag("TSID"), 82, "Microsoft VOLT GDEF table"},
    {Tag("TSIJ"), 83, "Microsoft VOLT JSTF table"},
    {Tag("TSIP"), 84, "Microsoft VOLT GPOS table"},
    {Tag("TSIS"), 85, "Microsoft VOLT GSUB table"},
    {Tag("TSIV"), 86, "Microsoft VOLT table"},
    {Tag("TSI\xA9"), 87, "Microsoft VTT/VOLT copyright"},
    {Tag("meta"), 12, "Metadata"},
    {Tag("avar"), 41, "Axis variations"},
    {Tag("cvar"), 46, "CVT variations (TrueType outlines only)"},
    {Tag("fvar"), 22, "Font variations"},
    {Tag("gvar"), 50, "Glyph variations (TrueType outlines only)"},
    {Tag("HVAR"), 51, "Horizontal metrics variations"},
    {Tag("MVAR"), 52, "Metrics variations"},
    {Tag("STAT"), 53, "Style attributes"},
    {Tag("VVAR"), 54, "Vertical metrics variations"},
    {Tag("MERG"), 55, "Merge"},
    {Tag("clas"), 101, "Glyph classes"},
}};

const std::array<TAxisRecord, 39> KnownAxisRecords = {{
    {false, Tag("YTAS"), u"Ascender Height", u""},
    {false, Tag("BNCE"), u"Bounce", u""},
    {false, Tag("CASL"), u"Casual", u""},
    {false, Tag("XTRA"), u"Counter Width", u""},
    {false, Tag("CRSV"), u"Cursive", u""},
    {false, Tag("YTDE"), u"Descender Depth", u""},
    {false, Tag("EHLT"), u"Edge Highlight", u""},
    {false, Tag("ELGR"), u"Element Grid", u""},
    {false, Tag("ELSH"), u"Element Shape", u""},
    {false, Tag("EDPT"), u"Extrusion Depth", u""},
    {false, Tag("YTFI"), u"Figure Height", u""},
    {false, Tag("FILL"), u"Fill", u""},
    {false, Tag("FLAR"), u"Flare", u""},
    {false, Tag("GRAD"), u"Grade", u""},
    {false, Tag("HEXP"), u"Hyper Expansion", u""},
    {false, Tag("INFM"), u"Informality", u""},
    {true, Tag("ital"), u"Italic", u""},
    {false, Tag("YTLC"), u"Lowercase Height", u""},
    {false, Tag("MONO"), u"Monospace", u""},
    {false, Tag("MORF"), u"Morph", u""},
    {true, Tag("opsz"), u"Optical Size", u""},
    {false, Tag("XROT"), u"Rotation in X", u""},
    {false, Tag("YROT"), u"Rotation in Y", u""},
    {false, Tag("ZROT"), u"Rotation in Z", u""},
    {false, Tag("ROND"), u"Roundness", u""},
    {false, Tag("SHRP"), u"Sharpness", u""},
    {true, Tag("slnt"), u"Slant", u""},
    {false, Tag("SOFT"), u"Softness", u""},
    {false, Tag("SPAC"), u"Spacing", u""},
    {false, Tag("XOPQ"), u"Thick Stroke", u""},
    {false, Tag("YOPQ"), u"Thin Stroke", u""},
    {false, Tag("YTUC"), u"Uppercase Height", u""},
    {false, Tag("YELA"), u"Vertical Element Alignment", u""},
    {false, Tag("VOLM"), u"Volume", u""},
    {true, Tag("wght"), u"Weight", u""},
    {true, Tag("wdth"), u"Width", u""},
    {false, Tag("WONK"), u"Wonky", u""},
    {false, Tag("XTFI"), u"X transparent figures", u""},
    {false, Tag("YEAR"), u"Year", u""},
}};

const std::array<TDefaultLangRecord, 8> DefaultLangRecords = {{
    {1043, u"nl"},
    {1033, u"en"},
    {1035, u"fi"},
    {1036, u"fr"},
    {1031, u"de"},
    {1032, u"el"},
    {1037, u"he"},
    {1038, u"hu"},
}};

const std::array<TGlyphsLangRecord, 8> GlyphsLangRecords = {{
    {1043, u"nld"},
    {1033, u"eng"},
    {1035, u"fin"},
    {1036, u"fra"},
    {1031, u"deu"},
    {1037, u"heb"},
    {1038, u"hun"},
    {3073, u"ara"},
}};

const std::array<TLocaleLanguageRecord, 205> LocaleLanguageRecords = {{
    {0x0436, u"af", u"ZA", u"Afrikaans - South Africa"},
    {0x041C, u"sq", u"AL", u"Albanian - Albania"},
    {0x0484, u"gsw", u"FR", u"Alsatian - France"},
    {0x045E, u"am", u"ET", u"Amharic - Ethiopia"},
    {0x1401, u"ar", u"DZ", u"Arabic - Algeria"},
    {0x3C01, u"ar", u"BH", u"Arabic - Bahrain"},
    {0x0C01, u"ar", u"EG", u"Arabic - Egypt"},
    {0x0801, u"ar", u"IQ", u"Arabic - Iraq"},
    {0x2C01, u"ar", u"JO", u"Arabic - Jordan"},
    {0x3401, u"ar", u"KW", u"Arabic - Kuwait"},
    {0x3001, u"ar", u"LB", u"Arabic - Lebanon"},
    {0x1001, u"ar", u"LY", u"Arabic - Libya"},
    {0x1801, u"ar", u"MA", u"Arabic - Morocco"},
    {0x2001, u"ar", u"OM", u"Arabic - Oman"},
    {0x4001, u"ar", u"QA", u"Arabic - Qatar"},
    {0x0401, u"ar", u"SA", u"Arabic - Saudi Arabia"},
    {0x2801, u"ar", u"SY", u"Arabic - Syria"},
    {0x1C01, u"ar", u"TN", u"Arabic - Tunisia"},
    {0x3801, u"ar", u"AE", u"Arabic - U.A.E."},
    {0x2401, u"ar", u"YE", u"Arabic - Yemen"},
    {0x042B, u"hy", u"AM", u"Armenian - Armenia"},
    {0x044D, u"as", u"IN", u"Assamese - India"},
    {0x082C, u"az", u"AZ", u"Azeri (Cyrillic) - Azerbaijan"},
    {0x042C, u"az", u"AZ", u"Azeri (Latin) - Azerbaijan"},
    {0x046D, u"ba", u"RU", u"Bashkir - Russia"},
    {0x042D, u"eu", u"ES", u"Basque - Basque"},
    {0x0423, u"be", u"BY", u"Belarusian - Belarus"},
    {0x0845, u"bn", u"BD", u"Bengali - Bangladesh"},
    {0x0445, u"bn", u"IN", u"Bengali - India"},
    {0x201A, u"bs", u"BA", u"Bosnian (Cyrillic) - Bosnia and Herzegovina"},
    {0x141A, u"bs", u"BA", u"Bosnian (Latin) - Bosnia and Herzegovina"},
    {0x047E, u"br", u"FR", u"Breton - France"},
    {0x0402, u"bg", u"BG", u"Bulgarian - Bulgaria"},
    {0x0403, u"ca", u"ES", u"Catalan - Catalan"},
    {0x0C04, u"zh", u"HK", u"Chinese - Hong Kong S.A.R."},
    {0x1404, u"zh", u"MO", u"Chinese - Macao S.A.R."},
    {0x0804, u"zh", u"CN", u"Chinese - People's Republic of China"},
    {0x1004, u"zh", u"SG", u"Chinese - Singapore"},
    {0x0404, u"zh", u"TW", u"Chinese - Taiwan"},
    {0x0483, u"co", u"FR", u"Corsican - France"},
    {0x041A, u"hr", u"HR", u"Croatian - Croatia"},
    {0x101A, u"hr", u"BA", u"Croatian (Latin) - Bosnia and Herzegovina"},
    {0x0405, u"cs", u"CZ", u"Czech - Czech Republic"},
    {0x0406, u"da", u"DK", u"Danish - Denmark"},
    {0x048C, u"prs", u"AF", u"Dari - Afghanistan"},
    {0x0465, u"dv", u"MV", u"Divehi - Maldives"},
    {0x0813, u"nl", u"BE", u"Dutch - Belgium"},
    {0x0413, u"nl", u"NL", u"Dutch - Netherlands"},
    {0x0C09, u"en", u"AU", u"English - Australia"},
    {0x2809, u"en", u"BZ", u"English - Belize"},
    {0x1009, u"en", u"CA", u"English - Canada"},
    {0x2409, u"en", u"", u"English - Caribbean"},
    {0x4009, u"en", u"IN", u"English - India"},
    {0x1809, u"en", u"IE", u"English - Ireland"},
    {0x2009, u"en", u"JM", u"English - Jamaica"},
    {0x4409, u"en", u"MY", u"English - Malaysia"},
    {0x1409, u"en", u"NZ", u"English - New Zealand"},
    {0x3409, u"en", u"PH", u"English - Republic of the Philippines"},
    {0x4809, u"en", u"SG", u"English - Singapore"},
    {0x1C09, u"en", u"ZA", u"English - South Africa"},
    {0x2C09, u"en", u"TT", u"English - Trinidad and Tobago"},
    {0x0809, u"en", u"GB", u"English - United Kingdom"},
    {0x0409, u"en", u"US", u"English - United States"},
    {0x3009, u"en", u"ZW", u"English - Zimbabwe"},
    {0x0425, u"et", u"EE", u"Estonian - Estonia"},
    {0x0438, u"fo", u"FO", u"Faroese - Faroe Islands"},
    {0x0464, u"fil", u"PH", u"Filipino - Philippines"},
    {0x040B, u"fi", u"FI", u"Finnish - Finland"},
    {0x080C, u"fr", u"BE", u"French - Belgium"},
    {0x0C0C, u"fr", u"CA", u"French - Canada"},
    {0x040C, u"fr", u"FR", u"French - France"},
    {0x140C, u"fr", u"LU", u"French - Luxembourg"},
    {0x180C, u"fr", u"MC", u"French - Principality of Monaco"},
    {0x100C, u"fr", u"CH", u"French - Switzerland"},
    {0x0462, u"fy", u"NL", u"Frisian - Netherlands"},
    {0x0456, u"gl", u"ES", u"Galician - Galician"},
    {0x0437, u"ka", u"GE", u"Georgian - Georgia"},
    {0x0C07, u"de", u"AT", u"German - Austria"},
    {0x0407, u"de", u"DE", u"German - Germany"},
    {0x1407, u"de", u"LI", u"German - Liechtenstein"},
    {0x1007, u"de", u"LU", u"German - Luxembourg"},
    {0x0807, u"de", u"CH", u"German - Switzerland"},
    {0x0408, u"el", u"GR", u"Greek - Greece"},
    {0x046F, u"kl", u"GL", u"Greenlandic - Greenland"},
    {0x0447, u"gu", u"IN", u"Gujarati - India"},
    {0x0468, u"ha", u"NG", u"Hausa (Latin) - Nigeria"},
    {0x040D, u"he", u"IL", u"Hebrew - Israel"},
    {0x0439, u"hi", u"IN", u"Hindi - India"},
    {0x040E, u"hu", u"HU", u"Hungarian - Hungary"},
    {0x040F, u"is", u"IS", u"Icelandic - Iceland"},
    {0x0470, u"ig", u"NG", u"Igbo - Nigeria"},
    {0x0421, u"id", u"ID", u"Indonesian - Indonesia"},
    {0x045D, u"iu", u"CA", u"Inuktitut - Canada"},
    {0x085D, u"iu", u"CA", u"Inuktitut (Latin) - Canada"},
    {0x083C, u"ga", u"IE", u"Irish - Ireland"},
    {0x0434, u"xh", u"ZA", u"isiXhosa - South Africa"},
    {0x0435, u"zu", u"ZA", u"isiZulu - South Africa"},
    {0x0410, u"it", u"IT", u"Italian - Italy"},
    {0x0810, u"it", u"CH", u"Italian - Switzerland"},
    {0x0411, u"ja", u"JP", u"Japanese - Japan"},
    {0x044B, u"kn", u"IN", u"Kannada - India"},
    {0x043F, u"kk", u"KZ", u"Kazakh - Kazakhstan"},
    {0x0453, u"km", u"KH", u"Khmer - Cambodia"},
    {0x0486, u"", u"", u"K'iche - Guatemala"},
    {0x0487, u"rw", u"RW", u"Kinyarwanda - Rwanda"},
    {0x0441, u"sw", u"KE", u"Kiswahili - Kenya"},
    {0x0457, u"kok", u"IN", u"Konkani - India"},
    {0x0412, u"ko", u"KR", u"Korean - Korea"},
    {0x0440, u"ky", u"KG", u"Kyrgyz - Kyrgyzstan"},
    {0x0454, u"lo", u"LA", u"Lao - Lao P.D.R."},
    {0x0426, u"lv", u"LV", u"Latvian - Latvia"},
    {0x0427, u"lt", u"LT", u"Lithuanian - Lithuania"},
    {0x082E, u"dsb", u"DE", u"Lower Sorbian - Germany"},
    {0x046E, u"lb", u"LU", u"Luxembourgish - Luxembourg"},
    {0x042F, u"mk", u"MK", u"Macedonian (FYROM) - Former Yugoslav Republic of Macedonia"},
    {0x083E, u"ms", u"BN", u"Malay - Brunei Darussalam"},
    {0x043E, u"ms", u"MY", u"Malay - Malaysia"},
    {0x044C, u"ml", u"IN", u"Malayalam - India"},
    {0x043A, u"mt", u"MT", u"Maltese - Malta"},
    {0x0481, u"mi", u"NZ", u"Maori - New Zealand"},
    {0x047A, u"arn", u"CL", u"Mapudungun - Chile"},
    {0x044E, u"mr", u"IN", u"Marathi - India"},
    {0x047C, u"moh", u"CA", u"Mohawk - Mohawk"},
    {0x0450, u"mn", u"MN", u"Mongolian (Cyrillic) - Mongolia"},
    {0x0850, u"mn", u"CN", u"Mongolian (Traditional) - People's Republic of China"},
    {0x0461, u"ne", u"NP", u"Nepali - Nepal"},
    {0x0414, u"nb", u"NO", u"Norwegian (Bokmal) - Norway"},
    {0x0814, u"nn", u"NO", u"Norwegian (Nynorsk) - Norway"},
    {0x0482, u"oc", u"FR", u"Occitan - France"},
    {0x0448, u"or", u"IN", u"Odia (formerly Oriya) - India"},
    {0x0463, u"ps", u"AF", u"Pashto - Afghanistan"},
    {0x0415, u"pl", u"PL", u"Polish - Poland"},
    {0x0416, u"pt", u"BR", u"Portuguese - Brazil"},
    {0x0816, u"pt", u"PT", u"Portuguese - Portugal"},
    {0x0446, u"pa", u"IN", u"Punjabi - India"},
    {0x046B, u"qu", u"BO", u"Quechua - Bolivia"},
    {0x086B, u"qu", u"EC", u"Quechua - Ecuador"},
    {0x0C6B, u"qu", u"PE", u"Quechua - Peru"},
    {0x0418, u"ro", u"RO", u"Romanian - Romania"},
    {0x0417, u"rm", u"CH", u"Romansh - Switzerland"},
    {0x0419, u"ru", u"RU", u"Russian - Russia"},
    {0x243B, u"smn", u"FI", u"Sami (Inari) - Finland"},
    {0x103B, u"smj", u"NO", u"Sami (Lule) - Norway"},
    {0x143B, u"smj", u"", u"Sami (Lule) - Sweden"},
    // Northern Sami is "se" in ISO 639-1 ("sma" is Southern Sami).
    {0x0C3B, u"se", u"FI", u"Sami (Northern) - Finland"},
    {0x043B, u"se", u"NO", u"Sami (Northern) - Norway"},
    {0x083B, u"se", u"SE", u"Sami (Northern) - Sweden"},
    {0x203B, u"sms", u"FI", u"Sami (Skolt) - Finland"},
    {0x183B, u"sma", u"NO", u"Sami (Southern) - Norway"},
    {0x1C3B, u"sma", u"SE", u"Sami (Southern) - Sweden"},
    {0x044F, u"sa", u"IN", u"Sanskrit - India"},
    {0x1C1A, u"sr", u"BA", u"Serbian (Cyrillic) - Bosnia and Herzegovina"},
    {0x0C1A, u"sr", u"RS", u"Serbian (Cyrillic) - Serbia"},
    {0x181A, u"sr", u"BA", u"Serbian (Latin) - Bosnia and Herzegovina"},
    {0x081A, u"sr", u"RS", u"Serbian (Latin) - Serbia"},
    {0x046C, u"", u"", u"Sesotho sa Leboa - South Africa"},
    {0x0432, u"", u"", u"Setswana - South Africa"},
    {0x045B, u"si", u"LK", u"Sinhala - Sri Lanka"},
    {0x041B, u"sk", u"SK", u"Slovak - Slovakia"},
    {0x0424, u"sl", u"SI", u"Slovenian - Slovenia"},
    {0x2C0A, u"es", u"AR", u"Spanish - Argentina"},
    {0x400A, u"es", u"BO", u"Spanish - Bolivia"},
    {0x340A, u"es", u"CL", u"Spanish - Chile"},
    {0x240A, u"es", u"CO", u"Spanish - Colombia"},
    {0x140A, u"es", u"CR", u"Spanish - Costa Rica"},
    {0x1C0A, u"es", u"DO", u"Spanish - Dominican Republic"},
    {0x300A, u"es", u"EC", u"Spanish - Ecuador"},
    {0x440A, u"es", u"SV", u"Spanish - El Salvador"},
    {0x100A, u"es", u"GT", u"Spanish - Guatemala"},
    {0x480A, u"es", u"HN", u"Spanish - Honduras"},
    {0x080A, u"es", u"MX", u"Spanish - Mexico"},
    {0x4C0A, u"es", u"NI", u"Spanish - Nicaragua"},
    {0x180A, u"es", u"PA", u"Spanish - Panama"},
    {0x3C0A, u"es", u"PY", u"Spanish - Paraguay"},
    {0x280A, u"es", u"PE", u"Spanish - Peru"},
    {0x500A, u"es", u"PR", u"Spanish - Puerto Rico"},
    {0x0C0A, u"es", u"ES", u"Spanish (Modern Sort) - Spain"},
    {0x040A, u"es", u"ES", u"Spanish (Traditional Sort) - Spain"},
    {0x540A, u"es", u"US", u"Spanish - United States"},
    {0x380A, u"es", u"UY", u"Spanish - Uruguay"},
    {0x200A, u"es", u"VE", u"Spanish - Venezuela"},
    {0x081D, u"sv", u"FI", u"Swedish - Finland"},
    {0x041D, u"sv", u"SE", u"Swedish - Sweden"},
    {0x045A, u"syr", u"SY", u"Syriac - Syria"},
    {0x0428, u"tg", u"TJ", u"Tajik (Cyrillic) - Tajikistan"},
    {0x085F, u"zgh", u"DZ", u"Tamazight (Latin) - Algeria"},
    {0x0449, u"ta", u"IN", u"Tamil - India"},
    {0x0444, u"tt", u"RU", u"Tatar - Russia"},
    {0x044A, u"te", u"IN", u"Telugu - India"},
    {0x041E, u"th", u"TH", u"Thai - Thailand"},
    {0x0451, u"bo", u"CN", u"Tibetan - PRC"},
    {0x041F, u"tr", u"TR", u"Turkish - Turkey"},
    {0x0442, u"tk", u"TM", u"Turkmen - Turkmenistan"},
    {0x0480, u"ug", u"CN", u"Uighur - PRC"},
    {0x0422, u"uk", u"UA", u"Ukrainian - Ukraine"},
    {0x042E, u"hsb", u"DE", u"Upper Sorbian - Germany"},
    {0x0420, u"ur", u"PK", u"Urdu - Islamic Republic of Pakistan"},
    {0x0843, u"uz", u"UZ", u"Uzbek (Cyrillic) - Uzbekistan"},
    {0x0443, u"uz", u"UZ", u"Uzbek (Latin) - Uzbekistan"},
    {0x042A, u"vi", u"VN", u"Vietnamese - Vietnam"},
    {0x0452, u"cy", u"GB", u"Welsh - United Kingdom"},
    {0x0488, u"wo", u"SN", u"Wolof - Senegal"},
    {0x0485, u"sah", u"RU", u"Yakut - Russia"},
    {0x0478, u"ii", u"CN", u"Yi - PRC"},
    {0x046A, u"yo", u"NG", u"Yoruba - Nigeria"},
}};

uint8_t KnownFontTableNumber(const TTag& tag) {
    const TKnownFontTable* row = FindKnownTableRow(tag);
    return row ? row->Kind : 0;
}

std::string KnownFontTableDescription(const TTag& tag) {
    const TKnownFontTable* row = FindKnownTableRow(tag);
    return row ? std::string(row->Description) : std::string();
}

bool TryGetKnownAxisName(const TTag& tag, std::u16string& name) {
    for (const TAxisRecord& row : KnownAxisRecords) {
        if (SameCountedTag(row.Tag, tag)) {
            name = row.Name;
            return true;
        }
    }
    name.clear();
    return false;
}

int32_t DefaultLanguageIdFromName(std::u16string_view code) {
    int32_t result = -1;
    if (code.empty()) {
        return result;
    }
    for (const TDefaultLangRecord& row : DefaultLangRecords) {
        if (row.ISO639_1or2 == code) {
            result = row.LCID;
        }
    }
    return result;
}

std::u16string DefaultLanguageName(int32_t lcid) {
    std::u16string_view result;
    for (const TDefaultLangRecord& row : DefaultLangRecords) {
        if (row.LCID == lcid) {
            result = row.ISO639_1or2;
        }
    }
    return std::u16string(result);
}

int32_t GlyphsLanguageFromName(std::u16string_view code) {
    const std::u16string wanted = UpperCase(code);
    int32_t result = -1;
    for (const TGlyphsLangRecord& row : GlyphsLangRecords) {
        if (UpperCase(row.ISO639_3) == wanted) {
            result = row.LCID;
        }
    }
    return result;
}

std::u16string GlyphsLanguageName(int32_t lcid) {
    std::u16string_view result;
    for (const TGlyphsLangRecord& row : GlyphsLangRecords) {
        if (row.LCID == lcid) {
            result = row.ISO639_3;
        }
    }
    return std::u16string(result);
}

std::u16string LocaleLanguageName(int32_t lcid) {
    std::u16string shortName = DefaultLanguageName(lcid);
    if (!shortName.empty()) {
        return shortName;
    }
    const TLocaleLanguageRecord* found = nullptr;
    for (const TLocaleLanguageRecord& row : LocaleLanguageRecords) {
        if (row.LCID == lcid) {
            found = &row;
        }
    }
    if (!found) {
        return u"??";
    }
    std::u16string result(found->ISO639_1or2);
    if (!found->ISO3166.empty()) {
        result += u'-';
        result += found->ISO3166;
    }
    return result;
}

int32_t LanguageIdFromLocaleName(std::u16string_view text) {
    std::vector<std::u16string> parts = SplitDelimitedText(text, u'-');
    if (parts.empty()) {
        return -1;
    }
    std::u16string language = Trim(parts[0]);
    if (language.empty()) {
        return -1;
    }
    int32_t result = DefaultLanguageIdFromName(language);
    if (parts.size() == 1) {
        if (result == -1) {
            for (const TLocaleLanguageRecord& row : LocaleLanguageRecords) {
                if (row.ISO639_1or2 == language) {
                    result = row.LCID;
                }
            }
        }
        return result;
    }
    std::u16string region = Trim(parts[1]);
    if (!region.empty()) {
        for (const TLocaleLanguageRecord& row : LocaleLanguageRecords) {
            if (row.ISO639_1or2 == language && row.ISO3166 == region) {
                result = row.LCID;
            }
        }
    }
    return result;
}

std::u16string LanguageIdToText(int32_t lcid) {
    const TLocaleLanguageRecord* found = nullptr;
    for (const TLocaleLanguageRecord& row : LocaleLanguageRecords) {
        if (row.LCID == lcid) {
            found = &row;
        }
    }
    if (found) {
        return std::u16string(found->LCStr);
    }
    return u"Unknown [" + IntToStr(lcid) + u"]";
}

} // namespace qm
