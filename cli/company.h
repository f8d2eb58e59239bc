#pragma once
// Opening a company data folder from velmora-cli the way the program does: cfg.ini
// names the connection; the folder itself is the data folder.

#include "app/core/startup_host.h"
#include "data/data_module.h"

#include <QStringList>

namespace velmora::cli {

// Answers the start-up's questions without windows: errors and notices are kept
// for the command to print; a password is never asked from the command line.
class HeadlessHost final : public StartupHost {
public:
    void reportError(const Error& error) override { errors << error; }
    void showAlert(const QString& caption, const QString& text) override { alerts << caption + QStringLiteral(": ") + text; }
    bool askAccessPassword(const std::function<bool(const QString&)>&) override { return true; }

    QList<Error> errors;
    QStringList alerts;
};

// Connects `dm` to the company of DIR and opens its configuration record when it has one.
Status openCompany(DataModuleMain& dm, const QString& dir, bool withConfiguration = true);

} // namespace velmora::cli
