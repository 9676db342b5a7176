/*
 * Turns a font container into a designspace document plus a "masters" folder of UFO packages
 * beside it. ExportToFile drives the work: PrepareCopy makes a private copy and settles the master
 * and package names, BuildDocument composes the XML in memory, ExportMasters writes the packages
 * to a temporary folder, and renames then swap them into place before the document is saved.
 * PrepareCopy has to come first, because the steps after it read fFontContainer and
 * fMasterFileNames. The Export methods append lines to the shared fBuilder, whose indent has to
 * balance between opening and closing tags. ExportRules also leaves its feature in fRulesFeature
 * for ExportLib, so the lib is written after the rules.
 */
#include "sources/designspace_writer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/known_tags.h"
#include "fontdata/records/var_tuples.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "sources/ufo_writer.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include <unistd.h>

namespace qm {

namespace {

// Tolerance for comparing axis coordinates, which may have passed through float or a value map and
// so seldom match exactly.
constexpr double kEpsilon = 1e-4;

std::u16string Esc(std::u16string_view aText) {
    return EscapeXml(aText);
}

// to_chars without a precision gives the fewest digits that read back as the same T. Fixed
// notation keeps exponents out of the attributes: 1e-5 becomes "0.00001". The text doesn't depend
// on the locale, so the decimal sign stays a point.
template <class T> std::u16string ShortestText(T aValue) {
    // NaN and infinity would come out as "nan" or "inf", which aren't numbers in an attribute, so
    // 0 stands in for them.
    if (!std::isfinite(aValue)) {
        return u"0";
    }
    if (aValue == 0) {
        aValue = 0; // no "-0"
    }
    // The longest fixed texts are those of the tiniest doubles, about 330 characters with sign,
    // leading zeros and digits. With 400 the conversion can't run out of room, which is why
    // result.ec isn't looked at. A smaller buffer would need that check.
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), aValue, std::chars_format::fixed);
    return Utf8ToUtf16(std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data())));
}

// Dimension and condition elements refer to an axis by this name, so the axis element and each
// such reference have to get it from here. The default name comes first, then the internal name,
// then the tag, so an axis without names can still be referred to.
std::u16string AxisName(const TVariationAxis& aAxis) {
    std::u16string name = aAxis.Names.DefaultName();
    if (name.empty()) {
        name = aAxis.InternalName();
    }
    if (name.empty()) {
        name = TagToString(aAxis.AxisTag);
    }
    return name;
}

// True as soon as one map moves a value, so a plain scaling such as 400 to 80 counts too. A list
// of identity maps, or an empty one, gives false and the axis needs no map elements.
bool NonLinear(const TVariationAxis& aAxis) {
    for (const TAxisValueMap& map : aAxis.AxisValueMaps) {
        if (std::abs(map.fromCoordinate - map.toCoordinate) > kEpsilon) {
            return true;
        }
    }
    return false;
}

// A new empty folder beside aTarget, named after it; empty when none can be made.
std::string MakeSibling(const std::string& aTarget, const char* aSuffix) {
    // mkdtemp replaces the six X with characters that make the name unique, so "/f/masters" with
    // ".tmp-" becomes something like "/f/masters.tmp-a1B2c3". The template has to end in exactly
    // these six.
    std::string pattern = aTarget + aSuffix + "XXXXXX";
    // mkdtemp writes the final name into its argument, so it needs a writable buffer with its own
    // terminating null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        return {};
    }
    return std::string(buffer.data());
}

// Called from catch blocks and clean-up paths, where a second failure would hide the first: file
// system errors go into ec and are dropped. An empty name means there is nothing to remove.
void RemoveQuietly(const std::string& aFolder) {
    if (!aFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(aFolder, ec);
    }
}

// A bare "font.designspace" has an empty parent path. Returning "." makes the masters folder
// "./masters"; an empty string would turn it into "/masters" at the root.
std::string ParentFolder(const std::string& aFile) {
    const std::filesystem::path path(aFile);
    std::string parent = path.parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

} // namespace

// ---- text builder

void TStringBuilderEx::Append(std::u16string_view aLine) {
    // A negative indent counts as 0, since the conversion to size_t would otherwise ask for an
    // enormous string.
    std::u16string line(static_cast<size_t>(std::max(fIndent, 0)), u' ');
    line += aLine;
    fLines.push_back(std::move(line));
}

// The line itself stands at the old depth and what follows goes two spaces deeper. An empty line
// only deepens the indent.
void TStringBuilderEx::BeginIndent(std::u16string_view aLine) {
    if (!aLine.empty()) {
        Append(aLine);
    }
    fIndent += 2;
}

void TStringBuilderEx::EndIndent(std::u16string_view aLine) {
    // Reduced before the line is appended, so a closing tag lines up with its opening tag.
    fIndent -= 2;
    if (!aLine.empty()) {
        Append(aLine);
    }
}

