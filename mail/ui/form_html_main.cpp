/*
 * Runs the compose window: the constructor builds the ribbon, a web view driven through
 * HtmlEditor, and a plain-text memo stacked under a header of address, subject and attachment
 * fields. connectRibbon routes the formatting actions into ExecuteHTMLCommand and the memo actions
 * into the memo's own slots. A 200 ms timer, running only in HTML mode, copies the selection's
 * format back into the ribbon. Switching ribbon tabs moves markup between the editor and the memo
 * through m_source. enviar passes composedMail to the installed sender, then closes on success or
 * shows the error in the banner.
 */
#include "mail/ui/form_html_main.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/desktop_mail_client.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"
#include "mail/address_list.h"
#include "mail/colour_schemes.h"
#include "mail/ui/address_field.h"
#include "mail/ui/colour_gallery.h"
#include "mail/ui/compose_ribbon.h"
#include "mail/ui/html_editor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace velmora::mail::ui {

namespace {
// The editor's colours come back as "rgb(r, g, b)" or "rgba(...)".
QColor colourOf(const QString& css)
{
    // Only the first three numbers are read, so "rgba(10, 20, 30, 0.5)" gives QColor(10, 20, 30)
    // and drops the alpha; anything else, such as "#ff0000" or a colour name, goes to QColor's own
    // parser, which yields an invalid colour for text it cannot read.
    static const QRegularExpression rgb(QStringLiteral("rgba?\\((\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch m = rgb.match(css);
    if (!m.hasMatch())
        return QColor(css);
    return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// Holds the wait cursor for exactly one scope; the destructor restores it even if the sender call
// leaves the scope by an exception.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Commands that the browser runs with a value the user gives.
bool asksForValue(const QString& command)
{
    // Matched without case, so "createlink" from the ribbon's names asks as well.
    return command.compare(QLatin1String("CreateLink"), Qt::CaseInsensitive) == 0
        || command.compare(QLatin1String("InsertImage"), Qt::CaseInsensitive) == 0;
}

} // namespace

TFormHTMLMain::TFormHTMLMain(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormHTMLMain"));
    setWindowTitle(VTEXT("Editor"));
    // The standard dialogs until setDialogs replaces them; ExecuteHTMLCommand checks askText
    // before calling it.
    m_dialogs = ComposeDialogs::standard(dm);
    resize(960, 680);

    m_ribbon = new ComposeRibbon([this](const QString& s) { return tr_(s); }, this);
    WebBrowser = new QWebEngineView(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // The folder URL ends in '/' so that relative names resolved against it land inside dm.sPath
    // rather than beside it.
    m_editor = new HtmlEditor(WebBrowser, QUrl::fromLocalFile(dm.sPath + QLatin1Char('/')));
    cxMemoHTML = new QPlainTextEdit(this);
    cxMemoHTML->setObjectName(QStringLiteral("cxMemoHTML"));
    QFont mono(QStringLiteral("Consolas"), 11);
    mono.setStyleHint(QFont::Monospace);
    cxMemoHTML->setFont(mono);
    // The stack holds the browser and then the memo; showEditorPage switches between them with
    // setCurrentWidget.
    m_body = new QStackedWidget(this);
    m_body->addWidget(WebBrowser);
    m_body->addWidget(cxMemoHTML);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    layout->addWidget(buildHeader());
    // Stretch 1 gives every spare pixel of height to the body, not to the ribbon or header.
    layout->addWidget(m_body, 1);

    // Needs m_ribbon and cxMemoHTML to exist already. The timer is only created here;
    // SetEditorMode(true) or showEvent starts it.
    connectRibbon();
    m_stateTimer = new QTimer(this);
    m_stateTimer->setInterval(200);
    connect(m_stateTimer, &QTimer::timeout, this, &TFormHTMLMain::refreshRibbonState);
    m_editor->setHtml(kEmptyPage);
    // Runs last, so every named widget and action already exists when the main configuration is
    // applied.
    forms::SetMainConfig(dm, this);
}

TFormHTMLMain::~TFormHTMLMain() = default;

QString TFormHTMLMain::tr_(const QString& spanish) const { return m_dm.qLocalize(spanish); }

// Ribbon actions first, then the window's own child actions, such as the options bar's, by object
// name; nullptr when neither has the name.
QAction* TFormHTMLMain::action(const QString& name) const
{
    if (QAction* a = m_ribbon->action(name))
        return a;
    return findChild<QAction*>(name);
}

QWidget* TFormHTMLMain::buildHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelCorreo"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    m_banner = new QLabel(panel);
    m_banner->setObjectName(QStringLiteral("LabelError"));
    m_banner->setWordWrap(true);
    m_banner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_banner->setStyleSheet(QStringLiteral("QLabel { background: #fde7e9; color: #a4262c; border: 1px solid #f1bbbc; padding: 4px; }"));
    m_banner->hide();
    grid->addWidget(m_banner, 0, 0, 1, 4);

    // Each address combo is wrapped in an AddressField and kept in m_addressFields, so
    // SetEmailsData reaches To, CC and BCC alike.
    auto combo = [this, panel](const QString& name) {
        auto* c = new QComboBox(panel);
        c->setObjectName(name);
        m_addressFields << new AddressField(c);
        return c;
    };
    EditPara = combo(QStringLiteral("EditPara"));
    EditCC = combo(QStringLiteral("EditCC"));
    EditBCC = combo(QStringLiteral("EditBCC"));
    EditCC->setToolTip(VTEXT("CC"));
    EditBCC->setToolTip(VTEXT("BCC"));
    EditAsunto = new QLineEdit(panel);
    EditAsunto->setObjectName(QStringLiteral("EditAsunto"));
    EditAdjunto = new QLineEdit(panel);
    EditAdjunto->setObjectName(QStringLiteral("EditAdjunto"));

    ButtonEnviar = new QPushButton(VTEXT("Enviar"), panel);
    ButtonEnviar->setObjectName(QStringLiteral("ButtonEnviar"));
    // Enter belongs to the field or the editor it is typed in: it never sends.
    ButtonEnviar->setAutoDefault(false);
    ButtonEnviar->setDefault(false);
    ButtonEnviar->setMinimumSize(88, 56);
    connect(ButtonEnviar, &QPushButton::clicked, this, &TFormHTMLMain::enviar);

    auto* copies = new QHBoxLayout;
    copies->addWidget(EditCC, 1);
    copies->addWidget(EditBCC, 1);
    // The labels sit in column 0 of rows 1 to 4; row 0 belongs to the error banner.
    const QList<std::pair<QString, int>> captions = {
        {VTEXT("Para:"), 1}, {VTEXT("CC / BCC:"), 2}, {VTEXT("Asunto:"), 3}, {VTEXT("Adjunto:"), 4}};
    for (const auto& [caption, row] : captions)
        grid->addWidget(new QLabel(caption, panel), row, 0);
    grid->addWidget(EditPara, 1, 1);
    grid->addLayout(copies, 2, 1);
    grid->addWidget(EditAsunto, 3, 1);
    grid->addWidget(EditAdjunto, 4, 1);
    // Spans rows 1 and 2, beside To and CC / BCC.
    grid->addWidget(ButtonEnviar, 1, 3, 2, 1, Qt::AlignTop);

    // The message options bar.
    auto* options = new QToolBar(panel);
    options->setObjectName(QStringLiteral("BarOpciones"));
    options->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto option = [this, options](const QString& name, const QString& caption, bool checkable) {
        // Parented to the window, so action() can find these by findChild.
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        options->addAction(a);
        return a;
    };
    QAction* attach = option(QStringLiteral("ActionAdjuntar"), VTEXT("Adjuntar archivo"), false);
    dxBarButtonImportanciaAlta = option(QStringLiteral("dxBarButtonImportanciaAlta"), VTEXT("Importancia alta"), true);
    dxBarButtonImportanciaBaja = option(QStringLiteral("dxBarButtonImportanciaBaja"), VTEXT("Baja importancia"), true);
    dxBarButtonConfirmar = option(QStringLiteral("dxBarButtonConfirmar"), VTEXT("Confirmación de lectura"), true);
    connect(attach, &QAction::triggered, this, &TFormHTMLMain::adjuntarArchivo);
    // The toggle goes through m_importance, and syncImportance then sets both checks from it, so
    // both buttons show whatever m_importance holds after setHigh.
    connect(dxBarButtonImportanciaAlta, &QAction::triggered, this, [this](bool on) {
        m_importance.setHigh(on);
        syncImportance();
    });
    connect(dxBarButtonImportanciaBaja, &QAction::triggered, this, [this](bool on) {
        m_importance.setLow(on);
        syncImportance();
    });
    // A row of its own: beside the fields the bar would fold its toggles away.
    grid->addWidget(options, 5, 1, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    return panel;
}

void TFormHTMLMain::connectRibbon()
{
    for (QAction* a : m_ribbon->formattingActions()) {
        // Drops the six letters of "Action": "ActionBold" runs the command "Bold".
        const QString command = a->objectName().mid(int(qstrlen("Action")));
        // The command is captured by value, so each action keeps its own name.
        connect(a, &QAction::triggered, this, [this, command] { ExecuteHTMLCommand(command, {}, asksForValue(command)); });
    }
    connect(m_ribbon->fontName(), &QFontComboBox::textActivated, this,
            [this](const QString& font) { ExecuteHTMLCommand(QStringLiteral("FontName"), font); });
    connect(m_ribbon->fontSize(), &QComboBox::activated, this, [this](int index) {
        // Sends the item's data, not its caption, so the editor gets its own size value rather
        // than the points shown.
        ExecuteHTMLCommand(QStringLiteral("FontSize"), m_ribbon->fontSize()->itemData(index).toString());
    });
    connect(m_ribbon->foreColour(), &ColourGallery::colourPicked, this,
            [this](unsigned rgb) { ExecuteHTMLCommand(QStringLiteral("ForeColor"), colourCommandValue(rgb)); });
    connect(m_ribbon->backColour(), &ColourGallery::colourPicked, this,
            [this](unsigned rgb) { ExecuteHTMLCommand(QStringLiteral("BackColor"), colourCommandValue(rgb)); });
    connect(action(QStringLiteral("ActionNuevo")), &QAction::triggered, this, &TFormHTMLMain::nuevo);
    connect(action(QStringLiteral("ActionAbrir")), &QAction::triggered, this, &TFormHTMLMain::abrir);
    connect(action(QStringLiteral("ActionGuardar")), &QAction::triggered, this, &TFormHTMLMain::guardar);
    connect(action(QStringLiteral("ActionImprimir")), &QAction::triggered, this, &TFormHTMLMain::imprimir);
    connect(action(QStringLiteral("ActionSalir")), &QAction::triggered, this, &QDialog::reject);
    // Memo commands mapped onto QPlainTextEdit's slots; Delete has no such slot and is handled by
    // the lambda below.
    const std::pair<const char*, void (QPlainTextEdit::*)()> memo[] = {
        {"ActionMemoCut", &QPlainTextEdit::cut},         {"ActionMemoCopy", &QPlainTextEdit::copy},
        {"ActionMemoPaste", &QPlainTextEdit::paste},     {"ActionMemoSelectAll", &QPlainTextEdit::selectAll},
        {"ActionMemoUndo", &QPlainTextEdit::undo},
    };
    for (const auto& [name, slot] : memo)
        connect(action(QString::fromLatin1(name)), &QAction::triggered, cxMemoHTML, slot);
    connect(action(QStringLiteral("ActionMemoDelete")), &QAction::triggered, cxMemoHTML,
            [this] { cxMemoHTML->textCursor().removeSelectedText(); });
    connect(m_ribbon, &QTabWidget::currentChanged, this, &TFormHTMLMain::onTabChanged);
}

void TFormHTMLMain::SetHTML(const QString& html) { m_editor->setHtml(html); }

QString TFormHTMLMain::GetHTML() { return m_editor->html(); }

void TFormHTMLMain::showEditorPage(bool browser)
{
    // The cast gives the two branches of the conditional a common type.
    m_body->setCurrentWidget(browser ? static_cast<QWidget*>(WebBrowser) : cxMemoHTML);
    // The hidden browser is disabled as well, so it takes no input while the memo is shown.
    WebBrowser->setEnabled(browser);
}

void TFormHTMLMain::SetEditorMode(bool html)
{
    bPlainText = !html;
    const int design = m_ribbon->indexOf(m_ribbon->designTab());
    const int source = m_ribbon->indexOf(m_ribbon->sourceTab());
    {
        // Blocking the signals keeps onTabChanged from copying markup during the switch; m_tab is
        // set by hand so the next real change still sees the right previous tab.
        const QSignalBlocker block(m_ribbon);
        m_ribbon->setTabVisible(design, html);
        // In plain-text mode the design tab is hidden and the source tab is relabelled "Inicio",
        // leaving the memo commands as the only tab.
        m_ribbon->setTabText(source, tr_(html ? VTEXT("Código HTML") : VTEXT("Inicio")));
        m_ribbon->setCurrentIndex(html ? design : source);
        m_tab = m_ribbon->currentIndex();
    }
    showEditorPage(html);
    // Printing is offered only for the HTML page.
    action(QStringLiteral("ActionImprimir"))->setEnabled(html);
    if (html)
        m_stateTimer->start();
    else
        m_stateTimer->stop();
}

void TFormHTMLMain::onTabChanged(int index)
{
    // m_tab is updated before the plain-text return, so it stays current in both modes.
    const int previous = m_tab;
    m_tab = index;
    if (bPlainText)
        return;
    const int source = m_ribbon->indexOf(m_ribbon->sourceTab());
    // Entering the source view copies the editor's markup into the memo and hands the same text to
    // m_source.enter.
    if (index == source) {
        const QString markup = GetHTML();
        cxMemoHTML->setPlainText(markup);
        m_source.enter(markup);
        showEditorPage(false);
        return;
    }
    if (previous == source) {
        // Leaving the source view: the editor is reloaded only when m_source.leave returns markup;
        // otherwise it keeps its page.
        if (const std::optional<QString> edited = m_source.leave(cxMemoHTML->toPlainText()))
            SetHTML(*edited);
    } else {
        // A move between the other tabs only refreshes the memo's copy.
        cxMemoHTML->setPlainText(GetHTML());
    }
    showEditorPage(true);
}

void TFormHTMLMain::SetEmailsData(const QStringList& entries)
{
    for (AddressField* f : m_addressFields)
        f->setEntries(entries);
}

void TFormHTMLMain::ExecuteHTMLCommand(const QString& command, const QString& value, bool dialog)
{
    if (bPlainText)
        return;
    QString v = value;
    if (dialog) {
        const bool image = command.compare(QLatin1String("InsertImage"), Qt::CaseInsensitive) == 0;
        const std::optional<QString> typed =
            m_dialogs.askText ? m_dialogs.askText(this, tr_(image ? VTEXT("Insertar imagen") : VTEXT("Insertar enlace")),
                                                  tr_(VTEXT("Dirección:")), image ? QString() : QStringLiteral("https://"))
                              : std::nullopt;
        if (!typed || typed->trimmed().isEmpty())
            return;
        v = typed->trimmed();
    }
    // The command waits until the editor reports it is ready, so it is not sent to a page that is
    // still loading.
    m_editor->waitReady();
    m_editor->execute(command, v);
}

bool TFormHTMLMain::GetHTMLCommandState(const QString& command) { return m_editor->commandState(command); }

QString TFormHTMLMain::GetHTMLCommandValue(const QString& command) { return m_editor->commandValue(command); }

void TFormHTMLMain::setImportance(bool high, bool low)
{
    // Rebuilt from high alone, then low is applied on top, and both checks are synced.
    m_importance = ImportanceToggles(high);
    if (low)
        m_importance.setLow(true);
    syncImportance();
}

void TFormHTMLMain::syncImportance()
{
    dxBarButtonImportanciaAlta->setChecked(m_importance.high());
    dxBarButtonImportanciaBaja->setChecked(m_importance.low());
}

void TFormHTMLMain::setReadReceipt(bool on) { dxBarButtonConfirmar->setChecked(on); }

OutgoingMail TFormHTMLMain::composedMail()
{
    OutgoingMail m;
    m.to = stripAddressBookNames(EditPara->currentText());
    m.cc = stripAddressBookNames(EditCC->currentText());
    m.bcc = stripAddressBookNames(EditBCC->currentText());
    m.subject = EditAsunto->text();
    m.attachments = splitMailList(EditAdjunto->text());
    m.body = bPlainText ? cxMemoHTML->toPlainText() : GetHTML();
    m.priority = m_importance.priority();
    m.readReceipt = dxBarButtonConfirmar->isChecked();
    return m;
}

void TFormHTMLMain::enviar()
{
    // Without a sender, "Enviar" only accepts the window and the caller reads the fields.
    if (!m_sender) {
        accept();
        return;
    }
    const OutgoingMail mail = composedMail();
    Status sent = Status::success();
    {
        BusyCursor busy;
        // The window is disabled while the send runs synchronously, so nothing can be edited or
        // sent twice meanwhile.
        setEnabled(false);
        sent = m_sender(mail);
        setEnabled(true);
    }
    // A send that succeeds clears the last failure and the banner. On failure the window stays
    // open with the translated reason shown.
    if (sent) {
        m_failure.reset();
        m_banner->hide();
        accept();
        return;
    }
    m_failure = sent.error();
    m_banner->setText(sent.error().message([this](const QString& s) { return tr_(s); }));
    m_banner->show();
}

void TFormHTMLMain::refreshRibbonState()
{
    // Polls only when the HTML page is shown with the design tab on top and the editor is ready.
    if (bPlainText || !isVisible() || !m_editor->ready() || m_ribbon->currentWidget() != m_ribbon->designTab())
        return;
    QStringList commands;
    // Only checkable actions have an on/off state to read.
    for (QAction* a : m_ribbon->formattingActions())
        if (a->isCheckable())
            commands << a->objectName().mid(int(qstrlen("Action")));
    m_editor->readSelectionFormat(commands, [this](const SelectionFormat& f) {
        // A box that has focus is left alone so the user's typing is not overwritten. The signal
        // blocker keeps the update from running FontName again. For example, "\"Times New Roman\",
        // serif" loses its quotes and keeps the first family, "Times New Roman".
        if (!f.fontName.isEmpty() && !m_ribbon->fontName()->hasFocus()) {
            const QSignalBlocker block(m_ribbon->fontName());
            m_ribbon->fontName()->setCurrentText(QString(f.fontName).remove(QLatin1Char('"')).section(QLatin1Char(','), 0, 0));
        }
        if (!m_ribbon->fontSize()->hasFocus()) {
            const QSignalBlocker block(m_ribbon->fontSize());
            // findData returns -1 for an unknown size, which leaves the box blank.
            m_ribbon->fontSize()->setCurrentIndex(m_ribbon->fontSize()->findData(f.fontSize.toInt()));
        }
        m_ribbon->foreColour()->showColour(colourOf(f.foreColor));
        m_ribbon->backColour()->showColour(colourOf(f.backColor));
        for (QAction* a : m_ribbon->formattingActions())
            if (a->isCheckable())
                a->setChecked(f.states.value(a->objectName().mid(int(qstrlen("Action")))));
    });
}

void TFormHTMLMain::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The poll starts on show only in HTML mode.
    if (!bPlainText)
        m_stateTimer->start();
    // A top-level window wider than the screen's free area is maximized instead.
    if (!parentWidget())
        if (QScreen* screen = this->screen(); screen && width() > screen->availableGeometry().width())
            showMaximized();
}

void TFormHTMLMain::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the window and lose the message being written.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Every key but Escape keeps the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

} // namespace velmora::mail::ui
