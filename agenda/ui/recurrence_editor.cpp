/*
 * Builds the series dialog of an appointment and converts between its widgets and a
 * RecurrenceRule. A radio group of four frequencies switches between four stacked pages: daily,
 * weekly, monthly and yearly. The group's button ids 0 to 3 equal the page indexes. The monthly
 * and yearly pages come from one builder and keep their widgets in slots 0 and 1 of the paired
 * arrays. The end-of-series box below applies to every frequency. setRule fills every page from
 * one rule, rule() reads back only the checked frequency's page plus the end settings, and the
 * remove button makes rule() return nothing.
 */
#include "agenda/ui/recurrence_editor.h"

#include "data/localization/shown_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::agenda::ui {

namespace {
// Every spin box of the dialog comes from here, so its range bounds what the user can enter;
// QSpinBox clamps values set outside [min, max].
QSpinBox* spin(int min, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    return s;
}
}

RecurrenceEditor::RecurrenceEditor(std::function<QString(const QString&)> tr, QWidget* parent)
    : QDialog(parent), m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("QcxSchedulerRecurrenceEventEditorForm"));
    setWindowTitle(m_tr(VTEXT("Periodicidad")));
    auto* kinds = new QGroupBox(m_tr(VTEXT("Frecuencia")), this);
    auto* kindsBox = new QVBoxLayout(kinds);
    m_frequency = new QButtonGroup(this);
    const QString names[] = {m_tr(VTEXT("Diaria")), m_tr(VTEXT("Semanal")), m_tr(VTEXT("Mensual")), m_tr(VTEXT("Anual"))};
    // The order of the names fixes the button ids (Daily 0, Weekly 1, Monthly 2, Yearly 3), which
    // setRule and rule() use as int(Frequency) and Frequency(id).
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(names[i], kinds);
        m_frequency->addButton(r, i);
        kindsBox->addWidget(r);
    }
    kindsBox->addStretch(1);
    m_pages = new QStackedWidget(this);
    // Pages must be added in frequency-id order, because a clicked id goes straight to
    // setCurrentIndex; the yearly page is the monthly builder with yearly set.
    m_pages->addWidget(dailyPage());
    m_pages->addWidget(weeklyPage());
    m_pages->addWidget(monthlyPage(false));
    m_pages->addWidget(monthlyPage(true));
    connect(m_frequency, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);

    auto* range = new QGroupBox(m_tr(VTEXT("Intervalo de repetición")), this);
    auto* rangeGrid = new QGridLayout(range);
    m_endNever = new QRadioButton(m_tr(VTEXT("Sin fecha de finalización")), range);
    m_endCount = new QRadioButton(m_tr(VTEXT("Finalizar después de:")), range);
    m_endUntil = new QRadioButton(m_tr(VTEXT("Finalizar el:")), range);
    // Up to 999 repetitions. The three end radios share the range box as parent, so checking one
    // unchecks the others.
    m_count = spin(1, 999, range);
    m_until = new QDateEdit(range);
    m_until->setCalendarPopup(true);
    rangeGrid->addWidget(m_endNever, 0, 0, 1, 3);
    rangeGrid->addWidget(m_endCount, 1, 0);
    rangeGrid->addWidget(m_count, 1, 1);
    rangeGrid->addWidget(new QLabel(m_tr(VTEXT("repeticiones")), range), 1, 2);
    rangeGrid->addWidget(m_endUntil, 2, 0);
    rangeGrid->addWidget(m_until, 2, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(m_tr(VTEXT("Aceptar")));
    buttons->button(QDialogButtonBox::Cancel)->setText(m_tr(VTEXT("Cancelar")));
    // Removing the series is an accept with m_removed raised, so the caller sees an accepted
    // dialog and learns of the removal from rule() returning nullopt; the flag stays set
    // afterwards.
    QPushButton* remove = buttons->addButton(m_tr(VTEXT("Quitar periodicidad")), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, [this] {
        m_removed = true;
        accept();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(kinds);
    top->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(range);
    layout->addWidget(buttons);
}

QWidget* RecurrenceEditor::dailyPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    auto* every = new QRadioButton(m_tr(VTEXT("Cada")), page);
    m_dailyEvery = spin(1, 999, page);
    m_dailyWeekdays = new QRadioButton(m_tr(VTEXT("Todos los días de la semana")), page);
    // "Every n days" is the default. Both radios share the page, so checking the weekday option
    // clears it.
    every->setChecked(true);
    grid->addWidget(every, 0, 0);
    grid->addWidget(m_dailyEvery, 0, 1);
    grid->addWidget(new QLabel(m_tr(VTEXT("días")), page), 0, 2);
    grid->addWidget(m_dailyWeekdays, 1, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget* RecurrenceEditor::weeklyPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(m_tr(VTEXT("Repetir cada")), page), 0, 0);
    m_weeklyEvery = spin(1, 99, page);
    grid->addWidget(m_weeklyEvery, 0, 1);
    grid->addWidget(new QLabel(m_tr(VTEXT("semanas el:")), page), 0, 2);
    const QLocale locale;
    // Shown from Monday; kept Sunday first, as the weekday bits are.
    m_days = QList<QCheckBox*>(7, nullptr);
    // The loop walks Monday to Sunday for display using Qt day numbers 1 to 7, while qtDay % 7
    // files each box Sunday first: Monday (1) goes to index 1 and Sunday (7) to index 0. That
    // index is the bit of weekdays tested by setRule and rule(). The grid puts Monday to Thursday
    // on row 1 and Friday to Sunday on row 2.
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i + 1;
        auto* box = new QCheckBox(locale.dayName(qtDay, QLocale::LongFormat), page);
        m_days[qtDay % 7] = box;
        grid->addWidget(box, 1 + i / 4, i % 4);
    }
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* RecurrenceEditor::monthlyPage(bool yearly)
{
    // k picks the slot in the paired arrays: 0 for the monthly page, 1 for the yearly page.
    const int k = yearly ? 1 : 0;
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    const QLocale locale;
    m_byDay[k] = new QRadioButton(m_tr(VTEXT("El día")), page);
    m_byWeekday[k] = new QRadioButton(m_tr(VTEXT("El")), page);
    QRadioButton* byWeekday = m_byWeekday[k];
    m_byDay[k]->setChecked(true);
    m_dayNumber[k] = spin(1, 31, page);
    m_ordinal[k] = new QComboBox(page);
    // Item index + 1 is the rule's ordinal, 1 to 5, the fifth meaning the last one in the month.
    for (const QString& o : {m_tr(VTEXT("primer")), m_tr(VTEXT("segundo")), m_tr(VTEXT("tercer")), m_tr(VTEXT("cuarto")),
                             m_tr(VTEXT("último"))})
        m_ordinal[k]->addItem(o);
    // The item index is cast straight to and from DayKind, so the items must follow that enum: the
    // three general kinds at 0 to 2, then the weekdays at 3 to 9. Qt numbers Sunday 7, hence d ==
    // 0 maps to 7 below.
    m_dayKind[k] = new QComboBox(page);
    m_dayKind[k]->addItem(m_tr(VTEXT("día")));
    m_dayKind[k]->addItem(m_tr(VTEXT("día de la semana")));
    m_dayKind[k]->addItem(m_tr(VTEXT("día del fin de semana")));
    for (int d = 0; d < 7; ++d)  // Sunday to Saturday, as DayKind lists them
        m_dayKind[k]->addItem(locale.dayName(d == 0 ? 7 : d, QLocale::LongFormat));
    grid->addWidget(m_byDay[k], 0, 0);
    grid->addWidget(m_dayNumber[k], 0, 1);
    grid->addWidget(byWeekday, 1, 0);
    grid->addWidget(m_ordinal[k], 1, 1);
    grid->addWidget(m_dayKind[k], 1, 2);
    // Only the yearly page gets a month chooser and only the monthly page an interval, so m_month
    // and m_monthEvery are each created once.
    if (yearly) {
        m_month = new QComboBox(page);
        for (int m = 1; m <= 12; ++m)
            m_month->addItem(locale.monthName(m, QLocale::LongFormat));
        grid->addWidget(new QLabel(m_tr(VTEXT("de")), page), 2, 0);
        grid->addWidget(m_month, 2, 1, 1, 2);
    } else {
        m_monthEvery = spin(1, 99, page);
        grid->addWidget(new QLabel(m_tr(VTEXT("de cada")), page), 2, 0);
        grid->addWidget(m_monthEvery, 2, 1);
        grid->addWidget(new QLabel(m_tr(VTEXT("meses")), page), 2, 2);
    }
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

void RecurrenceEditor::setRule(const RecurrenceRule& r)
{
    // The frequency serves as both button id and page index. The page is set here too, because
    // idClicked fires only on clicks, not on setChecked.
    const int page = int(r.frequency);
    m_frequency->button(page)->setChecked(true);
    m_pages->setCurrentIndex(page);
    // Each interval box takes the rule's interval only for its own frequency and 1 otherwise, so
    // switching pages later shows a neutral value.
    m_dailyEvery->setValue(r.frequency == Frequency::Daily ? r.interval : 1);
    m_dailyWeekdays->setChecked(r.everyWeekday);
    m_weeklyEvery->setValue(r.frequency == Frequency::Weekly ? r.interval : 1);
    // Box d is checked when bit d of weekdays is set, Sunday being bit 0; weekdays 0b0100010
    // checks Monday and Friday.
    for (int d = 0; d < 7; ++d)
        m_days[d]->setChecked(r.weekdays & (1 << d));
    m_monthEvery->setValue(r.frequency == Frequency::Monthly ? r.interval : 1);
    // The monthly and yearly pages both receive the same day settings, whichever frequency the
    // rule has.
    for (int k = 0; k < 2; ++k) {
        m_byDay[k]->setChecked(!r.byWeekday);
        m_byWeekday[k]->setChecked(r.byWeekday);
        m_dayNumber[k]->setValue(r.dayNumber);
        // Ordinals outside 1 to 5 are clamped before becoming an index: ordinal 0 shows the first
        // entry, ordinal 9 the last.
        m_ordinal[k]->setCurrentIndex(std::clamp(r.ordinal, 1, 5) - 1);
        m_dayKind[k]->setCurrentIndex(int(r.dayKind));
    }
    m_month->setCurrentIndex(std::clamp(r.month, 1, 12) - 1);
    m_endNever->setChecked(r.end == RecurrenceEnd::Never);
    m_endCount->setChecked(r.end == RecurrenceEnd::Count);
    m_endUntil->setChecked(r.end == RecurrenceEnd::Until);
    m_count->setValue(r.count);
    // An invalid until date leaves the date box three months after today instead of empty.
    m_until->setDate(r.until.isValid() ? r.until : QDate::currentDate().addMonths(3));
}

std::optional<RecurrenceRule> RecurrenceEditor::rule() const
{
    if (m_removed)
        return std::nullopt;
    RecurrenceRule r;
    // checkedId() is -1 while no frequency button is checked; max turns that into 0, so the rule
    // falls back to daily.
    r.frequency = Frequency(std::max(0, m_frequency->checkedId()));
    switch (r.frequency) {
    case Frequency::Daily:
        r.everyWeekday = m_dailyWeekdays->isChecked();
        // The every-weekday form ignores the spin box and stores an interval of 1.
        r.interval = r.everyWeekday ? 1 : m_dailyEvery->value();
        break;
    case Frequency::Weekly:
        r.interval = m_weeklyEvery->value();
        // Each checked box d ORs in bit d, Sunday being bit 0.
        for (int d = 0; d < 7; ++d)
            if (m_days[d]->isChecked())
                r.weekdays |= 1 << d;
        break;
    case Frequency::Monthly:
    case Frequency::Yearly: {
        const int k = r.frequency == Frequency::Yearly ? 1 : 0;
        // Yearly rules get an interval of 1, since only the monthly page has an interval box.
        r.interval = k == 0 ? m_monthEvery->value() : 1;
        // byWeekday is the negation of the day-number radio, which each page checks by default.
        r.byWeekday = !m_byDay[k]->isChecked();
        r.dayNumber = m_dayNumber[k]->value();
        r.ordinal = m_ordinal[k]->currentIndex() + 1;
        r.dayKind = DayKind(m_dayKind[k]->currentIndex());
        r.month = m_month->currentIndex() + 1;
        break;
    }
    }
    // The end kind follows the checked radio and is Never when neither Count nor Until is checked;
    // count and until are stored whatever the kind.
    r.end = m_endCount->isChecked() ? RecurrenceEnd::Count
        : m_endUntil->isChecked()   ? RecurrenceEnd::Until
                                    : RecurrenceEnd::Never;
    r.count = m_count->value();
    r.until = m_until->date();
    return r;
}

} // namespace velmora::agenda::ui
