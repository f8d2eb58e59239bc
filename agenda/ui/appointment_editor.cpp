/*
 * Edits one Appointment in a dialog. load copies the appointment into m_event and fills the
 * controls while m_filling is set. appointment() reads the controls back over a copy of m_event,
 * so fields without a control, such as id, type, recurrence text and Campo, pass through
 * unchanged. save writes the result through saveOccurrence or saveAppointment, depending on the
 * type. m_filling keeps the start-time handler from treating changes made by code as user edits.
 * editRecurrence changes m_event's type and rule text directly, and refreshRecurrence then
 * describes them. Callers load before exec.
 */
#include "agenda/ui/appointment_editor.h"

#include "agenda/agenda_user.h"
#include "agenda/appointment_saving.h"
#include "agenda/calendar_store.h"
#include "agenda/recurrence_text.h"
#include "agenda/ui/recurrence_editor.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora::agenda::ui {

namespace {
// A category as the combo shows it: its name and the colour kept as the item's data.
struct Category {
    QString name;
    int color;
};
// The label colours of the category box.
QList<Category> categories()
{
    // The list order is the combo order. load selects an entry by colour with findData, so the
    // colour is what identifies a category.
    return {{VTEXT("Ninguna"), kNoColor},        {VTEXT("Importante"), 0xE7A1A2}, {VTEXT("Negocios"), 0x9FC2E7},
            {VTEXT("Personal"), 0x9DD69F},       {VTEXT("Vacaciones"), 0xF9D18A}, {VTEXT("Debe asistir"), 0xF8B26D},
            {VTEXT("Viaje"), 0xC0A9E2},          {VTEXT("Llamada"), 0xFFF082}};
}

// A 12×12 solid square; kNoColor is drawn white.
QIcon swatch(int color)
{
    QPixmap square(12, 12);
    square.fill(color == kNoColor ? QColor(Qt::white) : QColor::fromRgb(QRgb(color)));
    return QIcon(square);
}
}

AppointmentEditor::AppointmentEditor(DataModuleMain& dm, CalendarStore& store, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_store(store)
{
    setObjectName(QStringLiteral("QcxSchedulerEventEditorForm"));
    setWindowTitle(tr(VTEXT("Cita")));
    EditAsunto = new QLineEdit(this);
    EditAsunto->setObjectName(QStringLiteral("EditAsunto"));
    ComboPara = new QComboBox(this);
    ComboPara->setObjectName(QStringLiteral("ComboPara"));
    ComboPara->setEditable(true);
    ComboPara->setInsertPolicy(QComboBox::NoInsert);
    ComboPara->setCompleter(nullptr);  // the list itself narrows, without incremental search
    EditComienzo = new QDateTimeEdit(this);
    EditComienzo->setObjectName(QStringLiteral("EditComienzo"));
    EditFin = new QDateTimeEdit(this);
    EditFin->setObjectName(QStringLiteral("EditFin"));
    for (QDateTimeEdit* e : {EditComienzo, EditFin}) {
        e->setCalendarPopup(true);
        // Both editors show the locale's short date plus hours and minutes. The all-day check
        // drops the time part from the display only; appointment() normalises the values.
        e->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm"));
    }
    CheckTodoElDia = new QCheckBox(tr(VTEXT("Todo el día")), this);
    CheckTodoElDia->setObjectName(QStringLiteral("CheckTodoElDia"));
    LabelPeriodicidad = new QLabel(this);
    LabelPeriodicidad->setObjectName(QStringLiteral("LabelPeriodicidad"));
    LabelPeriodicidad->setWordWrap(true);
    MemoMensaje = new QPlainTextEdit(this);
    MemoMensaje->setObjectName(QStringLiteral("MemoMensaje"));

    auto* times = new QHBoxLayout;
    times->addWidget(EditComienzo);
    times->addWidget(new QLabel(tr(VTEXT("Fin:")), this));
    times->addWidget(EditFin);
    times->addWidget(CheckTodoElDia);
    times->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(tr(VTEXT("Asunto:")), EditAsunto);
    form->addRow(tr(VTEXT("Para:")), ComboPara);
    form->addRow(tr(VTEXT("Comienzo:")), times);
    form->addRow(QString(), LabelPeriodicidad);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildBar());
    layout->addLayout(form);
    layout->addWidget(MemoMensaje, 1);
    resize(760, 520);

    connect(CheckTodoElDia, &QCheckBox::toggled, this, [this](bool on) {
        // Only the display format changes here; the held times stay as they were until
        // appointment() rounds them to whole days.
        const QString date = QLocale().dateFormat(QLocale::ShortFormat);
        for (QDateTimeEdit* e : {EditComienzo, EditFin})
            e->setDisplayFormat(on ? date : date + QStringLiteral(" HH:mm"));
    });
    // The end follows a moved start, keeping the duration.
    connect(EditComienzo, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& start) {
        // During load m_filling is set, so setting the start does not recompute the end from the
        // m_event being replaced.
        if (m_filling)
            return;
        // The duration comes from m_event, not from the end editor, and a negative duration counts
        // as zero. Example: with 10:00–11:30 held, moving the start to 14:00 sets the end to 15:30
        // and stores the new pair in m_event for the next move.
        const qint64 length = m_event.start.secsTo(m_event.finish);
        m_filling = true;
        EditFin->setDateTime(start.addSecs(std::max<qint64>(0, length)));
        m_filling = false;
        m_event.finish = EditFin->dateTime();
        m_event.start = start;
    });
    // Each key restarts the search; the list narrows when typing pauses.
    m_partnerTimer = new QTimer(this);
    m_partnerTimer->setSingleShot(true);
    // With interval 0, the search runs on the next pass of the event loop after the edit has
    // applied, not inside the textEdited handler, and a burst of edits within one pass causes a
    // single search.
    m_partnerTimer->setInterval(0);
    connect(m_partnerTimer, &QTimer::timeout, this, [this] { filterPartners(ComboPara->currentText()); });
    // textEdited is emitted only for user typing, not for setEditText, so the text that
    // filterPartners restores does not start another search.
    connect(ComboPara->lineEdit(), &QLineEdit::textEdited, m_partnerTimer, qOverload<>(&QTimer::start));
    // activated fires only on a user's choice, so the clear and setCurrentIndex calls inside
    // filterPartners never overwrite Campo.
    connect(ComboPara, qOverload<int>(&QComboBox::activated), this, &AppointmentEditor::choosePartner);
    forms::SetMainConfig(dm, this);
}