// Writes one element per translated name and leaves the default name out. aKey goes into the tags
// unescaped, so it has to be a valid element name already.
void TStringBuilderEx::ExportLocalisedNames(std::u16string_view aKey, const TSingleNameList& aNames) {
    for (const TSingleName* name : aNames) {
        if (name->IsDefault()) {
            continue;
        }
        const std::u16string locale = LocaleLanguageName(name->Language);
        // Without a locale code there is nothing to put into xml:lang, so a name in such a
        // language is skipped.
        if (locale.empty()) {
            continue;
        }
        const std::u16string key(aKey);
        Append(u"<" + key + u" xml:lang=\"" + Esc(locale) + u"\">" + Esc(name->Value) + u"</" + key + u">");
    }
}

// The break goes between lines only: two lines give one CR LF, and the text doesn't end with one.
std::u16string TStringBuilderEx::Text() const {
    std::u16string text;
    for (size_t i = 0; i < fLines.size(); ++i) {
        if (i > 0) {
            text += u"\r\n";
        }
        text += fLines[i];
    }
    return text;
}

// ---- exporter

TDesignSpaceExporter::TDesignSpaceExporter() : fRulesFeature(FeatureTag("rvrn")) {}

TDesignSpaceExporter::~TDesignSpaceExporter() = default;

std::u16string TDesignSpaceExporter::NumberText(double aValue) {
    return ShortestText(aValue);
}

std::u16string TDesignSpaceExporter::NumberText(float aValue) {
    return ShortestText(aValue);
}

// The renaming below works on the copy's masters. Afterwards fMasterFileNames[i] belongs to master
// i, and ExportMasters and ExportSources rely on that, so the masters mustn't be reordered, added
// or removed later in the export.
void TDesignSpaceExporter::PrepareCopy(TFontContainer& aSource) {
    fFontContainer = std::make_unique<TFontContainer>();
    TFontContainer& font = *fFontContainer;
    font.RunInsideUpdate(true, [&] {
        font.AssignQM14(aSource);
        font.ForceBasicUniqueGlyphNames();
    });
    // Package names: valid file names, unique as a case-insensitive file system compares them, so
    // every package stays a folder of its own inside "masters".
    fMasterFileNames.clear();
    std::set<std::u16string> taken;
    TFontMasters& masters = *font.FontMasters();
    for (int32_t i = 0; i < masters.Count(); ++i) {
        TFontMaster* master = masters.Items(i);
        // Named before the duplicate check, so that a name made from coordinates is tested for
        // uniqueness as well.
        if (master->Name().empty()) {
            master->SetNameFromCoordinates();
        }
        // The package writer finds its master by name: a second master of the same name would be
        // written with the first one's outlines.
        TFontMaster* found = nullptr;
        if (masters.FindByName(master->Name(), found) && found != master) {
            const std::u16string name = master->Name();
            // Tries numbers from 2 until no master in the whole list has the name. With "Bold",
            // "Bold" and "Bold 2", the second master finds "Bold 2" in use further on and becomes
            // "Bold 3".
            for (int32_t n = 2;; ++n) {
                const std::u16string candidate = name + Format(u" %d", {n});
                if (!masters.FindByName(candidate, found)) {
                    master->SetName(candidate);
                    break;
                }
            }
        }
        std::u16string base = UserNameToFileName(master->Name());
        // The name goes in front of ".ufo", so an empty base would give a package called just
        // ".ufo". The underscore makes it "_.ufo".
        if (base.empty() || base == u"." || base == u"..") {
            base = u"_" + base;
        }
        std::u16string candidate = base;
        // Names are compared in lower case but kept as they were spelled: "Bold" followed by
        // "bold" gives "Bold" and "bold#1".
        for (int32_t n = 1; taken.contains(LowerCase(candidate)); ++n) {
            candidate = base + Format(u"#%d", {n});
        }
        taken.insert(LowerCase(candidate));
        fMasterFileNames.push_back(candidate);
    }
}

