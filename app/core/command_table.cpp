/*
 * Builds the program's command table once, on the first call to builtin(). Small factory helpers
 * fill a CommandDef for each kind of command. The default ribbon tabs, quick-access bar and
 * application menu are then laid out; they refer to commands by name only. RibbonLayout lookups
 * walk tabs and groups in order. addUserCommand extends the table without displacing existing
 * names. assignKeyTips hands out unique upper-case key tips for a row of captions.
 */
#include "app/core/command_table.h"

#include "data/localization/shown_text.h"

#include <QSet>

namespace velmora {

namespace {

using K = CommandKind;

// Field order is name, caption, shortcut, kind, window class, report name, icon. A list window may
// carry a shortcut and never has a report name.
CommandDef list(const char* name, const QString& caption, const char* key, const char* cls, const char* icon)
{
    return {QString::fromLatin1(name), caption, QString::fromLatin1(key), K::ListWindow, QString::fromLatin1(cls), {},
            QString::fromLatin1(icon)};
}

// No shortcut; the caller picks the kind (ToolWindow, TopWindow or Builtin) that decides how the
// window class is opened.
CommandDef tool(const char* name, const QString& caption, K kind, const char* cls, const char* icon)
{
    return {QString::fromLatin1(name), caption, {}, kind, QString::fromLatin1(cls), {}, QString::fromLatin1(icon)};
}

// Every report opens the same class, TQFormInforme; reports differ only by the template number
// kept in reportName.
CommandDef report(const char* name, const QString& caption, const char* number, const char* icon)
{
    return {QString::fromLatin1(name), caption, {}, K::Report, QStringLiteral("TQFormInforme"),
            QString::fromLatin1(number), QString::fromLatin1(icon)};
}

// No window class: the main window recognises the command by its name.
CommandDef builtinCommand(const char* name, const QString& caption, const char* key, const char* icon)
{
    return {QString::fromLatin1(name), caption, QString::fromLatin1(key), K::Builtin, {}, {}, QString::fromLatin1(icon)};
}

// Every item of the group gets the same size. A single item can be resized afterwards, as is done
// below for BarArchivosSistema.
RibbonGroup group(const char* name, const QString& caption, std::initializer_list<const char*> items, bool large = true)
{
    RibbonGroup g{QString::fromLatin1(name), caption, {}};
    for (const char* item : items)
        g.items.append({QString::fromLatin1(item), large});
    return g;
}

} // namespace

// Returns the first group with that name, searching tabs in order, or nullptr. The pointer refers
// into the tabs' lists and lasts only while those lists are not resized.
RibbonGroup* RibbonLayout::group(const QString& name)
{
    for (RibbonTab& tab : tabs)
        for (RibbonGroup& g : tab.groups)
            if (g.name == name)
                return &g;
    return nullptr;
}

const RibbonGroup* RibbonLayout::group(const QString& name) const
{
    // Reuses the non-const search; nothing is modified, and the result is handed back as const.
    return const_cast<RibbonLayout*>(this)->group(name);
}

QStringList RibbonLayout::placedCommands() const
{
    // Lists each command once, in order of first appearance. ActionListProductos sits in both
    // Ventas and Compras but appears only once.
    QStringList placed;
    for (const RibbonTab& tab : tabs)
        for (const RibbonGroup& g : tab.groups)
            for (const RibbonItem& item : g.items)
                if (!placed.contains(item.command))
                    placed << item.command;
    return placed;
}

const CommandTable& CommandTable::builtin()
{
    // A function-local static initialised by a lambda: the table is built once, on first use, and
    // the language guarantees that initialisation happens a single time even across threads.
    static const CommandTable table = [] {
        CommandTable t;
        // This order is the order commands() returns and find() searches.
        t.m_commands = {
            list("ActionListProductos", VTEXT("Productos"), "F2", "TQDBFormListProductos", "productos"),
            list("ActionListClientes", VTEXT("Clientes"), "F5", "TQDBFormListClientes", "clientes"),
            list("ActionListPresupuestos", VTEXT("Presupuestos"), "", "TQDBFormListPresupuestos", "presupuestos"),
            list("ActionListIngresos", VTEXT("Facturas de venta"), "F6", "TQDBFormListIngresos", "facturas-venta"),
            tool("ActionListAgenda", VTEXT("Agenda y avisos"), K::Builtin, "TFormScheduler", "agenda"),
            list("ActionListProveedores", VTEXT("Proveedores"), "F3", "TQDBFormListProveedores", "proveedores"),
            list("ActionListGastos", VTEXT("Facturas de compra"), "F4", "TQDBFormListGastos", "facturas-compra"),
            tool("ActionInformeActualizarPrecios", VTEXT("Actualizar precios de productos"), K::ToolWindow,
                 "TFormActualizarPrecios", "actualizar-precios"),
            tool("ActionInformeActualizarIVA", VTEXT("Actualizar IVA de productos"), K::ToolWindow,
                 "TFormActualizarIVA", "actualizar-iva"),
            tool("ActionInformeImprimirN", VTEXT("Impresión de documentos "), K::ToolWindow, "TFormImprimirN",
                 "imprimir"),
            tool("ActionInformeRecibos", VTEXT("Impresión de recibos"), K::ToolWindow, "TFormRecibos", "recibos"),
            tool("ActionEnviarN", VTEXT("Envío de documentos"), K::ToolWindow, "TFormEnviarN", "enviar"),
            report("ActionInformeProductos", VTEXT("Lista de productos"), "8", "informe"),
            report("ActionInformeClientes", VTEXT("Lista de clientes"), "7", "informe"),
            report("ActionInformeProveedores", VTEXT("Lista de proveedores"), "9", "informe"),
            report("ActionInformeLibroIngresos", VTEXT("Documentos de venta"), "6", "libro"),
            report("ActionInformeLibroGastos", VTEXT("Documentos de compra"), "11", "libro"),
            report("ActionInformeBeneficio", VTEXT("Gráfico del beneficio"), "5", "grafico"),
            tool("ActionEmpresas", VTEXT("Configuración general..."), K::Builtin, "TFormConfiguracion", "configuracion"),
            list("ActionListIngresosProgramados", VTEXT("Facturas automáticas"), "", "TQDBFormListIngresosProgramados",
                 "facturas-automaticas"),
            list("ActionListPaises", VTEXT("Países"), "", "TQDBFormListPaises", "paises"),
            list("ActionListProvincias", VTEXT("Provincias"), "", "TQDBFormListProvincias", "provincias"),
            list("ActionListFormasPago", VTEXT("Formas de pago"), "", "TQDBFormListFormasPago", "formas-pago"),
            builtinCommand("ActionOptimizarBD", VTEXT("Compactar y reparar la base de datos"), "", "compactar"),
            builtinCommand("ActionCrearCopia", VTEXT("Crear copia de seguridad"), "", "copia"),
            builtinCommand("ActionRestaurarCopia", VTEXT("Restaurar copia de seguridad"), "", "restaurar"),
            tool("ActionCalculadora", VTEXT("Calculadora"), K::ToolWindow, "TFormCalculadora", "calculadora"),
            tool("ActionCalendario", VTEXT("Calendario"), K::ToolWindow, "TFormCalendario", "calendario"),
            tool("ActionQEplorer", VTEXT("Explorador de internet"), K::TopWindow, "TFormQExplorer", "navegador"),
            tool("ActionNotas", VTEXT("Bloc de notas"), K::Builtin, "TFormNotas", "notas"),
            builtinCommand("ActionEmail", VTEXT("Enviar un correo electrónico..."), "", "correo"),
            builtinCommand("ActionAyuda", VTEXT("Ayuda (F1)"), "F1", "ayuda"),
            builtinCommand("ActionBuzon", VTEXT("Buzón de sugerencias"), "", "buzon"),
            builtinCommand("ActionSoporteRemoto", VTEXT("Soporte remoto..."), "", "soporte"),
            builtinCommand("ActionSalir", VTEXT("Salir"), "", "salir"),
            builtinCommand("ActionCopiar", VTEXT("Copiar"), "Ctrl+C", "copiar"),
            builtinCommand("ActionCustomBars", VTEXT("Personalizar la cinta..."), "Ctrl+F2", "personalizar"),
        };

        // The layout names commands by their CommandDef name; captions, keys and icons are read
        // from the table above when drawn.
        RibbonLayout& l = t.m_layout;
        // Each tab gives its stable id, caption, visibility and groups. Group names are the ids
        // kept in ribbon.ini, so renaming one loses user layouts stored under the old id.
        l.tabs = {
            {QStringLiteral("Ventas"), VTEXT("Ventas"), true,
             {group("BarArchivosVenta", VTEXT("Archivos de venta"), {"ActionListProductos", "ActionListClientes"}),
              group("BarDocumentosVenta", VTEXT("Documentos "), {"ActionListPresupuestos", "ActionListIngresos"}),
              group("BarCalendario", VTEXT("Calendario"), {"ActionListAgenda"})}},
            {QStringLiteral("Compras"), VTEXT("Compras"), true,
             {group("BarArchivosCompra", VTEXT("Archivos de compra"), {"ActionListProductos", "ActionListProveedores"}),
              group("BarDocumentosCompra", VTEXT("Documentos"), {"ActionListGastos"})}},
            {QStringLiteral("Utilidades"), VTEXT("Utilidades"), true,
             {group("BarOperaciones", VTEXT("Operaciones"),
                    {"ActionInformeActualizarPrecios", "ActionInformeActualizarIVA"}),
              group("BarImprimir", VTEXT("Imprimir"),
                    {"ActionInformeImprimirN", "ActionInformeRecibos", "ActionEnviarN"})}},
            {QStringLiteral("Informes"), VTEXT("Informes"), true,
             {group("BarListados", VTEXT("Listados básicos"),
                    {"ActionInformeProductos", "ActionInformeClientes", "ActionInformeProveedores"}, false),
              group("BarInformesVentaCompra", VTEXT("Informes de venta y compra"),
                    {"ActionInformeLibroIngresos", "ActionInformeLibroGastos", "ActionInformeBeneficio"}, false)}},
            {QStringLiteral("Sistema"), VTEXT("Sistema"), true,
             {group("BarAdministracion", VTEXT("Administración"), {"ActionEmpresas"}),
              group("BarArchivosSistema", VTEXT("Archivos de sistema"),
                    {"ActionListIngresosProgramados", "ActionListPaises", "ActionListProvincias",
                     "ActionListFormasPago"},
                    false),
              group("BarBaseDatos", VTEXT("Administrar la base de datos"),
                    {"ActionOptimizarBD", "ActionCrearCopia", "ActionRestaurarCopia"}, false)}},
            {QStringLiteral("Extras"), VTEXT("Extras"), true,
             {group("BarUtilidades", VTEXT("Utilidades"),
                    {"ActionCalculadora", "ActionCalendario", "ActionQEplorer", "ActionNotas", "ActionEmail"})}},
            {QStringLiteral("Ayuda"), VTEXT("Ayuda"), true,
             {group("BarAyuda", VTEXT("Ayuda"), {"ActionAyuda"}),
              group("BarSoporte", VTEXT("Soporte técnico"), {"ActionBuzon", "ActionSoporteRemoto"})}},
            // Kept for layouts that place buttons there; empty and hidden by default.
            {QStringLiteral("Ventana"), VTEXT("Ventana"), false, {}},
        };
        // Four system-list buttons stack better as two columns of small ones; the first
        // one of the group (automatic invoices) is a document list and stays large.
        l.group(QStringLiteral("BarArchivosSistema"))->items[0].large = true;
        // Only help starts in the quick-access bar.
        l.quickAccess = {QStringLiteral("ActionAyuda")};

        // Read top to bottom; each "-" becomes a separator rather than a command lookup.
        t.m_appMenu = {QStringLiteral("ActionEmpresas"), QStringLiteral("-"), QStringLiteral("ActionAyuda"),
                       QStringLiteral("ActionSoporteRemoto"), QStringLiteral("-"), QStringLiteral("ActionSalir")};
        return t;
    }();
    return table;
}

const CommandDef* CommandTable::find(const QString& name) const
{
    // Exact, case-sensitive match by linear search. The pointer may be invalidated when
    // addUserCommand later appends to the list.
    for (const CommandDef& c : m_commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool CommandTable::addUserCommand(const CommandDef& command)
{
    // Refuses empty names and any name already present, whether built-in or an earlier user
    // command, so the first holder of a name keeps it.
    if (command.name.isEmpty() || find(command.name))
        return false;
    CommandDef c = command;
    // The kind is forced to UserCommand whatever the caller passed, so these rows always go to the
    // user-command handler.
    c.kind = CommandKind::UserCommand;
    m_commands.append(c);
    return true;
}

// Trace with captions "Copiar", "Cortar", "CC" and nothing taken. "Copiar" gets C. "Cortar" finds
// C used and takes O. "CC" has only C, so it gets C1. A caption with no letters or digits, such as
// "...", starts from X and gets X1.
QStringList assignKeyTips(const QStringList& captions, const QStringList& taken)
{
    // Tips passed in `taken` seed the used set, so the new row avoids tips already assigned
    // elsewhere.
    QSet<QString> used(taken.begin(), taken.end());
    QStringList tips;
    // Each letter or digit of the caption, upper-cased, in order; spaces and punctuation are
    // skipped.
    auto letters = [](const QString& caption) {
        QStringList out;
        for (QChar c : caption)
            if (c.isLetterOrNumber())
                out << QString(c.toUpper());
        return out;
    };
    for (const QString& caption : captions) {
        const QStringList candidates = letters(caption);
        QString tip;
        for (const QString& c : candidates)
            if (!used.contains(c)) {
                tip = c;
                break;
            }
        if (tip.isEmpty()) {
            const QString first = candidates.isEmpty() ? QStringLiteral("X") : candidates.first();
            // Counts up from 1 until a free combination is found; the used set is finite, so the
            // loop ends.
            for (int n = 1; tip.isEmpty(); ++n)
                if (!used.contains(first + QString::number(n)))
                    tip = first + QString::number(n);
        }
        // Recording the tip makes every later caption in the row avoid it.
        used.insert(tip);
        tips << tip;
    }
    return tips;
}

} // namespace velmora
