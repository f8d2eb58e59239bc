#pragma once
// The catalogue of report models: Informes/Modelos/<language>/<n>.<model>.fr3, one
// folder per interface language, listed for the report kind being previewed. The
// preview's models panel shows it as a tree (language -> models) and acts on it through
// these functions: the file of a tree node, making a model the active template, copying
// a model under a new name and deleting one.

#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::reports {

struct ModelLanguage {
    QString name;       // the folder's name ("English", "日本語"...)
    QStringList models; // shown names, sorted
};

// The name a model file is shown under: every ".fr3" and every `filter` + "." removed.
QString modelDisplayName(const QString& fileName, const QString& filter);

// Every language folder of `modelsDir` (top level, sorted) with the files directly in it
// whose names begin with `filter` + "." (hidden ones too: a user report's models begin
// with "."); sub-folders such as "default" are not listed.
QList<ModelLanguage> scanModels(const QString& modelsDir, const QString& filter);

// The relative path of a tree node: a language node gives "<language>\", a model node
// "<language>\<model>". False for an empty language.
bool nodePath(const QString& language, const QString& model, bool isModelNode, QString* path);

// The model file a node path stands for: every "\" becomes "\" + filter + ".", under the
// models folder, with ".fr3". For a language node this names no existing file.
QString modelFileForNode(const QString& dataFolder, const QString& path, const QString& filter);

// A copy that replaces the target; the target's folder is made when missing.
Status copyFileOverwriting(const QString& source, const QString& target);

// The default of the model's language folder for kind `filter`:
// <language folder>/default/<filter>.fr3.
QString defaultModelFile(const QString& modelFile, const QString& filter);

// "Predeterminar": the model is copied over the active template and over its
// language's default. A copy that fails is skipped; the files written are returned.
QStringList makeModelDefault(const QString& modelFile, const QString& activeTemplate, const QString& filter);

// "Copiar informe": the chosen file name gets the prefix `filter` + "." when it lacks
// it (and ".fr3" when it has no extension); the source is copied there, overwriting,
// and the copy's language marker is set from its folder's name. Returns the new file.
Result<QString> copyModel(const QString& source, const QString& chosenFile, const QString& filter);

} // namespace velmora::reports
