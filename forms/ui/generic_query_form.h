#pragma once
// TFormGenericQuery, "Buscar...": the advanced search window. It turns the typed text
// into a condition over the chosen columns (buildSearchSql) and re-opens a list's
// server-mode source with it. Small (text only) by default; the link below the text
// grows it to show the list of columns to search in.

#include "data/result.h"
#include "forms/search_query.h"
#include "forms/server_mode_source.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora::forms {

class TFormGenericQuery : public QDialog {
    Q_OBJECT
public:
    using Localize = std::function<QString(const QString&)>;
    static constexpr int kNormalHeight = 120;
    static constexpr int kAdvancedHeight = 300;

    explicit TFormGenericQuery(QWidget* parent = nullptr, Localize localize = {});

    // Stores the references and fills the column list: with `fieldNames` empty, every
    // visible field of `fields` by its label (name kept in StringListFieldNames), all
    // selected; a non-empty `fieldNames` leaves the list empty so that only the extra
    // condition applies.
    void PrepareQuery(ServerModeSource* source, const QString& baseSql, const QString& extraCondition,
                      const QString& fieldNames, const QList<SearchField>& fields);
    // Builds the query from the text and the selected columns and re-opens the source
    // with it. Errors of the database are returned (and emitted).
    Status ExecuteQuery();
    // "Buscar": ExecuteQuery, then closes the window with OK when it succeeded.
    Status Buscar();

    // The SQL that ExecuteQuery would apply now.
    QString builtSql() const;

    void setSearchText(const QString& text);
    QString searchText() const;
    void setSearchLocale(const SearchLocale& locale) { m_locale = locale; }
    // The ">> Búsqueda avanzada" link; the document lists hide it.
    void setModeLinkVisible(bool visible);
    bool isAdvanced() const { return m_advanced; }
    void setAdvanced(bool advanced);

    // Components, by the names other windows know.
    QListWidget* ListBoxFields = nullptr;
    QLineEdit* EditSearch = nullptr;
    QPushButton* ButtonBuscar = nullptr;
    QLabel* LabelMode = nullptr;
    QStringList StringListFieldNames;

Q_SIGNALS:
    void errorOccurred(const velmora::Error& error);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString tr_(const QString& text) const;

    Localize m_localize;
    QLabel* m_labelFields = nullptr;
    QPointer<ServerModeSource> m_source;
    QString m_baseSql;
    QString m_extraCondition;
    SearchLocale m_locale;
    bool m_advanced = false;
};

} // namespace velmora::forms