// Hides QObject::tr and sends every label through the data module's localization instead.
QString AppointmentEditor::tr(const QString& spanish) const { return m_dm.qLocalize(spanish); }

QWidget* AppointmentEditor::buildBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("BarEvento"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionGuardar = bar->addAction(tr(VTEXT("Guardar y cerrar")));
    ActionGuardar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ActionCerrar = bar->addAction(tr(VTEXT("Cerrar")));
    ActionEliminar = bar->addAction(tr(VTEXT("Eliminar")));
    // The options on a second row, so that nothing hides behind the bar's overflow.
    auto* operations = bar;
    bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("BarOpciones"));
    bar->addWidget(new QLabel(tr(VTEXT("Categoría:")) + QLatin1Char(' '), bar));
    ComboCategoria = new QComboBox(bar);
    ComboCategoria->setObjectName(QStringLiteral("ComboCategoria"));
    for (const Category& c : categories())
        ComboCategoria->addItem(swatch(c.color), tr(c.name), c.color);
    bar->addWidget(ComboCategoria);
    bar->addWidget(new QLabel(QStringLiteral("  ") + tr(VTEXT("Mostrar como:")) + QLatin1Char(' '), bar));
    ComboMostrarComo = new QComboBox(bar);
    ComboMostrarComo->setObjectName(QStringLiteral("ComboMostrarComo"));
    // The item index is the stored state value: load clamps the state to 0..3, and appointment()
    // writes currentIndex back.
    ComboMostrarComo->addItems({tr(VTEXT("Libre")), tr(VTEXT("Provisional")), tr(VTEXT("Ocupado")),
                                tr(VTEXT("Fuera de la oficina"))});
    bar->addWidget(ComboMostrarComo);
    CheckAviso = new QCheckBox(QStringLiteral("  ") + tr(VTEXT("Aviso:")), bar);
    CheckAviso->setObjectName(QStringLiteral("CheckAviso"));
    bar->addWidget(CheckAviso);
    SpinAviso = new QSpinBox(bar);
    SpinAviso->setObjectName(QStringLiteral("SpinAviso"));
    // Up to 40320 minutes, that is 28 days.
    SpinAviso->setRange(0, 60 * 24 * 28);
    SpinAviso->setSuffix(QStringLiteral(" ") + tr(VTEXT("minutos")));
    bar->addWidget(SpinAviso);
    // load also sets the enabled state directly, because setChecked emits no toggled signal when
    // the value does not change.
    connect(CheckAviso, &QCheckBox::toggled, SpinAviso, &QWidget::setEnabled);
    bar->addSeparator();
    ActionPeriodicidad = bar->addAction(tr(VTEXT("Periodicidad")));
    ActionPeriodicidad->setCheckable(true);
    // The two bars are stacked in one margin-free container, which is what buildBar returns.
    auto* rows = new QWidget(this);
    auto* rowsBox = new QVBoxLayout(rows);
    rowsBox->setContentsMargins(0, 0, 0, 0);
    rowsBox->setSpacing(0);
    rowsBox->addWidget(operations);
    rowsBox->addWidget(bar);
    // The dialog is accepted only after a successful write, so its result tells the caller whether
    // something was stored.
    connect(ActionGuardar, &QAction::triggered, this, [this] {
        if (save())
            accept();
    });
    connect(ActionCerrar, &QAction::triggered, this, &QDialog::reject);
    connect(ActionEliminar, &QAction::triggered, this, &AppointmentEditor::removeEvent);
    connect(ActionPeriodicidad, &QAction::triggered, this, &AppointmentEditor::editRecurrence);
    return rows;
}

