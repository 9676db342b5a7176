#pragma once
// The fonts installed on the system: one entry per font (a collection file holds several), with family,
// style, weight, kind of font, file and size, collected on a background thread from the font files that
// fontconfig lists. The installed-fonts dialog starts and stops the collection and shows the list as it
// fills; the font export asks whether a file is an installed font.
//
// The list survives between collections: entries found again are refreshed in place, new ones appended
// and vanished ones removed, so a view of the list keeps its rows. All changes of TInstalledFonts and
// all its events happen on the main thread, through synchronised calls of the collector at most about
// every 250 ms. File paths compare exactly (names are case-sensitive here).

#include "fontdata/kinds/font_kinds.h"
#include "rtl/lists.h"
#include "rtl/string_list.h"
#include "ui/dialogs/progress_thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TBaseFontItem {
public:
    virtual ~TBaseFontItem() = default;

    // Copies the six fields of the base.
    void Assign(const TBaseFontItem& aSource);
    std::u16string FontTypeToString() const;
    // The key that sorts font kinds in a list.
    std::u16string FontTypeToSortString() const;

    std::u16string FontFamilyName;
    std::u16string Style;
    TFontDataType FVFontType = TFontDataType::fdtUnknown;
    int32_t Weight = 0;
    bool Regular = false;
    bool Italic = false;
};

// One font found in a file.
class TRegistryFontInfoItem : public TBaseFontItem {
public:
    std::u16string FullFontNameKnownByWindows;
    std::u16string FontNameForRegistry;
    // -1 for a single font, else the member index in its collection.
    int32_t CollectionIndex = -1;
};

// One font file and the fonts found in it.
class TRegistryFontFileItem : public TObjectList<TRegistryFontInfoItem> {
public:
    explicit TRegistryFontFileItem(const std::u16string& aFileName);

    // Reads the file's fonts anew: none for a missing file; one for a single font (of the kind fdtError
    // when it cannot be read); one per member of a collection, as far as they could be read.
    void ProcessFiles();

    const std::u16string& FileName() const { return fFileName; }
    int64_t FileSize() const { return fFileSize; }

private:
    std::u16string fFileName;
    int64_t fFileSize = 0;
};

using TRegistryFontFileItems = TObjectList<TRegistryFontFileItem>;

// The full paths of all installed font files: sorted, case-sensitive, each once.
class TActiveFontFiles : public TStringList {
public:
    TActiveFontFiles();
    // Clears the list and fills it with the files fontconfig lists; a failure leaves it empty.
    void ReadAll();
};

// One entry of the installed-font list.
class TFontItem : public TBaseFontItem {
public:
    std::u16string FileName;
    int32_t FileSize = 0;
    int32_t CollectionIndex = -1;
    // 1 when the last collection found the font, else 0.
    int32_t TouchCount = 0;
    bool Selected = false;
};

class TInstalledFontsThread : public TProgressThreadEx {
    QM_CLASS(TInstalledFontsThread, TProgressThreadEx, .LogTagName = u"TInstalledFontsThread")
public:
    using TFontProcessedEvent =
        std::function<void(TInstalledFontsThread& aSender, TRegistryFontFileItems& aItems)>;
    using TFontFilesRetrievedEvent =
        std::function<void(TInstalledFontsThread& aSender, const TActiveFontFiles& aFileNames)>;

    TInstalledFontsThread();
    ~TInstalledFontsThread() override;

    const TFontProcessedEvent& OnFontProcessed() const { return fOnFontProcessed; }
    void SetOnFontProcessed(TFontProcessedEvent aValue) { fOnFontProcessed = std::move(aValue); }
    const TFontFilesRetrievedEvent& OnFontFilesRetrieved() const { return fOnFontFilesRetrieved; }
    void SetOnFontFilesRetrieved(TFontFilesRetrievedEvent aValue) {
        fOnFontFilesRetrieved = std::move(aValue);
    }

    // The least time between two deliveries of processed files.
    static constexpr int32_t kDeliveryIntervalMs = 250;

protected:
    void DoWork() override;

private:
    // Hands the processed files to the main thread (unless not forced and the interval has not passed),
    // then clears them and restarts the clock.
    void Deliver(bool aForced);

    TRegistryFontFileItems fFontFileItems;
    TActiveFontFiles fFileNames;
    TFontProcessedEvent fOnFontProcessed;
    TFontFilesRetrievedEvent fOnFontFilesRetrieved;
};

class TInstalledFonts : public TObjectList<TFontItem> {
public:
    using TInstalledFontsEvent = std::function<void(TInstalledFonts& aList)>;

    TInstalledFonts();
    TInstalledFonts(const TInstalledFonts&) = delete;
    TInstalledFonts& operator=(const TInstalledFonts&) = delete;
    ~TInstalledFonts();

    // The process-wide list, created at its first use.
    static TInstalledFonts& Instance();

    // Main thread. Starts a new collection (a running one is stopped first).
    void Update();
    // Main thread. Clears OnProgress and OnUpdated and stops the running collection, leaving the list as
    // far as it came.
    void Stop();
    void ClearSelection();
    // Null for an index outside the list.
    TFontItem* GetSafeItem(int32_t aIndex) const;
    // The first entry with the font's weight, regular and italic flags and family name, the collection
    // index and the file name; null when there is none.
    TFontItem* FindSimilar(const std::u16string& aFileName, int32_t aCollectionIndex,
                           const TBaseFontItem& aFontItem) const;
    // Whether the path is one of the installed font files, read afresh.
    static bool InFontsRegistry(const std::u16string& aFileName);

    bool Updating() const { return fUpdating; }
    int32_t NumberOfFilesProcessed() const { return fNumberOfFilesProcessed; }
    int32_t NumberOfFilesFound() const { return fNumberOfFilesFound; }
    TInstalledFontsThread* InstalledFontsThread() const { return fInstalledFontsThread.get(); }

    TInstalledFontsEvent fOnUpdated;
    TInstalledFontsEvent fOnProgress;

private:
    void FreeInstalledFontsThread();
    void DoFontFilesRetrieved(const TActiveFontFiles& aFileNames);
    void DoFontProcessed(TRegistryFontFileItems& aItems);
    void DoFinished();

    std::unique_ptr<TInstalledFontsThread> fInstalledFontsThread;
    int32_t fNumberOfFilesProcessed = 0;
    int32_t fNumberOfFilesFound = 0;
    bool fUpdating = false;
};

} // namespace qm
