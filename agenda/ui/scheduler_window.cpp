/*
 * Builds the agenda window. It has a toolbar of view, create, send, print and search commands and
 * a period header with previous, today and next buttons. A date navigator sits beside a stack of a
 * day view and a month view, with an event list below. A SchedulerController over a CalendarStore
 * holds the period, the events and the search. The window forwards user actions to it and redraws
 * from its periodChanged and eventsChanged signals. Creating and editing go through
 * AgendaServices, moving and deleting through the controller, and errors are shown with the forms
 * error message.
 */
#include "agenda/ui/scheduler_window.h"

#include "agenda/agenda_user.h"
#include "agenda/appointment_mail.h"
#include "agenda/event_search.h"
#include "agenda/ui/agenda_services.h"
#include "agenda/ui/date_navigator.h"
#include "agenda/ui/reminder_window.h"
#include "agenda/ui/day_view.h"
#include "agenda/ui/month_view.h"
#include "data/services/configuration.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/send_email.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora::agenda::ui {

SchedulerWindow::SchedulerWindow(DataModuleMain& dm, AgendaServices& services, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_services(services)
{
    setObjectName(QStringLiteral("FormScheduler"));
    // The window is deleted once closed, including through the Escape path in keyPressEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr(VTEXT("Agenda y avisos")));
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("BarManager"));
    buildBar(bar);

    LabelPeriodo = new QLabel(this);
    LabelPeriodo->setObjectName(QStringLiteral("LabelPeriodo"));
    QFont big = LabelPeriodo->font();
    // The period label is bold at 1.4 times the default point size; 9 pt becomes 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    LabelPeriodo->setFont(big);
    auto* previous = new QToolButton(this);
    previous->setText(QStringLiteral("\u25C0"));
    previous->setToolTip(tr(VTEXT("Anterior")));
    auto* today = new QToolButton(this);
    today->setText(tr(VTEXT("Hoy")));
    auto* next = new QToolButton(this);
    next->setText(QStringLiteral("\u25B6"));
    next->setToolTip(tr(VTEXT("Siguiente")));
    auto* head = new QHBoxLayout;
    head->addWidget(previous);
    head->addWidget(today);
    head->addWidget(next);
    head->addSpacing(12);
    head->addWidget(LabelPeriodo, 1);

    Navigator = new DateNavigator(this);
    Navigator->setObjectName(QStringLiteral("DateNavigator"));
    ViewDia = new DayView(this);
    ViewDia->setObjectName(QStringLiteral("ViewDia"));
    ViewMes = new MonthView(this);
    ViewMes->setObjectName(QStringLiteral("ViewMes"));
    m_views = new QStackedWidget(this);
    m_views->addWidget(ViewDia);
    m_views->addWidget(ViewMes);
    ListaEventos = new QTreeWidget(this);
    ListaEventos->setObjectName(QStringLiteral("ListaEventos"));
    ListaEventos->setRootIsDecorated(false);
    ListaEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaEventos->setHeaderLabels({tr(VTEXT("Estado")), tr(VTEXT("Asunto")), tr(VTEXT("Ubicación")), tr(VTEXT("Fin")),
                                   tr(VTEXT("Comienzo")), tr(VTEXT("Aviso")), tr(VTEXT("Todo el día"))});
    ListaEventos->header()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto* top = new QWidget(this);
    auto* topBox = new QHBoxLayout(top);
    topBox->setContentsMargins(0, 0, 0, 0);
    auto* side = new QVBoxLayout;
    side->addWidget(Navigator);
    side->addStretch(1);
    topBox->addLayout(side);
    topBox->addWidget(m_views, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(ListaEventos);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(head);
    layout->addWidget(splitter, 1);

    // Without a company, or with the agenda switched off by rights, it shows nothing.
    if (!services.enabled()) {
        // In this case no store or controller is created and the constructor returns early. The
        // toolbar with its search field, the splitter holding navigator, views and list, and the
        // three navigation buttons are disabled, and the label explains why.
        for (QAction* a : bar->actions())
            a->setEnabled(false);
        splitter->setEnabled(false);
        bar->setEnabled(false);
        for (QToolButton* b : {previous, today, next})
            b->setEnabled(false);
        LabelPeriodo->setText(tr(VTEXT("La agenda no está disponible.")));
        forms::SetMainConfig(dm, this);
        return;
    }
    // The store reads through the data module's connection and is limited to the services' owner.
    // The store is held by unique_ptr, while the controller is parented to the window.
    m_store = std::make_unique<CalendarStore>(*dm.connection());
    m_store->setOwner(services.owner());
    m_controller = new SchedulerController(*m_store, this);
    m_controller->setUserId(agendaUserId(dm));
    connect(m_controller, &SchedulerController::periodChanged, this, &SchedulerWindow::periodChanged);
    connect(m_controller, &SchedulerController::eventsChanged, this, &SchedulerWindow::eventsChanged);
    connect(m_controller, &SchedulerController::failed, this, &SchedulerWindow::report);
    connect(previous, &QToolButton::clicked, this, [this] { m_controller->navigate(-1); });
    connect(next, &QToolButton::clicked, this, [this] { m_controller->navigate(1); });
    connect(today, &QToolButton::clicked, this, [this] { m_controller->showDate(QDate::currentDate()); });
    connect(Navigator, &DateNavigator::datesSelected, m_controller, &SchedulerController::selectDates);
    // Both views raise the same signals, so one loop wires them, and a move or delete from either
    // view ends in the same handler.
    for (CalendarView* v : {static_cast<CalendarView*>(ViewDia), static_cast<CalendarView*>(ViewMes)}) {
        connect(v, &CalendarView::eventActivated, this, &SchedulerWindow::open);
        connect(v, &CalendarView::createRequested, this, &SchedulerWindow::create);
        connect(v, &CalendarView::moveRequested, this, &SchedulerWindow::move);
        connect(v, &CalendarView::deleteRequested, this, &SchedulerWindow::remove);
        connect(v, &CalendarView::selectionChanged, this, &SchedulerWindow::updateCommands);
        connect(v, &CalendarView::navigateRequested, m_controller, &SchedulerController::navigate);
    }
    connect(ListaEventos, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The stored index points into the controller's full event list, not into the visible
        // rows, so it stays right while the search hides rows.
        const int i = item->data(0, Qt::UserRole).toInt();
        if (i >= 0 && i < m_controller->events().size())
            open(m_controller->events()[i]);
    });

    forms::SetMainConfig(dm, this);
    // periodChanged runs once by hand so views, navigator, label and check marks show the starting
    // period before the events load. A failing reload is reported and the window still opens.
    periodChanged();
    if (Status s = m_controller->reload(); !s)
        report(s.error());
    // The day view opens scrolled to 8:00.
    ViewDia->scrollToHour(8);
    resize(1100, 720);
}

