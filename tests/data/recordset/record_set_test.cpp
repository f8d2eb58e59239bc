/*
 * Tests the in-memory RecordSet: navigation with Eof and Bof, the Browse, Edit and Insert states,
 * the change log against the loaded rows, locate, lookup, filters and bookmarks, event handlers
 * and signals, and nested detail lines that follow their master. makeCustomers rebuilds a set with
 * a fixed set of fields and merges its log, so each test starts with no changes and with the
 * cursor on the first record. ids reads the record order through a clone cursor, so the tested
 * cursor, its state and its filter stay untouched.
 */
#include "test_sets.h"


using namespace velmora;
using namespace velmora::recordset;
using namespace velmora::recordset::testing;

namespace {

// Customers: ID (required key), Nombre (10 chars), Saldo, N (counter).
void makeCustomers(RecordSet& rs, const QStringList& ids)
{
    // The set is closed first so that setFieldDefs can replace the definitions of a set that is
    // already open. The first test calls this twice on the same set.
    rs.close();
    // ID is required and holds at most 6 characters, and Nombre holds at most 10, which the length
    // tests depend on. N is a counter and cannot be written.
    ASSERT_OK(rs.setFieldDefs({FieldDef::make(QStringLiteral("ID"), FieldKind::String, 6, true),
                               FieldDef::make(QStringLiteral("Nombre"), FieldKind::String, 10),
                               FieldDef::make(QStringLiteral("Saldo"), FieldKind::Currency),
                               FieldDef::make(QStringLiteral("N"), FieldKind::AutoInc)}));
    ASSERT_OK(rs.createDataSet());
    for (const QString& id : ids) {
        // Records are appended and posted one by one, so they keep the order of ids.
        ASSERT_OK(rs.append());
        ASSERT_OK(rs.findField(QStringLiteral("ID"))->setAsString(id));
        ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("Cliente ") + id));
        ASSERT_OK(rs.post());
    }
    // Merging makes the loaded rows the baseline: changeCount is 0, and cancelUpdates returns to
    // these rows.
    rs.mergeChangeLog();
    // first succeeds on an empty set too. The first test relies on this when it builds a set with
    // no records.
    ASSERT_OK(rs.first());
}

QStringList ids(RecordSet& rs)
{
    QStringList out;
    auto c = rs.cloneCursor();
    // step records a failure but still returns a bool, so it can stand in a for header where
    // ASSERT cannot.
    for (step(c->first()); !c->eof(); step(c->next()))
        out << c->findField(QStringLiteral("ID"))->asString();
    return out;
}

} // namespace

TEST(RecordSet, NavigationKeepsEofAndBofAsTheClientDataset)
{
    RecordSet rs;
    makeCustomers(rs, {});
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.isEmpty());
    // Records are numbered from 1, so an empty set reports 0.
    EXPECT_EQ(rs.recNo(), 0);

    makeCustomers(rs, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 3);
    ASSERT_OK(rs.next());
    ASSERT_OK(rs.next());
    EXPECT_EQ(rs.recNo(), 3);
    EXPECT_FALSE(rs.eof()) << "reaching the last record is not Eof";
    ASSERT_OK(rs.next());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recNo(), 3) << "Next past the end stays on the last record";
    ASSERT_OK(rs.prior());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(rs.findField(QStringLiteral("id"))->asString(), QStringLiteral("B"));

    // From record 2 (B) only one step back is possible, so moveBy(-5) stops on A, reports -1 and
    // sets Bof.
    Result<int> moved = rs.moveBy(-5);
    ASSERT_OK(moved);
    EXPECT_EQ(*moved, -1);
    EXPECT_TRUE(rs.bof());
    // Unlike reaching the last record with next, last sets Eof at once.
    ASSERT_OK(rs.last());
    EXPECT_TRUE(rs.eof());
    ASSERT_OK(rs.setRecNo(2));
    EXPECT_EQ(rs.findField(QStringLiteral("ID"))->asString(), QStringLiteral("B"));
    // With 3 records, position 9 is refused rather than clamped.
    EXPECT_FALSE(rs.setRecNo(9).ok());

    // The usual loop visits every record once.
    QStringList seen;
    for (step(rs.first()); !rs.eof(); step(rs.next()))
        seen << rs.findField(QStringLiteral("ID"))->asString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    rs.close();
    EXPECT_EQ(rs.state(), DataSetState::Inactive);
    // A closed set refuses to move, and its fields read as null.
    EXPECT_FALSE(rs.first().ok());
    EXPECT_TRUE(rs.findField(QStringLiteral("ID"))->isNull());
}