// Returns false when the work stops early and raises on failure. The whole document is composed
// before the file system is touched, and the packages are finished in a work folder, so stopping
// early leaves existing packages and the old document as they were. Once the renaming starts, an
// abort is no longer asked for.
bool TDesignSpaceExporter::ExportToFile(TFontContainer& aFontContainer, const std::u16string& aFileName) {
    DoProgress(u"Preparing designspace export", 0);
    PrepareCopy(aFontContainer);
    if (!BuildDocument()) {
        return false;
    }
    const std::string document = NativePath(aFileName);
    const std::string folder = ParentFolder(document);
    std::error_code ec;
    // The error is not looked at here: if the folder can't be made, creating the work folder
    // inside it fails next and raises.
    std::filesystem::create_directories(folder, ec);
    const std::string mastersFolder = folder + "/masters";
    // Placed beside the masters folder and not in the system's temporary folder, because rename
    // can't move a package to another file system.
    const std::string work = MakeSibling(mastersFolder, ".tmp-");
    if (work.empty()) {
        RaiseError(u"Can't create a folder beside %s: %s",
                   {Utf8ToUtf16(mastersFolder), std::string(std::strerror(errno))});
    }
    // Both ways out, the early stop and the exception, have to remove the half-written packages.
    try {
        if (!ExportMasters(work)) {
            RemoveQuietly(work);
            return false;
        }
    } catch (...) {
        RemoveQuietly(work);
        throw;
    }

    // Every package is complete: they take the old ones' places, which are kept aside until the
    // document is written too, and put back when anything fails.
    struct TMove {
        // Where the new package now stands.
        std::string Target;
        // Where the package that stood there before is waiting, or empty when there was none.
        std::string Old;
    };
    // Holds completed moves only. A move that fails halfway is undone on the spot, before raising,
    // because rollBack doesn't know of it.
    std::vector<TMove> moves;
    // Undoes the moves last to first. The new package has to go before the old one returns, since
    // rename won't replace a folder that has contents.
    const auto rollBack = [&] {
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            std::error_code ignored;
            std::filesystem::remove_all(it->Target, ignored);
            if (!it->Old.empty()) {
                ::rename(it->Old.c_str(), it->Target.c_str());
            }
        }
        RemoveQuietly(work);
    };
    try {
        // ec is not consulted; the is_directory test decides. It accepts a folder that was already
        // there and refuses a plain file of that name.
        std::filesystem::create_directories(mastersFolder, ec);
        if (!std::filesystem::is_directory(mastersFolder)) {
            RaiseError(u"Can't create the folder %s", {Utf8ToUtf16(mastersFolder)});
        }
        // Only packages named in this export are replaced. Others in the masters folder stay where
        // they are.
        for (const std::u16string& name : fMasterFileNames) {
            const std::string fileName = NativePath(name + u".ufo");
            TMove move{mastersFolder + "/" + fileName, {}};
            // symlink_status looks at the entry itself and not at what it points to, so a dangling
            // link also counts as something in the way.
            if (std::filesystem::exists(std::filesystem::symlink_status(move.Target, ec))) {
                // The new empty folder reserves a unique name, and rename may put a folder in the
                // place of an empty one. If the rename fails, the reserved folder is removed again
                // below.
                move.Old = MakeSibling(move.Target, ".old-");
                if (move.Old.empty() || ::rename(move.Target.c_str(), move.Old.c_str()) != 0) {
                    // Saved at once, because the clean-up call and the building of the message can
                    // change errno.
                    const int error = errno;
                    if (!move.Old.empty()) {
                        ::rmdir(move.Old.c_str());
                    }
                    RaiseError(u"Can't replace the UFO package %s: %s",
                               {Utf8ToUtf16(move.Target), std::string(std::strerror(error))});
                }
            }
            const std::string source = work + "/" + fileName;
            if (::rename(source.c_str(), move.Target.c_str()) != 0) {
                const int error = errno;
                // The old package is already aside but the move isn't in the list yet, so it has
                // to be put back here.
                if (!move.Old.empty()) {
                    ::rename(move.Old.c_str(), move.Target.c_str());
                }
                RaiseError(u"Can't move the UFO package into place at %s: %s",
                           {Utf8ToUtf16(move.Target), std::string(std::strerror(error))});
            }
            // Recorded only once the new package is in place; from here on rollBack takes care of
            // it.
            moves.push_back(move);
        }
        // The document goes last, so when it appears, the packages it names are already in place.
        // If writing it fails, the packages are rolled back with it.
        const std::string text = Utf16ToUtf8(fBuilder.Text());
        if (WriteFileReplacing(document, text) != 0) {
            const int error = errno;
            RaiseError(u"Can't write the designspace document %s: %s",
                       {aFileName, std::string(std::strerror(error))});
        }
    } catch (...) {
        rollBack();
        throw;
    }
    // Past this point nothing can be rolled back. A folder that can't be deleted is left behind
    // without failing an export that is otherwise complete.
    for (const TMove& move : moves) {
        RemoveQuietly(move.Old);
    }
    RemoveQuietly(work);
    return true;
}

// Writes each master as a package of its own into the work folder. Returns false when the work is
// to stop, and the caller then deletes the folder.
bool TDesignSpaceExporter::ExportMasters(const std::string& aWorkFolder) {
    TFontMasters& masters = *fFontContainer->FontMasters();
    fMasterCount = masters.Count();
    for (int32_t i = 0; i < fMasterCount; ++i) {
        if (Aborted()) {
            return false;
        }
        fMasterIndex = i;
        TFontMaster* master = masters.Items(i);
        TUFOExporter exporter;
        const std::u16string masterName = master->Name();
        exporter.fOnProgress = [this, masterName](const std::u16string& aActivity, int32_t aProgress) {
            if (!fOnProgress) {
                return;
            }
            // Spreads each package's 0 to 100 over the whole run: with 4 masters, the second one
            // (index 1) at 50 reports (100 + 50) / 4 = 37.
            if (fMasterCount > 0 && fMasterIndex >= 0) {
                fOnProgress(Format(u"Master: %s -> %s", {masterName, aActivity}),
                            (fMasterIndex * 100 + aProgress) / fMasterCount);
            } else {
                fOnProgress(aActivity, aProgress);
            }
        };
        exporter.fIncludeAll = false;
        // The same name plus ".ufo" is used when the package is moved into place and in the source
        // element's filename, so the three have to change together.
        const std::u16string folder =
            Utf8ToUtf16(aWorkFolder) + u"/" + fMasterFileNames[static_cast<size_t>(i)] + u".ufo";
        // An abort reaching the package writer takes effect after this package.
        if (!exporter.ExportToFolder(*fFontContainer, master, folder, true)) {
            return false;
        }
    }
    // Catches an abort that came during the last package, for which the loop has no further check.
    return !Aborted();
}

