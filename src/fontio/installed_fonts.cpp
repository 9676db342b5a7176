/*
 * Keeps a list of installed fonts current by parsing font files on a worker thread and merging the
 * results on the main thread. Update zeroes the touch marks and starts the worker, which sends the
 * list of file paths first, then batches of parsed files, then its finished event. The list
 * answers in three steps: it drops entries whose file is gone, refreshes or appends the fonts of
 * each batch and marks them, and finally removes what stayed unmarked. Parsed batches cross
 * between the threads inside Synchronize, so the merge code takes no lock.
 */
#include "fontio/installed_fonts.h"

#include "fontdata/records/general_font_info.h"
#include "fontio/font_collection.h"
#include "fontio/quick_font_info.h"
#include "foundation/system_utils.h"
#include "platform/installed_font_files.h"
#include "rtl/files.h"

#include <algorithm>

namespace qm {

namespace {

// Flattens the parsed font info into an item that outlives the reader it came from. The first two
// names stop at this item: TBaseFontItem::Assign does not carry them into the installed-font list.
std::unique_ptr<TRegistryFontInfoItem> FontFoundInFile(const TGeneralFontInfoItem& aInfo, int32_t aIndex) {
    auto font = std::make_unique<TRegistryFontInfoItem>();
    font->FullFontNameKnownByWindows = aInfo.FullFontNameKnownByWindows();
    font->FontNameForRegistry = aInfo.FontNameForRegistry();
    font->FontFamilyName = aInfo.FontFamilyName();
    font->Style = aInfo.FontStyle();
    font->Weight = aInfo.Weight;
    font->Italic = aInfo.Italic != 0;
    font->Regular = aInfo.IsRegular;
    font->FVFontType = aInfo.FVFontType;
    font->CollectionIndex = aIndex;
    return font;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TBaseFontItem

void TBaseFontItem::Assign(const TBaseFontItem& aSource) {
    // A TFontItem refreshed through this keeps its own file name, collection index, touch mark and
    // selection, which is what lets a rescan update an entry without losing the user's selection.
    FontFamilyName = aSource.FontFamilyName;
    Style = aSource.Style;
    FVFontType = aSource.FVFontType;
    Weight = aSource.Weight;
    Regular = aSource.Regular;
    Italic = aSource.Italic;
}

std::u16string TBaseFontItem::FontTypeToString() const {
    // The switch has no default, so a compiler can warn when a new font kind is not handled; the
    // return after it serves the unknown and error kinds.
    switch (FVFontType) {
    case TFontDataType::fdtRaster:
        return u"Raster";
    case TFontDataType::fdtVector:
        return u"Vector";
    case TFontDataType::fdtPostScript:
        return u"PostScript Type 1";
    case TFontDataType::fdtTrueTypeCollectionTT:
        return u"OpenType Collection TT";
    case TFontDataType::fdtTrueTypeCollectionCFF:
        return u"OpenType Collection CFF";
    case TFontDataType::fdtTrueType:
        return u"TrueType";
    case TFontDataType::fdtOpenTypeTT:
        return u"OpenType TT";
    case TFontDataType::fdtOpenTypeTTVar:
        return u"OpenType TT (VAR)";
    case TFontDataType::fdtOpenTypeCFF:
        return u"OpenType CFF";
    case TFontDataType::fdtOpenTypeCFFVar:
        return u"OpenType CFF (VAR)";
    case TFontDataType::fdtPostScriptMM:
        return u"Multiple master";
    case TFontDataType::fdtUnknown:
    case TFontDataType::fdtError:
        break;
    }
    return u"Unknown type";
}

std::u16string TBaseFontItem::FontTypeToSortString() const {
    // The letters set the order of the kinds, and a variable font sorts directly after its static
    // kind: "A" < "AV" < "B" < "BV" < "C". Both collection kinds share "D", and multiple master
    // shares "H" with unknown and error.
    switch (FVFontType) {
    case TFontDataType::fdtRaster:
        return u"F";
    case TFontDataType::fdtVector:
        return u"G";
    case TFontDataType::fdtPostScript:
        return u"E";
    case TFontDataType::fdtTrueTypeCollectionTT:
    case TFontDataType::fdtTrueTypeCollectionCFF:
        return u"D";
    case TFontDataType::fdtTrueType:
        return u"C";
    case TFontDataType::fdtOpenTypeTT:
        return u"A";
    case TFontDataType::fdtOpenTypeTTVar:
        return u"AV";
    case TFontDataType::fdtOpenTypeCFF:
        return u"B";
    case TFontDataType::fdtOpenTypeCFFVar:
        return u"BV";
    case TFontDataType::fdtPostScriptMM:
    case TFontDataType::fdtUnknown:
    case TFontDataType::fdtError:
        break;
    }
    return u"H";
}

// ---------------------------------------------------------------------------------------------------
// TRegistryFontFileItem

TRegistryFontFileItem::TRegistryFontFileItem(const std::u16string& aFileName) : fFileName(aFileName) {}

void TRegistryFontFileItem::ProcessFiles() {
    Clear();
    if (!FileExists(fFileName)) {
        return;
    }
    // A negative size from the system call is stored as 0, so FileSize() never reports less than
    // zero.
    fFileSize = std::max<int64_t>(0, TSystemUtils::GetFileSize(fFileName));
    uint32_t numFonts = 0;
    if (TOpenTypeLight::IsValidOpenTypeFont(fFileName)) {
        TOpenTypeLight light;
        try {
            light.ExtractFontInfoFromFile(fFileName);
        } catch (const Exception&) {
            // The item is still added below with whatever was read before the failure, so a
            // damaged font shows up in the list as an error entry instead of disappearing.
            light.fGeneralFontInfoItem->FVFontType = TFontDataType::fdtError;
        }
        Add(FontFoundInFile(*light.fGeneralFontInfoItem, -1));
    } else if (TTrueTypeCollection::IsValidTrueTypeCollection(fFileName, numFonts)) {
        TTrueTypeCollection collection;
        try {
            collection.ExtractFontInfoFromFile(fFileName);
        } catch (const Exception&) {
            // The members read before the failure stay.
        }
        // The loop index becomes the collection index, which tells apart members of one file that
        // otherwise look alike: a file with three members yields 0, 1 and 2.
        for (int32_t i = 0; i < collection.TheGeneralFontInfoList.Count(); ++i) {
            Add(FontFoundInFile(*collection.TheGeneralFontInfoList.GetGeneralFontInfo(i), i));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TActiveFontFiles

TActiveFontFiles::TActiveFontFiles() {
    // Case matters because two paths that differ only in case can be two files. The sorted order
    // serves the lookups through Find.
    SetCaseSensitive(true);
    SetDuplicates(TDuplicates::dupIgnore);
    SetSorted(true);
}

void TActiveFontFiles::ReadAll() {
    Clear();
    SetCaseSensitive(true);
    SetDuplicates(TDuplicates::dupIgnore);
    SetSorted(true);
    try {
        for (const std::u16string& file : ListInstalledFontFiles()) {
            if (!file.empty()) {
                Add(file);
            }
        }
    } catch (const Exception&) {
        // A listing that fails part-way keeps what it found.
    }
}

// ---------------------------------------------------------------------------------------------------
// TInstalledFontsThread

TInstalledFontsThread::TInstalledFontsThread() : TProgressThreadEx(u"TInstalledFontsThread") {}

TInstalledFontsThread::~TInstalledFontsThread() {
    // The worker uses members of this class, so it has to be stopped here, before they are
    // destroyed; the base destructor would run too late for that.
    StopThread();
}

void TInstalledFontsThread::DoWork() {
    // The paths are delivered before any file is parsed, so the list can drop vanished files early
    // and knows the total against which progress is counted.
    fFileNames.ReadAll();
    if (!Terminated()) {
        Synchronize(
            [this] {
                if (!Terminated() && fOnFontFilesRetrieved) {
                    fOnFontFilesRetrieved(*this, fFileNames);
                }
            },
            u"DoOnFontFilesRetrieved");
    }
    for (int32_t i = 0; i < fFileNames.Count() && !Terminated(); ++i) {
        try {
            auto item = std::make_unique<TRegistryFontFileItem>(fFileNames[i]);
            item->ProcessFiles();
            // A file whose parsing throws never gets here and is not counted as processed: with 10
            // files and one such failure, the processed count ends at 9 while the found count is
            // 10.
            fFontFileItems.Add(std::move(item));
            Deliver(false);
        } catch (const Exception&) {
            // One unreadable file does not stop the scan.
        }
    }
    // Flushes the files gathered since the last timed delivery; without it the last fonts would
    // stay unmarked and DoFinished would remove their entries.
    Deliver(true);
}

void TInstalledFontsThread::Deliver(bool aForced) {
    if (!aForced && !HasElapsed(kDeliveryIntervalMs)) {
        return;
    }
    if (!Terminated()) {
        Synchronize(
            [this] {
                // Termination is tested again because it may be requested between the test on the
                // worker and the moment this runs on the main thread.
                if (!Terminated() && fOnFontProcessed) {
                    fOnFontProcessed(*this, fFontFileItems);
                }
            },
            u"DoOnFontProcessed");
    }
    // The handler receives a reference to this list, so it may be cleared only after Synchronize
    // has returned. After a termination the batch is dropped undelivered.
    fFontFileItems.Clear();
    KeepAwake();
}

// ---------------------------------------------------------------------------------------------------
// TInstalledFonts

TInstalledFonts::TInstalledFonts() = default;

TInstalledFonts::~TInstalledFonts() {
    fOnProgress = nullptr;
    fOnUpdated = nullptr;
    FreeInstalledFontsThread();
}

TInstalledFonts& TInstalledFonts::Instance() {
    static TInstalledFonts list;
    return list;
}

void TInstalledFonts::FreeInstalledFontsThread() {
    if (!fInstalledFontsThread) {
        return;
    }
    // A collector that is let go reports nothing more: the list stays as far as it came.
    fInstalledFontsThread->SetOnFontProcessed({});
    // The handlers go before the thread does: a finished event raised while stopping would run
    // DoFinished, which deletes every entry the broken-off scan had not reached yet.
    fInstalledFontsThread->SetOnFontFilesRetrieved({});
    fInstalledFontsThread->SetOnFinished({});
    fInstalledFontsThread.reset();
}

void TInstalledFonts::Update() {
    // The old collector must be gone before the counters and marks are reset, or a late batch from
    // it would count towards the new scan.
    FreeInstalledFontsThread();
    fUpdating = true;
    fNumberOfFilesProcessed = 0;
    fNumberOfFilesFound = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->Selected = false;
        // Zero means "not seen in this scan". DoFontProcessed sets it to 1, and DoFinished deletes
        // entries still at 0.
        Items(i)->TouchCount = 0;
    }
    fInstalledFontsThread = std::make_unique<TInstalledFontsThread>();
    fInstalledFontsThread->SetOnFontFilesRetrieved(
        [this](TInstalledFontsThread&, const TActiveFontFiles& aFileNames) {
            DoFontFilesRetrieved(aFileNames);
        });
    fInstalledFontsThread->SetOnFontProcessed(
        [this](TInstalledFontsThread&, TRegistryFontFileItems& aItems) { DoFontProcessed(aItems); });
    fInstalledFontsThread->SetOnFinished(
        [this](TObjectEx*, TProgressThreadState, const std::u16string&) { DoFinished(); });
    // Started last, so that the handlers are in place before the worker can deliver anything.
    fInstalledFontsThread->Start();
}

void TInstalledFonts::Stop() {
    fOnProgress = nullptr;
    fOnUpdated = nullptr;
    FreeInstalledFontsThread();
}

void TInstalledFonts::ClearSelection() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->Selected = false;
    }
}

TFontItem* TInstalledFonts::GetSafeItem(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < Count() ? Items(aIndex) : nullptr;
}

TFontItem* TInstalledFonts::FindSimilar(const std::u16string& aFileName, int32_t aCollectionIndex,
                                        const TBaseFontItem& aFontItem) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TFontItem* item = Items(i);
        // Style, font kind and file size are not part of the match, so a change in them updates
        // the entry in place. A changed weight, say 400 to 500, finds no match: a new entry is
        // appended and the old one is removed when the scan finishes.
        if (item->Weight == aFontItem.Weight && item->Regular == aFontItem.Regular &&
            item->Italic == aFontItem.Italic && item->CollectionIndex == aCollectionIndex &&
            item->FontFamilyName == aFontItem.FontFamilyName && item->FileName == aFileName) {
            return item;
        }
    }
    return nullptr;
}

bool TInstalledFonts::InFontsRegistry(const std::u16string& aFileName) {
    // Builds its own path list, so the answer does not depend on whether a scan has run or how far
    // it got. Each call lists all the files again, which matters when asking in a loop.
    TActiveFontFiles files;
    files.ReadAll();
    int32_t index = 0;
    return files.Find(aFileName, index);
}

void TInstalledFonts::DoFontFilesRetrieved(const TActiveFontFiles& aFileNames) {
    fNumberOfFilesFound = aFileNames.Count();
    // Runs backwards because Delete moves later entries down; going forwards would skip the entry
    // after each deleted one.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        int32_t index = 0;
        if (!aFileNames.Find(Items(i)->FileName, index)) {
            Delete(i);
        }
    }
    if (fOnProgress) {
        fOnProgress(*this);
    }
}

