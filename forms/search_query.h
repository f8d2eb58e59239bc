#pragma once
// The advanced search's query: a search text turned into a condition over chosen
// columns and added to a list's base SQL. Pure text building; the window
// (TFormGenericQuery) collects the inputs and re-opens the list's source with the result.
//
// The typed text reaches the SQL only inside quoted literals, with its single quotes
// doubled (a yes/no comparison and a date use fixed or re-formatted text instead).

#include "forms/server_mode_source.h"

#include <QList>
#include <QString>

#include <functional>

namespace velmora::forms {

// The word an extra condition carries where the typed text goes (the document lists'
// search inside document lines builds its condition with it, e.g.
// " ID_INGRESOS IN (SELECT ... WHERE Descripcion LIKE '%" + kSearchTextPlaceholder + "%') ").
inline const QString kSearchTextPlaceholder = QStringLiteral("{TEXTO}");

// One entry of the search window's column list: `name` is the column, `label` what the
// user reads, `visible` whether the grid shows it (only visible ones are offered).
struct SearchField {
    QString name;
    QString label;
    bool visible = true;
};

// A selected column with the class of its field in the source; a column the source
// does not have is passed with FieldClass::Other (it contributes nothing).
struct SearchColumn {
    QString name;
    FieldClass fieldClass = FieldClass::Other;
};

struct SearchLocale {
    // Localized texts of the yes/no test: the word list (Spanish "SÍSINO") and the word
    // for no ("NO"). Pass them through qLocalize.
    QString yesNoWords = QStringLiteral("SÍSINO");
    QString noWord = QStringLiteral("NO");
    // The locale's short date format (QLocale::toString format), e.g. "dd/MM/yyyy".
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
};

// Upper-cases the letters a to z only ("sí" → "Sí").
QString upperAsciiLetters(const QString& text);

// The date in `text` written DD/MM/YYYY when it reads as a date in `shortDateFormat`
// (two- and four-digit years both accepted); empty otherwise.
QString searchDateText(const QString& text, const QString& shortDateFormat);

// The clause of one column for the (quote-doubled) text, empty for none.
QString searchClause(const SearchColumn& column, const QString& quotedText, const QString& rawText,
                     const SearchLocale& locale);

// ExecuteQuery's SQL: base SQL without " LIMIT 0 ", then " WHERE " (or " AND ( " ... " ) "
// when the base already has a WHERE) with the column clauses joined by " OR ", and the
// extra condition, its kSearchTextPlaceholder replaced by the quote-doubled text, as one
// more alternative. With no clause and no extra condition the query ends in a bare
// WHERE (or empty parentheses), which the database refuses with its own error.
QString buildSearchSql(const QString& baseSql, const QString& text, const QList<SearchColumn>& columns,
                       const QString& extraCondition, const SearchLocale& locale = {});

// The selected columns with their classes from the source.
QList<SearchColumn> searchColumnsFor(const QStringList& names, const ServerModeSource& source);

} // namespace velmora::forms
