#pragma once
// TQFormInforme: the parameter form of a report. Built from INFORMES/<report>.txt: a
// property grid of group rows and editor rows over the one-record parameter dataset;
// "&Ver" fills the LABEL fields and runs INFORMES/<report>.fr3 with the settings
// record and the parameter record.

#include "data/result.h"
#include "reports/parameter_definition.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QTableWidget;
class QPushButton;

namespace velmora {
class DataModuleMain;
namespace recordset {
class Query;
}
} // namespace velmora

namespace velmora::reports::ui {

class TQFormInforme : public QDialog {
    Q_OBJECT
public:
    explicit TQFormInforme(DataModuleMain& dm, QWidget* parent = nullptr);
    ~TQFormInforme() override;

    // Builds the record and the grid; no window is shown. A missing definition or a
    // failing choice query is an Error.
    Status build(const QString& sReport);
    // build, then the window modally.
    Status BuildForm(const QString& sReport);
    // Opens the form of `report` captioned `caption`, freed when it closes; the error
    // of a definition that cannot be read is returned and no window opens.
    static Status open(DataModuleMain& dm, const QString& report, const QString& caption, QWidget* parent);

    // "&Ver": labels filled, then the report run. The window stays open.
    Status ButtonAceptarClick();

    // How the report is run; by default qPreview with both records.
    using Runner = std::function<Status(const QString& templateFile, recordset::RecordSet& settings,
                                        recordset::RecordSet& params, bool preview)>;
    void setRunner(Runner runner) { m_runner = std::move(runner); }

    QString templateFile() const { return m_template; }
    QTableWidget* grid() const { return m_grid; }
    ParameterForm* form() const { return m_form.get(); }
    recordset::RecordSet* ClientDataSetParams() const;
    // The editor of row "Field" + Nombre (QCheckBox, QDateEdit, QComboBox, QLineEdit).
    QWidget* editor(const QString& rowName) const { return m_editors.value(rowName); }
    int rowHeight() const;

private:
    Status fillEditors();
    // The editor's value into its field (choices and lookups post at once).
    Status storeValue(const ParameterRow& row);
    QString shownText(const ParameterRow& row) const;

    DataModuleMain& m_dm;
    std::unique_ptr<ParameterForm> m_form;
    std::unique_ptr<recordset::Query> m_settings;
    QString m_template;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_ver = nullptr;
    QHash<QString, QWidget*> m_editors;
    Runner m_runner;
};

} // namespace velmora::reports::ui
