#pragma once
// Automatic invoices: every scheduled template (INGRESOS_PROGRAMADOS) whose date has come
// issues one sales invoice per run, dated with the template's date, numbered in the
// template's series (or "F"), with the template's columns and lines copied by name and
// its stored totals carried along; the template then moves on to its next date.
//
// Each template is issued in one transaction: its invoice, the invoice's lines and the
// template's new date are stored together or not at all, so a failure can neither issue
// an invoice twice nor skip one. Two programs running this at once on one company issue
// each due invoice once: inside its transaction a run locks the template's row and goes
// on only when the template still has the date the run saw when it started.

#include "data/result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace velmora {
class Database;
}

namespace velmora::documents {

// The months a template issues in, January first.
using IssueMonths = std::array<bool, 12>;

// The date after `current` on which a template issues again: day `day` of the first
// marked month after the month of `current`. Without a marked month before the year
// ends the search starts again in January of the next year and, still finding none,
// stops at December. A day past the end of the month gives its last day; a day below 1
// (or none) is taken as 1.
QDate nextIssueDate(const QDate& current, int day, const IssueMonths& months);

// A template that could not be issued; it stays due. An empty key: the run could not
// even read which templates are due.
struct IssueFailure {
    QString key;
    Error cause;
};

struct AutomaticInvoicesReport {
    // The numbers of the invoices issued, in the order they were issued.
    QStringList issued;
    QList<IssueFailure> failures;
};

// qAutomaticInvoices: issues the invoices due on `today`, which also gives the year of
// their numbers.
AutomaticInvoicesReport qAutomaticInvoices(Database& db, const QDate& today = QDate::currentDate());

// "Se han realizado %s facturas." with the count, translated with `localize`.
QString issuedInvoicesMessage(int count, const std::function<QString(const QString&)>& localize = {});

// The failures of a run as one error for one message box, their causes translated
// with `localize`.
Error issueFailuresError(const QList<IssueFailure>& failures,
                         const std::function<QString(const QString&)>& localize = {});

} // namespace velmora::documents