TEST(RecordSet, EditInsertPostCancelAndDelete)
{
    RecordSet rs;
    makeCustomers(rs, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    Field* nombre = rs.findField(QStringLiteral("Nombre"));

    // Writing needs edit or insert state.
    EXPECT_FALSE(nombre->setAsString(QStringLiteral("x")).ok());

    ASSERT_OK(rs.edit());
    EXPECT_EQ(rs.state(), DataSetState::Edit);
    // A text longer than the field is refused whole, by every way of writing it.
    for (const QVariant& tooLong : {QVariant(QStringLiteral("Nombre demasiado largo")), QVariant(12345678901.5)}) {
        // As text, the number has 11 digits before the point, more than the 10 Nombre allows, so
        // it is refused like the long string.
        Status s = nombre->setValue(tooLong);
        ASSERT_FALSE(s.ok()) << tooLong.toString().toStdString();
        EXPECT_EQ(s.error().args.value(0), QStringLiteral("Nombre")) << "the message names the field";
        EXPECT_EQ(s.error().args.value(1), QStringLiteral("10"));
    }
    EXPECT_FALSE(nombre->setAsString(QStringLiteral("Nombre demasiado largo")).ok());
    EXPECT_EQ(nombre->asString(), QStringLiteral("Cliente A")) << "the field keeps what it had";
    ASSERT_OK(nombre->setAsString(QStringLiteral("Nombre 10c")));
    // cancel also undoes a write that was accepted.
    rs.cancel();
    EXPECT_EQ(nombre->asString(), QStringLiteral("Cliente A"));

    ASSERT_OK(rs.edit());
    ASSERT_OK(nombre->setAsString(QStringLiteral("Ana")));
    ASSERT_OK(rs.next()) << "moving posts a modified record";
    EXPECT_EQ(rs.state(), DataSetState::Browse);
    ASSERT_OK(rs.first());
    EXPECT_EQ(nombre->asString(), QStringLiteral("Ana"));

    // Insert goes before the current record, Append after the last.
    ASSERT_OK(rs.setRecNo(2));
    ASSERT_OK(rs.insert());
    EXPECT_EQ(rs.state(), DataSetState::Insert);
    EXPECT_FALSE(rs.post().ok()) << "the required ID is missing";
    EXPECT_EQ(rs.state(), DataSetState::Insert);
    ASSERT_OK(rs.findField(QStringLiteral("ID"))->setAsString(QStringLiteral("AB")));
    ASSERT_OK(rs.post());
    // The new AB takes position 2 and pushes B to 3.
    EXPECT_EQ(rs.recNo(), 2);
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID"))->setAsString(QStringLiteral("Z")));
    ASSERT_OK(rs.post());
    EXPECT_EQ(ids(rs), (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("B"),
                                    QStringLiteral("C"), QStringLiteral("Z")}));

    // An unmodified insert is dropped by a move.
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.first());
    // The count stays at 5 because the empty appended record was dropped.
    EXPECT_EQ(rs.recordCount(), 5);

    // Counters are read-only.
    ASSERT_OK(rs.edit());
    EXPECT_FALSE(rs.findField(QStringLiteral("N"))->setAsInteger(5).ok());
    rs.cancel();

    // Delete leaves the cursor on the next record, or on the new last one.
    ASSERT_OK(rs.setRecNo(3));
    // The order is A, AB, B, C, Z, so record 3 is B. Deleting it leaves the cursor on C. Deleting
    // Z from the end then leaves C as the new last record, with 3 records left.
    ASSERT_OK(rs.deleteRecord());
    EXPECT_EQ(rs.findField(QStringLiteral("ID"))->asString(), QStringLiteral("C"));
    ASSERT_OK(rs.last());
    ASSERT_OK(rs.deleteRecord());
    EXPECT_EQ(rs.findField(QStringLiteral("ID"))->asString(), QStringLiteral("C"));
    EXPECT_EQ(rs.recordCount(), 3);

    // Edit on an empty record set inserts.
    RecordSet empty;
    makeCustomers(empty, {});
    ASSERT_OK(empty.edit());
    EXPECT_EQ(empty.state(), DataSetState::Insert);
    // A set that was never created cannot edit.
    EXPECT_FALSE(RecordSet().edit().ok());
}

