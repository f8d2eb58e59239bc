#pragma once
// The client-side record set: rows held in memory, a current record, browse / edit /
// insert states, a change log, nested detail lines, and the XML data packet. Forms
// load the record being edited into one, scripts see it as TClientDataSet, reports
// read it. It knows no database: Provider (provider.h) fills it from a query and
// applies its change log; data_packet.h reads and writes it as XML.
//
// Behaviour follows the client dataset's:
//  - Navigation while editing first posts the record (or cancels it when nothing was
//    changed); Edit on an empty record set inserts.
//  - Eof/Bof: after Open and First, Bof is true; Next on the last record sets Eof and
//    stays there; Prior on the first sets Bof.
//  - A detail record set (nested field) shows the lines of the master's current
//    record. Changing a line puts the master into edit state; the master's Post keeps
//    the lines' changes and its Cancel drops them. Inserted lines take the master's
//    link columns, and changing a master link column changes it in every line.
//
// Notifications. Two channels:
//  - events(): one handler per event, as the component's event properties (the script
//    host assigns its procedures there). Before-events may veto with an Error (an
//    Error with an empty text is a silent abort). They fire even while controls are
//    disabled.
//  - Qt signals for any number of listeners (grids, the list window's "DataChange"
//    forwarding): dataChanged(field) after a field changes value, dataChanged(nullptr)
//    when the current record or the whole content changes, stateChanged(state). These
//    are held back between DisableControls and EnableControls; EnableControls then
//    sends one dataChanged(nullptr).
// A field-change notification is sent only when the stored value really changes, so a
// handler that writes the same value again does not loop.

#include "data/recordset/field.h"
#include "data/recordset/field_def.h"
#include "data/recordset/record_store.h"
#include "data/result.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::recordset {

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // a text value matches the start of the field's text
};

using Bookmark = qint64;  // 0 is no bookmark

class RecordSet;

struct DataSetEvents {
    using Before = std::function<Status(RecordSet&)>;
    using After = std::function<void(RecordSet&)>;
    Before beforeInsert, beforeEdit, beforePost, beforeDelete, beforeScroll;
    After onNewRecord;  // values set here do not make the record modified
    After afterOpen, afterClose, afterInsert, afterEdit, afterPost, afterCancel, afterDelete, afterScroll;
    std::function<void(Field&)> onFieldChange;
};

class RecordSet : public QObject {
    Q_OBJECT
public:
    explicit RecordSet(QObject* parent = nullptr);
    ~RecordSet() override;

