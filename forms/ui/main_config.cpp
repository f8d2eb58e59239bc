#include "forms/ui/main_config.h"

#include "data/data_module.h"
#include "data/services/configuration.h"
#include "data/services/send_email.h"
#include "data/localization/shown_text.h"
#include "forms/edit_repository.h"
#include "forms/ui/db_link_controls.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/server_mode_grid_view.h"

#include <QPointer>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace velmora::forms {

namespace {
QList<QPointer<QObject>> snapshot(const QObject* parent)
{
    QList<QPointer<QObject>> children;
    for (QObject* child : parent->children())
        children << child;
    return children;
}
} // namespace

namespace {

std::function<QString(const QString&)>& translator()
{
    static std::function<QString(const QString&)> t;
    return t;
}

const char* const kSpanishCaption = "velmoraSpanishCaption";
const char* const kSpanishTip = "velmoraSpanishTip";
const char* const kSpanishHint = "velmoraSpanishHint";

// The Spanish caption of a widget: the one kept from the first pass, else the current.
QString spanishOf(QObject* o, const QString& current)
{
    const QVariant kept = o->property(kSpanishCaption);
    if (kept.isValid())
        return kept.toString();
    o->setProperty(kSpanishCaption, current);
    return current;
}

struct Applier {
    const std::function<QString(const QString&)>& translate;
    const CaptionLabels& labels;

    QString tr(const QString& s) const { return translate && !s.isEmpty() ? translate(s) : s; }
    QString trCaption(const QString& s) const { return translateCaption(translate, s); }
    QString trLabelled(const QString& s) const { return labels.apply(trCaption(s)); }

    void apply(QObject* o) const
    {
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->toolTip().isEmpty()) {
            const QVariant kept = o->property(kSpanishTip);
            const QString spanish = kept.isValid() ? kept.toString() : w->toolTip();
            o->setProperty(kSpanishTip, spanish);
            w->setToolTip(tr(spanish));
        }
        if (auto* item = qobject_cast<LayoutItem*>(o)) {
            item->setCaption(trLabelled(spanishOf(o, item->caption())));
        } else if (auto* group = qobject_cast<LayoutGroup*>(o)) {
            group->setCaption(trCaption(spanishOf(o, group->caption())));
        } else if (auto* check = qobject_cast<QCheckBox*>(o)) {
            check->setText(trLabelled(spanishOf(o, check->text())));
        } else if (auto* label = qobject_cast<QLabel*>(o)) {
            // The caption labels of layout items are set by their item.
            if (!qobject_cast<LayoutItem*>(label->parent()) && !label->text().startsWith(QLatin1Char('<'))) {
                label->setText(trLabelled(spanishOf(o, label->text())));
                // A label placed by hand (a window's header) is as wide as its new
                // text; one in a layout is sized by it.
                const QWidget* owner = label->parentWidget();
                if (!owner || !owner->layout() || owner->layout()->indexOf(label) < 0)
                    label->adjustSize();
            }
        } else if (auto* box = qobject_cast<QGroupBox*>(o)) {
            if (!qobject_cast<LayoutGroup*>(box->parent()))
                box->setTitle(tr(spanishOf(o, box->title())));
        } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
            // Radio buttons and push buttons; tool buttons show their action.
            if (!button->text().isEmpty() && !button->inherits("QToolButton"))
                button->setText(tr(spanishOf(o, button->text())));
        } else if (auto* action = qobject_cast<QAction*>(o)) {
            if (!action->isSeparator())
                action->setText(tr(spanishOf(o, action->text())));
        } else if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
            // Tab pages of layout groups follow their group's caption.
            if (!qobject_cast<LayoutGroup*>(tabs->parent())) {
                QStringList spanish = o->property(kSpanishCaption).toStringList();
                if (spanish.size() != tabs->count()) {
                    spanish.clear();
                    for (int i = 0; i < tabs->count(); ++i)
                        spanish << tabs->tabText(i);
                    o->setProperty(kSpanishCaption, spanish);
                }
                for (int i = 0; i < tabs->count(); ++i)
                    tabs->setTabText(i, tr(spanish[i]));
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(o); edit && !edit->placeholderText().isEmpty()) {
            // The hint of an empty box ("Buscar...").
            const QVariant kept = o->property(kSpanishHint);
            const QString spanish = kept.isValid() ? kept.toString() : edit->placeholderText();
            o->setProperty(kSpanishHint, spanish);
            edit->setPlaceholderText(tr(spanish));
        } else if (auto* grid = qobject_cast<ServerModeGridView*>(o)) {
            // The grid translates its captions when it shows them; the labels go in
            // after the translation, as for any other caption.
            grid->setLocalize([translate = translate, labels = labels](const QString& s) {
                return labels.apply(translate ? translate(s) : s);
            });
        }
        // Setting a caption may make or drop children (a tab bar rebuilds its buttons),
        // so the walk runs over a copy and skips those already gone.
        if (o->isWidgetType() || qobject_cast<QAction*>(o) == nullptr)
            for (const QPointer<QObject>& child : snapshot(o))
                if (child)
                    apply(child);
    }
};

} // namespace

