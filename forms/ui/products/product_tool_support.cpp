/*
 * Implements the pieces the two product tools share. PercentEdit parses its text with
 * parsePercentText and rewrites it on focus changes in the shared "qPercent2d" format.
 * checkedValue turns a parse error into a message and moves the focus back to the box.
 * runProductTool goes through confirmation, the connection check, the change with the configured
 * money decimals, refreshProductViews and accept. Any stop before the end leaves the dialog open.
 */
#include "forms/ui/products/product_tool_support.h"

#include "data/data_module.h"
#include "forms/edit_repository.h"
#include "data/localization/shown_text.h"
#include "forms/product_prices.h"
#include "forms/product_tools.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/master/master_lists_windows.h"
#include "forms/ui/server_mode_grid_view.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QPointer>

namespace velmora::forms {

namespace {

const NumberFormat& percentFormat()
{
    // Looked up in the shared repository on every call. The item pointer is dereferenced
    // unchecked, so "qPercent2d" must be registered.
    return EditRepository::shared().item(QStringLiteral("qPercent2d"))->number;
}

} // namespace

PercentEdit::PercentEdit(bool withSign, QWidget* parent) : QLineEdit(parent), m_withSign(withSign)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

Result<std::optional<double>> PercentEdit::value() const { return parsePercentText(text()); }

void PercentEdit::setValue(std::optional<double> value)
{
    // With the sign, the display form is used only while the box lacks focus; with focus, or
    // without the sign, editNumberText gives the bare editable number.
    if (!value)
        setText(QString());
    else if (m_withSign && !hasFocus())
        setText(formatNumber(percentFormat(), *value));
    else
        setText(editNumberText(percentFormat(), *value));
}

void PercentEdit::focusInEvent(QFocusEvent* event)
{
    // While typing, the bare number.
    if (auto v = value(); v.ok())
        setValue(*v);
    QLineEdit::focusInEvent(event);
}

void PercentEdit::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, so hasFocus() is already false when setValue picks the display
    // format.
    QLineEdit::focusOutEvent(event);
    // A number is shown in its format; anything else stays for the user to correct.
    if (auto v = value(); v.ok())
        setValue(*v);
}

std::optional<std::optional<double>> PercentEdit::checkedValue(DataModuleMain& dm)
{
    auto v = value();
    // The Result is true when parsing succeeded; its value, the inner optional, is returned
    // engaged even when the box is empty.
    if (v)
        return *v;
    // The error is reported against the top-level window, not the box.
    showErrorMessage(dm, window(), v.error());
    setFocus();
    selectAll();
    return std::nullopt;
}

QPushButton* addToolButtons(QDialog* tool, QBoxLayout* layout, const QString& caption)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* run = new QPushButton(caption, tool);
    run->setObjectName(QStringLiteral("ButtonActualizar"));
    run->setDefault(true);
    auto* cancel = new QPushButton(VTEXT("Cancelar"), tool);
    cancel->setObjectName(QStringLiteral("ButtonCancelar"));
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Only Cancelar is connected here; each tool connects its own run button.
    QObject::connect(cancel, &QPushButton::clicked, tool, &QDialog::reject);
    return run;
}

namespace {

// The products changed behind the windows' back: the shared products list and every
// open products list window read them again.
void refreshProductViews(DataModuleMain& dm, QWidget* parent)
{
    // The shared query is refreshed only when it exists and is open; a closed one is left alone.
    if (recordset::Query* q = dm.query(QStringLiteral("QueryProductos")); q && q->active())
        if (Status s = q->refresh(); !s.ok())
            showErrorMessage(dm, parent, s.error());
    // Every widget in the application is scanned, so list windows are found wherever they are
    // embedded. A failing view shows its error and the loop goes on.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* list = qobject_cast<TQDBFormListProductos*>(w);
        if (!list || !list->cxGrid1ServerModeTableView1)
            continue;
        if (Status s = list->cxGrid1ServerModeTableView1->refreshKeepingFocus(); !s.ok())
            showErrorMessage(dm, parent, s.error());
    }
}

} // namespace

void runProductTool(DataModuleMain& dm, QDialog* tool, const QString& confirmation,
                    const std::function<Status(Database& db, int decimals)>& change)
{
    // No, Cancel or closing the box all stop before the database is touched.
    if (showMessage(dm, tool, MessageKind::Confirmation, confirmation, {},
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        != QMessageBox::Yes)
        return;
    Database* db = dm.connection();
    if (!db) {
        showErrorMessage(dm, tool, Error(VTEXT("No hay conexión con la base de datos.")));
        return;
    }
    // The decimals are read from the configuration now. On failure the views are not refreshed and
    // the tool stays open.
    if (Status s = change(*db, configuredMoneyDecimals(dm.QueryConfiguracion())); !s.ok()) {
        showErrorMessage(dm, tool, s.error());
        return;
    }
    refreshProductViews(dm, tool);
    // The tool closes as Accepted only after the views are refreshed.
    tool->accept();
}

} // namespace velmora::forms
