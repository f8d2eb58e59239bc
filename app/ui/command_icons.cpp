#include "app/ui/command_icons.h"

#include <QFileInfo>
#include <QHash>

// The program's resources live in this static library; whoever links it (the program,
// the tests) gets them registered by the first use of an icon or of the main window.
static void initProgramResources() { Q_INIT_RESOURCE(app); }

namespace velmora {

void ensureProgramResources()
{
    static const bool done = (initProgramResources(), true);
    (void)done;
}

QIcon programIcon(const QString& name)
{
    ensureProgramResources();
    static QHash<QString, QIcon> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QString path = QStringLiteral(":/velmora/icons/%1.svg").arg(name);
    if (!QFileInfo::exists(path))
        path = QStringLiteral(":/velmora/icons/comando.svg");
    const QIcon icon(path);
    cache.insert(name, icon);
    return icon;
}

QIcon commandIcon(const CommandDef& command)
{
    if (command.kind == CommandKind::UserCommand) {
        if (QFileInfo::exists(command.icon)) {
            QIcon icon(command.icon);
            if (!icon.availableSizes().isEmpty() || !icon.pixmap(32).isNull())
                return icon;
        }
        return programIcon(QStringLiteral("comando"));
    }
    return programIcon(command.icon);
}

} // namespace velmora
