/*
 * Lays out the totals footer of a document editor. The discount and withholding sit on the left,
 * three VAT groups with their surcharge in the middle, and the bold total on the right. Every
 * number box is made through amount, which stores its field in a property and in m_amounts, so
 * bind can attach them all to the header data source in one pass. Only the discount and IRPF
 * percentage are editable, and commit writes just those two. The IRPF and RE widgets can be hidden
 * as groups.
 */
#include "documents/ui/document_totals_panel.h"

#include "data/localization/shown_text.h"
#include "forms/ui/db_number_edit.h"

#include <QGridLayout>
#include <QLabel>

namespace velmora::documents::ui {

namespace {

QLabel* title(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignRight)
{
    auto* l = new QLabel(text, parent);
    // Vertical centring is always added to the chosen horizontal alignment.
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

DocumentTotalsPanel::DocumentTotalsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelTotales"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);

    // Left: the document discount and the withholding.
    grid->addWidget(title(VTEXT("Descuento:"), this), 1, 0);
    EditDescuento = amount(QStringLiteral("Descuento"), QStringLiteral("qPercent2d"), false);
    grid->addWidget(EditDescuento, 1, 1);
    LabelIRPF = title(VTEXT("IRPF:"), this);
    LabelIRPF->setObjectName(QStringLiteral("LabelIRPF"));
    grid->addWidget(LabelIRPF, 2, 0);
    EditIRPF = amount(QStringLiteral("IRPF"), QStringLiteral("qPercent2d"), false);
    grid->addWidget(EditIRPF, 2, 1);
    EditTotalIRPF = amount(QStringLiteral("TotalIRPF"), QStringLiteral("qMoney"), true);
    // The withholding amount sits under the IRPF percentage in column 1 and has no label of its
    // own.
    grid->addWidget(EditTotalIRPF, 3, 1);
    grid->setColumnMinimumWidth(2, 16);

    // The VAT groups, one per row, under their titles.
    const int first = 3;
    grid->addWidget(title(VTEXT("Base Imponible"), this, Qt::AlignHCenter), 0, first);
    grid->addWidget(title(VTEXT("% IVA"), this, Qt::AlignHCenter), 0, first + 1);
    grid->addWidget(title(VTEXT("IVA"), this, Qt::AlignHCenter), 0, first + 2);
    QLabel* rePercent = title(VTEXT("% RE"), this, Qt::AlignHCenter);
    QLabel* reAmount = title(VTEXT("RE"), this, Qt::AlignHCenter);
    rePercent->setObjectName(QStringLiteral("LabelPorcentajeRE"));
    reAmount->setObjectName(QStringLiteral("LabelRE"));
    grid->addWidget(rePercent, 0, first + 3);
    grid->addWidget(reAmount, 0, first + 4);
    // m_reWidgets holds both RE titles followed by each group's two RE boxes. setReShown therefore
    // hides headers and values together, and reShown reads the first entry, the "% RE" title.
    m_reWidgets << rePercent << reAmount;
    // g is both the grid row and the field suffix: group 2 binds BaseImponible2, IVA2, TotalIVA2,
    // RE2 and TotalRE2.
    for (int g = 1; g <= 3; ++g) {
        const QString n = QString::number(g);
        grid->addWidget(amount(QStringLiteral("BaseImponible") + n, QStringLiteral("qMoney"), true), g, first);
        grid->addWidget(amount(QStringLiteral("IVA") + n, QStringLiteral("qPercent2d"), true), g, first + 1);
        grid->addWidget(amount(QStringLiteral("TotalIVA") + n, QStringLiteral("qMoney"), true), g, first + 2);
        auto* re = amount(QStringLiteral("RE") + n, QStringLiteral("qPercent2d"), true);
        auto* totalRe = amount(QStringLiteral("TotalRE") + n, QStringLiteral("qMoney"), true);
        grid->addWidget(re, g, first + 3);
        grid->addWidget(totalRe, g, first + 4);
        m_reWidgets << re << totalRe;
    }
    grid->setColumnMinimumWidth(first + 5, 16);

    // Right: the total, in bold.
    auto* total = title(VTEXT("Total"), this, Qt::AlignHCenter);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    grid->addWidget(total, 0, first + 6);
    EditTOTAL = amount(QStringLiteral("TOTAL"), QStringLiteral("qMoneyTotal"), true);
    EditTOTAL->setFont(bold);
    grid->addWidget(EditTOTAL, 1, first + 6);
    // Column 2, the gap after the left block, takes any extra width and pushes the VAT groups and
    // total to the right.
    grid->setColumnStretch(2, 1);
}

forms::DBNumberEdit* DocumentTotalsPanel::amount(const QString& field, const QString& item, bool readOnly)
{
    auto* e = new forms::DBNumberEdit(item, this);
    // For example, the field TOTAL gives the object name DBEditTOTAL.
    e->setObjectName(QStringLiteral("DBEdit") + field);
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setFocusPolicy(Qt::NoFocus);
    // The width fits a sample negative amount in the widget's font plus 12 pixels.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-000.000,00 €")) + 12);
    e->setProperty("velmoraField", field);
    m_amounts << e;
    return e;
}

void DocumentTotalsPanel::bind(forms::DataSource* header)
{
    for (QWidget* w : std::as_const(m_amounts))
        static_cast<forms::DBNumberEdit*>(w)->bind(header, w->property("velmoraField").toString());
}

void DocumentTotalsPanel::setIrpfShown(bool shown)
{
    LabelIRPF->setVisible(shown);
    EditIRPF->setVisible(shown);
    EditTotalIRPF->setVisible(shown);
}

void DocumentTotalsPanel::setReShown(bool shown)
{
    for (QWidget* w : std::as_const(m_reWidgets))
        w->setVisible(shown);
}

// isHidden reflects setIrpfShown even while the panel itself is not on screen, which isVisible
// would not.
bool DocumentTotalsPanel::irpfShown() const { return !EditIRPF->isHidden(); }

bool DocumentTotalsPanel::reShown() const { return !m_reWidgets.isEmpty() && !m_reWidgets.first()->isHidden(); }

bool DocumentTotalsPanel::commit()
{
    bool ok = true;
    for (forms::DBNumberEdit* e : {EditDescuento, EditIRPF})
        ok = e->commit().ok() && ok;
    return ok;
}

} // namespace velmora::documents::ui
