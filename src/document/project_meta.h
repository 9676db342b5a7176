#pragma once
// The INI blocks of a project: TMemIniFileEx, the export settings store that reports its changes, and
// TQuillmoorProjectMeta, the "META" block recording which program version created and last saved the
// project, and when.
//
// Meta block: section "initial" (written once, when the project is created) and section "current"
// (rewritten at every save), each with the keys "metaversion" (1), "qmversion" (the program's version)
// and "saved" (the local date and time of writing, "yyyy-mm-dd hh:nn:ss").

#include "fontio/export_options.h"
#include "foundation/base_object.h"
#include "rtl/ini_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TMemIniFileEx;

using TOnMemIniFileChanged = std::function<void(TMemIniFileEx* Sender)>;

// An in-memory INI store that notifies its owner of every write outside the section "temp", unless an
// update bracket is open. Erasing keys or sections and replacing the whole content do not notify.
class TMemIniFileEx : public TMemIniFile, public TExportSettingsReader {
public:
    TMemIniFileEx() = default;

    const TOnMemIniFileChanged& OnChange() const { return fOnChange; }
    void SetOnChange(TOnMemIniFileChanged aOnChange) { fOnChange = std::move(aOnChange); }

    void WriteString(std::u16string_view aSection, std::u16string_view aIdent,
                     std::u16string_view aValue) override;
    virtual void BeginUpdate();
    // Closes the bracket and notifies (when no outer bracket stays open), written or not.
    virtual void EndUpdate();
    virtual void EndUpdateNoNotify();
    int32_t UpdateCount() const { return fUpdateCount; }

    // The export options read their settings through these.
    int32_t ReadInteger(const std::u16string& aSection, const std::u16string& aKey,
                        int32_t aDefault) const override;
    bool ReadBool(const std::u16string& aSection, const std::u16string& aKey, bool aDefault) const override;
    std::u16string ReadString(const std::u16string& aSection, const std::u16string& aKey,
                              const std::u16string& aDefault) const override;

protected:
    virtual void DoChange();

private:
    void Changed();

    int32_t fUpdateCount = 0;
    TOnMemIniFileChanged fOnChange;
};

class TQuillmoorProjectMeta : public TObjectEx {
    QM_CLASS(TQuillmoorProjectMeta, TObjectEx, .LogTagName = u"ProjectMeta")
public:
    // An empty store with the meta keys in section "initial".
    TQuillmoorProjectMeta();
    ~TQuillmoorProjectMeta() override;

    // Writes the meta keys into section "current", then the store.
    void SaveToStream(TStream& aStream);
    // Replaces the store with the stream's text and logs its lines.
    void LoadFromStream(TStream& aStream);

    TMemIniFile& Data() { return *fData; }
    const TMemIniFile& Data() const { return *fData; }

    // The program version text written as "qmversion".
    static std::u16string VersionText();

private:
    void WriteMetaKeys(std::u16string_view aSection);

    std::unique_ptr<TMemIniFile> fData;
};

} // namespace qm
