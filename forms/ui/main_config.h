#pragma once
// SetMainConfig: the configuration and the translation applied to a window and to
// everything it owns. Captions of layout groups and items, group boxes, radio buttons,
// tab pages, actions and buttons are translated; captions of grid columns, labels and
// check boxes are translated and then get the configured labels in place of "IVA",
// "NIF", "IRPF" and "Lote" (EtiquetaIVA, EtiquetaNIF, EtiquetaIRPF, EtiquetaLote:
// case-sensitive, every occurrence; an empty label removes the word).
//
// Applied to the main window ("FormMain"), it also gives the money editors the
// configured decimals (DecimalesMoneda for qMoney, DecimalesTotalMoneda for
// qMoneyTotal; an empty value keeps what they have, two at first).
//
// A widget keeps its untranslated Spanish caption in a property the first time it is
// translated, so that applying the configuration again (after a language change)
// translates from Spanish again instead of translating a translation.

#include <QString>
#include <QWidget>

#include <functional>

namespace velmora {
class DataModuleMain;
class Configuration;
}

namespace velmora::forms {

// The configured words that replace "IVA", "NIF", "IRPF" and "Lote" in captions.
struct CaptionLabels {
    QString iva = QStringLiteral("IVA");
    QString nif = QStringLiteral("NIF");
    QString irpf = QStringLiteral("IRPF");
    QString lote = QStringLiteral("Lote");

    static CaptionLabels fromConfiguration(const Configuration& cfg);
    QString apply(const QString& caption) const;
};

// The translation that the windows of this area use for their own shown texts.
// SetMainConfig installs the data module's qLocalize; until then texts stay Spanish.
void setUiTranslator(std::function<QString(const QString&)> translate);
// A caption ("Nombre:") is looked up without its colon; the colon stays on screen.
QString translateCaption(const std::function<QString(const QString&)>& translate, const QString& caption);
QString uiText(const QString& spanish);

void SetMainConfig(DataModuleMain& dm, QWidget* window, bool all = false);

// The part of SetMainConfig that only the main window runs: the configured currency
// decimals given to qMoney (DecimalesMoneda) and qMoneyTotal (DecimalesTotalMoneda),
// which every money editor, grid column and delegate reads when it shows or reads a
// value. The main window translates its own captions, so it runs this part alone, at
// start and after the settings change.
void applyMainWindowConfig(DataModuleMain& dm);

// The same with the parts given directly (tests, windows without a data module).
void applyMainConfig(QWidget* window, const std::function<QString(const QString&)>& translate,
                     const CaptionLabels& labels);

} // namespace velmora::forms