// Composes the document in fBuilder without touching the disk. The builder is emptied first, so a
// second export with the same object starts afresh. Returns false when aborted, leaving an
// incomplete text that must not be written.
bool TDesignSpaceExporter::BuildDocument() {
    fBuilder.fLines.clear();
    fBuilder.fIndent = 0;
    fBuilder.Append(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    fBuilder.BeginIndent(u"<designspace format=\"5.0\">");
    using TStep = void (TDesignSpaceExporter::*)();
    // The order here is the order of the elements in the document. An abort is checked before each
    // step, so a step that has begun runs to its end and closes the tags it opened.
    static constexpr TStep kSteps[] = {
        &TDesignSpaceExporter::ExportAxes,    &TDesignSpaceExporter::ExportLocationLabels,
        &TDesignSpaceExporter::ExportSources, &TDesignSpaceExporter::ExportInstances,
        &TDesignSpaceExporter::ExportRules,   &TDesignSpaceExporter::ExportVariableFonts,
    };
    for (TStep step : kSteps) {
        if (Aborted()) {
            return false;
        }
        (this->*step)();
    }
    if (Aborted()) {
        return false;
    }
    // Kept out of the table and run last, since it needs the fRulesFeature that ExportRules has
    // set.
    ExportLib();
    fBuilder.EndIndent(u"</designspace>");
    return !Aborted();
}

// Only used axes get an element. Their limits, defaults and discrete values are user coordinates;
// the map elements lead from these to the design coordinates found in locations and conditions.
void TDesignSpaceExporter::ExportAxes() {
    const TVariationAxes& axes = *fFontContainer->VariationAxes();
    const std::u16string elided = fFontContainer->StyleAttributes()->ElidedFallbackNames.DefaultName();
    fBuilder.BeginIndent(elided.empty() ? std::u16string(u"<axes>")
                                        : u"<axes elidedfallbackname=\"" + Esc(elided) + u"\">");
    for (int32_t i = 0; i < axes.Count(); ++i) {
        const TVariationAxis& axis = *axes.Axes(i);
        if (!axis.axisUsed) {
            continue;
        }
        std::u16string line = u"<axis tag=\"" + Esc(TagToString(axis.AxisTag)) + u"\"";
        // The values of a discrete axis are gathered from the places where masters stand,
        // converted to user coordinates. Masters at user values 1, 0 and 1 give "0 1".
        if (axis.axisDiscrete) {
            std::vector<double> values;
            const TFontMasters& masters = *fFontContainer->FontMasters();
            // The axis's position within a coordinate list, which need not be its position among
            // the axes. Masters without a coordinate there are passed over.
            const int32_t at = axis.LocationIndex();
            for (int32_t m = 0; m < masters.Count(); ++m) {
                const TVarCoordinates* coordinates = masters.Items(m)->Coordinates();
                if (coordinates == nullptr || at < 0 || at >= coordinates->Count()) {
                    continue;
                }
                const double user = axis.DesignSpaceToUser(coordinates->Items(at));
                // Compared with the tolerance, so two masters whose positions differ only by
                // rounding don't yield two values.
                if (std::none_of(values.begin(), values.end(),
                                 [&](double v) { return std::abs(v - user) <= kEpsilon; })) {
                    values.push_back(user);
                }
            }
            std::sort(values.begin(), values.end());
            std::u16string text;
            for (double value : values) {
                text += (text.empty() ? u"" : u" ") + NumberText(value);
            }
            line += u" default=\"" + NumberText(axis.defaultValue) + u"\" values=\"" + text + u"\"";
        } else {
            line += u" minimum=\"" + NumberText(axis.minValue) + u"\" default=\"" +
                    NumberText(axis.defaultValue) + u"\" maximum=\"" + NumberText(axis.maxValue) + u"\"";
        }
        line += u" name=\"" + Esc(AxisName(axis)) + u"\"";
        if (axis.axisHidden) {
            line += u" hidden=\"1\"";
        }
        line += u">";
        fBuilder.BeginIndent(line);
        fBuilder.ExportLabelnames(axis.Names);
        ExportAxisLabels(axis);
        // Once one map moves a value, all of them are written, the unchanged ones too, since they
        // are fixed points between which values are interpolated. Maps 100 to 100, 400 to 80 and
        // 900 to 900 give three elements.
        if (NonLinear(axis)) {
            for (const TAxisValueMap& map : axis.AxisValueMaps) {
                fBuilder.Append(u"<map input=\"" + NumberText(map.fromCoordinate) + u"\" output=\"" +
                                NumberText(map.toCoordinate) + u"\"/>");
            }
        }
        fBuilder.EndIndent(u"</axis>");
    }
    fBuilder.EndIndent(u"</axes>");
}

// Collects the STAT values that concern this axis alone: formats 1 to 3 with a single axis entry.
// Format 4 combines axes and is left to ExportLocationLabels.
void TDesignSpaceExporter::ExportAxisLabels(const TVariationAxis& aAxis) {
    const TStatAxisValues& values = fFontContainer->StyleAttributes()->StatAxisValues;
    std::vector<const TStatAxisValue*> labels;
    for (const TStatAxisValue* value : values) {
        if (value->format >= 1 && value->format <= 3 && value->axisCombinations.Count() == 1 &&
            value->axisCombinations.Items(0)->axis == &aAxis) {
            labels.push_back(value);
        }
    }
    // The ordering is written only where it differs from the axis's own index. An axis with a
    // differing ordering but no labels still gets a labels element, because that element carries
    // the attribute.
    const bool ordering = aAxis.axisOrdering != aAxis.ItemIndex();
    if (labels.empty() && !ordering) {
        return;
    }
    fBuilder.BeginIndent(ordering
                             ? Format(u"<labels ordering=\"%d\">", {static_cast<int32_t>(aAxis.axisOrdering)})
                             : std::u16string(u"<labels>"));
    for (const TStatAxisValue* value : labels) {
        ExportLabel(*value);
    }
    fBuilder.EndIndent(u"</labels>");
}

// The attributes depend on the STAT format: 1 has one value, 2 a value with its range, 3 a value
// linked to another. The default branch serves 3, as the caller passes only 1 to 3. The caller
// also makes sure that axis entry 0 exists.
void TDesignSpaceExporter::ExportLabel(const TStatAxisValue& aValue) {
    const double value = aValue.axisCombinations.Items(0)->value;
    std::u16string start = u"label";
    switch (aValue.format) {
    case 1:
        start += u" uservalue=\"" + NumberText(value) + u"\"";
        break;
    case 2:
        start += u" userminimum=\"" + NumberText(FixedRecToDouble(aValue.rangeMinValue)) +
                 u"\" uservalue=\"" + NumberText(value) + u"\" usermaximum=\"" +
                 NumberText(FixedRecToDouble(aValue.rangeMaxValue)) + u"\"";
        break;
    default:
        start += u" uservalue=\"" + NumberText(value) + u"\" linkeduservalue=\"" +
                 NumberText(aValue.linkedValue) + u"\"";
        break;
    }
    start += u" name=\"" + Esc(aValue.ValueNames.DefaultName()) + u"\"";
    if (aValue.fElidable) {
        start += u" elidable=\"true\"";
    }
    if (aValue.fOlderSiblingFont) {
        start += u" oldersibling=\"true\"";
    }
    const bool localised = std::any_of(aValue.ValueNames.begin(), aValue.ValueNames.end(),
                                       [](const TSingleName* aName) { return !aName->IsDefault(); });
    // Translated names are child elements and need an opening and a closing tag; without them one
    // self-closing tag is enough.
    if (localised) {
        fBuilder.BeginIndent(u"<" + start + u">");
        fBuilder.ExportLabelnames(aValue.ValueNames);
        fBuilder.EndIndent(u"</label>");
    } else {
        fBuilder.Append(u"<" + start + u"/>");
    }
}

void TDesignSpaceExporter::ExportLocationLabels() {
    const TStatAxisValues& values = fFontContainer->StyleAttributes()->StatAxisValues;
    bool any = false;
    for (const TStatAxisValue* value : values) {
        if (value->format != 4) {
            continue;
        }
        // The outer tag is opened at the first format 4 value, so a font without any gets no empty
        // labels element. The flag then tells whether there is a tag to close.
        if (!any) {
            fBuilder.BeginIndent(u"<labels>");
            any = true;
        }
        std::u16string line = u"<label name=\"" + Esc(value->ValueNames.DefaultName()) + u"\"";
        if (value->fElidable) {
            line += u" elidable=\"true\"";
        }
        if (value->fOlderSiblingFont) {
            line += u" oldersibling=\"true\"";
        }
        fBuilder.BeginIndent(line + u">");
        fBuilder.BeginIndent(u"<location>");
        for (const TAxisItem* item : value->axisCombinations) {
            // An unused axis has no axis element, so a dimension naming it would refer to nothing.
            if (item->axis != nullptr && item->axis->axisUsed) {
                // Location labels hold user coordinates only: readers refuse a design one here.
                fBuilder.Append(u"<dimension name=\"" + Esc(AxisName(*item->axis)) + u"\" uservalue=\"" +
                                NumberText(item->axis->DesignSpaceToUser(item->value)) + u"\"/>");
            }
        }
        fBuilder.EndIndent(u"</location>");
        fBuilder.ExportLabelnames(value->ValueNames);
        fBuilder.EndIndent(u"</label>");
    }
    if (any) {
        fBuilder.EndIndent(u"</labels>");
    }
}

// Writes a position in design coordinates, for sources and instances alike. A font without used
// axes gets no location element.
void TDesignSpaceExporter::ExportLocation(const TVarCoordinates& aCoordinates) {
    const TVariationAxes& axes = *fFontContainer->VariationAxes();
    if (axes.Used() == 0) {
        return;
    }
    fBuilder.BeginIndent(u"<location>");
    for (int32_t i = 0; i < axes.Count(); ++i) {
        const TVariationAxis& axis = *axes.Axes(i);
        const int32_t at = axis.LocationIndex();
        if (!axis.axisUsed || at < 0) {
            continue;
        }
        // A coordinate list too short for this axis is filled up with the axis's default in design
        // units. The value stays a float so that NumberText picks the short float digits.
        const float value =
            at < aCoordinates.Count() ? aCoordinates.Items(at) : static_cast<float>(axis.DesignSpaceDef());
        fBuilder.Append(u"<dimension name=\"" + Esc(AxisName(axis)) + u"\" xvalue=\"" + NumberText(value) +
                        u"\"/>");
    }
    fBuilder.EndIndent(u"</location>");
}

// The file names are relative to the document and point into the masters folder that ExportToFile
// fills. PrepareCopy has made the master names distinct, so each can identify its source as well
// as give the style name.
void TDesignSpaceExporter::ExportSources() {
    const std::u16string family = Esc(fFontContainer->GlobalMetrics()->FontName().DefaultName());
    const TFontMasters& masters = *fFontContainer->FontMasters();
    fBuilder.BeginIndent(u"<sources>");
    for (int32_t i = 0; i < masters.Count(); ++i) {
        const TFontMaster* master = masters.Items(i);
        const std::u16string name = Esc(master->Name());
        fBuilder.BeginIndent(u"<source familyname=\"" + family + u"\" filename=\"masters/" +
                             Esc(fMasterFileNames[static_cast<size_t>(i)]) + u".ufo\" name=\"" + name +
                             u"\" stylename=\"" + name + u"\">");
        if (const TVarCoordinates* coordinates = master->Coordinates()) {
            ExportLocation(*coordinates);
        }
        fBuilder.EndIndent(u"</source>");
    }
    fBuilder.EndIndent(u"</sources>");
}

// Writes the included instances. The filename only says where an instance's package would belong;
// no instance package is written here.
void TDesignSpaceExporter::ExportInstances() {
    const TSingleNameList& familyNames = fFontContainer->GlobalMetrics()->FontName();
    const std::u16string family = Esc(familyNames.DefaultName());
    const TVarInstances& instances = *fFontContainer->VarInstances();
    fBuilder.BeginIndent(u"<instances>");
    for (int32_t i = 0; i < instances.Count(); ++i) {
        const TVarInstance& instance = *instances.Instances(i);
        if (!instance.fInclude) {
            continue;
        }
        const std::u16string style = Esc(instance.fStyleName.DefaultName());
        fBuilder.BeginIndent(u"<instance familyname=\"" + family + u"\" filename=\"instances/" + style +
                             u".ufo\" name=\"" + style + u"\" stylename=\"" + style + u"\">");
        ExportLocation(instance.fCoordinates);
        fBuilder.ExportLocalisedNames(u"stylename", instance.fStyleName);
        fBuilder.ExportLocalisedNames(u"familyname", familyNames);
        fBuilder.ExportLocalisedNames(u"stylemapstylename", instance.fNameFontSubfamily);
        fBuilder.ExportLocalisedNames(u"stylemapfamilyname", instance.fNameFontFamily);
        fBuilder.EndIndent(u"</instance>");
    }
    fBuilder.EndIndent(u"</instances>");
}

void TDesignSpaceExporter::ExportRules() {
    // Reset on each run, so that a font without variations doesn't inherit the feature of an
    // earlier export.
    fRulesFeature = FeatureTag("rvrn");
    const TOpenTypeFeatureVariationList& variations = *fFontContainer->FeatureSet()->Variations();
    if (variations.Count() == 0) {
        return;
    }
    // The first substitution of the first variation decides the feature for all rules, as the
    // document holds a single setting for them.
    const TVarFeatureSubstitutions* first = variations.Variations(0)->Substitutions();
    if (first->Count() > 0 && first->Items(0)->FeatureFrom() != nullptr) {
        fRulesFeature = first->Items(0)->FeatureFrom()->Tag().Signature;
    }
    // In the designspace format processing="last" stands for rclt and the default for rvrn. A
    // different feature is named by a key in ExportLib.
    fBuilder.BeginIndent(fRulesFeature == FeatureTag("rclt") ? u"<rules processing=\"last\">" : u"<rules>");
    // Variations performing the same substitutions become one rule with a condition set each.
    struct TGroup {
        // Borrowed from the group's first variation, like the conditions below from theirs; the
        // font copy owns them and outlives the groups.
        const TVarFeatureSubstitutions* Substitutions;
        std::vector<const TVarConditions*> Conditions;
    };
    std::vector<TGroup> groups;
    for (const TOpenTypeFeatureVariation* variation : variations) {
        // Condition sets within a rule are alternatives, so variations with equal substitutions
        // can share one. If one variation swaps the dollar at heavy weights and another does the
        // same at narrow widths, the result is one rule with two condition sets.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TGroup& aGroup) {
            return aGroup.Substitutions->Matches(variation->Substitutions());
        });
        if (it == groups.end()) {
            groups.push_back({variation->Substitutions(), {}});
            // push_back may have moved the groups in memory, so the iterator has to be taken anew.
            it = groups.end() - 1;
        }
        it->Conditions.push_back(variation->Conditions());
    }
    for (const TGroup& group : groups) {
        fBuilder.BeginIndent(u"<rule>");
        for (const TVarConditions* conditions : group.Conditions) {
            fBuilder.BeginIndent(u"<conditionset>");
            for (const TVarCondition* condition : *conditions) {
                const TVariationAxis* axis = condition->Axis();
                if (axis == nullptr) {
                    continue;
                }
                // The model keeps user coordinates; the document's conditions are design ones.
                const double minimum = axis->UserToDesignSpace(condition->Min());
                const double maximum = axis->UserToDesignSpace(condition->Max());
                std::u16string line = u"<condition name=\"" + Esc(AxisName(*axis)) + u"\"";
                // A limit lying at the end of the axis is left out, since a missing limit means
                // open on that side. On a design range of 0 to 1000, a condition from 600 to 1000
                // is written with minimum="600" alone.
                if (std::abs(minimum - axis->DesignSpaceMin()) > kEpsilon) {
                    line += u" minimum=\"" + NumberText(minimum) + u"\"";
                }
                if (std::abs(maximum - axis->DesignSpaceMax()) > kEpsilon) {
                    line += u" maximum=\"" + NumberText(maximum) + u"\"";
                }
                fBuilder.Append(line + u"/>");
            }
            fBuilder.EndIndent(u"</conditionset>");
        }
        for (const TVarFeatureSubstitution* substitution : *group.Substitutions) {
            const TOpenTypeFeature* target = substitution->FeatureTo();
            if (target == nullptr) {
                continue;
            }
            const TFeatureSetLookupReferenceList& lookups = *target->Lookups();
            for (int32_t l = 0; l < lookups.Count(); ++l) {
                // A sub element can only swap one glyph for one other, so lookups that aren't
                // single substitutions are passed over.
                const auto* lookup = dynamic_cast<const TGSUBSingleLookup*>(lookups.Items(l));
                if (lookup == nullptr) {
                    continue;
                }
                for (const TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
                    const auto* simple = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(subTable);
                    if (simple == nullptr) {
                        continue;
                    }
                    for (const TGSUBSimpleItem* item : simple->Items()) {
                        // Only items with one input class and one output class can be spelled out
                        // as glyph pairs.
                        if (item->Input().Count() != 1 || item->Output().Count() != 1) {
                            continue;
                        }
                        const TGlyphClass* input = item->Input().Items(0);
                        const TGlyphClass* output = item->Output().Items(0);
                        if (input == nullptr || output == nullptr || output->GlyphCount() == 0) {
                            continue; // nothing to substitute with
                        }
                        for (int32_t g = 0; g < input->GlyphCount(); ++g) {
                            // Glyphs are paired by position, and an input glyph without a partner
                            // gets the first output glyph. Input a, b, c with the single output x
                            // gives a to x, b to x and c to x.
                            const int32_t o = g < output->GlyphCount() ? g : 0;
                            fBuilder.Append(u"<sub name=\"" + Esc(input->Glyphs().Items(g)->Name()) +
                                            u"\" with=\"" + Esc(output->Glyphs().Items(o)->Name()) + u"\"/>");
                        }
                    }
                }
            }
        }
        fBuilder.EndIndent(u"</rule>");
    }
    fBuilder.EndIndent(u"</rules>");
}

