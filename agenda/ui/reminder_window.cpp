/*
 * Lists the reminders the engine currently has due and acts on the selected rows. Each row stores
 * its index into the engine's due list, so selected() can turn rows back into reminders. Dismiss
 * and snooze call the engine for each selected reminder and then rebuild the list. The window
 * follows the engine's dueChanged signal, and refresh() hides it once nothing is due.
 */
#include "agenda/ui/reminder_window.h"

#include "agenda/recurrence_text.h"
#include "agenda/reminder_engine.h"
#include "data/localization/shown_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora::agenda::ui {

ReminderWindow::ReminderWindow(ReminderEngine& engine, std::function<QString(const QString&)> tr, bool spanishTexts,
                               QWidget* parent)
    : QDialog(parent), m_engine(engine), m_tr(std::move(tr)), m_spanish(spanishTexts)
{
    setObjectName(QStringLiteral("QcxSchedulerReminderForm"));
    setWindowTitle(m_tr(VTEXT("Avisos")));
    ListAvisos = new QTreeWidget(this);
    ListAvisos->setObjectName(QStringLiteral("ListAvisos"));
    ListAvisos->setRootIsDecorated(false);
    ListAvisos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListAvisos->setHeaderLabels({m_tr(VTEXT("Asunto")), m_tr(VTEXT("Comienzo")), m_tr(VTEXT("Vencimiento"))});
    ListAvisos->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ButtonAbrir = new QPushButton(m_tr(VTEXT("Abrir elemento")), this);
    ButtonDescartar = new QPushButton(m_tr(VTEXT("Descartar")), this);
    ButtonPosponer = new QPushButton(m_tr(VTEXT("Posponer")), this);
    ComboPosponer = new QComboBox(this);
    // Each choice keeps its minutes as item data, read back when snoozing (1440 is one day); the
    // labels come from minutesText in the window's text language.
    for (int minutes : {5, 10, 15, 30, 60, 120, 240, 1440})
        ComboPosponer->addItem(minutesText(minutes, m_spanish ? TextLanguage::Spanish : TextLanguage::English), minutes);
    ComboPosponer->setCurrentIndex(0);

    auto* row = new QHBoxLayout;
    row->addWidget(ButtonAbrir);
    row->addWidget(ButtonDescartar);
    row->addStretch(1);
    row->addWidget(new QLabel(m_tr(VTEXT("Volver a avisar en:")), this));
    row->addWidget(ComboPosponer);
    row->addWidget(ButtonPosponer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListAvisos, 1);
    layout->addLayout(row);
    resize(560, 300);

    // Opening acts on the first selected reminder only, here and on a double click.
    connect(ButtonAbrir, &QPushButton::clicked, this, [this] {
        const QList<DueReminder> list = selected();
        if (!list.isEmpty())
            Q_EMIT openRequested(list.first());
    });
    connect(ListAvisos, &QTreeWidget::itemDoubleClicked, this, [this] {
        const QList<DueReminder> list = selected();
        if (!list.isEmpty())
            Q_EMIT openRequested(list.first());
    });
    // Reminders are dismissed one by one. The first failure is reported and stops the loop, but
    // the list is refreshed either way so it shows what the engine kept.
    connect(ButtonDescartar, &QPushButton::clicked, this, [this] {
        for (const DueReminder& r : selected())
            if (Status s = m_engine.dismiss(r); !s) {
                Q_EMIT failed(s.error());
                break;
            }
        refresh();
    });
    connect(ButtonPosponer, &QPushButton::clicked, this, [this] {
        for (const DueReminder& r : selected())
            if (Status s = m_engine.snooze(r, ComboPosponer->currentData().toInt()); !s) {
                Q_EMIT failed(s.error());
                break;
            }
        refresh();
    });
    connect(&m_engine, &ReminderEngine::dueChanged, this, &ReminderWindow::refresh);
}

QList<DueReminder> ReminderWindow::selected() const
{
    QList<DueReminder> out;
    const QList<DueReminder>& due = m_engine.due();
    for (QTreeWidgetItem* item : ListAvisos->selectedItems()) {
        // Rows hold indexes into due(); the range check skips any index that no longer fits the
        // engine's list.
        const int i = item->data(0, Qt::UserRole).toInt();
        if (i >= 0 && i < due.size())
            out << due[i];
    }
    return out;
}

void ReminderWindow::refresh()
{
    ListAvisos->clear();
    const QList<DueReminder>& due = m_engine.due();
    const QLocale locale;
    const QDateTime now = m_engine.now();
    for (int i = 0; i < due.size(); ++i) {
        const DueReminder& r = due[i];
        auto* item = new QTreeWidgetItem(ListAvisos);
        item->setText(0, r.event.subject);
        item->setText(1, locale.toString(r.event.start, QLocale::ShortFormat));
        item->setText(2, dueTimeText(r.event.start, now, m_spanish ? TextLanguage::Spanish : TextLanguage::English));
        // The index goes into column 0, where selected() reads it.
        item->setData(0, Qt::UserRole, i);
    }
    // The first row is selected after each rebuild, so the buttons act on something without a
    // click.
    if (ListAvisos->topLevelItemCount() > 0)
        ListAvisos->topLevelItem(0)->setSelected(true);
    const bool any = !due.isEmpty();
    ButtonAbrir->setEnabled(any);
    ButtonDescartar->setEnabled(any);
    ButtonPosponer->setEnabled(any);
    // With nothing due, the buttons are disabled and the window hides itself.
    if (!any)
        hide();
}

} // namespace velmora::agenda::ui