SchedulerWindow::~SchedulerWindow() = default;

// This tr hides QObject::tr and translates the Spanish source text through the data module's
// qLocalize.
QString SchedulerWindow::tr(const QString& spanish) const { return m_dm.qLocalize(spanish); }

void SchedulerWindow::buildBar(QWidget* barWidget)
{
    // The caller must pass a QToolBar, since the widget is cast without a check.
    auto* bar = static_cast<QToolBar*>(barWidget);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The four view actions share one exclusive group, so only one shows a check. Each keeps its
    // ViewCommand as data and runs it on the controller when triggered, with shortcuts Ctrl+Alt+1
    // to 4.
    auto* views = new QActionGroup(this);
    auto view = [&](const QString& caption, ViewCommand command, const QKeySequence& key) {
        QAction* a = bar->addAction(tr(caption));
        a->setCheckable(true);
        a->setShortcut(key);
        a->setData(int(command));
        views->addAction(a);
        connect(a, &QAction::triggered, this, [this, command] { m_controller->runViewCommand(command); });
        return a;
    };
    ActionDia = view(VTEXT("Día"), ViewCommand::Day, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    ActionSemanaLaboral = view(VTEXT("Semana laboral"), ViewCommand::WorkWeek, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
    ActionSemana = view(VTEXT("Semana"), ViewCommand::Week, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_3));
    ActionMes = view(VTEXT("Mes"), ViewCommand::Month, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_4));
    bar->addSeparator();
    ActionCrearCita = bar->addAction(tr(VTEXT("Crear cita")), this, &SchedulerWindow::createAppointment);
    ActionCrearCita->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ActionEnviarCita = bar->addAction(tr(VTEXT("Enviar cita")), this, &SchedulerWindow::sendAppointment);
    bar->addSeparator();
    ActionImprimir = bar->addAction(tr(VTEXT("Imprimir")), this, &SchedulerWindow::printCalendar);
    ActionImprimir->setShortcut(QKeySequence::Print);
    bar->addSeparator();
    cxTextEditSearch = new QLineEdit(bar);
    cxTextEditSearch->setObjectName(QStringLiteral("cxTextEditSearch"));
    cxTextEditSearch->setPlaceholderText(tr(VTEXT("Buscar")));
    cxTextEditSearch->setClearButtonEnabled(true);
    cxTextEditSearch->setMaximumWidth(260);
    bar->addWidget(cxTextEditSearch);
    connect(cxTextEditSearch, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The clear button searches at once; typing waits for a pause.
        if (t.isEmpty())
            m_controller->applySearch(t);
        else
            m_controller->searchEdited(t);
    });
    // textChanged also sees clears that do not arrive through textEdited; the search is reset only
    // while the controller still holds a non-empty search.
    connect(cxTextEditSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty() && !m_controller->searchText().isEmpty())
            m_controller->applySearch(t);
    });
}