void TDesignSpaceExporter::ExportVariableFonts() {
    const TVFVariableFonts& fonts = *fFontContainer->VariableFonts();
    if (fonts.Count() == 0) {
        return;
    }
    fBuilder.BeginIndent(u"<variable-fonts>");
    for (const TVFVariableFont* font : fonts) {
        std::u16string line = u"<variable-font name=\"" + Esc(font->fName) + u"\"";
        if (!font->fFileName.empty()) {
            line += u" filename=\"" + Esc(font->fFileName) + u"\"";
        }
        fBuilder.BeginIndent(line + u">");
        if (font->Count() > 0) {
            fBuilder.BeginIndent(u"<axis-subsets>");
            for (const TVFSubset* subset : *font) {
                std::u16string text = u"name=\"" + Esc(subset->fName) + u"\"";
                // A fixed value pins the axis, so the range attributes are written only without
                // one. The fIncludes set, not the numbers, tells what is present: a minimum of 0
                // can be meant. A subset with none of them has just its name, which keeps the full
                // axis.
                if (subset->fIncludes.Contains(TVFSubsetInclude::siUserValue)) {
                    text += u" uservalue=\"" + NumberText(subset->fUserValue) + u"\"";
                } else {
                    if (subset->fIncludes.Contains(TVFSubsetInclude::siUserMinimum)) {
                        text += u" userminimum=\"" + NumberText(subset->fUserMinimum) + u"\"";
                    }
                    if (subset->fIncludes.Contains(TVFSubsetInclude::siUserMaximum)) {
                        text += u" usermaximum=\"" + NumberText(subset->fUserMaximum) + u"\"";
                    }
                    if (subset->fIncludes.Contains(TVFSubsetInclude::siUserDefault)) {
                        text += u" userdefault=\"" + NumberText(subset->fUserDefault) + u"\"";
                    }
                }
                fBuilder.Append(u"<axis-subset " + text + u"/>");
            }
            fBuilder.EndIndent(u"</axis-subsets>");
        }
        fBuilder.EndIndent(u"</variable-font>");
    }
    fBuilder.EndIndent(u"</variable-fonts>");
}

