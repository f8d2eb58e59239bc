#pragma once
// The data module as scripts see it. registerDataModule() puts into a script
// environment:
//  - every query of the data module under its component name (QueryClientes,
//    QueryProvincias, Query, QR1..QR8, ADOQueryFromMaster...), as TADOQuery objects.
//    The objects outlive a reconnection: they follow the queries of the connection
//    in force, and while there is none using them is a script error;
//  - QueryConfiguracion: the open configuration record as a one-row record set.
//    Reads show the configuration as it is now; Edit/Post writes the changed
//    columns through Configuration::post (one statement); Insert and Delete are
//    refused, the company has exactly one configuration row;
//  - DataModuleMain (class TDataModuleMain): sPath, sSoftware, sVersion, sLang,
//    sID_IDIOMAS, sSQLEmail, bFirstTime and vScriptResult, and its queries as
//    components (FindComponent, qFindComponent);
// and fills the script services that need the company: qLocalize,
// qGetNextDataBaseId, qSignXMLFile (the configured certificate), qGetInetURL,
// qSendMail (the program's SendEmail), the data folder, the connection for
// TADOQuery.Create and the busy indicator.
//
// The services that need windows (qAlert's pop-up, qGetPlainText, qGetCurrentValue,
// qGetImageCanvas) and the dialogs are installed by the GUI at start. Without them
// qAlert writes its caption and text to the script's output and the others stop the
// script with "<function>: servicio no disponible.".
//
// The data layer knows nothing of scripts, so the program calls this once, after
// creating the data module; it may be called before the connection opens.

#include <memory>

namespace velmora {
class DataModuleMain;
}

namespace velmora::script {

class Environment;

void registerDataModule(const std::shared_ptr<Environment>& env, DataModuleMain& dm);

} // namespace velmora::script
