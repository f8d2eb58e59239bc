#pragma once
// The access window ("Acceso"): asks the company's password until it is right or the
// user chooses to leave the program.

#include <QDialog>

#include <functional>

class QLineEdit;

namespace velmora {

class DataModuleMain;

class AccessDialog : public QDialog {
    Q_OBJECT
public:
    AccessDialog(DataModuleMain& dm, std::function<bool(const QString&)> check, QWidget* parent = nullptr);

    // True when the password was accepted; false when the user chose to leave.
    bool run();

    void done(int result) override;

private:
    DataModuleMain& m_dm;
    std::function<bool(const QString&)> m_check;
    QLineEdit* m_password = nullptr;
    bool m_quit = false;
};

} // namespace velmora
