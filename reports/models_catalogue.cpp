/*
 * Maps the report-model folder tree to file paths and carries out the models panel's file actions.
 * scanModels lists each language folder with its matching files by display name. nodePath and
 * modelFileForNode turn a tree selection back into a file path by putting the kind prefix back in
 * front of the model name. makeModelDefault and copyModel both write through copyFileOverwriting,
 * which makes the target folder and then writes atomically.
 */
#include "reports/models_catalogue.h"

#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"
#include "reports/report_files.h"
#include "reports/template_xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::reports {

QString modelDisplayName(const QString& fileName, const QString& filter)
{
    QString name = fileName;
    name.remove(QStringLiteral(".fr3"));
    // Every occurrence is removed, not only a leading one; e.g. "1.Ventas.fr3" with filter "1"
    // shows as "Ventas".
    name.remove(filter + QLatin1Char('.'));
    return name;
}

QList<ModelLanguage> scanModels(const QString& modelsDir, const QString& filter)
{
    QList<ModelLanguage> out;
    const QDir root(modelsDir);
    // Only top-level folders, sorted by name; each becomes a language entry even when no file in
    // it matches.
    const QStringList languages = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const QString prefix = filter + QLatin1Char('.');
    for (const QString& language : languages) {
        ModelLanguage l;
        l.name = language;
        const QDir folder(root.filePath(language));
        for (const QString& file : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (file.startsWith(prefix))
                l.models << modelDisplayName(file, filter);
        l.models.sort();
        out << l;
    }
    return out;
}

bool nodePath(const QString& language, const QString& model, bool isModelNode, QString* path)
{
    if (language.isEmpty())
        return false;
    // The backslash separator is exactly what modelFileForNode rewrites, so the two functions must
    // use the same character.
    QString p = language + QLatin1Char('\\');
    if (isModelNode)
        p += model;
    *path = p;
    return true;
}

QString modelFileForNode(const QString& dataFolder, const QString& path, const QString& filter)
{
    QString relative = path;
    // Example: "English\Ventas" with filter "1" becomes "English\1.Ventas", then
    // "Informes\Modelos\English\1.Ventas.fr3" under the data folder; a language node "English\"
    // ends as "English\1..fr3".
    relative.replace(QLatin1Char('\\'), QStringLiteral("\\") + filter + QLatin1Char('.'));
    return resolvePath(dataFolder, QStringLiteral("Informes\\Modelos\\") + relative + QStringLiteral(".fr3"));
}

Status copyFileOverwriting(const QString& source, const QString& target)
{
    // Identical absolute paths return success without reading or rewriting the file.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return Status::success();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se puede abrir el archivo %1."), {source}, in.errorString());
    const QByteArray bytes = in.readAll();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return Error(VTEXT("No se puede crear la carpeta %1."), {QFileInfo(target).absolutePath()});
    return writeFileAtomically(target, bytes);
}

QString defaultModelFile(const QString& modelFile, const QString& filter)
{
    const QDir folder = QFileInfo(modelFile).dir();
    return resolvePath(folder.absolutePath(), QStringLiteral("default/") + filter + QStringLiteral(".fr3"));
}

QStringList makeModelDefault(const QString& modelFile, const QString& activeTemplate, const QString& filter)
{
    QStringList written;
    // Each target is tried on its own: an empty active template is skipped, and a failed copy is
    // left out of the returned list.
    for (const QString& target : {activeTemplate, defaultModelFile(modelFile, filter)})
        if (!target.isEmpty() && copyFileOverwriting(modelFile, target))
            written << target;
    return written;
}

Result<QString> copyModel(const QString& source, const QString& chosenFile, const QString& filter)
{
    const QFileInfo chosen(chosenFile);
    QString name = chosen.fileName();
    if (name.isEmpty())
        return Error(VTEXT("No se puede copiar el informe."), {}, chosenFile);
    const QString prefix = filter + QLatin1Char('.');
    if (!name.contains(prefix))
        name.prepend(prefix);
    // Example: "Nuevo" with filter "2" becomes "2.Nuevo" and then "2.Nuevo.fr3"; "2.Nuevo.FR3" is
    // kept as it is.
    if (QFileInfo(name).suffix().compare(QLatin1String("fr3"), Qt::CaseInsensitive) != 0)
        name += QStringLiteral(".fr3");
    const QString target = chosen.dir().filePath(name);
    if (Status s = copyFileOverwriting(source, target); !s)
        return s.error();
    // The copy speaks the language of the folder it now lives in.
    Result<ReportTemplate> tpl = loadTemplate(target);
    // A copy that does not load as a template keeps its bytes unchanged and is still returned;
    // only a failing save is an error.
    if (tpl) {
        tpl->author = languageMarkerForFolder(chosen.dir().dirName());
        if (Status s = saveTemplate(*tpl, target); !s)
            return s.error();
    }
    return target;
}

} // namespace velmora::reports