CaptionLabels CaptionLabels::fromConfiguration(const Configuration& cfg)
{
    CaptionLabels l;
    if (!cfg.isOpen())
        return l;
    auto read = [&](const char* column, QString& target) {
        const QString name = QString::fromLatin1(column);
        if (cfg.has(name))
            target = cfg.text(name);
    };
    read("EtiquetaIVA", l.iva);
    read("EtiquetaNIF", l.nif);
    read("EtiquetaIRPF", l.irpf);
    read("EtiquetaLote", l.lote);
    return l;
}

QString CaptionLabels::apply(const QString& caption) const
{
    QString s = caption;
    // Each replacement works on what the earlier ones left, as the words never overlap.
    s.replace(QStringLiteral("IVA"), iva, Qt::CaseSensitive);
    s.replace(QStringLiteral("NIF"), nif, Qt::CaseSensitive);
    s.replace(QStringLiteral("IRPF"), irpf, Qt::CaseSensitive);
    s.replace(QStringLiteral("Lote"), lote, Qt::CaseSensitive);
    return s;
}

QString translateCaption(const std::function<QString(const QString&)>& translate, const QString& caption)
{
    QString out = translate && !caption.isEmpty() ? translate(caption) : caption;
    if (caption.endsWith(QLatin1Char(':')) && !out.isEmpty() && !out.endsWith(QLatin1Char(':')))
        out += QLatin1Char(':');
    return out;
}

void setUiTranslator(std::function<QString(const QString&)> translate)
{
    translator() = std::move(translate);
}

QString uiText(const QString& spanish)
{
    return translator() ? translator()(spanish) : spanish;
}

void applyMainConfig(QWidget* window, const std::function<QString(const QString&)>& translate,
                     const CaptionLabels& labels)
{
    if (!window)
        return;
    const Applier applier{translate, labels};
    if (window->isWindow())
        window->setWindowTitle(applier.tr(spanishOf(window, window->windowTitle())));
    for (const QPointer<QObject>& child : snapshot(window))
        if (child)
            applier.apply(child);
}

void applyMainWindowConfig(DataModuleMain& dm)
{
    Configuration& cfg = dm.QueryConfiguracion();
    if (!cfg.isOpen())
        return;
    auto decimals = [&](const char* column) -> std::optional<int> {
        const QString name = QString::fromLatin1(column);
        if (!cfg.has(name) || cfg.value(name).isNull() || cfg.text(name).trimmed().isEmpty())
            return std::nullopt;
        return cfg.integer(name, 2);
    };
    EditRepository& repo = EditRepository::shared();
    if (auto d = decimals("DecimalesMoneda"))
        repo.setMoneyDecimals(QStringLiteral("qMoney"), *d);
    if (auto d = decimals("DecimalesTotalMoneda"))
        repo.setMoneyDecimals(QStringLiteral("qMoneyTotal"), *d);
}

void SetMainConfig(DataModuleMain& dm, QWidget* window, bool /*all: passed on, no effect*/)
{
    // The shared translator outlives this call: it holds the data module weakly, and a
    // module already gone leaves the texts as they are.
    auto translate = [module = QPointer<DataModuleMain>(&dm)](const QString& s) {
        return module ? module->qLocalize(s) : s;
    };
    setUiTranslator(translate);
    Configuration& cfg = dm.QueryConfiguracion();
    if (window && window->objectName() == QLatin1String("FormMain"))
        applyMainWindowConfig(dm);
    if (cfg.isOpen())
        setMailTexts(cfg.text(QStringLiteral("EmailAsunto")), cfg.text(QStringLiteral("EmailCuerpo")));
    // A mail link's click sends as every other mail of the program does (the configured
    // copies included), through the settings of this data module while it lives.
    setMailService([module = QPointer<DataModuleMain>(&dm)](const QString& to, const QString& subject,
                                                            const QString& body) -> Status {
        if (!module)
            return Error(VTEXT("No se puede abrir %1."), {to});
        return SendEmail(module->QueryConfiguracion(), to, subject, body, {});
    });
    applyMainConfig(window, translate, CaptionLabels::fromConfiguration(cfg));
}

} // namespace velmora::forms
