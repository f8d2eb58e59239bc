/*
 * Builds the receipts dialog as a tab widget holding the list page, the free receipt page and the
 * SEPA page, and keeps the SEPA tab hidden until the list page asks for it. The SEPA page gets a
 * callback that reads the list page's marked numbers each time it is called, so it sees the marks
 * as they stand then. Cancel on the list or free page rejects the dialog, while cancel on the SEPA
 * page returns to the list.
 */
#include "banking/ui/form_recibos.h"

#include "banking/ui/free_receipt_page.h"
#include "banking/ui/receipts_search_page.h"
#include "banking/ui/sepa_page.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora::banking::ui {

namespace {
constexpr int kListPage = 0;
// The index of the third addTab call below, so it must follow the order of those calls.
constexpr int kSepaPage = 2;
} // namespace

TFormRecibos::TFormRecibos(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormRecibos"));
    setWindowTitle(VTEXT("Impresión de Recibos"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheetRecibos = new ReceiptsSearchPage(dm, PageControl);
    TabSheetReciboLibre = new FreeReceiptPage(dm, PageControl);
    TabSheetSEPA = new SepaPage(dm, [this] { return TabSheetRecibos->list().markedNumbers(); }, PageControl);
    PageControl->addTab(TabSheetRecibos, VTEXT("Recibos en facturas"));
    PageControl->addTab(TabSheetReciboLibre, VTEXT("Imprimir recibo libre"));
    PageControl->addTab(TabSheetSEPA, VTEXT("SEPA"));
    PageControl->setTabVisible(kSepaPage, false);
    // Moving to any other tab hides the SEPA tab, so it comes back only through showSepaPage.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != kSepaPage)
            PageControl->setTabVisible(kSepaPage, false);
    });

    connect(TabSheetRecibos, &ReceiptsSearchPage::sepaRequested, this, &TFormRecibos::showSepaPage);
    connect(TabSheetRecibos, &ReceiptsSearchPage::cancelRequested, this, &QDialog::reject);
    connect(TabSheetReciboLibre, &FreeReceiptPage::cancelRequested, this, &QDialog::reject);
    connect(TabSheetSEPA, &SepaPage::cancelRequested, this, [this] { PageControl->setCurrentIndex(kListPage); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    resize(900, 600);
    forms::SetMainConfig(dm, this);
}

void TFormRecibos::showSepaPage()
{
    // The page is filled from the configuration first; if that fails the error is shown and the
    // tab stays hidden.
    if (Status s = TabSheetSEPA->fillFromConfiguration(); !s) {
        forms::showErrorMessage(m_dm, this, s.error());
        return;
    }
    PageControl->setTabVisible(kSepaPage, true);
    PageControl->setCurrentIndex(kSepaPage);
}

bool TFormRecibos::sepaTabVisible() const { return PageControl->isTabVisible(kSepaPage); }

} // namespace velmora::banking::ui
