#pragma once
// The shared editor definitions (the edit repository) as data: what kind of editor each
// named item is, its alignment and display format, and how a value is shown and read
// back. Generated controls, grid columns and delegates take their behaviour from here by
// item name ("qMoney", "qPercent2d"...), so that the editors and the grids agree.
//
// Numbers are shown and typed the Spanish way: "." groups thousands and "," separates
// decimals ("1.234,56 €"). Reading a typed number rounds it with qRound to the decimals
// of the item, so a money value holds exactly what its editor shows.

#include "data/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmora::forms {

enum class EditorKind {
    Text,
    Currency,       // qFloat, qInt, qMoney, qMoneyTotal, qPercent2d
    Calculator,     // qCalcMoney
    Date,
    CheckBox,
    Toggle,
    Memo,
    MemoPopup,
    RichText,
    RichTextPopup,
    ComboBox,
    LookupComboBox,
    ButtonEdit,
    Image,
    Mail,
    Link,
};

struct NumberFormat {
    int minDecimals = 0;   // always shown, zeros included
    int maxDecimals = 0;   // shown when not zero; typed values are rounded to these
    bool thousands = false;
    QString suffix;        // " €", " %"

    bool operator==(const NumberFormat&) const = default;
};

struct RepositoryItem {
    QString name;
    EditorKind kind = EditorKind::Text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString displayFormat;    // the format as the program writes it (",0.00 €;-,0.00 €")
    NumberFormat number;      // Currency and Calculator kinds
    bool postImmediately = false;  // check boxes, toggles, combos: post on change
    bool nullShownUnchecked = false;

    bool numeric() const { return kind == EditorKind::Currency || kind == EditorKind::Calculator; }
};

class EditRepository {
public:
    // The program's items: qText, qMemo, qMemoPopup, qRTF, qRTFPopup, qFloat, qInt,
    // qPercent2d, qMoney, qMoneyTotal, qCalcMoney, qDate, qCheckBox, qToggle,
    // qComboBox, qLookupComboBox, qButtonEdit, qImage, qMail, qLink.
    EditRepository();
    // The one the windows share (cxEditRepository1 of the data module).
    static EditRepository& shared();

    // By name, ignoring case; null when the repository has no such item.
    const RepositoryItem* item(const QString& name) const;
    bool contains(const QString& name) const { return item(name) != nullptr; }
    QStringList names() const { return m_order; }

    // The configured currency decimals (SetMainConfig on the main window): the item
    // gets that many decimals and the display format ",0.<n zeros> €;-,0.<n zeros> €".
    // Values outside 0..10 are clamped.
    void setMoneyDecimals(const QString& name, int decimals);

private:
    void add(RepositoryItem item);

    QHash<QString, RepositoryItem> m_items;  // folded name -> item
    QStringList m_order;
};

// The display text of a number ("1.234,50 €", "21 %", "-0,5").
QString formatNumber(const NumberFormat& format, double value);
// The text put in the editor while the user edits: no thousands, no suffix, the
// decimals the value has (at most maxDecimals, at least minDecimals).
QString editNumberText(const NumberFormat& format, double value);
// A typed number. Accepts "1.234,56", "1234,56", "1234.56" (a lone "." is a decimal
// point, as the numeric keypad types it), a leading sign, and the suffix or the
// symbols "€" and "%". Empty text gives a null QVariant; anything else that is not a
// number, or a number beyond 15 significant digits of integer part, is an Error.
Result<QVariant> parseNumber(const NumberFormat& format, const QString& text);

// The display text of a value for an item (numbers by their format, dates as
// dd/MM/yyyy, booleans as Sí/No, everything else as text); null shows empty.
QString formatRepositoryValue(const RepositoryItem& item, const QVariant& value);

} // namespace velmora::forms
