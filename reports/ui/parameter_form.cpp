/*
 * Builds and runs a report's parameter dialog: a two-column grid of captions and editors made from
 * the report's parameter definition, whose values go into the form's record. build loads the
 * definition, ParameterForm::build makes the rows and the record, fillEditors creates one editor
 * per editor row keyed by row name, and storeValue writes a changed editor into its field. On
 * "Ver", pending text is stored, labels are filled from shownText, the settings record is opened
 * once and the runner previews or prints with settings and parameters. open and BuildForm show the
 * dialog modally only after build succeeds.
 */
#include "reports/ui/parameter_form.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "reports/report_files.h"
#include "reports/report_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QCalendarWidget>
#include <QEvent>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora::reports::ui {

namespace {

// A date editor that can also be empty: its lowest date stands for "no date".
const QDate kNoDate(1752, 9, 14);

// An empty date opens its calendar on the current month rather than on the date that
// stands for "no date".
class EmptyDateCalendarPage : public QObject {
public:
    // Parented to the editor, so the filter is deleted with it.
    explicit EmptyDateCalendarPage(QDateEdit* edit) : QObject(edit), m_edit(edit) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts only when the popup is shown while the editor holds kNoDate; returning false lets
        // every event go on to the calendar.
        if (event->type() == QEvent::Show && m_edit->date() == kNoDate)
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
                const QDate today = QDate::currentDate();
                calendar->setCurrentPage(today.year(), today.month());
            }
        return false;
    }

private:
    QDateEdit* m_edit;
};

QDateEdit* makeDateEditor()
{
    auto* e = new QDateEdit;
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // With kNoDate as the minimum, Qt shows the special value text, a single space, in its place,
    // so setDate(kNoDate) starts the editor empty.
    e->setMinimumDate(kNoDate);
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(kNoDate);
    e->calendarWidget()->installEventFilter(new EmptyDateCalendarPage(e));
    return e;
}

} // namespace

