/*
 * Parses skin files into a SkinDefinition and finds them by name. A skin file is INI-like text
 * with [Skin], [Palette] or [Palette:<group>] and [Ribbon] sections, and a [StyleSheet] section
 * that takes the rest of the file. parseSkin starts from the caller's base palette and fallback
 * name and stops at the first bad line, with an error that carries the line and column. loadSkin
 * feeds the file found by findSkinFile, which prefers the data folder to the built-in resources,
 * to parseSkin.
 */
#include "app/core/skin_file.h"

#include "data/localization/shown_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRegularExpression>

namespace velmora {

namespace {

const QString kBuiltinFolder = QStringLiteral(":/velmora/skins");

std::optional<QPalette::ColorGroup> colorGroup(const QString& suffix)
{
    // An empty suffix is what a plain [Palette] section gives, so its colours apply to all groups.
    if (suffix.isEmpty() || suffix.compare(u"All", Qt::CaseInsensitive) == 0)
        return QPalette::All;
    if (suffix.compare(u"Active", Qt::CaseInsensitive) == 0)
        return QPalette::Active;
    if (suffix.compare(u"Inactive", Qt::CaseInsensitive) == 0)
        return QPalette::Inactive;
    if (suffix.compare(u"Disabled", Qt::CaseInsensitive) == 0)
        return QPalette::Disabled;
    return std::nullopt;
}

std::optional<QPalette::ColorRole> colorRole(const QString& key)
{
    // Role names are matched case-insensitively against the enum's own keys, so "window" finds
    // QPalette::Window.
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int i = 0; i < roles.keyCount(); ++i)
        if (key.compare(QLatin1String(roles.key(i)), Qt::CaseInsensitive) == 0) {
            const auto role = QPalette::ColorRole(roles.value(i));
            // The count and NoRole entries are not colours that a file can set.
            if (role != QPalette::NColorRoles && role != QPalette::NoRole)
                return role;
        }
    return std::nullopt;
}

QColor parseColor(const QString& text)
{
    // #rgb, #rrggbb, #aarrggbb only: named colours differ between toolkits.
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (!hex.match(text).hasMatch())
        return {};
    return QColor::fromString(text);
}

} // namespace

QStringList ribbonColorKeys()
{
    // The only keys accepted in [Ribbon]; whatever case the file uses, colours are stored under
    // these spellings.
    return {QStringLiteral("Background"), QStringLiteral("TabBar"),      QStringLiteral("TabText"),
            QStringLiteral("TabSelected"), QStringLiteral("Accent"),     QStringLiteral("AccentText"),
            QStringLiteral("ButtonText"), QStringLiteral("ButtonHover"), QStringLiteral("ButtonPressed"),
            QStringLiteral("GroupCaption"), QStringLiteral("Separator"), QStringLiteral("MdiBackground")};
}

Result<SkinDefinition> parseSkin(const QString& text, const QPalette& base, const QString& fallbackName)
{
    SkinDefinition skin;
    skin.name = fallbackName;
    skin.palette = base;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString section;
    const QStringList ribbonKeys = ribbonColorKeys();
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        const QString line = lines[n].trimmed();
        // Checked before the current line is read, so the style sheet starts on the line after its
        // header and keeps its comment-like and bracketed lines.
        if (section.compare(u"StyleSheet", Qt::CaseInsensitive) == 0) {
            // Everything after [StyleSheet] is the style sheet, whatever it contains.
            QStringList rest = lines.mid(n);
            skin.styleSheet = rest.join(QLatin1Char('\n')).trimmed();
            break;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no "=", or one that starts with it, is an error at column 1.
        if (eq <= 0)
            return Error::at(VTEXT("Línea no válida en el archivo de apariencia."), lineNo, 1);
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (section.compare(u"Skin", Qt::CaseInsensitive) == 0) {
            if (key.compare(u"Name", Qt::CaseInsensitive) == 0)
                skin.name = value;
            else if (key.compare(u"Style", Qt::CaseInsensitive) == 0)
                skin.style = value;
            // Other keys (Description...) are for people reading the file.
        } else if (section.compare(u"Palette", Qt::CaseInsensitive) == 0
                   || section.startsWith(u"Palette:", Qt::CaseInsensitive)) {
            // mid(8) skips "Palette:"; a bare "Palette" gives an empty suffix, which means all
            // groups.
            const auto group = colorGroup(section.mid(8));
            const auto role = colorRole(key);
            const QColor color = parseColor(value);
            // An unknown group or role is reported at column 1. A bad value is reported at the
            // column just after the "=", counted in the trimmed line.
            if (!group || !role)
                return Error::at(VTEXT("Color desconocido en el archivo de apariencia: %1."), lineNo, 1,
                                 {section + QLatin1Char('/') + key});
            if (!color.isValid())
                return Error::at(VTEXT("Valor de color no válido: %1."), lineNo, int(eq) + 2, {value});
            skin.palette.setColor(*group, *role, color);
            // Set only once a palette line has been applied, so a skin without palette entries can
            // be told apart from one that repeats the base colours.
            skin.hasPalette = true;
        } else if (section.compare(u"Ribbon", Qt::CaseInsensitive) == 0) {
            auto known = std::find_if(ribbonKeys.begin(), ribbonKeys.end(),
                                      [&](const QString& k) { return k.compare(key, Qt::CaseInsensitive) == 0; });
            const QColor color = parseColor(value);
            if (known == ribbonKeys.end())
                return Error::at(VTEXT("Color desconocido en el archivo de apariencia: %1."), lineNo, 1,
                                 {section + QLatin1Char('/') + key});
            if (!color.isValid())
                return Error::at(VTEXT("Valor de color no válido: %1."), lineNo, int(eq) + 2, {value});
            // Stored under the key from ribbonColorKeys, so "accent" in the file becomes "Accent".
            skin.ribbon.insert(*known, color);
        } else {
            // Key lines that come before any section header also end here, with an empty section
            // name.
            return Error::at(VTEXT("Sección desconocida en el archivo de apariencia: %1."), lineNo, 1, {section});
        }
    }
    return skin;
}

QString findSkinFile(const QString& dataFolder, const QString& name)
{
    // Names that hold a path separator or start with a dot are refused, so the name stays a single
    // file name inside either folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(u'.'))
        return {};
    const QString file = name + QStringLiteral(".skinres");
    if (!dataFolder.isEmpty()) {
        const QString inData = QDir(dataFolder).filePath(file);
        // A skin in the data folder takes precedence over a built-in one of the same name.
        if (QFileInfo::exists(inData))
            return inData;
    }
    const QString builtin = kBuiltinFolder + QLatin1Char('/') + file;
    return QFileInfo::exists(builtin) ? builtin : QString();
}

Result<SkinDefinition> loadSkin(const QString& dataFolder, const QString& name, const QPalette& base)
{
    const QString path = findSkinFile(dataFolder, name);
    if (path.isEmpty())
        return Error(VTEXT("No se encuentra la apariencia %1."), {name});
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se encuentra la apariencia %1."), {name}, f.errorString());
    auto skin = parseSkin(QString::fromUtf8(f.readAll()), base, name);
    if (!skin) {
        Error e = skin.error();
        // The detail is set to the path so that the error says which file was read; the line and
        // column come from parseSkin.
        e.detail = path;
        return e;
    }
    return skin;
}

} // namespace velmora
