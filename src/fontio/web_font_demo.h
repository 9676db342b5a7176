#pragma once
// TWebFontDemo: the test page of a font exported as WOFF and/or WOFF2. The page is made from the
// template "wofftest.html" of the data folder "WOFFTest" (the user's data folder first, then the
// program's), saved beside the font files under the font's name with the extension ".html", with the
// folder's "wofftest.js" and "wofftest.css" copied next to it, and opened in the browser.
//
// The template names what it needs as %NAME% placeholders. They are replaced one after the other, in
// the order below, each everywhere and case-sensitively, so a replacement text that holds a later
// placeholder has it replaced in turn:
//   %SYMBOLFONT%   true or false
//   %COLORFONT%    true or false
//   %INITIALDIR%   "RTL" or "LTR" (with the double quotes), after the user's locale
//   %FONTNAME%     the font's name for people, HTML-escaped; the font file's name without extension
//                  when none is given
//   %FONTSOURCE%   the CSS src declaration of the web-font files
//   %PREVIEWTEXT%  the preview lines as JavaScript string items
//   %OTFEATURES%   the font's features as JavaScript Array(tag, description, on by default) rows
//   %AXES%, %INSTANCES%  the caller's texts, unchanged
//   %VERMAJOR%, %VERMINOR%, %DATE%  the program's version and the time of writing
//
// Texts placed inside JavaScript strings have their backslashes, quotes and line breaks escaped and every
// "<" written as \x3C, so that no text can end the page's script element; the file names in the page's
// URLs are percent-encoded.
//
// Every file goes through WriteFileReplacing; a failure to read or write one raises the run-time
// library's file error. Only a missing template is reported to the user (as a message dialog).

#include "foundation/base_object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TOpenTypeFeatureTagRecList;

class TWebFontDemo : public TObjectEx {
    QM_CLASS(TWebFontDemo, TObjectEx)
public:
    TWebFontDemo() = default;
    ~TWebFontDemo() override;

    // aFontLocation: the absolute path of the exported font (its folder receives the page; its name
    // without extension names the page and the web-font files). aWOFFVersions: 0 WOFF and WOFF2, 1 WOFF only,
    // 2 WOFF2 only. aAxes and aNamedInstances: JavaScript object literals, their texts escaped with
    // EscapeJavaScriptQuotes by the caller. aFeatures: the font's feature tags in the order to show.
    void CreateDemo(const std::u16string& aFontLocation, const std::u16string& aFontName,
                    int32_t aWOFFVersions, bool aIsSymbolFont, const std::u16string& aAxes,
                    const std::u16string& aNamedInstances, const TOpenTypeFeatureTagRecList& aFeatures,
                    bool aColorFont);

    // The text for inside a single-quoted JavaScript string.
    static std::u16string EscapeJavaScriptQuotes(std::u16string_view aText);
    // The text as a double-quoted JavaScript string.
    static std::u16string QuoteJavaScriptString(std::u16string_view aText);
    // The features that text engines apply without being asked (31 tags).
    static bool IsDefaultFeature(uint32_t aTag);
    // The user's default locale lays text out right to left (the editor's answer; headless: false).
    static bool IsRightToLeftLocale();

    // The pieces of the page, as CreateDemo makes them.
    // N the font file's name without folder and extension.
    static std::u16string FontSourceDeclaration(std::u16string_view aFontBaseName, int32_t aWOFFVersions);
    // aLines as read from "preview.txt"; for a symbol font the line of U+F021 to U+F080 goes first.
    static std::u16string PreviewItems(const std::vector<std::u16string>& aLines, bool aIsSymbolFont);
    static std::u16string FeatureRows(const TOpenTypeFeatureTagRecList& aFeatures);
    static std::u16string HTMLEscape(std::u16string_view aText);
    // The path, or the file name, with every byte but the unreserved URL characters (and "/" when
    // aKeepSlashes) percent-encoded.
    static std::u16string URLEncodePath(std::u16string_view aPath, bool aKeepSlashes);

protected:
    // Finds a file of the data folder "WOFFTest": in the user's data folder, else in the program's.
    virtual bool FindDataFile(const std::u16string& aFileName, std::u16string& aPath) const;
};

} // namespace qm