TEST(RecordSet, ChangeLogComparesWithWhatWasLoaded)
{
    RecordSet rs;
    makeCustomers(rs, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(rs.changeCount(), 0);
    Field* nombre = rs.findField(QStringLiteral("Nombre"));

    ASSERT_OK(rs.edit());
    ASSERT_OK(nombre->setAsString(QStringLiteral("Ana")));
    ASSERT_OK(rs.post());
    EXPECT_EQ(rs.updateStatus(), UpdateStatus::Modified);
    // oldValue keeps the value as loaded until the log is merged.
    EXPECT_EQ(nombre->oldValue().toString(), QStringLiteral("Cliente A"));
    ASSERT_OK(rs.next());
    ASSERT_OK(rs.deleteRecord());
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID"))->setAsString(QStringLiteral("D")));
    ASSERT_OK(rs.post());
    EXPECT_EQ(rs.updateStatus(), UpdateStatus::Inserted);
    // The three changes are A modified, B deleted and D inserted.
    EXPECT_EQ(rs.changeCount(), 3);

    // Writing the original value back leaves no change.
    ASSERT_OK(rs.first());
    ASSERT_OK(rs.edit());
    ASSERT_OK(nombre->setAsString(QStringLiteral("Cliente A")));
    ASSERT_OK(rs.post());
    // A's entry drops out because its value matches what was loaded again: 3 changes become 2.
    EXPECT_EQ(rs.changeCount(), 2);

    // cancelUpdates restores B and removes D.
    rs.cancelUpdates();
    EXPECT_EQ(rs.changeCount(), 0);
    EXPECT_EQ(ids(rs), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    ASSERT_OK(rs.last());
    ASSERT_OK(rs.deleteRecord());
    // After the merge, the deletion of C is part of the baseline, so cancelUpdates cannot bring it
    // back, and 2 records remain.
    rs.mergeChangeLog();
    EXPECT_EQ(rs.changeCount(), 0);
    rs.cancelUpdates();
    EXPECT_EQ(rs.recordCount(), 2);
}

TEST(RecordSet, LocateLookupFilterAndBookmarks)
{
    RecordSet rs;
    makeCustomers(rs, {QStringLiteral("A1"), QStringLiteral("b2"), QStringLiteral("B3")});

    struct Case {
        QString fields;
        QVariant values;
        LocateOptions options;
        QString expected;  // empty: not found
    };
    // Each case starts on the last record, so a hit on A1 shows that the search runs from the
    // first record. B2 fails by default because the stored key is b2. With {true, false}, case is
    // ignored and the field name "id" also resolves. With {false, true}, "b" matches as a prefix
    // and finds b2 but not B3. Several fields are separated by ";" and take a list of values. A
    // null value matches a null Saldo.
    const QList<Case> cases{
        {QStringLiteral("ID"), QStringLiteral("B3"), {}, QStringLiteral("B3")},
        {QStringLiteral("ID"), QStringLiteral("B2"), {}, QString()},
        {QStringLiteral("id"), QStringLiteral("B2"), {true, false}, QStringLiteral("b2")},
        {QStringLiteral("ID"), QStringLiteral("b"), {false, true}, QStringLiteral("b2")},
        {QStringLiteral("ID;Nombre"), QVariantList{QStringLiteral("A1"), QStringLiteral("Cliente A1")}, {}, QStringLiteral("A1")},
        {QStringLiteral("ID;Nombre"), QVariantList{QStringLiteral("A1"), QStringLiteral("Otro")}, {}, QString()},
        {QStringLiteral("Saldo"), QVariant(), {}, QStringLiteral("A1")},
    };
    for (const Case& c : cases) {
        ASSERT_OK(rs.last());
        Result<bool> found = rs.locate(c.fields, c.values, c.options);
        ASSERT_OK(found);
        EXPECT_EQ(*found, !c.expected.isEmpty()) << qPrintable(c.fields);
        if (*found)
            EXPECT_EQ(rs.findField(QStringLiteral("ID"))->asString(), c.expected);
    }
    // An unknown field is an error, not a false result.
    EXPECT_FALSE(rs.locate(QStringLiteral("Nada"), QStringLiteral("x")).ok());

    ASSERT_OK(rs.first());
    EXPECT_EQ(rs.lookup(QStringLiteral("ID"), QStringLiteral("B3"), QStringLiteral("Nombre")).toString(),
              QStringLiteral("Cliente B3"));
    EXPECT_EQ(rs.recNo(), 1) << "Lookup does not move";

    // Bookmarks follow their record across inserts before it and die with it.
    ASSERT_OK(rs.setRecNo(2));
    // The bookmark is taken on b2 at position 2. Inserting A0 before A1 moves b2 to position 3,
    // but gotoBookmark still finds it.
    const Bookmark b2 = rs.bookmark();
    ASSERT_OK(rs.first());
    ASSERT_OK(rs.insert());
    ASSERT_OK(rs.findField(QStringLiteral("ID"))->setAsString(QStringLiteral("A0")));
    ASSERT_OK(rs.post());
    ASSERT_OK(rs.gotoBookmark(b2));
    EXPECT_EQ(rs.findField(QStringLiteral("ID"))->asString(), QStringLiteral("b2"));
    ASSERT_OK(rs.deleteRecord());
    // Once b2 is deleted, its bookmark is no longer valid and cannot be used.
    EXPECT_FALSE(rs.bookmarkValid(b2));
    EXPECT_FALSE(rs.gotoBookmark(b2).ok());

    // The filter reads the candidate record through the fields.
    rs.setFilterHandler([](RecordSet& s) {
        return s.findField(QStringLiteral("ID"))->asString().startsWith(QLatin1Char('A'));
    });
    ASSERT_OK(rs.setFiltered(true));
    // The records are now A0, A1 and B3, and only the first two start with A.
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(ids(rs).size(), 3) << "a clone cursor is not filtered";
    // The last record in view is A1. Renaming it to Q1 makes it fail the filter.
    ASSERT_OK(rs.last());
    ASSERT_OK(rs.edit());
    ASSERT_OK(rs.findField(QStringLiteral("ID"))->setAsString(QStringLiteral("Q1")));
    ASSERT_OK(rs.post());
    EXPECT_EQ(rs.recordCount(), 1) << "a record that no longer passes leaves the view";
    ASSERT_OK(rs.setFiltered(false));
    // With the filter off, A0, Q1 and B3 are all visible again.
    EXPECT_EQ(rs.recordCount(), 3);
}

TEST(RecordSet, EventsAndSignals)
{
    RecordSet rs;
    makeCustomers(rs, {QStringLiteral("A"), QStringLiteral("B")});
    QStringList log;
    // An error from beforePost makes post fail and keeps the set in Edit, as checked below.
    rs.events().beforePost = [&](RecordSet& s) -> Status {
        if (s.findField(QStringLiteral("Nombre"))->asString() == QStringLiteral("no"))
            return Error(QStringLiteral("vetado"));
        return {};
    };
    rs.events().onNewRecord = [&](RecordSet& s) {
        (void)s.findField(QStringLiteral("Saldo"))->setAsFloat(0);
    };
    rs.events().afterScroll = [&](RecordSet&) { log << QStringLiteral("scroll"); };
    rs.events().onFieldChange = [&](Field& f) { log << f.fieldName(); };
    QList<Field*> changes;
    QObject::connect(&rs, &RecordSet::dataChanged, [&](Field* f) { changes.append(f); });

    ASSERT_OK(rs.edit());
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("no")));
    EXPECT_FALSE(rs.post().ok());
    EXPECT_EQ(rs.state(), DataSetState::Edit);
    // Writing a value the field already holds does not call onFieldChange, so the log holds Nombre
    // only once.
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("no")));  // same value
    rs.cancel();
    EXPECT_EQ(log, QStringList{QStringLiteral("Nombre")}) << "only a real change notifies";

    // Values set by OnNewRecord do not make the record modified: a move drops it.
    ASSERT_OK(rs.append());
    EXPECT_EQ(rs.findField(QStringLiteral("Saldo"))->asFloat().valueOr(-1), 0.0);
    EXPECT_FALSE(rs.modified());
    ASSERT_OK(rs.first());
    // The unmodified appended record was dropped by first, so the count stays at 2.
    EXPECT_EQ(rs.recordCount(), 2);

    // first above also scrolled, so the log is cleared before next is checked on its own.
    log.clear();
    ASSERT_OK(rs.next());
    EXPECT_EQ(log, QStringList{QStringLiteral("scroll")});

    // Controls disabled: signals are held back and replaced by one at the end;
    // the event handlers still run.
    changes.clear();
    rs.disableControls();
    ASSERT_OK(rs.first());
    ASSERT_OK(rs.edit());
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("X")));
    ASSERT_OK(rs.post());
    EXPECT_EQ(changes.count(), 0);
    rs.enableControls();
    ASSERT_EQ(changes.count(), 1);
    // The single signal sent on enableControls carries no field, only a null pointer.
    EXPECT_EQ(changes.at(0), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Nombre")));

    changes.clear();
    ASSERT_OK(rs.edit());
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("Y")));
    ASSERT_EQ(changes.count(), 1);
    // With controls enabled, each real change sends the field that changed.
    EXPECT_EQ(changes.at(0), rs.findField(QStringLiteral("Nombre")));
}