// Collects its entries in a builder of its own, because only at the end is it known whether there
// are any. Without entries the document gets no lib element.
void TDesignSpaceExporter::ExportLib() {
    TStringBuilderEx lib;
    // The collected lines are later inserted as they are, without Append, so they need their final
    // depth now: two spaces for lib and two for dict.
    lib.fIndent = fBuilder.fIndent + 4;
    const auto key = [&](std::u16string_view aKey) { lib.Append(u"<key>" + Esc(aKey) + u"</key>"); };
    // The processing attribute of the rules element already tells rvrn and rclt apart, so only
    // other features need the key.
    if (fRulesFeature != FeatureTag("rvrn") && fRulesFeature != FeatureTag("rclt")) {
        key(u"com.github.fonttools.varLib.featureVarsFeatureTag");
        lib.Append(u"<string>" + Esc(FeatureTagToTrimmedString(fRulesFeature)) + u"</string>");
    }
    const TVariationAxes& axes = *fFontContainer->VariationAxes();
    for (int32_t i = 0; i < axes.Count(); ++i) {
        const TVariationAxis* axis = axes.Axes(i);
        // An unused ital axis gets no axis element, so its position is kept in statmake's key
        // instead. A used one is already described by ExportAxes.
        if (axis->axisUsed || axis->AxisTag != TTag::FromBytes("ital")) {
            continue;
        }
        if (const TStatAxisValue* best =
                fFontContainer->StyleAttributes()->StatAxisValues.GetBestValue(axis, 0)) {
            const double value =
                best->axisCombinations.Count() > 0 ? best->axisCombinations.Items(0)->value : 0;
            key(u"org.statmake.additionalLocations");
            lib.BeginIndent(u"<dict>");
            key(u"Italic");
            // Any value that isn't 0 within the tolerance is written as 1, so the entry is just
            // upright or italic.
            lib.Append(Format(u"<integer>%d</integer>", {std::abs(value) <= kEpsilon ? 0 : 1}));
            lib.EndIndent(u"</dict>");
        }
        // Only the first unused ital axis counts, whether or not a value was found for it.
        break;
    }
    std::vector<const TGlyphContainer*> skipped;
    for (const TGlyphContainer* glyph : *fFontContainer) {
        const TGlyphExportOptions options = glyph->ExportOptions();
        // A glyph is listed when it is exported neither everywhere nor for desktop fonts, so one
        // meant only for other kinds of export is listed as skipped too.
        if (!options.Contains(TGlyphExportOption::eoAll) &&
            !options.Contains(TGlyphExportOption::eoDesktop)) {
            skipped.push_back(glyph);
        }
    }
    if (!skipped.empty()) {
        key(u"public.skipExportGlyphs");
        lib.BeginIndent(u"<array>");
        for (const TGlyphContainer* glyph : skipped) {
            lib.Append(u"<string>" + Esc(glyph->Name()) + u"</string>");
        }
        lib.EndIndent(u"</array>");
    }
    if (lib.fLines.empty()) {
        return;
    }
    fBuilder.BeginIndent(u"<lib>");
    fBuilder.BeginIndent(u"<dict>");
    fBuilder.fLines.insert(fBuilder.fLines.end(), lib.fLines.begin(), lib.fLines.end());
    fBuilder.EndIndent(u"</dict>");
    fBuilder.EndIndent(u"</lib>");
}

} // namespace qm
