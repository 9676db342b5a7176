#pragma once
// The project's display and snapping settings of the glyph editor (guidelines, metric lines, grid,
// anchors), owned as one object that forwards their change notifications, and their block of the
// project file: version 1, a section count, then tagged sections ("GUID", "METR", "GRID", "ANCH"), each
// a four-character tag, a little-endian 32-bit payload length and one settings record.
//
// Reading takes the sections in any order and goes on after each at its start + 8 + its length, whatever
// the record read. A record that fails inside its section is reported as "Failed to read section!" and
// the next section is read; an unknown section is reported and dropped (a save writes the four known
// ones); a section that claims more bytes than the block holds is reported as "Failed to read section!"
// and ends the reading, with what was read kept. The reports go to the log and to TWarningCollector.

#include "document/project_settings_records.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qm {

class TStream;

using TQuillmoorProjectSettingsChanged = std::function<void(TObjectEx* Sender)>;

class TQuillmoorProjectSettings : public TObjectEx {
    QM_CLASS(TQuillmoorProjectSettings, TObjectEx, .LogTagName = u"ProjectSettings")
public:
    static constexpr int32_t kBlockVersion = 1;

    TQuillmoorProjectSettings();
    TQuillmoorProjectSettings(const TQuillmoorProjectSettings&) = delete;
    TQuillmoorProjectSettings& operator=(const TQuillmoorProjectSettings&) = delete;
    ~TQuillmoorProjectSettings() override;

    TAnchorSettings* Anchors() const { return fAnchors.get(); }
    TGridSettings* Grid() const { return fGrid.get(); }
    TGuideLineSettings* GuideLines() const { return fGuideLines.get(); }
    TMetricsSettings* Metrics() const { return fMetrics.get(); }
    const TQuillmoorProjectSettingsChanged& OnChange() const { return fOnChange; }
    void SetOnChange(TQuillmoorProjectSettingsChanged value) { fOnChange = std::move(value); }

    virtual void DoChange();
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // Copies the four records of aSettings (their contents; the records stay the same objects), with one
    // notification at the end. The project reads its settings block into a fresh object and takes it
    // over with this only when the block could be read.
    void Assign(const TQuillmoorProjectSettings& aSettings);

    // The block at the stream's position; the position ends at the end of the stream.
    void SaveToStream(TStream& aStream);
    // The block from the stream's position. A block or section header cut short raises
    // EStreamGuardException "Stream index out of bounds"; a version other than 1 changes nothing.
    void LoadFromStream(TStream& aStream);

private:
    void Changed();
    void Report(std::u16string_view aText) const;
    void LoadSection(const char (&aTag)[4], TStream& aSection);

    int32_t fNumberOfSections = 0;
    std::unique_ptr<TAnchorSettings> fAnchors;
    std::unique_ptr<TGuideLineSettings> fGuideLines;
    std::unique_ptr<TGridSettings> fGrid;
    std::unique_ptr<TMetricsSettings> fMetrics;
    TQuillmoorProjectSettingsChanged fOnChange;
    int32_t fUpdateCount = 0;
};

} // namespace qm