TEST(RecordSet, NestedLinesFollowTheirMaster)
{
    RecordSet rs;
    ASSERT_OK(rs.setFieldDefs(documentDefs()));
    ASSERT_OK(rs.createDataSet());
    // The nested field gives the lines' set, which points back to the document as its master.
    RecordSet* lines = rs.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->masterDataSet(), &rs);

    // A line written while the master is browsing puts the master into edit (here,
    // insert, as it is empty) and takes the master's key.
    ASSERT_OK(lines->append());
    EXPECT_EQ(rs.state(), DataSetState::Insert);
    // The key is set only after the line was appended. The line still receives it when it is
    // posted.
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOC"))->setAsString(QStringLiteral("24F00001")));
    ASSERT_OK(lines->findField(QStringLiteral("Posicion"))->setAsInteger(1));
    ASSERT_OK(lines->post());
    EXPECT_EQ(lines->findField(QStringLiteral("ID_DOC"))->asString(), QStringLiteral("24F00001"));
    ASSERT_OK(lines->append());
    // Now that the master has a key, a new line takes it as soon as it is appended.
    EXPECT_EQ(lines->findField(QStringLiteral("ID_DOC"))->asString(), QStringLiteral("24F00001"));
    ASSERT_OK(lines->findField(QStringLiteral("Posicion"))->setAsInteger(2));
    ASSERT_OK(rs.post()) << "the master's Post posts the pending line";
    EXPECT_EQ(lines->recordCount(), 2);

    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOC"))->setAsString(QStringLiteral("24F00002")));
    ASSERT_OK(rs.post());
    EXPECT_EQ(lines->recordCount(), 0) << "the second document has no lines";
    ASSERT_OK(rs.first());
    // Going back to the first document shows its two lines again.
    EXPECT_EQ(lines->recordCount(), 2);
    // Merging makes the two documents and their lines the baseline for the cancel test.
    rs.mergeChangeLog();

    // Cancel of the master drops the lines' changes made meanwhile.
    ASSERT_OK(lines->last());
    ASSERT_OK(lines->deleteRecord());
    // Deleting a line puts the browsing master into Edit.
    EXPECT_EQ(rs.state(), DataSetState::Edit);
    ASSERT_OK(lines->append());
    ASSERT_OK(lines->findField(QStringLiteral("Posicion"))->setAsInteger(7));
    ASSERT_OK(lines->post());
    // The two changes are the deleted line and the new line with Posicion 7.
    EXPECT_EQ(rs.changeCount(), 2);
    rs.cancel();
    EXPECT_EQ(rs.changeCount(), 0);
    // The deleted line with Posicion 2 is back, and the line with Posicion 7 is gone.
    ASSERT_EQ(lines->recordCount(), 2);
    ASSERT_OK(lines->last());
    EXPECT_EQ(lines->findField(QStringLiteral("Posicion"))->asInteger().valueOr(0), 2);

    // A changed master key is carried into every line.
    ASSERT_OK(rs.edit());
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOC"))->setAsString(QStringLiteral("24F00009")));
    ASSERT_OK(rs.post());
    for (step(lines->first()); !lines->eof(); step(lines->next()))
        EXPECT_EQ(lines->findField(QStringLiteral("ID_DOC"))->asString(), QStringLiteral("24F00009"));
    EXPECT_EQ(rs.changeCount(), 3) << "the master and its two lines";
}