CalendarView* SchedulerWindow::currentView() const { return static_cast<CalendarView*>(m_views->currentWidget()); }

void SchedulerWindow::periodChanged()
{
    const CalendarPeriod& p = m_controller->period();
    // Only the month layout uses the month view; every other period shows the day view, and both
    // views receive the period either way.
    m_views->setCurrentWidget(p.view == SchedulerView::Month ? static_cast<QWidget*>(ViewMes) : ViewDia);
    ViewDia->setPeriod(p);
    ViewMes->setPeriod(p);
    Navigator->setPeriod(p);
    LabelPeriodo->setText(m_controller->label(QLocale(), periodSeparatorFor(m_dm.sLang)));
    // m_updating is raised while the four check marks are set from the controller's checks.
    m_updating = true;
    const ViewChecks c = m_controller->checks();
    ActionDia->setChecked(c.day);
    ActionSemanaLaboral->setChecked(c.workWeek);
    ActionSemana->setChecked(c.week);
    ActionMes->setChecked(c.month);
    m_updating = false;
}

void SchedulerWindow::eventsChanged()
{
    const QList<Appointment>& events = m_controller->events();
    ViewDia->setEvents(events);
    ViewMes->setEvents(events);
    // A day counts as busy from the start date alone: an event from Monday 22:00 to Tuesday 02:00
    // marks only Monday.
    QSet<QDate> busy;
    for (const Appointment& a : events)
        busy.insert(a.start.date());
    Navigator->setBusyDays(busy);
    fillList();
    updateCommands();
}

void SchedulerWindow::fillList()
{
    ListaEventos->clear();
    const QLocale locale;
    const QString states[] = {tr(VTEXT("Libre")), tr(VTEXT("Provisional")), tr(VTEXT("Ocupado")),
                              tr(VTEXT("Fuera de la oficina"))};
    const QString text = m_controller->searchText();
    const QList<Appointment>& events = m_controller->events();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < events.size(); ++i) {
        const Appointment& a = events[i];
        // With a search text, rows failing matchesListFilter are skipped, but the stored index
        // stays the position in the full list.
        if (!text.isEmpty() && !matchesListFilter(a, text, locale))
            continue;
        auto* item = new QTreeWidgetItem;
        // The state is clamped onto the four labels: 5 shows "Fuera de la oficina" and -1 shows
        // "Libre".
        item->setText(0, states[std::clamp(a.state, 0, 3)]);
        item->setText(1, a.subject);
        item->setText(2, a.location);
        item->setText(3, locale.toString(a.finish, QLocale::ShortFormat));
        item->setText(4, locale.toString(a.start, QLocale::ShortFormat));
        item->setCheckState(5, a.reminder() ? Qt::Checked : Qt::Unchecked);
        item->setCheckState(6, a.allDay() ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, i);
        items << item;
    }
    ListaEventos->addTopLevelItems(items);
}

void SchedulerWindow::updateCommands()
{
    // Sending needs a selected event in the current view. This runs on each selection change and
    // after each event reload.
    ActionEnviarCita->setEnabled(currentView() && currentView()->selectedEvent() != nullptr);
}

