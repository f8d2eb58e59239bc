/*
 * Small compose-window rules, each a plain function or a value class that needs no widget.
 */
#include "mail/compose_rules.h"

#include "data/banking/bank_text.h"

namespace velmora::mail {

bool opensAsHtml(const QString& body)
{
    // Upper-casing first makes "<html" and "<Html" count too.
    return body.toUpper().contains(QLatin1String("<HTML"));
}

QString withUtf8Meta(const QString& html)
{
    // A fixed, valid pattern: RemoveTag cannot fail on it.
    return RemoveTag(html, QStringLiteral("<META [^>]+>"),
                     QStringLiteral("<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>"))
        .valueOr(html);
}

QString appendAttachment(const QString& list, const QString& path)
{
    return list.isEmpty() ? path : list + QLatin1Char(';') + path;
}

void ImportanceToggles::setHigh(bool on)
{
    m_high = on;
    // Switching one on clears the other; switching one off leaves the other as it is.
    if (on)
        m_low = false;
}

void ImportanceToggles::setLow(bool on)
{
    m_low = on;
    if (on)
        m_high = false;
}

MailPriority ImportanceToggles::priority() const
{
    return m_high ? MailPriority::High : m_low ? MailPriority::Low : MailPriority::Normal;
}

std::optional<QString> HtmlSourceView::leave(const QString& memoText) const
{
    // Text equal to what enter stored means the user left the source untouched.
    if (memoText == m_shown)
        return std::nullopt;
    return memoText;
}

} // namespace velmora::mail
