/*
 * Builds the paths of report templates and parameter files under the data folder, and installs the
 * shipped templates. Every path goes through resolvePath, which walks the relative path one
 * component at a time and takes the existing entry whose name matches ignoring case, so the folder
 * helpers and the installers land in one directory whatever spelling they use.
 * installShippedModels loads each shipped .fr3, sets its author to the language marker and saves
 * it into the language's model folders, then copies the .txt parameter files into the reports
 * folder. installShippedModelsForAllLanguages repeats this for each language and stops at the
 * first error.
 */
#include "reports/report_files.h"

#include "data/localization/languages.h"
#include "data/localization/shown_text.h"
#include "data/services/paths.h"
#include "reports/template_xml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmora::reports {

QString resolvePath(const QString& base, const QString& relative)
{
    QString current = base;
    QString rel = relative;
    // Backslashes become slashes so that a Windows-style relative path splits into the same
    // components; SkipEmptyParts drops doubled and leading slashes.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QDir dir(current);
        QString chosen = part;
        // The exact name is tried first, and the folder is listed, hidden entries included, only
        // when it is missing. If several entries match ignoring case, the first one listed wins.
        // If none matches, the given spelling stays, so a path to a file not yet created can still
        // be built.
        if (!dir.exists(part)) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    break;
                }
        }
        // Once a component does not exist, the later components find nothing to list and keep
        // their spelling as well.
        current = dir.filePath(chosen);
    }
    return QDir::cleanPath(current);
}

// "INFORMES" here and "Informes/Modelos" below reach the same existing folder, because the first
// component is matched ignoring case.
QString reportsFolder(const QString& dataFolder) { return resolvePath(dataFolder, QStringLiteral("INFORMES")); }
QString modelsFolder(const QString& dataFolder) { return resolvePath(dataFolder, QStringLiteral("Informes/Modelos")); }

QString templateFile(const QString& dataFolder, const QString& report)
{
    return resolvePath(dataFolder, QStringLiteral("INFORMES/") + report + QStringLiteral(".fr3"));
}

QString parameterFile(const QString& dataFolder, const QString& report)
{
    return resolvePath(dataFolder, QStringLiteral("INFORMES/") + report + QStringLiteral(".txt"));
}

QString blankTemplateFile(const QString& dataFolder) { return resolvePath(dataFolder, QStringLiteral("blank.fr3")); }

QString reportKind(const QString& fileName)
{
    // Only the file name is examined, so digits in the folder part do not count. "16.Factura.fr3"
    // gives "16", "7" gives "7", and "blank.fr3" gives an empty kind.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || !name[0].isDigit())
        return {};
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString languageMarkerForFolder(const QString& languageFolder)
{
    if (languageFolder == QStringLiteral("中文"))
        return QStringLiteral("Chinese");
    if (languageFolder == QStringLiteral("日本語"))
        return QStringLiteral("Japanese");
    if (languageFolder == QStringLiteral("Español"))
        return {};
    return languageFolder;
}

namespace {

bool copyOver(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile replaces the target only on commit, so a failed copy leaves any existing file as
    // it was.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(in.readAll());
    return out.commit();
}

} // namespace

QStringList SetDefaultsReports(const QString& dataFolder, const QString& sourceDir)
{
    QStringList copied;
    const QString target = reportsFolder(dataFolder);
    QDir().mkpath(target);
    const QDir source(sourceDir);
    // Only plain files are taken, in name order, and subfolders are not copied. If the target
    // folder could not be created, every copy fails and the list comes back empty.
    for (const QFileInfo& fi : source.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (copyOver(fi.absoluteFilePath(), QDir(target).filePath(fi.fileName())))
            copied << fi.fileName();
    }
    return copied;
}

QString shippedReportsFolder()
{
    const QStringList candidates{
        QStringLiteral(VELMORA_REPORTS_SOURCE_DIR),
        QDir(resourceDir()).filePath(QStringLiteral("reports")),
    };
    for (const QString& c : candidates)
        if (!c.isEmpty() && QFileInfo(QDir(c).filePath(QStringLiteral("2.fr3"))).isFile())
            return c;
    return {};
}

Result<QStringList> installShippedModels(const QString& dataFolder, const QString& language, bool overwrite)
{
    const QString shipped = shippedReportsFolder();
    if (shipped.isEmpty())
        return Error(VTEXT("No se encuentran los informes predeterminados."));
    const QString langDir = resolvePath(dataFolder, QStringLiteral("Informes/Modelos/") + language);
    const QString defaultDir = QDir(langDir).filePath(QStringLiteral("default"));
    if (!QDir().mkpath(defaultDir))
        return Error(VTEXT("No se puede crear la carpeta %1."), {defaultDir});
    const QString marker = languageMarkerForFolder(language);
    QStringList written;
    // Templates are loaded and saved again rather than copied, so that the author can be changed.
    // The first template that fails to load stops the install, and files already written stay in
    // place.
    for (const QFileInfo& fi : QDir(shipped).entryInfoList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
        Result<ReportTemplate> tpl = loadTemplate(fi.absoluteFilePath());
        if (!tpl)
            return tpl.error();
        tpl->author = marker;
        const QString kind = reportKind(fi.fileName());
        QStringList targets;
        // A file name with no leading digit, such as blank.fr3, goes to the data folder itself.
        // Any other file is written twice: as <kind>.<template name>.fr3 in the language folder,
        // for example "2.X.fr3" for a 2.fr3 named X, and under its own name in default/.
        if (kind.isEmpty()) {
            targets << resolvePath(dataFolder, fi.fileName()); // blank.fr3
        } else {
            targets << QDir(langDir).filePath(kind + QStringLiteral(".") + tpl->name + QStringLiteral(".fr3"))
                    << QDir(defaultDir).filePath(fi.fileName());
        }
        for (const QString& t : targets) {
            if (!overwrite && QFileInfo::exists(t))
                continue;
            if (Status s = saveTemplate(*tpl, t); !s)
                return s.error();
            written << t;
        }
    }
    // Parameter files are copied unchanged. Unlike the templates, a copy that fails is skipped
    // without an error.
    for (const QFileInfo& fi : QDir(shipped).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString t = QDir(reportsFolder(dataFolder)).filePath(fi.fileName());
        QDir().mkpath(reportsFolder(dataFolder));
        if (!overwrite && QFileInfo::exists(t))
            continue;
        if (copyOver(fi.absoluteFilePath(), t))
            written << t;
    }
    return written;
}

Result<QStringList> installShippedModelsForAllLanguages(const QString& dataFolder, bool overwrite)
{
    QStringList written;
    // The first language that fails returns its error; files written for earlier languages remain.
    for (const LanguageInfo& language : languages()) {
        Result<QStringList> one = installShippedModels(dataFolder, language.configName, overwrite);
        if (!one)
            return one.error();
        written += *one;
    }
    return written;
}

} // namespace velmora::reports