void AppointmentEditor::load(const Appointment& a)
{
    // m_filling is set before the start is written, so the start handler neither rescales the end
    // nor overwrites m_event.
    m_event = a;
    m_filling = true;
    EditAsunto->setText(a.subject);
    EditComienzo->setDateTime(a.start);
    // An all-day entry ends at the midnight after its last day; the editor shows that day.
    const bool midnightEnd = a.allDay() && a.finish.time() == QTime(0, 0) && a.finish.date() > a.start.date();
    EditFin->setDateTime(midnightEnd ? a.finish.addDays(-1) : a.finish);
    CheckTodoElDia->setChecked(a.allDay());
    MemoMensaje->setPlainText(a.message);
    int category = ComboCategoria->findData(a.color);
    // When findData returns -1, the unknown colour is appended under its own name and selected, so
    // saving keeps it.
    if (category < 0) {
        // A colour of no category (given by another calendar program) is offered as
        // itself, so that saving keeps it.
        ComboCategoria->addItem(swatch(a.color), QColor::fromRgb(QRgb(a.color)).name(), a.color);
        category = ComboCategoria->count() - 1;
    }
    ComboCategoria->setCurrentIndex(category);
    ComboMostrarComo->setCurrentIndex(std::clamp(a.state, 0, 3));
    CheckAviso->setChecked(a.reminder());
    SpinAviso->setValue(a.reminderMinutes);
    SpinAviso->setEnabled(a.reminder());
    // A new entry with id 0 can be deleted only when it is an occurrence.
    ActionEliminar->setEnabled(a.id != 0 || a.type == EventType::Occurrence);
    // The series is edited on its pattern, never on one of its occurrences.
    ActionPeriodicidad->setEnabled(a.type == EventType::Normal || a.type == EventType::Pattern);
    // The full list is loaded with an empty filter. The last partner whose key equals Campo is
    // selected; with no match, the combo shows the stored location with no item selected.
    filterPartners(QString());
    int partner = -1;
    for (int i = 0; i < m_partners.size(); ++i)
        if (m_partners[i].clave == a.campo)
            partner = i;
    ComboPara->setCurrentIndex(partner);
    ComboPara->setEditText(partner >= 0 ? m_partners[partner].nombre : a.location);
    m_filling = false;
    // This runs after m_filling is cleared and after every control is filled, since it reads
    // appointment().
    refreshRecurrence();
}

void AppointmentEditor::filterPartners(const QString& text)
{
    // On a failed query the error is shown and the previous list and combo contents stay.
    auto partners = partnerList(*m_dm.connection(), text);
    if (!partners) {
        forms::showErrorMessage(m_dm, this, partners.error());
        return;
    }
    m_partners = *partners;
    // The flag is saved and restored rather than cleared, because load calls this while it is
    // already filling.
    const bool wasFilling = m_filling;
    m_filling = true;
    // clear() empties the edit text, so the typed text is captured and put back. Index -1 keeps
    // any entry from being chosen automatically.
    const QString typed = ComboPara->currentText();
    ComboPara->clear();
    for (const Partner& p : std::as_const(m_partners))
        ComboPara->addItem(p.nombre, p.clave);
    ComboPara->setCurrentIndex(-1);
    ComboPara->setEditText(typed);
    m_filling = wasFilling;
    // The popup opens only for a non-empty filter with results and only once the combo is visible,
    // so the call from load before exec shows nothing.
    if (!text.isEmpty() && !m_partners.isEmpty() && ComboPara->isVisible())
        ComboPara->showPopup();
}

void AppointmentEditor::choosePartner(int index)
{
    if (index < 0 || index >= m_partners.size())
        return;
    // The location is set too, so in appointment() the shown text equals m_event.location and the
    // partner's key is not dropped.
    m_event.campo = m_partners[index].clave;
    m_event.location = m_partners[index].nombre;
    ComboPara->setEditText(m_partners[index].nombre);
}

