/*
 * Drives the editing of one document. A record-list controller is set up for the kind's header
 * table, with the lines and, for some kinds, the instalments read as nested detail sets of the
 * header. Alongside it runs the document script, whose hooks answer column, line and form events.
 * Each public operation opens an Operation and passes its status through finish. Errors raised
 * meanwhile by event callbacks go through report, which keeps the first one while an operation
 * runs or no handler is set. New numbers come from GetInvoicingID with a prefix built from the
 * kind's letter (or the corrective letter) and the chosen series. save tries again under a new
 * number when another writer took the number. The callbacks installed on the list's sets capture
 * the session, so the destructor removes them.
 */
#include "documents/document_session.h"
#include "documents/document_session_operation.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/numbering/invoicing_id.h"
#include "data/numbering/serie.h"
#include "data/recordset/field.h"
#include "documents/document_script_file.h"
#include "documents/line_positions.h"
#include "documents/script_functions.h"
#include "forms/data_source.h"
#include "script/qscript.h"

#include <QDir>
#include <QRegularExpression>

namespace velmora::documents {

using forms::ListMode;
using recordset::DataSetState;
using recordset::Field;
using recordset::RecordSet;

namespace {

// The master's nested-dataset fields that attachLines looks up to find the lines and the
// instalments.
const QString kLinesField = QStringLiteral("QueryDetalles");
const QString kInstalmentsField = QStringLiteral("QueryPlazos");
// The names the script knows the record sets by; DataChange arguments and rebind use them.
const QString kLinesName = QStringLiteral("ClientDataSetDetalles");
const QString kLinesReaderName = QStringLiteral("ClientDataSetDetallesLectura");
const QString kInstalmentsName = QStringLiteral("ClientDataSetPlazos");
const QString kRectificativa = QStringLiteral("Rectificativa");
const QString kCantidad = QStringLiteral("Cantidad");

// Tries of a save whose number other users keep taking meanwhile.
constexpr int kSaveAttempts = 50;

// setValue and moveLine call edit only when this is false, so an insert in progress is not turned
// into an edit.
bool editing(const RecordSet& set)
{
    return set.state() == DataSetState::Edit || set.state() == DataSetState::Insert;
}

} // namespace

DocumentSession::DocumentSession(DataModuleMain& dm, DocumentKind kind, forms::RecordListController* list,
                                 QObject* parent)
    : QObject(parent), m_dm(dm), m_desc(descriptorOf(kind)), m_script(dm)
{
    // A list passed in is borrowed and may outlive the session; otherwise the session creates one
    // as its own child.
    m_list = list ? list : new forms::RecordListController(dm, this);
    forms::RecordListController& c = *m_list;
    c.sTabla = m_desc.table;
    c.sClave = m_desc.key;
    c.sSQL = QStringLiteral("SELECT * FROM ") + m_desc.table;
    c.sSQLEdit = c.sSQL;
    c.sElemento = dm.qLocalize(m_desc.noun);
    c.sFirstID = m_desc.firstId;
    c.sSerie = m_desc.seriesLetter;
    c.sActionNameCaller = m_desc.action;

    // Lines and instalments are read with their document and written with it.
    auto detail = [this](const QString& field, const QString& table, const QString& sql, const QString& key) {
        recordset::DetailSpec d;
        d.fieldName = field;
        d.table = table;
        d.sql = sql;
        // Each detail is joined to the header by the document's key column as master field, with
        // its own key as detail key.
        d.keyFields = {key};
        d.masterFields = {m_desc.key};
        return d;
    };
    c.addDetail(detail(kLinesField, m_desc.lineTable(), m_desc.linesSql(), m_desc.lineKey()));
    // Kinds without instalments never set m_instalments, so ClientDataSetPlazos keeps returning
    // the empty placeholder.
    if (m_desc.hasInstalments)
        c.addDetail(detail(kInstalmentsField, m_desc.instalmentTable(), m_desc.instalmentsSql(), m_desc.instalmentKey()));
    // The lines are written by their own key (the detail's), the header by its number.
    (void)c.SetPrimaryKeys(m_desc.key);
    // The list asks for new numbers here, so the series and corrective flag in force at that
    // moment apply.
    c.setKeyGenerator([this] { return nextNumber(); });
    // The list's script calls go through runHook, so the lines reader is brought up to date before
    // each hook.
    c.setScriptRunner([this](const QString& procedure, const QString& argument) {
        return runHook(procedure, argument);
    });

    // Empty placeholders carry the script names, so the accessors and scriptRecordSets have a set
    // before any document is open; attachLines rebinds the script to the real ones.
    m_noLines = std::make_unique<RecordSet>();
    m_noLines->setName(kLinesName);
    m_linesReader = std::make_unique<RecordSet>();
    m_linesReader->setName(kLinesReaderName);
    m_noInstalments = std::make_unique<RecordSet>();
    m_noInstalments->setName(kInstalmentsName);

    // A child of the list's controller, so that the list lends it to the editor's
    // data source of the same name.
    m_linesSource = new forms::DataSource(&c, QStringLiteral("DataSourceDetalles"));
    forms::DataSourceHandlers handlers;
    // A change of any field in the lines source raises DataChange with the set's name; a failure
    // goes to report, not to the caller.
    handlers.dataChange = [this](forms::DataSource& source, Field* field) {
        if (field && source.dataSet())
            report(runHook(QStringLiteral("DataChange"), QStringLiteral("DataSet=") + source.dataSet()->name() +
                                                             QStringLiteral(", Field=") + field->fieldName() +
                                                             QStringLiteral("\r\n")));
    };
    m_linesSource->setHandlers(handlers);

    RecordSet& master = c.ClientDataSetMaster();
    auto& ev = master.events();
    // Each open of the master may bring new nested sets, and attachLines picks them up.
    ev.afterOpen = [this](RecordSet&) { attachLines(); };
    // A text left on the set by setPostRefusal makes the post fail with it; the text stays until a
    // post succeeds or the edit is cancelled.
    ev.beforePost = [](RecordSet& set) -> Status {
        const QString refusal = postRefusal(set);
        if (!refusal.isEmpty())
            return Error(refusal);
        return {};
    };
    ev.afterPost = [](RecordSet& set) { setPostRefusal(set, {}); };
    ev.afterCancel = ev.afterPost;
    // Master column changes drive the IRPF rate and, for new sales invoices, renumbering.
    connect(&master, &RecordSet::dataChanged, this, &DocumentSession::onMasterFieldChanged);
}

DocumentSession::~DocumentSession()
{
    // The list may outlive the session: nothing of it may call back into this one.
    m_list->setKeyGenerator({});
    m_list->setScriptRunner({});
    auto& master = m_list->ClientDataSetMaster().events();
    master.afterOpen = nullptr;
    master.beforePost = nullptr;
    master.afterPost = nullptr;
    master.afterCancel = nullptr;
    // The lines' events capture this session too, so they are reset as well.
    if (m_lines)
        m_lines->events() = {};
    // Deleted explicitly because its parent is the list's controller, not this session.
    delete m_linesSource;
}

RecordSet& DocumentSession::ClientDataSetMaster() { return m_list->ClientDataSetMaster(); }
// Until a document is open, these return the empty placeholders.
RecordSet& DocumentSession::ClientDataSetDetalles() { return m_lines ? *m_lines : *m_noLines; }
RecordSet& DocumentSession::ClientDataSetPlazos() { return m_instalments ? *m_instalments : *m_noInstalments; }
forms::DataSource& DocumentSession::DataSourceMaster() { return m_list->DataSourceMaster(); }
forms::DataSource& DocumentSession::DataSourceDetalles() { return *m_linesSource; }

QList<RecordSet*> DocumentSession::scriptRecordSets()
{
    // Order: header, lines, lines reader, instalments.
    return {&ClientDataSetMaster(), &ClientDataSetDetalles(), m_linesReader.get(), &ClientDataSetPlazos()};
}

void DocumentSession::attachLines()
{
    RecordSet& master = ClientDataSetMaster();
    auto nested = [&master](const QString& field) -> RecordSet* {
        const int i = recordset::indexOfField(master.fieldDefs(), field);
        return i >= 0 ? master.nestedDataSet(i) : nullptr;
    };
    // Events are installed only when the nested set changes, so reopening the same set does not
    // install them again.
    if (RecordSet* lines = nested(kLinesField); lines && lines != m_lines) {
        m_lines = lines;
        lines->setName(kLinesName);
        installLineEvents(*lines);
        // The data source follows the new lines, so its dataChange handler fires for them.
        m_linesSource->setDataSet(lines);
        m_script.rebind(kLinesName, lines);
    }
    if (RecordSet* instalments = nested(kInstalmentsField); instalments && instalments != m_instalments) {
        m_instalments = instalments;
        instalments->setName(kInstalmentsName);
        m_script.rebind(kInstalmentsName, instalments);
    }
}

void DocumentSession::installLineEvents(RecordSet& lines)
{
    auto& ev = lines.events();
    // A new line gets the auto-increment fields and, unless the document is a copy, the next
    // position.
    ev.onNewRecord = [this](RecordSet& l) {
        m_list->SetAutoIncFields(l);
        // A copy keeps the positions of the lines it copies.
        if (m_list->mode() != ListMode::Copying)
            if (Field* p = l.findField(kPosicion))
                report(p->setAsInteger(nextLinePosition(l)));
        // With IVAPorDefecto set, a new line gets IVAGeneral as IVA and a Cantidad of 1; otherwise
        // both stay as created.
        const Configuration& cfg = m_dm.QueryConfiguracion();
        if (cfg.flag(QStringLiteral("IVAPorDefecto"))) {
            if (Field* f = l.findField(QStringLiteral("IVA")))
                report(f->setValue(cfg.number(QStringLiteral("IVAGeneral"))));
            if (Field* f = l.findField(kCantidad))
                report(f->setAsFloat(1));
        }
    };
    ev.beforePost = [](RecordSet& l) -> Status {
        const QString refusal = postRefusal(l);
        if (!refusal.isEmpty())
            return Error(refusal);
        return {};
    };
    ev.afterPost = [this](RecordSet& l) {
        setPostRefusal(l, {});
        // Whichever column changed, a posted line raises DataChange as if it were Cantidad of the
        // lines.
        report(raiseLinesChanged());
    };
    ev.afterCancel = [](RecordSet& l) { setPostRefusal(l, {}); };
    ev.beforeDelete = [this](RecordSet& l) -> Status {
        Field* p = l.findField(kPosicion);
        // The position is read before the row is gone; a missing or null position gives 0, and no
        // gap is closed afterwards.
        m_deletedPosition = p && !p->isNull() ? int(p->asInteger().valueOr(0)) : 0;
        return {};
    };
    ev.afterDelete = [this](RecordSet& l) {
        // For example, deleting the line at position 3 calls closePositionGap with 3.
        if (m_deletedPosition > 0)
            if (auto closed = closePositionGap(l, m_deletedPosition); !closed)
                report(closed.error());
        report(raiseLinesChanged());
    };
}

// ---------------------------------------------------------------- script

Status DocumentSession::loadScript(const std::shared_ptr<script::Environment>& env,
                                   const QList<RecordSet*>& editorSets)
{
    // A script the list already holds is adopted with the global environment; env and editorSets
    // are then not used.
    if (script::TQScript* own = m_list->qScript()) {
        m_env = script::TQScript::globalEnvironment();
        m_script.adopt(own);
        return {};
    }
    m_env = env ? env : script::TQScript::globalEnvironment();
    QList<RecordSet*> sets = scriptRecordSets();
    // The editor's own sets are added after the session's, and a set already in the list is not
    // added twice.
    for (RecordSet* s : editorSets)
        if (s && !sets.contains(s))
            sets << s;
    // With no f.fs in sPath there is no script, and every hook returns Ok without doing anything.
    return m_script.load(QDir(m_dm.sPath).filePath(kDocumentScriptFile), m_env, sets);
}

Status DocumentSession::runHook(const QString& procedure, const QString& argument)
{
    // The reading cursor follows the lines of the document now current.
    if (m_lines && m_linesReader->sharedStore() != m_lines->sharedStore()) {
        m_linesReader = m_lines->cloneCursor();
        m_linesReader->setName(kLinesReaderName);
        m_script.rebind(kLinesReaderName, m_linesReader.get());
    }
    // runHook always returns Ok; the hook's error goes through report.
    report(m_script.run(procedure, argument));
    return {};
}

Status DocumentSession::raiseLinesChanged()
{
    // While a hold is active, posted or deleted lines only set a flag. For example, with two holds
    // and three posted lines, one DataChange is raised after the second release.
    if (m_holdLineTotals > 0) {
        m_lineTotalsHeld = true;
        return {};
    }
    return runHook(QStringLiteral("DataChange"),
                   QStringLiteral("DataSet=") + kLinesName + QStringLiteral(", Field=") + kCantidad +
                       QStringLiteral("\r\n"));
}

Status DocumentSession::releaseLineTotals()
{
    // A release without a hold does not drive the counter below zero.
    if (m_holdLineTotals > 0)
        --m_holdLineTotals;
    if (m_holdLineTotals > 0 || !m_lineTotalsHeld)
        return {};
    m_lineTotalsHeld = false;
    return raiseLinesChanged();
}

void DocumentSession::report(const Status& s)
{
    if (s.ok())
        return;
    // Only the first error is kept while an operation runs or no handler is set; later ones are
    // dropped.
    if (m_operations > 0 || !m_errorHandler) {
        if (!m_pendingError)
            m_pendingError = s.error();
        return;
    }
    m_errorHandler(s.error());
}

Status DocumentSession::selectParty()
{
    Operation op(*this);
    // The argument is the name of the party's key column.
    return op.finish(runHook(QStringLiteral("SeleccionarTercero"), m_desc.partyKey));
}

Status DocumentSession::selectProduct()
{
    Operation op(*this);
    return op.finish(runHook(QStringLiteral("SeleccionarProducto"), QString()));
}

Status DocumentSession::formShow()
{
    Operation op(*this);
    // For a new document, Clave is the number read right after newDocument set the defaults.
    return op.finish(runHook(QStringLiteral("FormShow"),
                             QStringLiteral("Tabla=") + m_desc.table + QStringLiteral(", Clave=") + m_openedNumber));
}

Status DocumentSession::formCloseQuery()
{
    Operation op(*this);
    return op.finish(runHook(QStringLiteral("FormCloseQuery"),
                             QStringLiteral("Tabla=") + m_desc.table + QStringLiteral(", Clave=") + m_openedNumber));
}

// ---------------------------------------------------------------- numbers

QDate DocumentSession::today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

QStringList DocumentSession::series() const
{
    QStringList out;
    const QString memo = m_dm.QueryConfiguracion().text(QStringLiteral("Series"));
    // Each non-empty line of the Series setting is one series, whatever its line breaks; the first
    // is the default for new documents.
    for (const QString& line : memo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!line.isEmpty())
            out << line;
    return out;
}

bool DocumentSession::corrective()
{
    // Only a sales invoice with a current record can be corrective; a null Rectificativa counts as
    // not.
    if (m_desc.kind != DocumentKind::Sale || !hasRecord(ClientDataSetMaster()))
        return false;
    Field* f = ClientDataSetMaster().findField(kRectificativa);
    return f && !f->isNull() && f->asBoolean().valueOr(false);
}

QString DocumentSession::numberPrefix()
{
    // The corrective letter replaces the kind's letter, and the series follows either one.
    return (corrective() ? kCorrectiveLetter : m_desc.seriesLetter) + m_series;
}

Result<QString> DocumentSession::nextNumber()
{
    if (!m_dm.connection())
        return Error(VTEXT("La base de datos no está abierta."));
    // m_today, when valid, replaces the current date in the number.
    return GetInvoicingID(*m_dm.connection(), m_desc.table, m_desc.key, numberPrefix(), today());
}

QString DocumentSession::number()
{
    Field* f = ClientDataSetMaster().active() ? ClientDataSetMaster().findField(m_desc.key) : nullptr;
    return f ? f->asString() : QString();
}

bool DocumentSession::isNew() const { return m_list->mode() == ListMode::Inserting; }

Status DocumentSession::renumber()
{
    if (!hasRecord(ClientDataSetMaster()))
        return {};
    auto next = nextNumber();
    if (!next)
        return next.error();
    // The flag stops the key change from coming back through onMasterFieldChanged.
    m_renumbering = true;
    Status s = setValue(ClientDataSetMaster(), m_desc.key, *next);
    m_renumbering = false;
    return s;
}

Status DocumentSession::setSeries(const QString& series)
{
    Operation op(*this);
    m_series = series;
    return op.finish(renumber());
}

Status DocumentSession::setCorrective(bool on)
{
    Operation op(*this);
    if (m_desc.kind != DocumentKind::Sale || !isNew())
        return Error(VTEXT("Solo una factura de venta nueva puede marcarse como rectificativa."));
    // The change renumbers the invoice (onMasterFieldChanged).
    return op.finish(setValue(ClientDataSetMaster(), kRectificativa, on));
}

void DocumentSession::onMasterFieldChanged(Field* field)
{
    if (!field || m_renumbering)
        return;
    // ConIRPF is handled for every kind; renumbering only for new sales invoices.
    if (field->fieldName().compare(QLatin1String("ConIRPF"), Qt::CaseInsensitive) == 0)
        report(fillWithholdingRate(*field));
    if (m_desc.kind != DocumentKind::Sale || !isNew())
        return;
    if (field->fieldName().compare(kRectificativa, Qt::CaseInsensitive) == 0)
        report(renumber());
}

Status DocumentSession::fillWithholdingRate(Field& conIRPF)
{
    // Ticking IRPF on a document without a rate takes the company's; a rate the user
    // typed stays.
    if (!conIRPF.value().toBool())
        return {};
    RecordSet& m = ClientDataSetMaster();
    Field* rate = m.findField(QStringLiteral("IRPF"));
    // A rate that is present and not zero is kept; without an IRPF column nothing happens.
    if (!rate || (!rate->isNull() && rate->value().toDouble() != 0.0))
        return {};
    const double configured = m_dm.QueryConfiguracion().number(QStringLiteral("IRPF"));
    // A configured rate of 0 leaves the field as it is.
    if (configured == 0.0)
        return {};
    return setValue(m, QStringLiteral("IRPF"), configured);
}

// ---------------------------------------------------------------- columns

Status DocumentSession::setValue(RecordSet& set, const QString& column, const QVariant& value)
{
    // An invalid or null value clears the column, and the set is put into edit mode first when
    // needed.
    if (!set.active())
        return Error(VTEXT("No hay ningún registro abierto."));
    auto field = set.fieldByName(column);
    if (!field)
        return field.error();
    if (!editing(set))
        if (Status s = set.edit(); !s)
            return s;
    if (!value.isValid() || value.isNull())
        return (*field)->clear();
    return (*field)->setValue(value);
}

Status DocumentSession::setHeaderValue(const QString& column, const QVariant& value)
{
    Operation op(*this);
    return op.finish(setValue(ClientDataSetMaster(), column, value));
}

Status DocumentSession::setLineValue(const QString& column, const QVariant& value)
{
    Operation op(*this);
    if (!m_lines || !m_lines->active())
        return Error(VTEXT("No hay ningún registro abierto."));
    return op.finish(setValue(*m_lines, column, value));
}

// ---------------------------------------------------------------- opening

Status DocumentSession::openFor(ListMode mode, const QString& key)
{
    auto opened = m_list->openRecord(mode, key);
    if (!opened)
        return opened.error();
    // A record deleted by someone else is an error; any other outcome attaches that document's
    // lines.
    if (*opened == forms::OpenOutcome::RecordDeleted)
        return Error(VTEXT("El registro ha sido eliminado."));
    attachLines();
    return {};
}

void DocumentSession::clearNullFlags()
{
    // Yes/No columns are No, never empty: lists and bank files select "= false".
    RecordSet& m = ClientDataSetMaster();
    for (int i = 0; i < m.fieldCount(); ++i)
        if (Field* f = m.field(i); f->kind() == recordset::FieldKind::Boolean && f->isNull())
            report(f->setAsBoolean(false));
}

Status DocumentSession::applyNewDefaults()
{
    RecordSet& m = ClientDataSetMaster();
    const Configuration& cfg = m_dm.QueryConfiguracion();
    clearNullFlags();
    if (m.findField(QStringLiteral("Fecha"))) {
        // Scheduled documents get an empty Fecha and DiaEmision 1; other kinds get today at
        // midnight.
        const QVariant date = m_desc.kind == DocumentKind::Scheduled ? QVariant() : QVariant(today().startOfDay());
        if (Status s = setValue(m, QStringLiteral("Fecha"), date); !s)
            return s;
    }
    if (m_desc.kind == DocumentKind::Scheduled && m.findField(QStringLiteral("DiaEmision")))
        if (Status s = setValue(m, QStringLiteral("DiaEmision"), 1); !s)
            return s;
    // Documents whose party is a customer take ConIRPF, and IRPF when it is set, from the
    // settings; all others take only ConRE.
    if (m_desc.partyKey == QLatin1String("ID_CLIENTES")) {
        const bool irpf = cfg.flag(QStringLiteral("ConIRPF"));
        if (Status s = setValue(m, QStringLiteral("ConIRPF"), irpf); !s)
            return s;
        if (irpf)
            if (Status s = setValue(m, QStringLiteral("IRPF"), cfg.number(QStringLiteral("IRPF"))); !s)
                return s;
    } else {
        if (Status s = setValue(m, QStringLiteral("ConRE"), cfg.flag(QStringLiteral("ConRE"))); !s)
            return s;
    }
    return {};
}

Status DocumentSession::newDocument()
{
    Operation op(*this);
    // A new or newly opened document cancels any quote still waiting to be marked as invoiced.
    m_quoteToMark.clear();
    // With no series in the settings, value(0) gives an empty series.
    m_series = series().value(0);
    if (Status s = openFor(ListMode::Inserting, {}); !s)
        return op.finish(s);
    if (Status s = m_list->beginInsert(); !s)
        return op.finish(s);
    Status s = applyNewDefaults();
    m_openedNumber = number();
    return op.finish(s);
}

Status DocumentSession::openDocument(const QString& key)
{
    Operation op(*this);
    m_quoteToMark.clear();
    if (Status s = openFor(ListMode::Editing, key); !s)
        return op.finish(s);
    // The series is recovered from the stored key with GetSerie.
    m_series = GetSerie(m_dm.QueryConfiguracion(), key);
    m_openedNumber = key;
    if (Status s = m_list->beginEdit(); !s)
        return op.finish(s);
    // Lines stored without a position are numbered now; if any were, the header is marked so that
    // save writes them.
    auto numbered = numberEmptyPositions(ClientDataSetDetalles());
    if (!numbered)
        return op.finish(numbered.error());
    if (*numbered > 0)
        markHeaderModified();
    return op.finish({});
}

Status DocumentSession::deleteDocument(const QString& key)
{
    Operation op(*this);
    if (Status s = openFor(ListMode::Deleting, key); !s)
        return op.finish(s);
    const forms::ApplyOutcome out = m_list->applyDelete();
    // The list goes back to Idle whether the delete succeeded or not.
    m_list->setMode(ListMode::Idle);
    if (!out.ok())
        return op.finish(out.error);
    return op.finish({});
}

// ---------------------------------------------------------------- lines

Status DocumentSession::appendLine()
{
    Operation op(*this);
    if (!hasRecord(ClientDataSetMaster()) || !m_lines)
        return Error(VTEXT("No hay ningún registro abierto."));
    return op.finish(m_lines->append());
}

Status DocumentSession::postLine()
{
    Operation op(*this);
    if (!m_lines || !m_lines->active())
        return {};
    return op.finish(m_lines->post());
}

Status DocumentSession::deleteLine()
{
    Operation op(*this);
    if (!m_lines || !m_lines->active() || m_lines->isEmpty())
        return {};
    return op.finish(m_lines->deleteRecord());
}

Status DocumentSession::moveLine(int draggedPosition, int targetPosition)
{
    Operation op(*this);
    if (!m_lines || !m_lines->active())
        return Error(VTEXT("No hay ningún registro abierto."));
    // A pending line is posted first, and the header is put into edit mode so the new order is
    // saved with it.
    if (Status s = m_lines->checkBrowseMode(); !s)
        return op.finish(s);
    if (!editing(ClientDataSetMaster()))
        if (Status s = ClientDataSetMaster().edit(); !s)
            return op.finish(s);
    auto moved = moveLinePosition(*m_lines, draggedPosition, targetPosition);
    if (!moved)
        return op.finish(moved.error());
    if (*moved > 0)
        markHeaderModified();
    return op.finish({});
}

// The flag lives in the environment's general query tag; without an environment it reads 0 and
// cannot be set.
int DocumentSession::newLineFlag() const { return m_env ? generalQueryTag(*m_env) : 0; }

void DocumentSession::setNewLineFlag(int flag)
{
    if (m_env)
        setGeneralQueryTag(*m_env, flag);
}

Result<bool> DocumentSession::enterProductCode(const QVariant& code)
{
    Operation op(*this);
    if (!m_lines || !m_lines->active())
        return Error(VTEXT("No hay ningún registro abierto."));
    // Reset before the product is set, so only a script reacting to this change can raise it to 1.
    // When it does, a new line is appended and true is returned. It is reset again so it does not
    // carry over.
    setNewLineFlag(0);
    Status s = setValue(*m_lines, QStringLiteral("ID_PRODUCTOS"), code);
    const bool asked = newLineFlag() == 1;
    setNewLineFlag(0);
    if (!s.ok())
        return op.finish(s).error();
    if (asked)
        s = m_lines->append();
    if (Status done = op.finish(s); !done)
        return done.error();
    return asked;
}

const QStringList& DocumentSession::monthColumns()
{
    static const QStringList months{
        QStringLiteral("Enero"),  QStringLiteral("Febrero"),    QStringLiteral("Marzo"),   QStringLiteral("Abril"),
        QStringLiteral("Mayo"),   QStringLiteral("Junio"),      QStringLiteral("Julio"),   QStringLiteral("Agosto"),
        QStringLiteral("Septiembre"), QStringLiteral("Octubre"), QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
    return months;
}

Status DocumentSession::markAllMonths()
{
    Operation op(*this);
    // Only scheduled documents have month columns; the first failure stops, and the months already
    // set stay set.
    if (m_desc.kind != DocumentKind::Scheduled || !hasRecord(ClientDataSetMaster()))
        return Error(VTEXT("No hay ningún registro abierto."));
    for (const QString& month : monthColumns())
        if (Status s = setValue(ClientDataSetMaster(), month, true); !s)
            return op.finish(s);
    return op.finish({});
}

void DocumentSession::markHeaderModified()
{
    // Lines renumbered through a second cursor leave the header unaware of the change:
    // writing its key again (no change, no notification) makes Post keep the lines
    // instead of cancelling an edit that seems empty.
    RecordSet& m = ClientDataSetMaster();
    if (Field* key = hasRecord(m) && editing(m) ? m.findField(m_desc.key) : nullptr)
        report(key->setValue(key->value()));
}

// ---------------------------------------------------------------- saving

Result<bool> DocumentSession::keyTaken(const QString& key)
{
    // The key goes in as a bound parameter; the count tells whether any row holds it.
    auto found = m_dm.connection()->scalar(
        QStringLiteral("SELECT COUNT(*) FROM ") + m_desc.table + QStringLiteral(" WHERE ") + m_desc.key +
            QStringLiteral(" = :K"),
        {{QStringLiteral("K"), key}});
    if (!found)
        return found.error();
    return found->toInt() > 0;
}

Status DocumentSession::saveOnce(bool* retry)
{
    *retry = false;
    Database& db = *m_dm.connection();
    QString attempted;
    Status status;
    {
        // SQLite takes the write lock here (BEGIN IMMEDIATE): the number check below
        // and the insert see no other writer in between.
        Transaction tx = db.transaction();
        status = [&]() -> Status {
            // When invoicing a quote, the quote is marked before the invoice is written. If an
            // invoice already points at the quote, the whole transaction fails.
            if (!m_quoteToMark.isEmpty()) {
                // The quote's row first: a second "Facturar" of the same quote waits
                // here until this one ends, and then finds its invoice.
                auto marked = db.execute(
                    QStringLiteral("UPDATE PRESUPUESTOS SET Traspasado = true WHERE ID_PRESUPUESTOS = :Q"),
                    {{QStringLiteral("Q"), m_quoteToMark}});
                if (!marked)
                    return marked.error();
                auto existing = db.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE ID_PRESUPUESTOS = :Q"),
                                          {{QStringLiteral("Q"), m_quoteToMark}});
                if (!existing)
                    return existing.error();
                if (existing->toInt() > 0)
                    return Error(VTEXT("Este presupuesto ya ha sido traspasado."));
            }
            if (isNew()) {
                // Only new documents go through AvoidKeyViolation; stored ones keep their number.
                auto avoided = m_list->AvoidKeyViolation();
                if (!avoided)
                    return avoided.error();
            }
            // Read after AvoidKeyViolation, so this is the number actually tried.
            attempted = number();
            if (Status s = m_list->DataSetProvider().applyUpdates(ClientDataSetMaster()); !s)
                return s;
            return tx.commit();
        }();
    }
    // Rolled back. On a server the other user's insert of the same number makes ours
    // fail on the key: try again under the next number.
    if (!status.ok() && isNew() && !attempted.isEmpty()) {
        auto taken = keyTaken(attempted);
        *retry = taken && *taken;
    }
    return status;
}

Result<SaveOutcome> DocumentSession::save()
{
    Operation op(*this);
    RecordSet& master = ClientDataSetMaster();
    if (!hasRecord(master))
        return Error(VTEXT("No hay ningún registro abierto."));
    // A pending line and the header are posted first; a refused post stops here.
    if (m_lines && m_lines->active())
        if (Status s = m_lines->checkBrowseMode(); !s)
            return op.finish(s).error();
    if (Status s = master.checkBrowseMode(); !s)
        return op.finish(s).error();
    if (Status s = op.finish({}); !s)
        return s.error();

    SaveOutcome out;
    out.proposed = number();
    const int current = master.recNo();
    // The deep copy and record position let each failed attempt restore the document.
    const std::shared_ptr<recordset::RecordStore> before = master.sharedStore()->deepCopy();
    Status status;
    // Up to 50 attempts, stopping at the first success or at a failure that asks for no retry.
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        bool retry = false;
        status = saveOnce(&retry);
        if (status.ok())
            break;
        // The provider had already taken the changes as saved when the transaction
        // failed later: put the document back as it was before this save.
        (void)master.openData(master.fieldDefs(), before->deepCopy());
        (void)master.setRecNo(current);
        if (!retry)
            break;
    }
    if (!status.ok())
        return op.finish(status).error();
    out.number = number();
    // After saving, the document counts as stored, so isNew is false and later saves keep its
    // number.
    m_list->setMode(ListMode::Editing);
    m_quoteToMark.clear();
    m_openedNumber = out.number;
    // When the saved number differs from the one proposed before saving, listeners get both.
    if (out.renumbered())
        Q_EMIT renumbered(out.proposed, out.number);
    if (Status s = op.finish({}); !s)
        return s.error();
    return out;
}

void DocumentSession::discard()
{
    // Besides dropping the list's changes, any pending quote and post refusals are cleared so that
    // they do not affect the next document.
    m_list->discardChanges();
    m_quoteToMark.clear();
    setPostRefusal(ClientDataSetMaster(), {});
    if (m_lines)
        setPostRefusal(*m_lines, {});
}

} // namespace velmora::documents