void TInstalledFonts::DoFontProcessed(TRegistryFontFileItems& aItems) {
    fNumberOfFilesProcessed += aItems.Count();
    for (int32_t f = 0; f < aItems.Count(); ++f) {
        const TRegistryFontFileItem& file = *aItems.Items(f);
        for (int32_t i = 0; i < file.Count(); ++i) {
            const TRegistryFontInfoItem& font = *file.Items(i);
            TFontItem* entry = FindSimilar(file.FileName(), font.CollectionIndex, font);
            if (!entry) {
                auto added = std::make_unique<TFontItem>();
                added->FileName = file.FileName();
                added->CollectionIndex = font.CollectionIndex;
                entry = added.get();
                Add(std::move(added));
            }
            entry->Assign(font);
            // The entry holds 32 bits, so larger files are capped: 3,000,000,000 bytes are stored
            // as 2,147,483,647.
            entry->FileSize = file.FileSize() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(file.FileSize());
            entry->TouchCount = 1;
        }
    }
    if (fOnProgress) {
        fOnProgress(*this);
    }
}

void TInstalledFonts::DoFinished() {
    fUpdating = false;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // Catches fonts whose file is still installed but no longer yields them, such as a member
        // dropped from a collection; entries of vanished files went earlier.
        if (Items(i)->TouchCount == 0) {
            Delete(i);
        }
    }
    if (fOnUpdated) {
        fOnUpdated(*this);
    }
}

} // namespace qm