Appointment AppointmentEditor::appointment() const
{
    Appointment a = m_event;
    a.subject = EditAsunto->text();
    a.start = EditComienzo->dateTime();
    a.finish = EditFin->dateTime();
    a.setAllDay(CheckTodoElDia->isChecked());
    // All-day entries run from midnight to the midnight after the later of the end date and the
    // start date. Example: a start of day 5 14:00 with an end on day 6 becomes day 5 00:00 to day
    // 7 00:00, and an end on day 4 becomes day 6 00:00.
    if (a.allDay()) {
        a.start = QDateTime(a.start.date(), QTime(0, 0));
        a.finish = QDateTime(std::max(a.finish.date(), a.start.date()).addDays(1), QTime(0, 0));
        // An entry that already ran from a time of its own keeps it (CrearAlarma's 08:00).
        if (m_event.allDay() && m_event.start.date() == EditComienzo->date()) {
            a.start = m_event.start;
            a.finish = m_event.finish;
        }
    }
    // Timed entries never end before they start; an end set earlier is moved to the start.
    if (a.finish < a.start)
        a.finish = a.start;
    a.message = MemoMensaje->toPlainText();
    a.color = ComboCategoria->currentData().toInt();
    a.state = ComboMostrarComo->currentIndex();
    a.setReminder(CheckAviso->isChecked());
    a.reminderMinutes = SpinAviso->value();
    // The location is always written: the chosen partner's name, or what was typed.
    const QString shown = ComboPara->currentText();
    // The location changes only when the text differs from the held one. Clearing it also drops
    // Campo, while a different non-empty text keeps Campo as it was.
    if (shown != m_event.location) {
        a.location = shown;
        if (shown.isEmpty())
            a.campo.clear();
    }
    return a;
}

bool AppointmentEditor::save()
{
    Appointment a = appointment();
    const QString user = agendaUserId(m_dm);
    const QDateTime now = QDateTime::currentDateTime();
    // Occurrences and exceptions go through saveOccurrence; normal entries and patterns go through
    // saveAppointment. Both take the agenda user and the current time.
    const Status s = a.type == EventType::Occurrence || a.type == EventType::Exception
        ? saveOccurrence(m_store, a, user, now)
        : saveAppointment(m_store, a, user, now);
    if (!s) {
        forms::showErrorMessage(m_dm, this, s.error());
        return false;
    }
    // m_event takes the written appointment, so later reads start from what is stored.
    m_event = a;
    return true;
}

void AppointmentEditor::removeEvent()
{
    if (forms::showMessage(m_dm, this, forms::MessageKind::Confirmation, VTEXT("¿Desea eliminar la cita?"), {},
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // On failure the dialog stays open; on success it is accepted, so the caller sees a change.
    if (Status s = deleteEvent(m_store, m_event, false); !s) {
        forms::showErrorMessage(m_dm, this, s.error());
        return;
    }
    accept();
}

void AppointmentEditor::editRecurrence()
{
    // The rule editor is seeded from the current controls, so its default follows the start date
    // shown, even if that start has not been saved.
    Appointment a = appointment();
    RecurrenceEditor editor([this](const QString& t) { return tr(t); }, this);
    const RecurrenceInfo info = RecurrenceInfo::fromText(a.recurrenceInfo);
    // A pattern opens on its parsed rule, falling back to the default rule when that cannot be
    // parsed; any other entry gets the default for its start date.
    editor.setRule(a.type == EventType::Pattern
                       ? ruleFromRRule(info.rrule, a.start.date()).value_or(RecurrenceRule::defaultFor(a.start.date()))
                       : RecurrenceRule::defaultFor(a.start.date()));
    if (editor.exec() == QDialog::Accepted) {
        // An accepted rule makes the entry a Pattern and clears recurrenceId. Accepting with no
        // rule makes it Normal and removes the recurrence text. A cancelled dialog leaves m_event
        // unchanged.
        if (auto rule = editor.rule()) {
            RecurrenceInfo next = info;
            next.rrule = toRRule(*rule);
            next.recurrenceId = {};
            m_event.type = EventType::Pattern;
            m_event.recurrenceInfo = next.toText();
        } else {
            m_event.type = EventType::Normal;
            m_event.recurrenceInfo.clear();
        }
    }
    refreshRecurrence();
}

void AppointmentEditor::refreshRecurrence()
{
    const bool recurs = m_event.type == EventType::Pattern;
    ActionPeriodicidad->setChecked(recurs);
    LabelPeriodicidad->setVisible(recurs);
    if (!recurs)
        return;
    // The description combines the rule held in m_event with the start, end and all-day flag
    // currently in the controls.
    const Appointment a = appointment();
    SeriesDescription series{RecurrenceInfo::fromText(m_event.recurrenceInfo).rrule, a.start, a.finish, a.allDay()};
    LabelPeriodicidad->setText(recurrenceDescription(series, true, textLanguageFor(m_dm.sLang), QLocale()));
}

} // namespace velmora::agenda::ui
