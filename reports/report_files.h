#pragma once
// Where templates live in the data folder: INFORMES/<n>.fr3 (the active template of a
// report kind), Informes/Modelos/<language>/<n>.<model>.fr3 (the models),
// Informes/Modelos/<language>/default/<n>.fr3 and blank.fr3. "INFORMES" and "Informes"
// are one folder: on a case-sensitive file system every path component is matched
// without regard to case, so either spelling reaches the folder that exists.

#include "data/result.h"

#include <QString>
#include <QStringList>

namespace velmora::reports {

// `relative` ("INFORMES/2.fr3", backslashes allowed) under `base`, each component
// matched to an existing entry ignoring case; components that do not exist keep the
// given spelling.
QString resolvePath(const QString& base, const QString& relative);

QString reportsFolder(const QString& dataFolder);          // INFORMES
QString modelsFolder(const QString& dataFolder);           // Informes/Modelos
QString templateFile(const QString& dataFolder, const QString& report); // INFORMES/<report>.fr3
QString parameterFile(const QString& dataFolder, const QString& report); // INFORMES/<report>.txt
QString blankTemplateFile(const QString& dataFolder);      // blank.fr3

// The report kind of a template file: the characters before the first "." when the
// name starts with a digit ("2.fr3" -> "2", "16.fr3" -> "16"); empty otherwise.
QString reportKind(const QString& fileName);

// The language marker a model copied into the folder `languageFolder` gets:
// "中文" -> "Chinese", "日本語" -> "Japanese", "Español" -> "", others unchanged.
QString languageMarkerForFolder(const QString& languageFolder);

// Copies every file directly in `sourceDir` into INFORMES (created when missing),
// overwriting. A file that cannot be copied is skipped, as the program has always
// done; the names copied are returned.
QStringList SetDefaultsReports(const QString& dataFolder, const QString& sourceDir);

// Installs the templates shipped with the program (resources/reports) for `language`:
// every model into Informes/Modelos/<language>/, the default of each kind into its
// default/ folder, blank.fr3 beside the database, with the language marker set. Files
// already there are kept unless `overwrite`.
Result<QStringList> installShippedModels(const QString& dataFolder, const QString& language, bool overwrite);

// installShippedModels for every interface language (the folders named as the settings
// column Idioma holds them: "Español", "English", ..., "中文", "日本語"), so that the
// models catalogue offers the layouts in each language.
Result<QStringList> installShippedModelsForAllLanguages(const QString& dataFolder, bool overwrite);

// The folder of the shipped templates (the source tree's resources/reports while
// developing, share/velmora/reports when installed); empty when not found.
QString shippedReportsFolder();

} // namespace velmora::reports