TQFormInforme::TQFormInforme(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("QFormInforme"));
    // Two columns, caption and editor; values change only through the cell widgets, since item
    // editing is off.
    m_grid = new QTableWidget(0, 2);
    m_grid->setObjectName(QStringLiteral("VerticalGrid"));
    m_grid->horizontalHeader()->setVisible(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 180);

    m_ver = new QPushButton(dm.qLocalize(VTEXT("&Ver")));
    m_ver->setObjectName(QStringLiteral("ButtonAceptar"));
    m_ver->setDefault(true);
    auto* cancel = new QPushButton(dm.qLocalize(VTEXT("Cancelar")));
    cancel->setObjectName(QStringLiteral("ButtonCancelar"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog stays open whatever the outcome; a failure is shown as a warning with its
    // localized message.
    connect(m_ver, &QPushButton::clicked, this, [this] {
        const Status s = ButtonAceptarClick();
        if (!s)
            QMessageBox::warning(this, m_dm.qLocalize(VTEXT("Atención")),
                                 s.error().message([this](const QString& t) { return m_dm.qLocalize(t); }));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ver);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(460, 300);

    // The default runner passes settings then parameters as the two datasets; qPreview reports
    // through its Error argument, so any text or detail counts as failure.
    m_runner = [this](const QString& file, recordset::RecordSet& settings, recordset::RecordSet& params, bool preview) {
        Error error;
        qPreview(m_dm, file, QString(), QString(), preview, 2, {&settings, &params}, false, &error);
        if (!error.text.isEmpty() || !error.detail.isEmpty())
            return Status(error);
        return Status::success();
    };
}

TQFormInforme::~TQFormInforme() = default;

// Null until a build has made the form.
recordset::RecordSet* TQFormInforme::ClientDataSetParams() const { return m_form ? &m_form->record() : nullptr; }

int TQFormInforme::rowHeight() const { return m_grid->verticalHeader()->defaultSectionSize(); }

Status TQFormInforme::build(const QString& sReport)
{
    // The template path is kept even when loading the definition below fails.
    m_template = reports::templateFile(m_dm.sPath, sReport);
    Result<QList<ParameterLine>> lines = loadParameterDefinition(parameterFile(m_dm.sPath, sReport));
    if (!lines)
        return lines.error();
    Result<std::unique_ptr<ParameterForm>> form =
        ParameterForm::build(*lines, [this](const QString& s) { return m_dm.qLocalize(s); }, m_dm.sID_IDIOMAS);
    if (!form)
        return form.error();
    m_form = std::move(*form);
    // A rebuild drops the old rows with their cell widgets and empties m_editors, so storeValue
    // finds no widget of an earlier form.
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_editors.clear();
    // On failure the new form stays in m_form with only the rows before the failing one filled.
    if (Status s = fillEditors(); !s)
        return s;
    // Room for every row and the buttons.
    const int height = m_form->clientHeight(rowHeight());
    resize(width(), height);
    return Status::success();
}

Status TQFormInforme::fillEditors()
{
    const QList<ParameterRow>& rows = m_form->rows();
    m_grid->setRowCount(int(rows.size()));
    recordset::RecordSet& rec = m_form->record();
    for (int r = 0; r < int(rows.size()); ++r) {
        const ParameterRow& row = rows[r];
        if (row.kind != ParameterRow::Kind::Editor) {
            // Group rows and separators span the grid and never take the focus.
            auto* item = new QTableWidgetItem(row.caption);
            item->setFlags(Qt::ItemIsEnabled);
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setBackground(palette().color(QPalette::Mid));
            m_grid->setItem(r, 0, item);
            m_grid->setSpan(r, 0, 1, 2);
            continue;
        }
        auto* caption = new QTableWidgetItem(row.caption);
        caption->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(r, 0, caption);
        // The field is null when the record has no field of that name: editors then show defaults,
        // the text editor is read-only and storeValue does nothing for the row.
        recordset::Field* field = rec.findField(m_form->lines()[row.line].name());
        QWidget* editor = nullptr;
        switch (row.editor) {
        case ParameterEditor::CheckBox: {
            auto* check = new QCheckBox;
            // A null field, a null value or a failed conversion all start unchecked.
            check->setChecked(field && !field->isNull() && field->asBoolean().valueOr(false));
            // The row is captured by value, so each lambda keeps its own copy of it.
            connect(check, &QCheckBox::toggled, this, [this, row] { (void)storeValue(row); });
            editor = check;
            break;
        }
        case ParameterEditor::Date: {
            QDateEdit* date = makeDateEditor();
            if (field && !field->isNull())
                if (Result<QDateTime> d = field->asDateTime(); d)
                    date->setDate(d->date());
            connect(date, &QDateEdit::dateChanged, this, [this, row] { (void)storeValue(row); });
            editor = date;
            break;
        }
        case ParameterEditor::Lookup: {
            // A lookup needs an open connection; any error here aborts the whole build.
            if (!m_dm.connection())
                return Error(VTEXT("No hay ninguna base de datos abierta."));
            Result<QSqlQuery> q = m_dm.connection()->select(row.lookupSql);
            if (!q)
                return q.error();
            auto* combo = new QComboBox;
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            while (q->next()) {
                const QVariant stored = q->value(0);
                // The first column is stored and the second, when present, is shown: "SELECT id,
                // name" lists names and stores ids; a one-column query shows the stored value.
                const QString shown = q->record().count() > 1 ? q->value(1).toString() : stored.toString();
                combo->addItem(shown, stored);
            }
            // Typing narrows the list to the entries that contain the text.
            combo->completer()->setFilterMode(Qt::MatchContains);
            combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
            combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
            const QString current = field ? field->asString() : QString();
            // The field's text is matched against the stored values; an empty value or no match
            // leaves no entry selected and a blank edit text.
            const int at = current.isEmpty() ? -1 : combo->findData(current);
            combo->setCurrentIndex(at);
            if (at < 0)
                combo->setEditText(QString());
            connect(combo, &QComboBox::currentIndexChanged, this, [this, row] { (void)storeValue(row); });
            editor = combo;
            break;
        }
        case ParameterEditor::Choice: {
            auto* combo = new QComboBox;
            combo->addItems(row.shownChoices);
            // A value not among the choices gives indexOf -1, which leaves no entry selected.
            combo->setCurrentIndex(field ? int(row.shownChoices.indexOf(field->asString())) : 0);
            connect(combo, &QComboBox::currentIndexChanged, this, [this, row] { (void)storeValue(row); });
            editor = combo;
            break;
        }
        case ParameterEditor::Text:
        case ParameterEditor::Default: {
            auto* line = new QLineEdit;
            line->setText(field ? field->asString() : QString());
            // No change signal is connected; the text is stored only when "Ver" is pressed.
            line->setReadOnly(!field);
            editor = line;
            break;
        }
        }
        editor->setObjectName(row.rowName);
        m_grid->setCellWidget(r, 1, editor);
        // A second row with the same name replaces the earlier entry.
        m_editors.insert(row.rowName, editor);
    }
    return Status::success();
}

Status TQFormInforme::storeValue(const ParameterRow& row)
{
    recordset::RecordSet& rec = m_form->record();
    recordset::Field* field = rec.findField(m_form->lines()[row.line].name());
    QWidget* w = m_editors.value(row.rowName);
    // A row without a field or an editor is quietly a success.
    if (!field || !w)
        return Status::success();
    if (Status s = rec.edit(); !s)
        return s;
    Status s = Status::success();
    switch (row.editor) {
    case ParameterEditor::CheckBox:
        s = field->setAsBoolean(static_cast<QCheckBox*>(w)->isChecked());
        break;
    case ParameterEditor::Date: {
        const QDate d = static_cast<QDateEdit*>(w)->date();
        // kNoDate clears the field to null; any other date is stored at midnight.
        s = d == kNoDate ? field->clear() : field->setAsDateTime(QDateTime(d, QTime(0, 0)));
        break;
    }
    case ParameterEditor::Lookup: {
        auto* combo = static_cast<QComboBox*>(w);
        const int i = combo->currentIndex();
        // Only an entry whose text matches the edit text exactly stores its data: choosing
        // "Madrid" stores its id, while editing the text to "Madr" clears the field.
        if (i >= 0 && combo->itemText(i) == combo->currentText())
            s = field->setAsString(combo->itemData(i).toString());
        else
            s = field->clear();
        break;
    }
    case ParameterEditor::Choice:
        // A choice stores the shown text itself.
        s = field->setAsString(static_cast<QComboBox*>(w)->currentText());
        break;
    case ParameterEditor::Text:
    case ParameterEditor::Default:
        s = field->setAsString(static_cast<QLineEdit*>(w)->text());
        break;
    }
    if (!s)
        return s;
    return rec.post();
}

QString TQFormInforme::shownText(const ParameterRow& row) const
{
    QWidget* w = m_editors.value(row.rowName);
    if (!w)
        return {};
    switch (row.editor) {
    case ParameterEditor::CheckBox: {
        // The check box's text comes from the field's display text, not from the widget.
        recordset::Field* field = m_form->record().findField(m_form->lines()[row.line].name());
        return field ? field->displayText() : QString();
    }
    case ParameterEditor::Date: {
        auto* date = static_cast<QDateEdit*>(w);
        // The "no date" value gives empty text rather than 14/09/1752.
        return date->date() == kNoDate ? QString() : date->date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    case ParameterEditor::Lookup:
        return static_cast<QComboBox*>(w)->currentText();
    case ParameterEditor::Choice:
        return static_cast<QComboBox*>(w)->currentText();
    case ParameterEditor::Text:
    case ParameterEditor::Default:
        return static_cast<QLineEdit*>(w)->text();
    }
    return {};
}

Status TQFormInforme::ButtonAceptarClick()
{
    if (!m_form)
        return Status::success();
    // Typed text that the editors have not posted yet.
    for (const ParameterRow& row : m_form->rows())
        if (row.kind == ParameterRow::Kind::Editor && (row.editor == ParameterEditor::Text || row.editor == ParameterEditor::Lookup))
            if (Status s = storeValue(row); !s)
                return s;
    if (Status s = m_form->fillLabels([this](const ParameterRow& row) { return shownText(row); }); !s)
        return s;
    // The settings record is opened on the first "Ver" and reused after that.
    if (!m_settings) {
        Result<std::unique_ptr<recordset::Query>> settings = ReportService(m_dm).openSettingsRecord();
        if (!settings)
            return settings.error();
        m_settings = std::move(*settings);
    }
    const Configuration& cfg = m_dm.QueryConfiguracion();
    // Preview is skipped only when the configuration is open, has NoVistaPrevia and that flag is
    // true; a missing column or a closed configuration means preview.
    const bool preview = !(cfg.isOpen() && cfg.has(QStringLiteral("NoVistaPrevia")) && cfg.flag(QStringLiteral("NoVistaPrevia")));
    return m_runner(m_template, *m_settings, m_form->record(), preview);
}

Status TQFormInforme::BuildForm(const QString& sReport)
{
    if (Status s = build(sReport); !s)
        return s;
    exec();
    return Status::success();
}

Status TQFormInforme::open(DataModuleMain& dm, const QString& report, const QString& caption, QWidget* parent)
{
    auto* form = new TQFormInforme(dm, parent);
    // Deleted once closed; on a failed build it is deleted directly, since it was never shown.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowTitle(caption);
    if (Status s = form->build(report); !s) {
        delete form;
        return s;
    }
    form->exec();
    return Status::success();
}

} // namespace velmora::reports::ui