    // The component name scripts know it by ("ClientDataSetMaster").
    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }

    // ---- Structure and opening
    const FieldDefs& fieldDefs() const;
    // Only while inactive (the defs of a detail record set are its master's).
    Status setFieldDefs(FieldDefs defs);
    Status addFieldDef(FieldDef def);
    // Opens with the defined fields and no rows (CreateDataSet).
    Status createDataSet();
    // Opens on rows made by a loader (Provider, the XML packet reader). The store's
    // rows must have one value per def. Not for detail record sets.
    Status openData(FieldDefs defs, std::shared_ptr<RecordStore> store);
    void close();
    bool active() const { return m_active; }
    DataSetState state() const { return m_state; }

    // ---- Fields
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const;
    Field* findField(const QString& name) const;  // ignores case; null when absent
    Result<Field*> fieldByName(const QString& name) const;

    // ---- Navigation (each first posts or cancels a pending edit)
    Status first();
    Status last();
    Status next();
    Status prior();
    Result<int> moveBy(int distance);  // records actually moved, signed
    bool eof() const;
    bool bof() const;
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const;  // 1-based; 0 when there is no current record
    Status setRecNo(int recNo);

    // ---- Editing
    Status edit();
    Status insert();  // before the current record
    Status append();  // after the last
    Status post();
    void cancel();
    Status deleteRecord();
    bool modified() const { return m_modified; }
    // Post when modified, cancel otherwise (what navigation does first).
    Status checkBrowseMode();

    // ---- Searching. `fields` is "A;B"; values one per field (a single value for one field).
    Result<bool> locate(const QString& fields, const QVariant& values, LocateOptions options = {});
    // The value(s) of resultFields in the first record matching, without moving; null when none.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Only the records accepted by the filter are visible while filtered. The handler
    // reads the candidate record through the fields as if it were current.
    void setFilterHandler(std::function<bool(RecordSet&)> accept);
    bool filtered() const { return m_filtered; }
    Status setFiltered(bool on);
    Status refreshFilter();

    // ---- Bookmarks
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    Status gotoBookmark(Bookmark bookmark);

    // ---- Controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- Change log
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();
    UpdateStatus updateStatus() const;  // of the current record
    const RecordStore* store() const { return m_store.get(); }
    std::shared_ptr<RecordStore> sharedStore() const { return m_store; }

    // ---- Nested lines
    RecordSet* nestedDataSet(int fieldIndex) const;
    RecordSet* masterDataSet() const { return m_master; }
    Field* dataSetField() const;  // the master's nested field this record set shows

    // A second cursor over the same rows (CloneCursor): its own current record and
    // state; rows posted through either are seen by both.
    std::unique_ptr<RecordSet> cloneCursor() const;

    // ---- XML data packet (data_packet.h); reading a malformed packet leaves the
    // record set as it was and returns the Error.
    QString xmlData() const;
    Status setXmlData(const QString& xml);
    // PARAMS of the packet (optional parameters such as "olvessa<F>Visible").
    QVariantMap& packetParams() { return m_params; }
    const QVariantMap& packetParams() const { return m_params; }

    // Free integer for the owner, as a component's Tag (list windows keep their mode
    // code here).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    DataSetEvents& events() { return m_events; }

    // For Field and loaders: the values of the record fields read and write now.
    QVariant activeValue(int index) const;
    const Row* currentRow() const;  // the stored current row (not the edit buffer)
    Status setActiveValue(int index, const QVariant& value);  // value already of the stored type or convertible
    // After a provider changed stored rows directly (counters numbered by the database).
    void rowsChanged();

Q_SIGNALS:
    void dataChanged(velmora::recordset::Field* field);
    void stateChanged(velmora::recordset::DataSetState state);

private:
    FieldDefs& defsRef();
    const FieldDefs& defsRef() const;
    void rebuildFields(const QStringList& oldNames);
    void setState(DataSetState state);
    void notify(Field* field);
    void sync() const;
    void rebuildView() const;
    void rebuildViewKeepingCurrent();
    int storeIndex(int pos) const;
    const Row& rowAt(int pos) const;
    int viewCount() const;
    int positionOfId(qint64 id) const;
    bool accepts(const Row& row) const;
    Status checkActive() const;
    Status ensureMasterEditing();
    void bindNestedSets();
    void bindStore(std::shared_ptr<RecordStore> store);
    Status beginInsert(bool appendAtEnd);
    Status scrollTo(int pos, bool bof, bool eof);
    void afterMove();
    void propagateLink(int masterIndex);
    bool rowMatches(const Row& row, const QList<int>& idx, const QVariantList& values, LocateOptions o) const;

    FieldDefs m_defs;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<RecordSet>> m_nestedSets;  // by field index
    std::shared_ptr<RecordStore> m_store;
    bool m_active = false;
    DataSetState m_state = DataSetState::Inactive;

    // Cursor. The view lists store indexes of visible rows when filtered.
    mutable QVector<int> m_view;
    mutable quint64 m_viewGeneration = 0;
    mutable int m_pos = -1;
    mutable qint64 m_curId = 0;
    mutable bool m_bof = true;
    mutable bool m_eof = true;

    // Editing
    Row m_buffer;
    bool m_modified = false;
    int m_insertIndex = 0;
    std::vector<std::shared_ptr<RecordStore>> m_nestedSnapshots;
    mutable const Row* m_evalRow = nullptr;

    RecordSet* m_master = nullptr;
    int m_masterField = -1;

    std::function<bool(RecordSet&)> m_filter;
    bool m_filtered = false;
    int m_disableCount = 0;
    bool m_pendingNotify = false;
    DataSetEvents m_events;
    QVariantMap m_params;
    int m_tag = 0;
};

} // namespace velmora::recordset
