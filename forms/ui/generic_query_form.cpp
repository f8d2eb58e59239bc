/*
 * Builds the search dialog and stores what PrepareQuery hands it: the server-mode source, the base
 * SQL, the extra condition and the searchable fields. It turns the typed text and the selected
 * list rows into SQL through buildSearchSql. Buscar runs ExecuteQuery, which reopens the source on
 * that SQL under a wait cursor, and accepts the dialog on success. The clickable LabelMode,
 * handled in eventFilter, switches between the short and the tall layout. StringListFieldNames
 * runs parallel to the list, so row i names the field of item i.
 */
#include "forms/ui/generic_query_form.h"

#include "data/localization/shown_text.h"
#include "forms/ui/main_config.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::forms {

namespace {

// The hourglass for the length of a search; restored however the search ends.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TFormGenericQuery::TFormGenericQuery(QWidget* parent, Localize localize)
    : QDialog(parent), m_localize(std::move(localize))
{
    setObjectName(QStringLiteral("FormGenericQuery"));
    setWindowTitle(tr_(VTEXT("Buscar...")));
    // The height is fixed separately by setAdvanced each time the mode changes.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* labelText = new QLabel(tr_(VTEXT("Introduzca los parámetros de búsqueda:")), this);
    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    ButtonBuscar = new QPushButton(tr_(VTEXT("Buscar")), this);
    ButtonBuscar->setObjectName(QStringLiteral("ButtonBuscar"));
    // Default button, so Enter in EditSearch runs the search.
    ButtonBuscar->setDefault(true);
    ButtonBuscar->setAutoDefault(true);
    LabelMode = new QLabel(this);
    LabelMode->setObjectName(QStringLiteral("LabelMode"));
    LabelMode->setCursor(Qt::PointingHandCursor);
    LabelMode->setStyleSheet(QStringLiteral("color: #0067BD;"));
    // The label has no click signal. eventFilter gives it the hover underline and the click that
    // switches modes.
    LabelMode->installEventFilter(this);
    m_labelFields = new QLabel(tr_(VTEXT("Buscar por:")), this);
    ListBoxFields = new QListWidget(this);
    ListBoxFields->setObjectName(QStringLiteral("ListBoxFields"));
    // Each click toggles a row, so any set of columns can be picked without a modifier key.
    ListBoxFields->setSelectionMode(QAbstractItemView::MultiSelection);

    auto* row = new QHBoxLayout;
    row->addWidget(EditSearch, 1);
    row->addWidget(ButtonBuscar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(labelText);
    layout->addLayout(row);
    layout->addWidget(LabelMode);
    layout->addWidget(m_labelFields);
    layout->addWidget(ListBoxFields, 1);

    connect(ButtonBuscar, &QPushButton::clicked, this, [this] { (void)Buscar(); });

    // These texts reach buildSearchSql through m_locale, together with the system's short date
    // format. setSearchLocale can replace them all later.
    m_locale.yesNoWords = tr_(VTEXT("SÍSINO"));
    m_locale.noWord = upperAsciiLetters(tr_(VTEXT("NO")));
    m_locale.shortDateFormat = QLocale().dateFormat(QLocale::ShortFormat);

    resize(420, kNormalHeight);
    // setAdvanced(false) sets the link text, hides the column list and fixes the height at
    // kNormalHeight, so the window opens small.
    setAdvanced(false);
}

QString TFormGenericQuery::tr_(const QString& text) const
{
    return translateCaption(m_localize, text);
}

void TFormGenericQuery::PrepareQuery(ServerModeSource* source, const QString& baseSql, const QString& extraCondition,
                                     const QString& fieldNames, const QList<SearchField>& fields)
{
    m_source = source;
    m_baseSql = baseSql;
    m_extraCondition = extraCondition;
    ListBoxFields->clear();
    StringListFieldNames.clear();
    // A non-empty fieldNames skips the loop, leaving both the list and StringListFieldNames empty.
    if (fieldNames.isEmpty()) {
        for (const SearchField& f : fields) {
            if (!f.visible)
                continue;
            ListBoxFields->addItem(tr_(f.label.isEmpty() ? f.name : f.label));
            StringListFieldNames.append(f.name);
        }
    }
    // Every row starts selected, so a search made without opening the advanced view covers all
    // listed columns.
    ListBoxFields->selectAll();
}

QString TFormGenericQuery::builtSql() const
{
    QStringList selected;
    for (int i = 0; i < ListBoxFields->count(); ++i)
        if (ListBoxFields->item(i)->isSelected())
            selected.append(StringListFieldNames.value(i));
    const QList<SearchColumn> columns =
        m_source ? searchColumnsFor(selected, *m_source) : QList<SearchColumn>();
    return buildSearchSql(m_baseSql, EditSearch->text(), columns, m_extraCondition, m_locale);
}

Status TFormGenericQuery::ExecuteQuery()
{
    // With no source there is nothing to reopen. This counts as success, so Buscar still closes
    // the window.
    if (!m_source)
        return Status::success();
    WaitCursor wait;
    const QString sql = builtSql();
    m_source->ensureSearchIndex();
    m_source->close();
    m_source->setSQL(sql);
    // By the time open runs, the source is already closed and holds the new SQL. A failure is
    // emitted and also returned to the caller.
    Status s = m_source->open();
    if (!s.ok())
        Q_EMIT errorOccurred(s.error());
    return s;
}

Status TFormGenericQuery::Buscar()
{
    Status s = ExecuteQuery();
    // A failed search keeps the dialog open, so the user can change the text and try again.
    if (s.ok())
        accept();
    return s;
}

void TFormGenericQuery::setSearchText(const QString& text)
{
    EditSearch->setText(text);
}

QString TFormGenericQuery::searchText() const
{
    return EditSearch->text();
}

void TFormGenericQuery::setModeLinkVisible(bool visible)
{
    LabelMode->setVisible(visible);
}

void TFormGenericQuery::setAdvanced(bool advanced)
{
    m_advanced = advanced;
    LabelMode->setText(advanced ? tr_(VTEXT(">> Búsqueda normal")) : tr_(VTEXT(">> Búsqueda avanzada")));
    m_labelFields->setVisible(advanced);
    ListBoxFields->setVisible(advanced);
    const int h = advanced ? kAdvancedHeight : kNormalHeight;
    // The old limits are lifted first so resize can grow or shrink the window. setFixedHeight then
    // pins it at 120 (normal) or 300 (advanced).
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), h);
    setFixedHeight(h);
}

void TFormGenericQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing focuses and selects the search text, so typing replaces the previous search.
    EditSearch->setFocus();
    EditSearch->selectAll();
}

bool TFormGenericQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelMode) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            QFont f = LabelMode->font();
            f.setUnderline(event->type() == QEvent::Enter);
            LabelMode->setFont(f);
            break;
        }
        case QEvent::MouseButtonRelease:
            // The mode switches on release, and the event is consumed so the label does nothing
            // more with it.
            setAdvanced(!m_advanced);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora::forms