void SchedulerWindow::report(const Error& error) { forms::showErrorMessage(m_dm, this, error); }

void SchedulerWindow::createAppointment()
{
    CalendarView* v = currentView();
    // A new appointment falls on the current view's selected day, or today when that is invalid,
    // from 9:00 to 9:30.
    const QDate day = v && v->selectedDate().isValid() ? v->selectedDate() : QDate::currentDate();
    create(QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(9, 30)), false);
}

void SchedulerWindow::create(const QDateTime& start, const QDateTime& finish, bool allDay)
{
    Appointment a;
    a.start = start;
    a.finish = finish;
    a.setAllDay(allDay);
    // New appointments are handed to the services with the reminder on.
    a.setReminder(true);
    m_services.createEvent(a, this);
}

void SchedulerWindow::open(const Appointment& a) { m_services.editEvent(a, this); }

void SchedulerWindow::move(const Appointment& a, const QDateTime& start, const QDateTime& finish)
{
    if (Status s = m_controller->moveEvent(a, start, finish); !s)
        report(s.error());
}

void SchedulerWindow::remove(const Appointment& a)
{
    bool whole = false;
    // For an occurrence of a series, Yes deletes the whole series, No only this occurrence and
    // Cancel nothing; a single appointment is deleted only on Yes.
    if (a.type == EventType::Occurrence) {
        const auto answer = forms::showMessage(m_dm, this, forms::MessageKind::Confirmation,
                                               VTEXT("Es una cita periódica. ¿Desea eliminar la serie completa?"), {},
                                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        whole = answer == QMessageBox::Yes;
    } else if (forms::showMessage(m_dm, this, forms::MessageKind::Confirmation, VTEXT("¿Desea eliminar la cita?"), {},
                                  QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes) {
        return;
    }
    if (Status s = m_controller->deleteEvent(a, whole); !s)
        report(s.error());
}

void SchedulerWindow::sendAppointment()
{
    const Appointment* a = currentView() ? currentView()->selectedEvent() : nullptr;
    if (!a)
        return;
    const Configuration& cfg = m_dm.QueryConfiguracion();
    // The mail is built from the selected event with the configured EmailCuerpo text. If building
    // fails, the error is reported and nothing is sent.
    auto mail = appointmentMail(*m_dm.connection(), *a, cfg.text(QStringLiteral("EmailCuerpo")));
    if (!mail) {
        report(mail.error());
        return;
    }
    if (Status s = SendEmail(cfg, mail->to, mail->subject, mail->body, {}); !s)
        report(s.error());
}

void SchedulerWindow::printCalendar()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(tr(VTEXT("Agenda y avisos")));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(tr(VTEXT("Imprimir")));
    // Big enough to read the page, whatever a window manager would have made of it.
    const QRect room = screen()->availableGeometry();
    // The preview takes four fifths of the available screen each way; 1920×1040 gives 1536×832.
    preview.resize(room.width() * 4 / 5, room.height() * 4 / 5);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        QPainter p(target);
        const QRect page = target->pageLayout().paintRectPixels(target->resolution());
        const QRect area(0, 0, page.width(), page.height());
        QFont title = font();
        title.setPointSizeF(16);
        title.setBold(true);
        p.setFont(title);
        // The title band is two text lines high, measured with the printer as the paint device so
        // it matches the printer's resolution.
        const int titleHeight = QFontMetrics(title, target).height() * 2;
        p.drawText(QRect(0, 0, area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, LabelPeriodo->text());
        // The visible calendar, scaled to the page below the title.
        const QPixmap shot = currentView()->viewport()->grab();
        const QRect target_(0, titleHeight, area.width(), area.height() - titleHeight);
        // The grab is scaled to fit below the title while keeping its aspect ratio and is anchored
        // top left; a 1000×600 grab in a 3000×2000 area becomes 3000×1800.
        const QSize scaled = shot.size().scaled(target_.size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRect(target_.topLeft(), scaled), shot);
    });
    preview.exec();
}

void SchedulerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the MDI subwindow when the window is hosted in one, so the frame goes with
        // it; otherwise the window closes itself. Other keys go to QWidget.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace velmora::agenda::ui
